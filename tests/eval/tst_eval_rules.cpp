// Rules of the evaluation charts without windows or database: axis maxima with ties to even,
// the 5 x 4 layout, the axis window's placement, device labels and the curve selection.
#include "axisscale.h"
#include "chartlayout.h"
#include "chartsetup.h"
#include "curveselection.h"

#include <QtTest>

// Reads a data column that was not fetched with QFETCH. The type must be the one the column was
// added with, because the pointer is cast without a check.
template <typename T>
T fetched(const char* name)
{
    return *static_cast<T*>(QTest::qData(name, qMetaTypeId<T>()));
}

class TestEvalRules : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the order header's I_RM_MAX, T_C and U_S, followed by the axis maxima and the
    // all-curves current minimum expected from them.
    void axisMaxima_data()
    {
        QTest::addColumn<double>("iRmMax");
        QTest::addColumn<double>("tC");
        QTest::addColumn<double>("uS");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("temperature");
        QTest::addColumn<double>("voltage");
        QTest::addColumn<double>("allCurvesMin");
        // 2.5 rounds to 2, 3.5 to 4, 12.5 to 12, 1.5 and 2.5 both to 2.
        QTest::newRow("ties") << 250.0 << 125.0 << 1500.0 << 300.0 << 140.0 << 3100.0 << -2.0;
        QTest::newRow("tie up") << 350.0 << 135.0 << 2500.0 << 500.0 << 160.0 << 3100.0 << -4.0;
        QTest::newRow("small") << 40.0 << 0.0 << 0.0 << 100.0 << 20.0 << 1100.0 << 0.0;
        QTest::newRow("above half") << 251.0 << 126.0 << 1501.0 << 400.0 << 150.0 << 3100.0
                                    << -3.0;
        QTest::newRow("negative") << -250.0 << -15.0 << 0.0 << -100.0 << 0.0 << 1100.0 << 2.0;
    }
    // ScaleAxes must always start the current axis at zero. The all-curves chart shares its
    // current maximum but has its own minimum.
    void axisMaxima()
    {
        QFETCH(double, iRmMax);
        QFETCH(double, tC);
        QFETCH(double, uS);
        TAuftragskopf h;
        h.I_RM_MAX = iRmMax;
        h.T_C = tC;
        h.U_S = uS;
        const AxisRanges r = AxisScale::ScaleAxes(h);
        QCOMPARE(r.currentMax, fetched<double>("current"));
        QCOMPARE(r.temperatureMax, fetched<double>("temperature"));
        QCOMPARE(r.voltageMax, fetched<double>("voltage"));
        QCOMPARE(r.currentMin, 0.0);
        QCOMPARE(AxisScale::allCurves(h).currentMin, fetched<double>("allCurvesMin"));
        QCOMPARE(AxisScale::allCurves(h).currentMax, r.currentMax);
    }

    // Cells are 200 x 200 in a 5 x 4 grid starting at 1,1 in an 1003 x 803 panel: 05A is at x 801
    // = 1 + 4 * 200. Side A of positions 01 to 05 fills the first row and side B the second, so
    // 02B sits in row 2 at y 201.
    void layout_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("01A") << "01A" << QSize(1003, 803) << QRect(1, 1, 200, 200);
        QTest::newRow("05A") << "05A" << QSize(1003, 803) << QRect(801, 1, 200, 200);
        QTest::newRow("02B") << "02B" << QSize(1003, 803) << QRect(201, 201, 200, 200);
        // Row 3 starts at half the height (401), not at twice the quarter (400).
        QTest::newRow("06A") << "06A" << QSize(1003, 803) << QRect(1, 402, 200, 200);
        // 10B lies in the fourth row at y 602, the row after 06A's 402.
        QTest::newRow("10B") << "10B" << QSize(1003, 803) << QRect(801, 602, 200, 200);
    }
    void layout()
    {
        QFETCH(QString, label);
        QFETCH(QSize, panel);
        QCOMPARE(ChartLayout::positionChartRect(ChartSetup::layoutIndex(label), panel),
                 fetched<QRect>("rect"));
    }

    // Each row gives the click point, whether the axis is on the right, and the expected top left
    // of the window.
    void axisWindowPlacement_data()
    {
        QTest::addColumn<QPoint>("click");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QPoint>("topLeft");
        // Work area 0,0 1920x1040, window 150 x 280.
        QTest::newRow("left axis") << QPoint(300, 400) << false << QPoint(320, 400);
        // For a right axis the window's right edge, 740 + 150 = 890, ends 10 pixels left of the
        // click at 900.
        QTest::newRow("right axis") << QPoint(900, 400) << true << QPoint(740, 400);
        // A click at y 1000 is placed at the same top, 740, as a click exactly at 740, so 740 is
        // the lowest top the placement allows.
        QTest::newRow("near bottom") << QPoint(300, 1000) << false << QPoint(320, 740);
        QTest::newRow("just fits") << QPoint(300, 740) << false << QPoint(320, 740);
    }
    void axisWindowPlacement()
    {
        QFETCH(QPoint, click);
        QFETCH(bool, right);
        QCOMPARE(ChartLayout::axisWindowPosition(click, right, QSize(150, 280),
                                                 QRect(0, 0, 1920, 1040)),
                 fetched<QPoint>("topLeft"));
    }

    void labels()
    {
        QCOMPARE(ChartSetup::positionLabels().size(), 20);
        // The order runs five positions of side A, then side B, matching the chart layout's rows.
        QCOMPARE(ChartSetup::positionLabels().mid(0, 6),
                 QStringList({"01A", "02A", "03A", "04A", "05A", "01B"}));
        QCOMPARE(ChartSetup::positionChartName("01A"), QStringLiteral("Chart1a"));
        // The expected chart names keep the differing case of the two names exactly as given.
        QCOMPARE(ChartSetup::positionChartName("10B"), QStringLiteral("chart10b"));
        QCOMPARE(ChartSetup::pickerLabels(1),
                 QStringList({"01A", "02A", "03A", "04A", "05A", "06A", "07A", "08A", "09A",
                              "10A"}));
        // For two elements the picker interleaves the sides, giving 20 labels.
        QCOMPARE(ChartSetup::pickerLabels(2).mid(0, 4), QStringList({"01A", "01B", "02A", "02B"}));
        QCOMPARE(ChartSetup::pickerLabels(2).size(), 20);
        QCOMPARE(ChartSetup::labelOfTitle(QStringLiteral("Prüfling 07B\nzweite Zeile")),
                 QStringLiteral("07B"));
        // Entries 0 to 9 are side A and 10 to 19 side B. Numbers below ten are padded with a
        // leading space.
        const QStringList entries = ChartSetup::allCurvesDeviceEntries();
        QCOMPARE(entries.first(), QStringLiteral(" 1A"));
        QCOMPARE(entries[9], QStringLiteral("10A"));
        QCOMPARE(entries[10], QStringLiteral(" 1B"));

        const ChartDescription c = ChartSetup::positionChart("07B");
        QCOMPARE(c.title, QStringLiteral("Prüfling 07B"));
        QCOMPARE(c.series.size(), size_t(3));
        QCOMPARE(c.series[0].yColumn, QStringLiteral("I_DRM_07B"));
        QCOMPARE(c.series[1].yColumn, QStringLiteral("I_RRM_07B"));
        QCOMPARE(c.series[2].yColumn, QStringLiteral("T_07"));
        QCOMPARE(c.series[2].colour, QColor(64, 0, 0));
        const ChartDescription all = ChartSetup::allCurvesChart();
        QCOMPARE(all.series.size(), size_t(50));
        // The all-curves chart has five series per position at index 5 * (position - 1) + k.
        // Position 7's second series, index 31, is its side A reverse current, and index 49 is
        // position 10's temperature.
        QCOMPARE(all.series[5 * 6 + 1].title, QStringLiteral("IRRM7a"));
        QCOMPARE(all.series[5 * 6 + 1].yColumn, QStringLiteral("I_RRM_07A"));
        QCOMPARE(all.series[5 * 9 + 4].yColumn, QStringLiteral("T_10"));
        QVERIFY(ChartSetup::voltageChart().series[0].stairs);
    }

    void curveSelection_data()
    {
        QTest::addColumn<QList<int>>("ticked"); // device entries 0..19
        QTest::addColumn<QString>("curves");    // of "DRT"
        QTest::addColumn<bool>("sideB");
        QTest::addColumn<QList<int>>("active");
        // Position 3 with side B occupies series 10 to 14. Ticking 3A and 3B with all curves turns
        // on all five, and clearing sideB leaves out series 12 and 13.
        QTest::newRow("3A, i D") << QList<int>{2} << "D" << true << QList<int>{10};
        QTest::newRow("3A and 3B, all") << QList<int>{2, 12} << "DRT" << true
                                        << QList<int>{10, 11, 12, 13, 14};
        QTest::newRow("3B ticked, single element")
            << QList<int>{2, 12} << "DRT" << false << QList<int>{10, 11, 14};
        QTest::newRow("only 3B, temperature") << QList<int>{12} << "T" << true << QList<int>{14};
        // With sideB cleared, ticking only the B entry selects no curve at all.
        QTest::newRow("only 3B, single element") << QList<int>{12} << "DRT" << false
                                                 << QList<int>{};
        QTest::newRow("no curves") << QList<int>{0, 1} << "" << true << QList<int>{};
        // The reverse current of position 10 is series 5 * 9 + 1 = 46.
        QTest::newRow("10A i R") << QList<int>{9} << "R" << true << QList<int>{46};
    }
    void curveSelection()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, curves);
        CurveChoice c;
        // Ticked indices are entries 0 to 19 of the device list. The letters D, R and T switch on
        // the three curve kinds.
        for (int i : ticked)
            c.devices[size_t(i)] = true;
        c.drm = curves.contains('D');
        c.rrm = curves.contains('R');
        c.temperature = curves.contains('T');
        c.sideB = fetched<bool>("sideB");
        const std::array<bool, 50> active = CurveSelection::ApplyCurveSelection(c);
        QList<int> on;
        for (int i = 0; i < 50; ++i)
            if (active[size_t(i)])
                on << i;
        QCOMPARE(on, fetched<QList<int>>("active"));
    }
};

// No QApplication is created, because none of these rules makes a window.
QTEST_APPLESS_MAIN(TestEvalRules)
#include "tst_eval_rules.moc"
