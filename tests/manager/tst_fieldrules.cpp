// Display formats of the order list and detail fields, and how numeric entries are taken.
#include "fieldformat.h"
#include "orderfields.h"
#include "vxlib_str.h"

#include <QtTest>

// Data-driven tests. QtTest runs each slot once per row that its `_data` twin adds, so `format`
// checks `FieldFormat::format` and `clamp` checks `OrderFields::clamp`, one row at a time.
class TestFieldRules : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any row, so every expected text below uses a comma as its decimal mark, for
    // example 12345.67 shown as "12345,7 mA".
    void initTestCase() { setDecimalSeparator(','); }

    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // With a single section, a negative value gets a minus sign, as in -3.25 → "-3,3 mA". A
        // second section after ";" formats negatives itself. "-,0.0 V" writes the minus: -1600 →
        // "-1600,0 V". "; ,0.000 K/W" writes a space instead: -0.5 → " 0,500 K/W". A second
        // section without the unit drops it: -12 → " 12".
        QTest::newRow("mA, no grouping") << 12345.67 << ",0.0 mA"
                                         << "12345,7 mA";
        QTest::newRow("negative gets a sign") << -3.25 << ",0.0 mA"
                                              << "-3,3 mA";
        QTest::newRow("negative section writes its own sign") << -1600.0 << ",0.0 V;-,0.0 V"
                                                              << "-1600,0 V";
        QTest::newRow("negative section without sign") << -0.5 << ",0.000 K/W; ,0.000 K/W"
                                                       << " 0,500 K/W";
        QTest::newRow("unit dropped in negative section") << -12.0 << ",0 mA; ,0"
                                                          << " 12";
        QTest::newRow("hours without decimals") << 1000.0 << ",0 h;-,0 h"
                                                << "1000 h";
        QTest::newRow("rounds") << 0.125 << ",0.00 h"
                                << "0,13 h";
        QTest::newRow("zero") << 0.0 << ",0.0 °C"
                              << "0,0 °C";
        QTest::newRow("four decimals") << 0.1 << ",0.0000 K/W; ,0.0000 K/W"
                                       << "0,1000 K/W";
        QTest::newRow("count") << 1234567.0 << ",0"
                               << "1234567";
        QTest::newRow("percent") << 80.0 << ",0 %; ,0 %"
                                 << "80 %";
        QTest::newRow("optional digits") << 2.5 << "0.##"
                                         << "2,5";
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        // The comparison is on the exact string, so spacing, unit and the number of decimals all
        // count.
        QCOMPARE(FieldFormat::format(value, pattern), expected);
    }

    void clamp_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<double>("expected");
        // A ranged column pulls its entry to the nearer bound: 3000 → 2000; 0 and an empty entry →
        // 1. An unranged column takes an empty entry as 0 and keeps negatives such as -1600.
        // Decimals are rounded to the field's places: "0,12345" → 0.1235, "1600.6" → 1601. "abc"
        // gives 0, "1x" gives 1, and a 21-digit entry gives 1e12.
        QTest::newRow("total above range") << "DAUER_GESAMT_STD"
                                           << "3000" << 2000.0;
        QTest::newRow("total zero") << "DAUER_GESAMT_STD"
                                    << "0" << 1.0;
        QTest::newRow("total emptied") << "DAUER_GESAMT_STD"
                                       << "" << 1.0;
        QTest::newRow("percent above") << "PROZ_AUFDRUCK"
                                       << "150" << 100.0;
        QTest::newRow("percent negative") << "PROZ_AUFDRUCK"
                                          << "-5" << 0.0;
        QTest::newRow("no range emptied") << "U_AUFDRUCK"
                                          << "" << 0.0;
        QTest::newRow("no range keeps value") << "U_AUFDRUCK"
                                              << "-1600" << -1600.0;
        QTest::newRow("decimal comma") << "R_THJC"
                                       << "0,12345" << 0.1235;
        QTest::newRow("decimals cut to field") << "U_AUFDRUCK"
                                               << "1600.6" << 1601.0;
        QTest::newRow("letters") << "I_RM_SUM_MAX"
                                 << "abc" << 0.0;
        QTest::newRow("letters in ranged") << "SPANNUNGSRAMPE_V_S"
                                           << "1x" << 1.0;
        QTest::newRow("ramp above") << "SPANNUNGSRAMPE_V_S"
                                    << "99" << 50.0;
        QTest::newRow("JEDEC below") << "ABSCHALT_TEMP"
                                     << "10" << 25.0;
        QTest::newRow("JEDEC decimal") << "ABSCHALT_TEMP"
                                       << "55.55" << 55.6;
        QTest::newRow("huge integer") << "U_AUFDRUCK"
                                      << "999999999999999999999" << 1e12;
    }
    void clamp()
    {
        QFETCH(QString, column);
        QFETCH(QString, entry);
        QFETCH(double, expected);
        // `numberField` gives null for a column it does not know. QVERIFY ends the row before the
        // null would be dereferenced.
        const OrderNumberField* f = OrderFields::numberField(column);
        QVERIFY(f);
        QCOMPARE(OrderFields::clamp(*f, entry), expected);
    }
};

// The tests build no widgets, so the test main runs without a GUI application.
QTEST_GUILESS_MAIN(TestFieldRules)
#include "tst_fieldrules.moc"
