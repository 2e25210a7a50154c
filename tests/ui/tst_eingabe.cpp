/*
 * Tests the question and notice dialogs by driving them from inside their own modal loop: each
 * test arms whenDialogOpen first, then makes the blocking call, and checks afterwards what the
 * callback recorded while the dialog was up. The values are captured inside the callback because
 * the dialog exists only during the call. staysOnScreen instead calls EingabeLayout::compute
 * directly with fixed frame margins and a fixed screen, without any window.
 */
#include "tst_eingabe.h"

#include "dialogdriver.h"
#include "eingabelayout.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace
{

// The data tables carry these as ints; ask maps each one to its static call.
enum Op { YesNo, NoYes, Notice };

// ShowNoticeDialog has no answer, so the Notice case always yields false.
bool ask(int op, const QString& text)
{
    switch (op) {
    case YesNo:
        return TFoEingabe::AskYesNo(text);
    case NoYes:
        return TFoEingabe::AskNoYes(text);
    default:
        TFoEingabe::ShowNoticeDialog(text);
        return false;
    }
}

// The action is a list of steps separated by spaces; unknown steps are ignored. The focus is read
// again for each step, so in "tab enter" the Return goes to the button that Tab just focused.
// "closebox" closes the native window, as the title bar's close box would.
void press(QWidget* target, const QString& action)
{
    for (const QString& step : action.split(QLatin1Char(' '))) {
        QWidget* focus = target->focusWidget() ? target->focusWidget() : target;
        if (step == QLatin1String("enter"))
            QTest::keyClick(focus, Qt::Key_Return);
        else if (step == QLatin1String("keypad-enter"))
            QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
        else if (step == QLatin1String("escape"))
            QTest::keyClick(focus, Qt::Key_Escape);
        else if (step == QLatin1String("tab"))
            QTest::keyClick(focus, Qt::Key_Tab);
        else if (step == QLatin1String("closebox"))
            target->windowHandle()->close();
    }
}

} // namespace

void TestEingabe::answers_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("yes/no Enter") << int(YesNo) << "enter" << true << false;
    QTest::newRow("yes/no keypad Enter") << int(YesNo) << "keypad-enter" << true << false;
    QTest::newRow("no/yes Enter") << int(NoYes) << "enter" << false << false;
    // Enter alone answers No because No is the default here; Tab moves the focus to Ja and the
    // following Enter answers true.
    QTest::newRow("no/yes Tab Enter") << int(NoYes) << "tab enter" << true << false;
    QTest::newRow("yes/no Escape") << int(YesNo) << "escape" << false << false;
    QTest::newRow("no/yes Escape") << int(NoYes) << "escape" << false << false;
    QTest::newRow("yes/no close box") << int(YesNo) << "closebox" << false << false;
    QTest::newRow("no/yes close box") << int(NoYes) << "closebox" << false << false;
    QTest::newRow("notice Enter") << int(Notice) << "enter" << false << false;
    // Escape leaves the notice open, so the driver then rejects it and the call still returns
    // false.
    QTest::newRow("notice ignores Escape") << int(Notice) << "escape" << false << true;
    QTest::newRow("notice close box") << int(Notice) << "closebox" << false << false;
}

void TestEingabe::answers()
{
    QFETCH(int, op);
    QFETCH(QString, action);
    QFETCH(bool, result);
    QFETCH(bool, staysOpen);
    bool open = false;
    whenDialogOpen([&](TFoEingabe* d) {
        press(d, action);
        // The short wait lets the dialog handle the key and close before its state is read.
        QTest::qWait(10);
        open = TFoEingabe::current() == d && d->isVisible();
    });
    QCOMPARE(ask(op, QStringLiteral("Soll dieser Auftrag wirklich gelöscht werden")), result);
    QCOMPARE(open, staysOpen);
    // No dialog may stay current once the call has returned, whatever the step did.
    QVERIFY(!TFoEingabe::current());
}

void TestEingabe::captionsAndDefaults_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("escVisible");
    QTest::addColumn<QString>("okCaption");
    QTest::addColumn<bool>("okIsDefault");
    QTest::newRow("AskYesNo") << int(YesNo) << "Frage" << true << "&Ja" << true;
    QTest::newRow("AskNoYes") << int(NoYes) << "Frage" << true << "&Ja" << false;
    QTest::newRow("ShowNoticeDialog") << int(Notice) << "Hinweis" << false << "&Weiter" << true;
}

void TestEingabe::captionsAndDefaults()
{
    QFETCH(int, op);
    QFETCH(QString, title);
    QFETCH(bool, escVisible);
    QFETCH(QString, okCaption);
    QFETCH(bool, okIsDefault);
    QString seenTitle, escCaption, seenOk;
    bool seenEscVisible = false, okDefault = false, okFocus = false, modal = false, onTop = false;
    whenDialogOpen([&](TFoEingabe* d) {
        seenTitle = d->windowTitle();
        escCaption = d->ESCBtn()->text();
        seenEscVisible = d->ESCBtn()->isVisible();
        seenOk = d->OKBtn()->text();
        okDefault = d->OKBtn()->isDefault();
        okFocus = d->focusWidget() == d->OKBtn();
        modal = d->windowModality() == Qt::ApplicationModal;
        onTop = d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
    ask(op, QStringLiteral("Text"));
    QCOMPARE(seenTitle, title);
    // The Nein caption is the same for all three calls, even for the notice, where the button is
    // hidden.
    QCOMPARE(escCaption, QStringLiteral("&Nein"));
    QCOMPARE(seenEscVisible, escVisible);
    QCOMPARE(seenOk, okCaption);
    QCOMPARE(okDefault, okIsDefault);
    // The OK button has the focus exactly when it is the default, so for AskNoYes it has neither.
    QCOMPARE(okFocus, okIsDefault);
    QVERIFY(modal);
    QVERIFY(onTop);
}

void TestEingabe::sizesToText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("wide");
    QTest::newRow("short") << "Alle Erfassungs/Auswerteprogramme beenden ?" << 1 << false;
    QTest::newRow("CR LF") << "Zeile eins\r\nZeile zwei" << 2 << false;
    QTest::newRow("markup") << "Zeile eins<br>Zeile zwei<BR>Zeile drei" << 3 << false;
    // Sixty W make a line wider than the minimum client width, so the dialog has to grow with the
    // label.
    QTest::newRow("long line") << QString(60, QLatin1Char('W')) + "\r\nkurz" << 2 << true;
}

void TestEingabe::sizesToText()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(bool, wide);
    QSize client, label;
    QPoint labelPos;
    QRect esc, ok, frame;
    QString shown;
    whenDialogOpen([&](TFoEingabe* d) {
        client = d->size();
        label = d->Label1()->size();
        labelPos = d->Label1()->pos();
        shown = d->Label1()->text();
        esc = d->ESCBtn()->geometry();
        ok = d->OKBtn()->geometry();
        frame = d->frameGeometry();
    });
    TFoEingabe::AskYesNo(text);
    QVERIFY(!shown.contains(QLatin1Char('\r')));
    QCOMPARE(labelPos, QPoint(6, 5));
    QVERIFY2(label.height() >= lines * 14 && label.height() < (lines + 1) * 24,
             qPrintable(QString::number(label.height())));
    // Narrow text keeps the fixed width of 481; wider text gives label width plus 10, for example
    // 600 gives 610.
    QCOMPARE(client.width(), wide ? label.width() + 10 : 481);
    // Top margin 5, then the label, then 100 for the button row; two lines of about 16 each give 5
    // + 32 + 100 = 137.
    QCOMPARE(client.height(), 5 + label.height() + 100);
    QCOMPARE(esc.size(), QSize(119, 35));
    QCOMPARE(ok.size(), QSize(119, 35));
    // The buttons keep fixed left edges however wide the dialog grows: 213 + 119 ends at 332,
    // leaving 8 before OK at 340.
    QCOMPARE(esc.left(), 213);
    QCOMPARE(ok.left(), 340);
    // The 35 high buttons sit 10 above the bottom edge, which is 45 below the client height.
    QCOMPARE(ok.top(), client.height() - 35 - 10);
    QCOMPARE(esc.top(), ok.top());
    QVERIFY(ok.top() > 5 + label.height()); // the buttons never cover the text
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame must start on the screen; it is checked for lying fully inside only when it is no
    // larger than the screen.
    QVERIFY(frame.left() >= screen.left() && frame.top() >= screen.top());
    if (frame.width() <= screen.width() && frame.height() <= screen.height())
        QVERIFY(screen.contains(frame));
}

void TestEingabe::staysOnScreen_data()
{
    QTest::addColumn<QSize>("label");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<QSize>("client");
    // The frame adds 2 + 2 to the width and 20 + 2 to the height.
    const QMargins frame(2, 20, 2, 2);
    // Screen 1600 x 1000; the frame adds 4 to the width and 22 to the height.
    QTest::newRow("fits, stays put")
        << QSize(200, 19) << QPoint(560, 420) << QPoint(560, 420) << QSize(481, 124);
    QTest::newRow("off the left and top")
        << QSize(200, 19) << QPoint(-50, -10) << QPoint(0, 0) << QSize(481, 124);
    // A label 1200 wide gives a client 1210 wide; 560 + 1210 + 4 passes 1600, so x moves to 1600 −
    // 1214 = 386 and y stays.
    QTest::newRow("grows past the right edge")
        << QSize(1200, 19) << QPoint(560, 420) << QPoint(1600 - 1210 - 4, 420) << QSize(1210, 124);
    // The client height is 5 + 700 + 100 = 805; 420 + 805 + 22 passes 1000, so y moves to 1000 −
    // 827 = 173.
    QTest::newRow("grows past the bottom")
        << QSize(300, 700) << QPoint(560, 420) << QPoint(560, 1000 - 805 - 22) << QSize(481, 805);
    // A client 2010 wide cannot fit on a 1600 screen, so the left edge is pinned to 0 instead.
    QTest::newRow("wider than the screen")
        << QSize(2000, 19) << QPoint(560, 420) << QPoint(0, 420) << QSize(2010, 124);
    // 5 + 0 + 100 = 105 is below the minimum client height of 120, so 120 is used; a label 19 high
    // gives 124.
    QTest::newRow("empty text keeps minimum")
        << QSize(0, 0) << QPoint(10, 10) << QPoint(10, 10) << QSize(481, 120);
}

void TestEingabe::staysOnScreen()
{
    QFETCH(QSize, label);
    QFETCH(QPoint, start);
    QFETCH(QPoint, expected);
    QFETCH(QSize, client);
    const EingabeLayout l =
        EingabeLayout::compute(label, start, QMargins(2, 20, 2, 2), QRect(0, 0, 1600, 1000));
    QCOMPARE(l.client, client);
    QCOMPARE(l.framePos, expected);
    // The button row's top follows the same rule as in the live dialog: client height minus 45.
    QCOMPARE(l.buttonTop, client.height() - 45);
}
