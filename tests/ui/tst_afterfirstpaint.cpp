/*
 * Checks RunAfterFirstPaint: the callback must not run while the widget is hidden, runs once after
 * the first paint or after a fallback delay if no paint ever comes, and never runs again on later
 * paints or re-shows.
 */
#include "tst_afterfirstpaint.h"

#include "afterfirstpaint.h"

#include <QWidget>
#include <QtTest>

namespace
{
// Counts paint events, so a test can tell whether the deferred callback ran after a real paint or
// only through the fallback delay.
class CountingWidget : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};
} // namespace

void TestAfterFirstPaint::runsOnceAfterTheFirstPaint()
{
    CountingWidget w;
    w.resize(200, 100);
    int runs = 0;
    int paintsSeen = -1;
    RunAfterFirstPaint(&w, [&] {
        ++runs;
        paintsSeen = w.paints;
    });
    QTest::qWait(50);
    QCOMPARE(runs, 0); // not before the window is shown
    w.show();
    QTRY_COMPARE(runs, 1);
    QVERIFY(paintsSeen >= 1);
    w.repaint();
    w.hide();
    w.show();
    QTest::qWait(50);
    QCOMPARE(runs, 1);
}

void TestAfterFirstPaint::runsAfterFallbackWhenNeverPainted()
{
    CountingWidget w;
    int runs = 0;
    // The third argument is the fallback delay in ms; the widget is never shown, so only that
    // delay can make the callback run.
    RunAfterFirstPaint(&w, [&] { ++runs; }, 100);
    QTest::qWait(20);
    QCOMPARE(runs, 0);
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 2000);
    QCOMPARE(w.paints, 0);
    w.show();
    QTest::qWait(50);
    QCOMPARE(runs, 1);
}
