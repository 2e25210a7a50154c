/*
 * Routes every operator message through the handler set returned by notify(), which starts as
 * stderr handlers and is overwritten by whoever installs real windows. Each public function uses
 * the installed handler unless it is empty or KELM_NOTIFY_STDERR is "1". In either case the
 * matching handler from a separate stderr set is used instead.
 */
#include "vxlib_notify.h"

#include <QByteArray>
#include <cstdio>

namespace
{

void toStderr(const char* kind, const QString& text)
{
    // Converted to the local 8-bit encoding and flushed at once, so a parent process reading
    // stderr sees each line before the child ends.
    std::fprintf(stderr, "%s: %s\n", kind, text.toLocal8Bit().constData());
    std::fflush(stderr);
}

const char* boxName(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Information:
        return "Information";
    case BoxKind::Confirmation:
        return "Bestaetigung";
    case BoxKind::Error:
        return "Fehler";
    case BoxKind::Plain:
        break;
    }
    // Plain, and any value without a case, prints as "Meldung".
    return "Meldung";
}

// Without the widget library every message goes to stderr and questions take their default
// button (yes for AskYesNo, no for AskNoYes), so nothing headless ever waits for an operator.
NotifyHandlers stderrHandlers()
{
    NotifyHandlers h;
    h.messageBox = [](BoxKind kind, const QString& text) { toStderr(boxName(kind), text); };
    h.showError = [](const QString& text) { toStderr("Fehler", text); };
    h.showNotice = [](const QString& text) { toStderr("Hinweis", text); };
    h.showSystemNotice = [](const QString& text) { toStderr("System", text); };
    h.clearSystemNotice = [] {};
    h.showNoticeDialog = [](const QString& text) { toStderr("Hinweis", text); };
    h.askYesNo = [](const QString& text, const QString&) {
        toStderr("Frage (Ja)", text);
        return true;
    };
    h.askNoYes = [](const QString& text, const QString&) {
        toStderr("Frage (Nein)", text);
        return false;
    };
    return h;
}

// Child-process tests set KELM_NOTIFY_STDERR=1: the real programs then report on stderr
// instead of opening boxes that nobody could close.
bool forcedStderr()
{
    // Read once on first use; changing the variable later has no effect on this process.
    static const bool on = qgetenv("KELM_NOTIFY_STDERR") == "1";
    return on;
}

const NotifyHandlers& fallback()
{
    // A copy apart from notify(), so the stderr handlers remain available after notify()'s members
    // are overwritten or cleared.
    static const NotifyHandlers h = stderrHandlers();
    return h;
}

template <typename F> const F& pick(const F& installed, const F& def)
{
    // An empty std::function tests false, so an unset or cleared handler falls back to stderr
    // instead of throwing std::bad_function_call.
    return (!forcedStderr() && installed) ? installed : def;
}

} // namespace

NotifyHandlers& notify()
{
    // stderrHandlers leaves startMessagePart empty; it stays empty until something installs it.
    static NotifyHandlers h = stderrHandlers();
    return h;
}

void showMessageBox(BoxKind kind, const QString& text)
{
    pick(notify().messageBox, fallback().messageBox)(kind, text);
}

void ShowError(const QString& text)
{
    pick(notify().showError, fallback().showError)(text);
}

void ShowNotice(const QString& text)
{
    pick(notify().showNotice, fallback().showNotice)(text);
}

void ShowSystemNotice(const QString& text)
{
    pick(notify().showSystemNotice, fallback().showSystemNotice)(text);
}

void ClearSystemNotice()
{
    pick(notify().clearSystemNotice, fallback().clearSystemNotice)();
}

void ShowNoticeDialog(const QString& text)
{
    pick(notify().showNoticeDialog, fallback().showNoticeDialog)(text);
}

bool AskYesNo(const QString& text, const QString& title)
{
    return pick(notify().askYesNo, fallback().askYesNo)(text, title);
}

bool AskNoYes(const QString& text, const QString& title)
{
    return pick(notify().askNoYes, fallback().askNoYes)(text, title);
}
