/*
 * Routes the notify layer's message boxes to QMessageBox calls with no parent window, titled with
 * the application name; a confirmation appears as a warning with only an OK button.
 */
#include "plainboxes.h"

#include "vxlib_notify.h"

#include <QApplication>
#include <QMessageBox>

void InstallPlainBoxes()
{
    Notify().messageBox = [](BoxKind kind, const QString& text) {
        const QString title = QApplication::applicationName();
        switch (kind) {
        case BoxKind::Error:
            QMessageBox::critical(nullptr, title, text);
            break;
        case BoxKind::Confirmation:
            QMessageBox::warning(nullptr, title, text);
            break;
        case BoxKind::Information:
            QMessageBox::information(nullptr, title, text);
            break;
        case BoxKind::Plain:
            QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok).exec();
            break;
        }
    };
}
