/*
 * Tests the message controller's logic without real windows. Rig hands the controller a factory
 * that makes a FakeView, which records placement, content, visibility and stay-on-top, while its
 * "front" events and the controller's "dialog" raise callback share one log whose order can be
 * checked. Tests call the Show methods, clicked and ClearSystemNotice, then inspect the view, the
 * pending system notice and whether the hide timer runs. init and cleanup reset the app-closing
 * flag, so a test that sets it cannot affect the next one.
 */
#include "tst_msglogic.h"

#include "msgcontroller.h"
#include "msgview.h"
#include "vxinit.h"
#include "vxlib_ini.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace
{

// Records what the logic asks of its window.
struct FakeView : MsgView {
    // The centring examples below are computed from this 739 x 171 size; pos is where creation
    // puts the window, kept when a key leaves its coordinate at 0.
    QSize size{739, 171};
    QPoint pos{7, 9};
    QRect screen{0, 0, 1600, 1000};
    bool shown = false;
    bool closed = false;
    bool stayOnTop = false;
    MsgKind kind = MsgKind::Error;
    QString text;
    // Points into the Rig's list, which must outlive the view.
    QStringList* events;

    explicit FakeView(QStringList* log) : events(log) {}
    QSize windowSize() const override { return size; }
    QPoint windowPos() const override { return pos; }
    QRect screenRect() const override { return screen; }
    void moveWindow(const QPoint& p) override { pos = p; }
    void setContent(MsgKind k, const QString& t) override
    {
        kind = k;
        text = t;
    }
    void showFront() override
    {
        shown = true;
        events->append(QStringLiteral("front"));
    }
    void hideWindow() override { shown = false; }
    void closeWindow() override
    {
        shown = false;
        closed = true;
    }
    bool isShown() const override { return shown; }
    void setStayOnTop() override { stayOnTop = true; }
};

struct Rig {
    QStringList events;
    MsgController controller;
    // The view is made by this factory only when the controller first needs one; before any Show,
    // controller.view() is null.
    explicit Rig(MsgSettings s, QRect screen = QRect(0, 0, 1600, 1000))
        : controller(
              [this, screen](MsgController*) {
                  auto* v = new FakeView(&events);
                  v->screen = screen;
                  return v;
              },
              s)
    {
        // Logs "dialog" whenever the controller raises the open question, after the view's
        // "front".
        controller.setRaiseInputDialog([this] { events.append(QStringLiteral("dialog")); });
    }
    // Valid only after a Show call has made the view; before that this dereferences null.
    FakeView& view() { return *static_cast<FakeView*>(controller.view()); }
};

// A short hiding time, so the hide timers expire within the default wait of QTRY.
MsgSettings fast(int hideMs = 60)
{
    MsgSettings s;
    s.hideMs = hideMs;
    return s;
}

} // namespace

void TestMsgLogic::init()
{
    setAppClosing(false);
}

void TestMsgLogic::cleanup()
{
    setAppClosing(false);
}

void TestMsgLogic::placesByKind_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QList<int>>("keys"); // X, Y, X1, X2
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPoint>("expected");
    const QRect big(0, 0, 1600, 1000);
    // Centred: 1600/2 - 739/2 = 431, 1000/2 - 171/2 = 415 (halves rounded toward zero).
    QTest::newRow("all keys 0: centred") << big << QList<int>{0, 0, 0, 0} << 0 << QPoint(431, 415);
    // Halves round toward zero: 1601/2 − 739/2 = 800 − 369 = 431 and 1001/2 − 171/2 = 500 − 85 =
    // 415.
    QTest::newRow("odd screen centred")
        << QRect(0, 0, 1601, 1001) << QList<int>{0, 0, 0, 0} << 0 << QPoint(431, 415);
    // The screen's offset is added: 1600 + 640 − 369 = 1871 and 512 − 85 = 427.
    QTest::newRow("second screen centred")
        << QRect(1600, 0, 1280, 1024) << QList<int>{0, 0, 0, 0} << 0 << QPoint(1871, 427);
    // Only Y is set, so x keeps the 7 at which the view was created.
    QTest::newRow("only Y set keeps left")
        << big << QList<int>{0, 100, 0, 0} << 0 << QPoint(7, 100);
    QTest::newRow("only X set keeps top") << big << QList<int>{50, 0, 0, 0} << 0 << QPoint(50, 9);
    QTest::newRow("X and Y") << big << QList<int>{50, 60, 0, 0} << 0 << QPoint(50, 60);
    // Kinds 1 and 2 set the left edge only; the top stays where creation put it.
    QTest::newRow("kind 1") << big << QList<int>{0, 0, 300, 900} << 1 << QPoint(300, 415);
    QTest::newRow("kind 2") << big << QList<int>{0, 0, 300, 900} << 2 << QPoint(900, 415);
    // With X1 left at 0 the left edge becomes 0, while Y still sets the top to 120.
    QTest::newRow("kind 1 unset X1") << big << QList<int>{0, 120, 0, 0} << 1 << QPoint(0, 120);
}

void TestMsgLogic::placesByKind()
{
    QFETCH(QRect, screen);
    QFETCH(QList<int>, keys);
    QFETCH(int, kind);
    QFETCH(QPoint, expected);
    MsgSettings s = fast();
    s.x = keys[0];
    s.y = keys[1];
    s.x1 = keys[2];
    s.x2 = keys[3];
    Rig rig(s, screen);
    rig.controller.ShowError(QStringLiteral("Satz konnte nicht eingefügt werden"), kind);
    QCOMPARE(rig.view().pos, expected);
    // A notice of the same kind must land on the same spot as the error.
    rig.controller.ShowNotice(QStringLiteral("Hinweis"), false, kind);
    QCOMPARE(rig.view().pos, expected);
}

void TestMsgLogic::readsSettingsOfSectionProgramm()
{
    QTemporaryDir dir;
    const QString previous = iniFilePath();
    const QString ini = dir.filePath(QStringLiteral("TESMARIN.INI"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The key Fehlermeldezeit gives hideMs, and the value "abc" cannot be read as a number, so X2
    // falls back to 0.
    f.write("[PROGRAMM]\r\nFehlermeldezeit=150\r\nFehlerAnzeige_Y=100\r\nFehlerAnzeige_X2=abc\r\n");
    f.close();
    iniSetFilePath(ini);
    const MsgSettings s = MsgSettings::read();
    // The file is read back only after this, so the default keys must be on disk by then.
    IniClose();
    QCOMPARE(s.hideMs, 150);
    QCOMPARE(s.x, 0);
    QCOMPARE(s.y, 100);
    QCOMPARE(s.x1, 0);
    QCOMPARE(s.x2, 0);
    // Missing keys are written back with their defaults, so the file lists them.
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    for (const char* key : {"FehlerAnzeige_X=0", "FehlerAnzeige_X1=0", "FehlerAnzeige_X2=0"})
        QVERIFY2(written.contains(key), key);
    // Restores the previous path, so later tests do not use the temporary file.
    iniSetFilePath(previous);
}

void TestMsgLogic::showsMarkupBreaksAsLines()
{
    Rig rig(fast());
    rig.controller.ShowError(QStringLiteral("Datei<br>wird erzeugt.<BR>Bitte<bR>warten"));
    // The break tag is matched in any case: <br>, <BR> and <bR> each become a newline.
    QCOMPARE(rig.view().text, QStringLiteral("Datei\nwird erzeugt.\nBitte\nwarten"));
    QCOMPARE(rig.view().kind, MsgKind::Error);
    QVERIFY(rig.view().shown);
    // The open question goes back in front of the message.
    QCOMPARE(rig.events, (QStringList{"front", "dialog"}));
}

void TestMsgLogic::laterNoticeReplacesErrorAndRestartsHiding()
{
    // The error would hide at about 900 ms; the notice at 300 ms replaces it and starts the time
    // again, so the window stays up until about 1200 ms.
    Rig rig(fast(900));
    QElapsedTimer clock;
    rig.controller.ShowError(QStringLiteral("Fehler"));
    clock.start();
    QTest::qWait(300);
    rig.controller.ShowNotice(QStringLiteral("Hinweis"));
    QElapsedTimer sinceNotice;
    sinceNotice.start();
    QCOMPARE(rig.view().kind, MsgKind::Notice);
    QCOMPARE(rig.view().text, QStringLiteral("Hinweis"));
    // Past the error's hiding time the notice is still there.
    while (clock.elapsed() < 1050)
        QTest::qWait(10);
    // Checked only if the wait loop did not overrun, so a slow machine does not fail the test.
    if (sinceNotice.elapsed() < 880)
        QVERIFY(rig.view().shown);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.view().shown, 3000);
    // 890 rather than 900 leaves some slack for the timer.
    QVERIFY(sinceNotice.elapsed() >= 890);
    QVERIFY(!rig.controller.timerRunning());
}

void TestMsgLogic::systemNoticeComesBackAfterError()
{
    Rig rig(fast());
    const QString m_export = QStringLiteral("C:/x.xls<br>wird erzeugt.<br>Bitte etwas Geduld.");
    rig.controller.ShowSystemNotice(m_export);
    QCOMPARE(rig.view().kind, MsgKind::System);
    // A system notice starts no hide timer.
    QVERIFY(!rig.controller.timerRunning());
    rig.controller.ShowError(QStringLiteral("Satz konnte nicht eingefügt werden"));
    QCOMPARE(rig.view().kind, MsgKind::Error);
    // Once the error's 60 ms run out, the pending system notice is shown again in its place.
    QTRY_COMPARE(rig.view().kind, MsgKind::System);
    QVERIFY(rig.view().shown);
    QCOMPARE(rig.view().text, QStringLiteral("C:/x.xls\nwird erzeugt.\nBitte etwas Geduld."));
    // The system notice itself never hides.
    QTest::qWait(200);
    QVERIFY(rig.view().shown);
    QCOMPARE(rig.view().kind, MsgKind::System);
}

void TestMsgLogic::clearWhileErrorShowsLeavesErrorUntilHidden()
{
    Rig rig(fast(150));
    rig.controller.ShowSystemNotice(QStringLiteral("Export"));
    rig.controller.ShowError(QStringLiteral("Fehler"));
    // Clearing does not hide the error that is showing, but once the error hides, the system
    // notice no longer comes back, so the kind stays Error.
    rig.controller.ClearSystemNotice();
    QVERIFY(rig.view().shown);
    QCOMPARE(rig.view().kind, MsgKind::Error);
    QTRY_VERIFY(!rig.view().shown);
    QTest::qWait(300);
    QVERIFY(!rig.view().shown);
    QCOMPARE(rig.view().kind, MsgKind::Error);
}

void TestMsgLogic::clearHidesIdleSystemNotice()
{
    Rig rig(fast());
    rig.controller.ClearSystemNotice(); // before any window: nothing to do
    QVERIFY(!rig.controller.view());
    rig.controller.ShowSystemNotice(QStringLiteral("Export"));
    rig.controller.ClearSystemNotice();
    QVERIFY(!rig.view().shown);
    // Clearing also drops the pending text, so a later error cannot bring it back.
    QVERIFY(rig.controller.pendingSystemNotice().isEmpty());
}

void TestMsgLogic::clickHidesButPendingNoticeStillReturns()
{
    Rig rig(fast(150));
    rig.controller.ShowSystemNotice(QStringLiteral("Export"));
    rig.controller.ShowError(QStringLiteral("Fehler"));
    // A click hides the window at once and stops the timer, but the pending system notice still
    // returns afterwards.
    rig.controller.clicked();
    QVERIFY(!rig.view().shown);
    QVERIFY(!rig.controller.timerRunning());
    QTRY_VERIFY(rig.view().shown);
    QCOMPARE(rig.view().kind, MsgKind::System);
}

void TestMsgLogic::keepFlagsStopHiding()
{
    Rig rig(fast(40));
    // The third argument keeps the error up: no timer starts, so it outlasts its 40 ms.
    rig.controller.ShowError(QStringLiteral("bleibt"), 0, true);
    QVERIFY(!rig.controller.timerRunning());
    QTest::qWait(150);
    QVERIFY(rig.view().shown);
    // The second argument keeps the notice on top and also starts no timer.
    rig.controller.ShowNotice(QStringLiteral("bleibt oben"), true);
    QVERIFY(rig.view().stayOnTop);
    QVERIFY(!rig.controller.timerRunning());
    QTest::qWait(150);
    QVERIFY(rig.view().shown);
    QCOMPARE(rig.view().kind, MsgKind::Notice);
}

void TestMsgLogic::nothingWhileAppClosing()
{
    Rig rig(fast());
    // While the app is closing, every Show call does nothing: no view is made, nothing is logged
    // and no system notice is stored.
    setAppClosing(true);
    rig.controller.ShowError(QStringLiteral("Fehler"));
    rig.controller.ShowNotice(QStringLiteral("Hinweis"));
    rig.controller.ShowSystemNotice(QStringLiteral("Export"));
    QVERIFY(!rig.controller.view());
    QVERIFY(rig.events.isEmpty());
    QVERIFY(rig.controller.pendingSystemNotice().isEmpty());
}

void TestMsgLogic::tickWhileClosingClosesWindow()
{
    Rig rig(fast(80));
    rig.controller.ShowSystemNotice(QStringLiteral("Export"));
    rig.controller.ShowError(QStringLiteral("Fehler"));
    // The flag is set only after showing, so the next timer tick closes the window instead of
    // bringing back the pending system notice.
    setAppClosing(true);
    QTRY_VERIFY(rig.view().closed);
    QTest::qWait(150);
    QVERIFY(!rig.view().shown); // the pending system notice does not come back
}
