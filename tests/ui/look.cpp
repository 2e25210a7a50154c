// Shows one window of the widget library on a real display, for a look or a screenshot:
// kelmui_look error|notice|system|question|notice-dialog|question-error|wide
#include "msgcontroller.h"
#include "vxlib_eingabe.h"
#include "vxlib_msg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

// The mode in argv[1] picks the window to show and defaults to "error"; an unknown mode shows only
// the backdrop.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("error");
    MsgSettings s;
    // Ten minutes of hiding time, so a message stays up long enough to be looked at or captured.
    s.hideMs = 600000;
    // The settings go in before the timer below fires, so the first message already uses them.
    TFoMsg::controller().setSettings(s);

    // The operator's window behind the messages; its line edit keeps the focus.
    QWidget backdrop;
    backdrop.setWindowTitle(QStringLiteral("Bearbeiten Vorgaben Messreihe"));
    auto* layout = new QVBoxLayout(&backdrop);
    layout->addWidget(new QLabel(QStringLiteral("Mess-Nr.")));
    auto* edit = new QLineEdit(QStringLiteral("M13122026"));
    layout->addWidget(edit);
    layout->addStretch();
    backdrop.setGeometry(100, 80, 1100, 700);
    backdrop.show();
    edit->setFocus();

    // The 200 ms delay lets the backdrop appear first, so the message or question opens in front
    // of it; the question modes block here in their own modal loop while app.exec keeps running
    // underneath.
    QTimer::singleShot(200, [mode] {
        if (mode == QLatin1String("error"))
            TFoMsg::ShowError(QStringLiteral("Satz konnte nicht eingefügt werden"));
        else if (mode == QLatin1String("notice"))
            TFoMsg::ShowNotice(QStringLiteral(
                "Diese Generatorkonfiguration wird auf<BR>einem Modulmessplatz nicht unterstützt"));
        else if (mode == QLatin1String("system"))
            TFoMsg::ShowSystemNotice(QStringLiteral("M13122026.xls<br>wird erzeugt.<br>Bitte etwas "
                                                    "Geduld."));
        else if (mode == QLatin1String("question"))
            TFoEingabe::AskNoYes(QStringLiteral("Soll dieser Auftrag wirklich gelöscht werden"));
        else if (mode == QLatin1String("notice-dialog"))
            TFoEingabe::ShowNoticeDialog(
                QStringLiteral("Datei kann nicht gelöscht werden:\r\n/tmp/export.csv"));
        else if (mode == QLatin1String("question-error")) {
            // This timer is queued before AskYesNo blocks, so the error arrives 300 ms later while
            // the question is still open and both can be seen together.
            QTimer::singleShot(300, [] {
                TFoMsg::ShowError(QStringLiteral("Satz konnte nicht eingefügt werden"));
            });
            TFoEingabe::AskYesNo(QStringLiteral("Alle Erfassungs/Auswerteprogramme beenden ?"));
        } else if (mode == QLatin1String("wide"))
            TFoEingabe::AskYesNo(QStringLiteral(
                "Eine sehr lange Zeile, die breiter ist als das Fenster in seiner Grundgröße, "
                "damit es mit ihr wächst\r\nund eine <b>zweite</b> Zeile"));
    });
    // Runs until the last window is closed, which by Qt's default ends the event loop.
    return app.exec();
}
