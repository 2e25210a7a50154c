/*
 * Drives the real message window through TFoMsg's static calls and through the core-level notify
 * functions, then checks its pixels, label, flags, focus, stacking and log lines. Each test finds
 * the window through the controller's view. init gives every test a 100 ms hide delay with the
 * application not closing. cleanup drops the pending system notice and hides the window, so the
 * next test starts with no message showing. Questions are answered from inside their own modal
 * loop by whenDialogOpen callbacks.
 */
#include "tst_msgwindow.h"

#include "dialogdriver.h"

#include "msgcontroller.h"
#include "uinotify.h"
#include "vxinit.h"
#include "vxlib_eingabe.h"
#include "vxlib_logging.h"
#include "vxlib_msg.h"
#include "vxlib_notify.h"

#include "cp1252.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace
{

TFoMsg* window()
{
    // dynamic_cast yields null when there is no view yet or the view is not a TFoMsg; the window
    // only exists once a first message has been shown.
    return dynamic_cast<TFoMsg*>(TFoMsg::controller().view());
}

// Counts raise requests a window receives, in order across windows.
struct RaiseLog : QObject {
    QStringList order;
    // Returning false lets every event still reach the watched window. Only ZOrderChange appends,
    // so one log shared by several windows records their raises in the order they happen.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::ZOrderChange)
            order.append(o->objectName());
        return false;
    }
};

} // namespace

void TestMsgWindow::init()
{
    setAppClosing(false);
    MsgSettings s;
    // The short hide delay keeps the QTRY waits that end some tests well inside their timeout.
    s.hideMs = 100;
    TFoMsg::controller().setSettings(s);
}

void TestMsgWindow::cleanup()
{
    // The pending notice goes first, so nothing is left that could bring the window back after it
    // is hidden; window() is null before any test has shown a message.
    TFoMsg::ClearSystemNotice();
    if (window())
        window()->hide();
}

void TestMsgWindow::hasDesignSizeAndLooks()
{
    TFoMsg::ShowError(QStringLiteral("Satz konnte nicht eingefügt werden"));
    TFoMsg* w = window();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // The fixed design size in pixels, which the pixel probes below rely on.
    QCOMPARE(w->size(), QSize(739, 171));
    QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(w->MsgLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(w->MsgLabel()->font().bold());
    QCOMPARE(w->MsgLabel()->font().pixelSize(), 24);
    // The header strip starts light red and ends red; the text area is white.
    const QImage img = w->grab().toImage();
    // Two samples in the same column show that the header runs from light red at the top row to
    // full red at y = 25.
    QCOMPARE(QColor(img.pixel(5, 0)), QColor(255, 128, 128));
    QCOMPARE(QColor(img.pixel(5, 25)), QColor(255, 0, 0));
    QCOMPARE(QColor(img.pixel(700, 160)), QColor(Qt::white));
    // The error symbol is red, the notice symbol is not.
    const QColor errorSymbol = img.pixel(38, 98);
    // A loose bound, because the symbol is sampled at one point and may be antialiased.
    QVERIFY(errorSymbol.red() > 180 && errorSymbol.green() < 80);
    TFoMsg::ShowNotice(QStringLiteral("Eingabe nicht verwendbar"));
    const QImage notice = w->grab().toImage();
    QCOMPARE(QColor(notice.pixel(5, 0)), QColor(0, 255, 128));
    QCOMPARE(w->MsgLabel()->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(QColor(notice.pixel(38, 98)).red() < 100);
    // Polls until the 100 ms hide delay set in init has run out.
    QTRY_VERIFY(!w->isVisible());
}

void TestMsgWindow::breaksLinesOfMarkup()
{
    TFoMsg::ShowError(QStringLiteral("Erste<br>Zweite"));
    QLabel* label = window()->MsgLabel();
    // The markup break reaches the label as a newline.
    QCOMPARE(label->text(), QStringLiteral("Erste\nZweite"));
    const int twoLines = label->sizeHint().height();
    TFoMsg::ShowError(QStringLiteral("Erste Zweite"));
    // Two lines must be more than one and a half times as tall as one line: with a 30 px line, the
    // hint must exceed 45 px.
    QVERIFY(twoLines > label->sizeHint().height() * 3 / 2);
}

void TestMsgWindow::neverTakesFocus()
{
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    auto* edit = new QLineEdit(&main);
    main.show();
    main.activateWindow();
    edit->setFocus();
    // Main must really be active first, so the checks below show whether the messages took
    // activation away from it.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    TFoMsg::ShowError(QStringLiteral("Fehler"));
    TFoMsg::ShowSystemNotice(QStringLiteral("Export"));
    // What keeps the platform from activating it; offscreen activates every window regardless.
    QVERIFY(window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(window()->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(window()->focusPolicy(), Qt::NoFocus);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    // Gives the platform time to handle any activation before active window and focus are checked.
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), &main);
    QCOMPARE(QApplication::focusWidget(), edit);
}

void TestMsgWindow::clickHidesIt()
{
    TFoMsg::ShowError(QStringLiteral("Fehler"), 0, true);
    QVERIFY(window()->isVisible());
    QTest::mouseClick(window()->MsgLabel(), Qt::LeftButton);
    // The hide happens at once on the click, with no timer wait.
    QVERIFY(!window()->isVisible());
}

void TestMsgWindow::coreMessagesReachTheWindow()
{
    // Routes the core-level functions below to the window; the last line resets notify() so later
    // tests get empty handlers again.
    installUiNotifyHandlers();
    ShowError(QStringLiteral("aus dem Kern"));
    QVERIFY(window()->isVisible());
    QCOMPARE(window()->kind(), MsgKind::Error);
    QCOMPARE(window()->MsgLabel()->text(), QStringLiteral("aus dem Kern"));
    ShowSystemNotice(QStringLiteral("Export"));
    QCOMPARE(window()->kind(), MsgKind::System);
    ClearSystemNotice();
    QVERIFY(!window()->isVisible());
    // Questions from core code open the real dialog.
    QString title;
    whenDialogOpen([&](TFoEingabe* d) {
        title = d->windowTitle();
        d->ESCBtn()->click();
    });
    // Escape counts as "no", so AskYesNo returns false.
    QVERIFY(!AskYesNo(QStringLiteral("Alle Erfassungs/Auswerteprogramme beenden ?")));
    QCOMPARE(title, QStringLiteral("Frage"));
    // Message boxes of core code: the kind decides icon and title; texts stay plain.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString boxTitle, boxText;
    // Runs once showMessageBox has started its modal loop and polls up to 5 s for the box. If no
    // box appears, the captured values keep their defaults and the comparisons fail. Accepting the
    // box lets showMessageBox return.
    QTimer::singleShot(0, [&] {
        QElapsedTimer t;
        t.start();
        while (!qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) && t.elapsed() < 5000)
            QTest::qWait(5);
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            icon = box->icon();
            boxTitle = box->windowTitle();
            boxText = box->text();
            box->accept();
        }
    });
    showMessageBox(BoxKind::Error, QStringLiteral("Fehler beim Öffnen von <TESMARIN.INI>"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(boxTitle, QStringLiteral("Fehler"));
    QCOMPARE(boxText, QStringLiteral("Fehler beim Öffnen von <TESMARIN.INI>"));
    notify() = NotifyHandlers{};
}

void TestMsgWindow::neverCoversAnOpenQuestion()
{
    RaiseLog log;
    TFoMsg::ShowError(QStringLiteral("vorher")); // the window exists from here on
    window()->setObjectName(QStringLiteral("msg"));
    window()->installEventFilter(&log);
    QStringList order;
    bool activeAfter = false;
    whenDialogOpen([&](TFoEingabe* dialog) {
        dialog->setObjectName(QStringLiteral("dialog"));
        dialog->installEventFilter(&log);
        // Clears the raises caused by opening the dialog, so only those triggered by the two
        // messages are compared.
        log.order.clear();
        TFoMsg::ShowError(QStringLiteral("Satz konnte nicht eingefügt werden"));
        TFoMsg::ShowSystemNotice(QStringLiteral("Export"));
        order = log.order;
        activeAfter = QApplication::activeWindow() == dialog;
        dialog->OKBtn()->click();
    });
    // The OK click makes AskNoYes return true.
    QVERIFY(TFoEingabe::AskNoYes(QStringLiteral("Soll dieser Auftrag wirklich gelöscht werden")));
    // Each message is raised first and the question after it, so the question stays on top.
    QCOMPARE(order, (QStringList{"msg", "dialog", "msg", "dialog"}));
    QVERIFY(activeAfter);
    QVERIFY(!TFoEingabe::current());
    // log lives on this stack frame, while the window outlives the test.
    window()->removeEventFilter(&log);
}

void TestMsgWindow::logsMessagesAndDialogs()
{
    // Debug mode is on only around the calls whose log lines are checked, and logFlush writes them
    // out before the file is read.
    setDebugMode(true);
    TFoMsg::ShowError(QStringLiteral("Erste<br>Zweite"));
    TFoMsg::ShowNotice(QStringLiteral("Eingabe nicht verwendbar"));
    TFoMsg::ShowSystemNotice(QStringLiteral("Export<br>läuft"));
    whenDialogOpen([](TFoEingabe* d) { d->OKBtn()->click(); });
    TFoEingabe::AskYesNo(QStringLiteral("Zeile eins\r\nZeile zwei"));
    logFlush();
    setDebugMode(false);
    QFile f(logFilePath());
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(logFilePath()));
    // The file is in cp1252, so it is decoded before texts such as "läuft" are compared.
    const QString log = fromCp1252(f.readAll());
    // Category padded to ten characters; line breaks become blanks in the file.
    QVERIFY(log.contains(QStringLiteral(";ErrInfo   ;Erste Zweite\r\n")));
    QVERIFY(log.contains(QStringLiteral(";Info      ;Eingabe nicht verwendbar\r\n")));
    // Unlike the error above, where "Erste<br>Zweite" became "Erste Zweite", the system notice
    // keeps its markup literally.
    QVERIFY(log.contains(QStringLiteral(";SysInfo   ;Export<br>läuft\r\n")));
    // The dialog line starts with its title "Frage", and the \r\n between the two lines becomes
    // two blanks.
    QVERIFY(log.contains(QStringLiteral(";DLG       ;Frage Zeile eins  Zeile zwei\r\n")));
}
