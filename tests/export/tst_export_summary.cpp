// Device summary: event texts back to devices, hand-computed values of a small order, and its
// files read back.
#include "devicesummary.h"
#include "devicesummaryexport.h"
#include "eventtexts.h"
#include "limitevent.h"
#include "orderfixture.h"
#include "vxlib_str.h"
#include "xlsread.h"

#include <QTemporaryDir>
#include <QtTest>

// Lets QFETCH carry the enum through the test data table.
Q_DECLARE_METATYPE(LimitEvent::Kind)

class TestExportSummary : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Devices 01A, 01B, 02A, 03A in use (02B and the rest not); four records 10 h apart.
    static OrderColumns fixture()
    {
        OrderColumns o = fixtureColumns(4);
        // Writes the listed values into rows 0, 1, … of one column. Columns not listed keep the
        // fixtureColumns formula.
        const auto set = [&o](const char* column, std::initializer_list<double> v) {
            int r = 0;
            for (double x : v)
                setValue(o, column, r++, x);
        };
        set("ZEIT_STD", {0, 10, 20, 30});
        set("I_DRM_01A", {1.0, 1.5, 2.0, 2.5});
        set("I_RRM_01A", {2.0, NullValue, 3.0, 1.0});
        set("I_DRM_01B", {0.5, 0.6, -0.6, -0.6}); // switched off at 20 h
        set("I_RRM_01B", {1, 1, 1, 1});
        set("I_DRM_02A", {NullValue, NullValue, NullValue, NullValue});
        set("I_RRM_02A", {0, 0, 0, 0});
        set("I_DRM_03A", {-0.2, -0.2, -0.2, -0.2}); // off from the first record
        set("T_01", {120, 125, 124.5, NullValue});
        set("T_03", {NullValue, NullValue, NullValue, NullValue});
        // Irrm[1b] carries no position and Idrm[2b] names 02B, not in use: neither may land
        // on 01B or 02A.
        o.ereignis = {"Grenzwertverletzung Irrm[1b]", "Grenzwertverletzung Irrm[1a]",
                      "Grenzwertverletzung TE[1]", "Grenzwertverletzung Idrm[2b]"};
        o.ereignis.push_back(QString()); // a text beyond the rows is harmless
        return o;
    }
    static TAuftragskopf summaryHeader()
    {
        // Two elements, but only 01A, 02A, 03A and 01B are in use. The summary therefore has four
        // rows in label order.
        TAuftragskopf h = fixtureHeader(2);
        h.DeviceUsedA.fill(false);
        h.DeviceUsedB.fill(false);
        h.DeviceUsedA[0] = h.DeviceUsedA[1] = h.DeviceUsedA[2] = true;
        h.DeviceUsedB[0] = true;
        return h;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setDecimalSeparator(QChar(','));
    }

    void eventTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LimitEvent::Kind>("kind");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("sideB");
        using K = LimitEvent::Kind;
        const auto row = [](const char* t, K k, int p, bool b) {
            QTest::newRow(t) << QString::fromUtf8(t) << k << p << b;
        };
        // Accepted form: Idrm or Irrm, TR or TE, then a position of 1 to 10 in brackets; a or b
        // follows only for the currents. Idrm without a side counts as side a.
        row("Grenzwertverletzung Idrm[5a]", K::ForwardCurrent, 5, false);
        row("Grenzwertverletzung Idrm[5b]", K::ForwardCurrent, 5, true);
        row("Grenzwertverletzung Irrm[3a]", K::ReverseCurrent, 3, false);
        row("Grenzwertverletzung Irrm[10a]", K::ReverseCurrent, 10, false);
        row("Grenzwertverletzung Idrm[10b]", K::ForwardCurrent, 10, true);
        row("Grenzwertverletzung Idrm[5]", K::ForwardCurrent, 5, false); // disc station
        row("Grenzwertverletzung TR[5]", K::RegulatorTemperature, 5, false);
        row("Grenzwertverletzung TE[10]", K::SensorTemperature, 10, false);
        // Cannot be placed with certainty, or not the strand program's text at all.
        row("Grenzwertverletzung Irrm[1b]", K::None, 0, false);
        row("Grenzwertverletzung Idrm[0]", K::None, 0, false);
        row("Grenzwertverletzung Idrm[0a]", K::None, 0, false);
        row("Grenzwertverletzung Idrm[11]", K::None, 0, false);
        row("Grenzwertverletzung Idrm[23]", K::None, 0, false);
        row("Grenzwertverletzung Irrm[3]", K::None, 0, false);
        row("Grenzwertverletzung TE[6a]", K::None, 0, false);
        row("Grenzwertverletzung TR[0]", K::None, 0, false);
        row("Grenzwertverletzung TR[31]", K::None, 0, false);
        row("Grenzwertverletzung Idrm[05a]", K::None, 0, false);
        row("Grenzwertverletzung Idrm[5a", K::None, 0, false);
        row("Grenzwertverletzung Idrm[5a] ", K::None, 0, false);
        row("grenzwertverletzung Idrm[5a]", K::None, 0, false);
        row("Grenzwertverletzung IDRM[5A]", K::None, 0, false);
        row("SummenStrom überschritten", K::None, 0, false);
        row("", K::None, 0, false);
    }
    void eventTexts()
    {
        QFETCH(QString, text);
        QFETCH(LimitEvent::Kind, kind);
        QFETCH(int, position);
        QFETCH(bool, sideB);
        const LimitEvent e = LimitEvent::parse(text);
        QCOMPARE(e.kind, kind);
        // For None, position and side are not compared.
        if (kind == LimitEvent::None)
            return;
        QCOMPARE(e.position, position);
        QCOMPARE(e.sideB, sideB);
    }

    // Every code the controller can send, through the strand program's own texts: a current
    // code names I_DRM of side a for 1-10, of side b for 11-20, I_RRM of side a for 21-30 and
    // I_RRM of side b (no position) for 31.
    void everyControllerCode()
    {
        for (const bool module : {true, false}) {
            for (int code = 32; code < 512; ++code) {
                const LimitEvent e = LimitEvent::parse(EventTextOf(code, module, QStringList()));
                // code & 224 keeps bits 5 to 7, and code & 31 the low five bits. Bit 8 lies
                // outside both masks, so 288 to 511 must parse like 32 to 255. For example, 118 =
                // 96 + 22 gives n 22: ReverseCurrent, side a, position 2 in module mode, but None
                // in disc mode, where only 1 to 10 count.
                const int kind = code & 224;
                const int n = code & 31;
                LimitEvent want;
                // Every other kind, and n of 0 or 31, leaves want default-constructed, so the
                // parse must place nothing.
                if ((kind == 32 || kind == 64) && n >= 1 && n <= 10) {
                    want.kind = kind == 32 ? LimitEvent::RegulatorTemperature
                                           : LimitEvent::SensorTemperature;
                    want.position = n;
                } else if (kind == 96 && n >= 1 && n <= (module ? 30 : 10)) {
                    want.kind = n > 20 ? LimitEvent::ReverseCurrent : LimitEvent::ForwardCurrent;
                    want.sideB = n > 10 && n <= 20;
                    want.position = (n - 1) % 10 + 1;
                }
                const QString where = QStringLiteral("code %1 %2").arg(code).arg(module ? "module" : "disc");
                QVERIFY2(e.kind == want.kind, qPrintable(where));
                QVERIFY2(e.position == want.position, qPrintable(where));
                QVERIFY2(e.sideB == want.sideB, qPrintable(where));
            }
        }
    }

    void handComputedRows()
    {
        const std::vector<DeviceSummaryRow> rows = DeviceSummary::compute(summaryHeader(), fixture());
        QStringList labels;
        for (const auto& r : rows)
            labels << r.label;
        QCOMPARE(labels, QStringList({"01A", "01B", "02A", "03A"}));

        const DeviceSummaryRow& a1 = rows[0];
        QCOMPARE(a1.name, QStringLiteral("A1"));
        // 01A's first limit is the Irrm[1a] text in record 2, at 10 h. Record 1's Irrm[1b] carries
        // no position.
        QCOMPARE(a1.firstLimitHours, 10.0);
        QCOMPARE(a1.firstLimitKind, QStringLiteral("i R"));
        QCOMPARE(a1.firstLimitRecord, 2);
        QVERIFY(std::isnan(a1.switchedOffHours));
        QCOMPARE(a1.maxForward, 2.5);
        QCOMPARE(a1.maxForwardHours, 30.0);
        // The NaN in record 2 is skipped, so max i R is 3.0, reached at 20 h.
        QCOMPARE(a1.maxReverse, 3.0);
        QCOMPARE(a1.maxReverseHours, 20.0);
        QCOMPARE(a1.forwardFirst, 1.0);
        QCOMPARE(a1.forwardLast, 2.5);
        // Drift is last over first: 2.5/1.0 for i D and 1.0/2.0 = 0.5 for i R.
        QCOMPARE(a1.forwardDrift, 2.5);
        QCOMPARE(a1.reverseDrift, 0.5);
        // T_01 ranges from 120 to 125; its trailing NaN is skipped.
        QCOMPARE(a1.temperatureMin, 120.0);
        QCOMPARE(a1.temperatureMax, 125.0);
        QVERIFY(a1.failed);

        const DeviceSummaryRow& b1 = rows[1];
        QCOMPARE(b1.name, QStringLiteral("B1"));
        QCOMPARE(b1.firstLimitHours, 20.0);
        // TE[1] in record 3, at 20 h, names position 1 without a side and is expected on 01B too.
        QCOMPARE(b1.firstLimitKind, QStringLiteral("TE"));
        // The first negative current, -0.6 in record 3, marks 01B off at 20 h.
        QCOMPARE(b1.switchedOffHours, 20.0);
        QCOMPARE(b1.switchedOffRecord, 3);
        QCOMPARE(b1.maxForward, 0.6);
        QCOMPARE(b1.maxForwardHours, 10.0);
        QCOMPARE(b1.forwardFirst, 0.5);
        QCOMPARE(b1.forwardLast, 0.6); // the last value measured before switching off
        // 0.6/0.5 = 1.2, using the last value before it switched off.
        QCOMPARE(b1.forwardDrift, 1.2);
        QCOMPARE(b1.reverseDrift, 1.0);
        QCOMPARE(b1.temperatureMax, 125.0);
        QVERIFY(b1.failed);

        const DeviceSummaryRow& a2 = rows[2];
        // 02A has no events, I_DRM all NaN and I_RRM all zero. Nothing is ranked, the drift has no
        // nonzero start, and the device is not failed.
        QVERIFY(a2.firstLimitKind.isEmpty());
        QVERIFY(std::isnan(a2.firstLimitHours));
        QVERIFY(std::isnan(a2.maxForward));
        QVERIFY(std::isnan(a2.forwardDrift));
        QCOMPARE(a2.maxReverse, 0.0);
        QVERIFY(std::isnan(a2.reverseDrift)); // no ratio to a zero start
        QVERIFY(!a2.failed);

        const DeviceSummaryRow& a3 = rows[3];
        // 03A is negative from record 1, so it counts as off at 0 h. Its maximum uses the
        // magnitude 0.2 while forwardFirst stays NaN, and T_03 is all NaN.
        QCOMPARE(a3.switchedOffHours, 0.0);
        QCOMPARE(a3.switchedOffRecord, 1);
        QVERIFY(std::isnan(a3.forwardFirst));
        QCOMPARE(a3.maxForward, 0.2);
        QVERIFY(std::isnan(a3.temperatureMin));
        QVERIFY(a3.failed);
    }

    void driftFromTheFirstRecordUnderVoltage()
    {
        // Voltage comes on at the second record for i D and at the third for i R.
        OrderColumns o = fixture();
        const auto set = [&o](const char* column, std::initializer_list<double> v) {
            int r = 0;
            for (double x : v)
                setValue(o, column, r++, x);
        };
        set("U_DRM", {0, 1500, 1500, 1500});
        set("U_RRM", {0, 0, 1400, 1400});
        set("I_DRM_01A", {0, 1.0, 1.5, 2.0});
        set("I_RRM_01A", {0, 0.2, 0.5, 1.0});
        const DeviceSummaryRow a1 = DeviceSummary::compute(summaryHeader(), o).front();
        QCOMPARE(a1.forwardFirst, 1.0);
        QCOMPARE(a1.forwardDrift, 2.0);
        QCOMPARE(a1.reverseFirst, 0.5);
        QCOMPARE(a1.reverseDrift, 2.0);
        QCOMPARE(a1.maxForward, 2.0);

        // No voltage recorded at all: the first record's value, as before.
        set("U_DRM", {0, 0, 0, 0});
        // With U_DRM zero throughout, forwardFirst falls back to record 1's value, 0.
        QCOMPARE(DeviceSummary::compute(summaryHeader(), o).front().forwardFirst, 0.0);
    }

    void ordersWithoutData_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("rows");
        // With two elements, all A and B flags give 20 rows. With one element the B flags are
        // ignored, leaving 10.
        QTest::newRow("no records") << 0 << 2 << 20;
        QTest::newRow("one record") << 1 << 2 << 20;
        QTest::newRow("B flags without two elements") << 1 << 1 << 10;
    }
    void ordersWithoutData()
    {
        QFETCH(int, records);
        QFETCH(int, elements);
        QFETCH(int, rows);
        TAuftragskopf h = fixtureHeader(elements);
        h.DeviceUsedB.fill(true);
        const auto result = DeviceSummary::compute(h, fixtureColumns(records));
        QCOMPARE(int(result.size()), rows);
        for (const auto& r : result) {
            // No records leave every maximum NaN. One record makes first equal last, so the drift
            // is 1.0.
            QCOMPARE(std::isnan(r.maxForward), records == 0);
            QVERIFY(!r.failed);
            if (records == 1)
                QCOMPARE(r.forwardDrift, 1.0);
        }
        // With nothing in use, the result is empty whatever the record count.
        h.DeviceUsedA.fill(false);
        h.DeviceUsedB.fill(false);
        QVERIFY(DeviceSummary::compute(h, fixtureColumns(records)).empty());
    }

    void filesReadBack()
    {
        const auto rows = DeviceSummary::compute(summaryHeader(), fixture());
        const QString xls = m_dir.path() + "/summary.xls";
        const ExportResult x = DeviceSummaryExport::save(summaryHeader(), rows, xls);
        QVERIFY2(x.ok, qPrintable(x.error));
        const QJsonArray sheet = xlsRows(readXls(xls));
        // Five heading rows, with the titles in row 4, then one row per device.
        QCOMPARE(sheet.size(), 5 + 4);
        QCOMPARE(sheet[1].toArray()[0].toArray()[1].toString(), QStringLiteral("Auftrags-Nr.: ab-12/3"));
        const QJsonArray titles = sheet[4].toArray();
        QCOMPARE(titles.size(), DeviceSummary::titles().size());
        QCOMPARE(titles[0].toArray()[1].toString(), QStringLiteral("Prüfling"));
        const QJsonArray a1 = sheet[5].toArray();
        QCOMPARE(a1[0].toArray()[1].toString(), QStringLiteral("01A"));
        // Type code 2 marks a number and 0 an empty cell, as in the data export.
        QCOMPARE(a1[2].toArray()[0].toInt(), 2); // a number
        QCOMPARE(a1[2].toArray()[1].toDouble(), 10.0);
        QCOMPARE(a1[3].toArray()[1].toString(), QStringLiteral("i R"));
        QCOMPARE(a1[4].toArray()[0].toInt(), 0); // never switched off: empty
        QCOMPARE(a1[11].toArray()[1].toDouble(), 2.5);
        // Row 7 is 02A; its column 17, the failed flag, reads nein.
        QCOMPARE(sheet[7].toArray()[17].toArray()[1].toString(), QStringLiteral("nein"));

        const QString csv = m_dir.path() + "/summary.csv";
        QVERIFY(DeviceSummaryExport::save(summaryHeader(), rows, csv).ok);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Two heading lines, four devices, and the empty piece after the last newline; each line
        // ends in CR.
        QCOMPARE(lines.size(), 2 + 4 + 1);
        // 01A's line: an empty switched-off field, two decimals for hours and currents, three for
        // drifts, and ja for failed.
        QCOMPARE(lines[2], QByteArray("01A;A1;10,00;i R;;2,50;30,00;3,00;20,00;1,00;2,50;2,500;"
                                      "2,00;1,00;0,500;120,00;125,00;ja\r"));

        // Only .xls and .csv names are accepted; a .pdf name fails and creates no file.
        const ExportResult wrong = DeviceSummaryExport::save(summaryHeader(), rows,
                                                             m_dir.path() + "/summary.pdf");
        QVERIFY(!wrong.ok);
        QVERIFY(!QFile::exists(m_dir.path() + "/summary.pdf"));
    }
};

QTEST_GUILESS_MAIN(TestExportSummary)
#include "tst_export_summary.moc"
