#pragma once
// Operator messages that core code raises. The widget library installs the real windows
// (message window, dialogs, message boxes); without it the texts go to stderr, so core code
// stays headless and tests can record what the operator would have seen.
#include <QString>
#include <functional>

enum class BoxKind { Plain, Information, Confirmation, Error };

struct NotifyHandlers {
    std::function<void(BoxKind, const QString&)> messageBox; // modal box with OK
    std::function<void(const QString&)> showError;           // message window
    std::function<void(const QString&)> showNotice;
    std::function<void(const QString&)> showSystemNotice;
    std::function<void()> clearSystemNotice;
    std::function<void(const QString&)> showNoticeDialog;         // modal notice
    std::function<bool(const QString&, const QString&)> askYesNo; // text, title -> yes
    std::function<bool(const QString&, const QString&)> askNoYes;
    // Run once at the end of the start-up: the message window part reads its settings.
    std::function<void()> startMessagePart;
};

NotifyHandlers& notify();
void showMessageBox(BoxKind kind, const QString& text);
void ShowError(const QString& text);
void ShowNotice(const QString& text);
void ShowSystemNotice(const QString& text);
void ClearSystemNotice();
void ShowNoticeDialog(const QString& text);
bool AskYesNo(const QString& text, const QString& title = QString());
bool AskNoYes(const QString& text, const QString& title = QString());
