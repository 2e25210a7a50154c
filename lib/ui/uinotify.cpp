/*
 * Fills the notify() handler table with functions that open the real windows: QMessageBox for
 * message boxes, TFoMsg's process-wide message window for errors and notices, and TFoEingabe's
 * modal dialogs for questions and notice dialogs.
 */
#include "uinotify.h"

#include "vxlib_eingabe.h"
#include "vxlib_msg.h"
#include "vxlib_notify.h"

#include <QApplication>
#include <QMessageBox>

namespace
{

void showBox(BoxKind kind, const QString& text)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Plain boxes keep the application's display name as their title; the other kinds set a fixed
    // German title and a matching icon.
    QString title = QGuiApplication::applicationDisplayName();
    switch (kind) {
    case BoxKind::Plain:
        break;
    case BoxKind::Information:
        icon = QMessageBox::Information;
        title = QStringLiteral("Information");
        break;
    case BoxKind::Confirmation:
        icon = QMessageBox::Question;
        title = QStringLiteral("Bestätigung");
        break;
    case BoxKind::Error:
        icon = QMessageBox::Critical;
        title = QStringLiteral("Fehler");
        break;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    // Database client texts may hold "<"; they are shown as they are.
    box.setTextFormat(Qt::PlainText);
    // Blocks in its own event loop until OK is pressed or the box is closed; no answer is passed
    // back.
    box.exec();
}

} // namespace

void installUiNotifyHandlers()
{
    NotifyHandlers& h = notify();
    // A plain function pointer; the other entries are captureless lambdas that forward to the
    // static dialog and message calls.
    h.messageBox = &showBox;
    h.showError = [](const QString& text) { TFoMsg::ShowError(text); };
    h.showNotice = [](const QString& text) { TFoMsg::ShowNotice(text); };
    h.showSystemNotice = [](const QString& text) { TFoMsg::ShowSystemNotice(text); };
    h.clearSystemNotice = [] { TFoMsg::ClearSystemNotice(); };
    h.showNoticeDialog = [](const QString& text) { TFoEingabe::ShowNoticeDialog(text); };
    h.askYesNo = [](const QString& text, const QString& title) {
        return TFoEingabe::AskYesNo(text, title);
    };
    h.askNoYes = [](const QString& text, const QString& title) {
        return TFoEingabe::AskNoYes(text, title);
    };
    // Lets start-up create the message controller, and so read its settings, before any message is
    // shown.
    h.startMessagePart = [] { TFoMsg::startMessagePart(); };
}
