// Command texts, reply framing and payload decoding, event and error texts, strand
// configuration: tables of cases over the pure functions of the strand station.
#include "eventtexts.h"
#include "linecommands.h"
#include "measurementrecord.h"
#include "plantstatus.h"
#include "strandconfig.h"
#include "strandstation.h"
#include "testtexts.h"
#include "vxlib_ini.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace
{
// Builds the 74 comma-separated fields of a status reply in the order decode reads them: ten head
// fields, sixty numbers from 1000 to 1059 that fill six arrays of ten, then four trailing values.
// Because every number is distinct, each array position can be checked on its own.
QStringList sampleStatusFields()
{
    QStringList f;
    // Head fields as the tests below read them: stamp, plant state, error code, generator, run
    // state, order key and stored count. Then comes 36000, which decodes to 10.0 remaining hours;
    // the last head field, 200, ends up as restTemperature.
    f << "20261211084500"
      << "1"
      << "0"
      << "1"
      << "1"
      << "17"
      << "5"
      << "36000"
      << "0"
      << "200";
    for (int i = 0; i < 60; ++i)
        f << QString::number(1000 + i);
    // These four become sum1, sum2, udrm and urrm; a reply that stops short of them leaves urrm at
    // 0.
    f << "120"
      << "-3"
      << "1280"
      << "1275";
    return f;
}

// Builds a complete 58-field record reply: number 3, stamp, event code 11, then 3600. Fifty values
// i*7-1 follow, which decode divides by ten into T and the four current arrays. Last come the two
// sums and two voltages, which decode keeps unscaled.
QStringList sampleRecordFields()
{
    QStringList f;
    f << "3"
      << "20261211084500"
      << "11"
      << "3600";
    for (int i = 0; i < 50; ++i)
        f << QString::number(i * 7 - 1);
    f << "15"
      << "16"
      << "1280"
      << "1279";
    return f;
}

// A disc-station configuration with every other setting left at StrandConfig's defaults, so the
// expected command texts also depend on those defaults.
StrandConfig discConfig()
{
    StrandConfig c;
    c.Identifier = "DRUX10_1";
    c.moduleStation = false;
    return c;
}

// The order used for the start command texts; its numbers reappear in the expected "S..." text,
// e.g. T_C 121.8 as 1218 and RESTLAUFZEIT 10.5 h as 37800 s.
TAuftragskopf exampleOrder()
{
    TAuftragskopf h;
    h.AUFTRAGKEY = 17;
    h.RESTLAUFZEIT = 10.5;
    h.DAUER_GESAMT_STD = 1000;
    h.DAUER_1_STD = 24;
    h.SPEICHERFREQ_1_MIN = 5;
    h.SPEICHERFREQ_GESAMT_MIN = 10;
    h.T_C = 121.8;
    h.U_S = 1280;
    h.I_RM_MAX = 50;
    h.I_RM_SUM_MAX = 1000;
    h.GeneratorIndex = 1;
    for (int i = 0; i < 10; ++i) {
        h.DeviceUsedA[i] = true;
        h.DeviceUsedB[i] = true;
    }
    return h;
}
} // namespace

class TestLineDecoding : public QObject
{
    Q_OBJECT
private slots:
    void roundHalfEven_data();
    void roundHalfEven();
    void commandTexts_data();
    void commandTexts();
    void framing_data();
    void framing();
    void statusFields();
    void statusShortAndMalformed_data();
    void statusShortAndMalformed();
    void recordFields();
    void recordCompleteness_data();
    void recordCompleteness();
    void eventTexts_data();
    void eventTexts();
    void errorTexts();
    void recompute_data();
    void recompute();
    void configFirstStart();
    void configRules_data();
    void configRules();
};

void TestLineDecoding::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");
    // Halves go to the even neighbour for both signs: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    // Any value that is not a half goes to the nearest integer.
    QTest::newRow("2.5") << 2.5 << qint64(2);
    QTest::newRow("3.5") << 3.5 << qint64(4);
    QTest::newRow("0.5") << 0.5 << qint64(0);
    QTest::newRow("-2.5") << -2.5 << qint64(-2);
    QTest::newRow("-3.5") << -3.5 << qint64(-4);
    QTest::newRow("2.49") << 2.49 << qint64(2);
    QTest::newRow("2.51") << 2.51 << qint64(3);
    // The product of a decimal that a double cannot hold exactly, as when T_C is scaled for the
    // start command; the result must still be 1218.
    QTest::newRow("121.8*10") << 121.8 * 10 << qint64(1218);
    // NaN yields 0 instead of an undefined integer conversion.
    QTest::newRow("nan") << std::nan("") << qint64(0);
}

void TestLineDecoding::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QCOMPARE(::roundHalfEven(value), expected);
}

void TestLineDecoding::commandTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const StrandConfig disc = discConfig();
    StrandConfig module = disc;
    module.moduleStation = true;

    // Worked trace: 17 is AUFTRAGKEY, 1218 is T_C times ten, 1280 is U_S and 500 is I_RM_MAX times
    // ten. 3513600 equals (1000 − 24) × 3600, 300 and 600 are the 5 and 10 minute intervals in
    // seconds, and 37800 is 10.5 h in seconds. The twenty flags are DeviceUsedA followed by ten
    // zeros, even though DeviceUsedB is set as well.
    QTest::newRow("start, example order")
        << startCommand(exampleOrder(), disc, false)
        << "S17,1218,1280,500,1000,1,3513600,300,37800,600,0,0,70,0,0,0,0,0,"
           "11111111110000000000";
    TAuftragskopf all = exampleOrder();
    all.TEMP_IN_STUFEN = true;
    all.SPANNUNG_WENN_TEMP = true;
    all.SPANNUNGSRAMPE = true;
    all.SPANNUNGSRAMPE_V_S = 12.5;
    all.TEMP_KORREKTUR = true;
    all.ABSCHALTEN_JEDEC = true;
    all.ABSCHALT_TEMP = 45.25;
    all.DAUER_1_STD = 2000;
    all.ANZAHLDATENSAETZE = 42;
    all.DeviceUsedA[1] = false;
    all.DeviceUsedB[0] = false;
    // DAUER_1_STD 2000 exceeds the total of 1000, so the field that held 3513600 becomes 0, and 42
    // is ANZAHLDATENSAETZE. The ramp 12.5 and the shut-off 45.25 (452.5 after scaling) both round
    // half to even, to 12 and 452. The flags now follow DeviceUsedA and then DeviceUsedB, so the
    // cleared A[1] and B[0] show as zeros.
    QTest::newRow("start, every option, module station")
        << startCommand(all, module, true)
        << "S17,1218,1280,500,1000,1,0,300,37800,600,42,20,100,1,12,1,452,200,"
           "10111111110111111111";
    // The cooling argument alone switches the first field between 200 and 0; the other five fields
    // stay the same.
    QTest::newRow("parameters, cooling")
        << parameterCommand(disc, true) << "P200,50,10,30,20,21600;";
    QTest::newRow("parameters, no cooling")
        << parameterCommand(disc, false) << "P0,50,10,30,20,21600;";
    ManualSettings m;
    m.setTemperature = 120.0;
    m.setVoltage = 1500;
    m.maxCurrent = 2.6;
    m.maxCurrentTotal = 40;
    m.generator = 1;
    m.voltageWhenTemperature = true;
    m.voltageRamp = true;
    m.rampValue = 10;
    // setTemperature 120.0 goes out as 1200. maxCurrent 2.6 is sent as 30 here and 2.5 as 20 in
    // the next row, so the current is rounded half to even to a whole number before it is
    // multiplied by ten.
    QTest::newRow("manual settings")
        << manualCommand(m, disc, false, true) << "C1200,1500,30,40,1,0,0,1,10,0,0,200,;";
    // With steps and DUT regulation on and the two flag arguments swapped, the zeros after the
    // generator become 20 and 100, a 0 turns into 1, and the 500 that stopAfterJedecCommand also
    // sends appears, while the trailing 200 drops to 0.
    m.temperatureInSteps = true;
    m.regulateDutTemperature = true;
    m.maxCurrent = 2.5;
    QTest::newRow("manual settings, steps, JEDEC")
        << manualCommand(m, disc, true, false) << "C1200,1500,20,40,1,20,100,1,10,1,500,0,;";
    // The clock text uses a two-digit year: 2026-12-11 08:45:00 becomes 261211084500.
    QTest::newRow("clock") << clockCommand(QDateTime(QDate(2026, 12, 11), QTime(8, 45, 0)))
                           << "T261211084500;";
    QTest::newRow("record") << recordCommand(3) << "D3;";
    QTest::newRow("stop after JEDEC") << stopAfterJedecCommand(disc) << "A500;";
    QTest::newRow("stop now") << stopNowCommand() << "A0;";
    QTest::newRow("status") << statusCommand() << "Z;";
    QTest::newRow("continue") << continueCommand() << "F;";
    QTest::newRow("sign off") << signOffCommand() << "M;";
}

void TestLineDecoding::commandTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestLineDecoding::framing_data()
{
    QTest::addColumn<QString>("buffer");
    QTest::addColumn<QString>("awaited");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<bool>("pending");

    // Each row gives the buffer before takeReply, the awaited letter, the reply expected back,
    // what must remain in the buffer, and the pending flag afterwards.
    QTest::newRow("complete") << "Z1,2#"
                              << "Z"
                              << "Z1,2"
                              << "" << false;
    QTest::newRow("incomplete waits") << "Z1,2"
                                      << "Z"
                                      << ""
                                      << "Z1,2" << true;
    // Anything up to an end mark in front of the awaited reply is dropped, whether it is nothing
    // at all or stale characters.
    QTest::newRow("stray end mark") << "#Z1#"
                                    << "Z"
                                    << "Z1"
                                    << "" << false;
    QTest::newRow("stale text and end mark") << "ab#Z1#"
                                             << "Z"
                                             << "Z1"
                                             << "" << false;
    QTest::newRow("stale before unfinished reply") << "ab#Z1"
                                                   << "Z"
                                                   << ""
                                                   << "Z1" << false;
    // A complete reply for another letter is discarded while the station waits for "D".
    QTest::newRow("other reply in front") << "Z1#D2#"
                                          << "D"
                                          << "D2"
                                          << "" << false;
    // With no awaited letter nothing is taken: the buffer stays as it was and the pending flag
    // keeps its true.
    QTest::newRow("nothing awaited") << "Z1#"
                                     << ""
                                     << ""
                                     << "Z1#" << true;
    QTest::newRow("letter only") << "S#"
                                 << "S"
                                 << "S"
                                 << "" << false;
    // Only the first matching reply is taken; the second stays in the buffer for a later call.
    QTest::newRow("second reply stays") << "D1#D2#"
                                        << "D"
                                        << "D1"
                                        << "D2#" << false;
}

void TestLineDecoding::framing()
{
    QFETCH(QString, buffer);
    QFETCH(QString, awaited);
    QFETCH(QString, reply);
    QFETCH(QString, rest);
    QFETCH(bool, pending);
    // An empty awaited column stands for a null letter, meaning nothing is awaited.
    QChar letter = awaited.isEmpty() ? QChar() : awaited[0];
    // Starts as true so that each row shows whether takeReply clears it.
    bool replyPending = true;
    QCOMPARE(StrandStation::takeReply(buffer, letter, replyPending), reply);
    QCOMPARE(buffer, rest);
    QCOMPARE(replyPending, pending);
    // takeReply is expected to null the letter whenever it clears the pending flag; the letter
    // survives only while the wait goes on.
    QCOMPARE(letter.isNull(), !pending || awaited.isEmpty());
}

void TestLineDecoding::statusFields()
{
    // Decodes the 74-field sample; the six arrays of ten take the 60 numbers in turn, so
    // regulator[0] is 1000, measured[9] is 1019 and irrmB[9] is 1059.
    const PlantStatus s = PlantStatus::decode(sampleStatusFields().join(","), defaultErrorTexts());
    QCOMPARE(s.PlantClock, QDateTime(QDate(2026, 12, 11), QTime(8, 45, 0)));
    // clockText keeps only hours and minutes.
    QCOMPARE(s.clockText, QString("08:45"));
    QCOMPARE(s.PlantState, 1);
    QCOMPARE(s.ReportedGenerator, 1);
    QCOMPARE(s.RunState, 1);
    QCOMPARE(s.OrderKey, 17);
    QCOMPARE(s.StoredCount, 5);
    // 36000 in the eighth field gives 10.0, which is seconds divided by 3600.
    QCOMPARE(s.RemainingHours, 10.0);
    QCOMPARE(s.restTemperature, 200);
    QCOMPARE(s.regulator[0], 1000);
    QCOMPARE(s.measured[9], 1019);
    QCOMPARE(s.idrmA[0], 1020);
    QCOMPARE(s.idrmB[0], 1030);
    QCOMPARE(s.irrmA[0], 1040);
    QCOMPARE(s.irrmB[9], 1059);
    QCOMPARE(s.sum1, 120);
    QCOMPARE(s.sum2, -3);
    QCOMPARE(s.udrm, 1280);
    QCOMPARE(s.urrm, 1275);

    QStringList f = sampleStatusFields();
    // A twelve-digit stamp without the century still decodes to 2026.
    f[0] = "261211084500"; // six-digit date
    // A nonzero error code is looked up in the error text table; 7 gives the same text that
    // errorTexts expects.
    f[2] = "7";
    QCOMPARE(PlantStatus::decode(f.join(","), defaultErrorTexts()).PlantClock,
             QDateTime(QDate(2026, 12, 11), QTime(8, 45, 0)));
    QCOMPARE(PlantStatus::decode(f.join(","), defaultErrorTexts()).ErrorText,
             QString("Abschaltung wegen Summenstromüberschreitung"));
    // A stamp of zeros does not parse as a date and decodes to the fixed 2099-12-31 00:00 instead.
    f[0] = "000000000000";
    QCOMPARE(PlantStatus::decode(f.join(","), defaultErrorTexts()).PlantClock,
             QDateTime(QDate(2099, 12, 31), QTime(0, 0)));
}

void TestLineDecoding::statusShortAndMalformed_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("plantState");
    QTest::addColumn<int>("generator");
    QTest::addColumn<int>("runState");
    QTest::addColumn<int>("orderKey");
    QTest::addColumn<int>("storedCount");

    QStringList f = sampleStatusFields();
    // A reply cut after 20 fields still yields every head field.
    QTest::newRow("20 fields") << QStringList(f.mid(0, 20)).join(",") << 1 << 1 << 1 << 17 << 5;
    f = sampleStatusFields();
    // Out-of-range states (plant 4, generator 8, run 7) decode as 0, and the non-integer "12.5"
    // also gives 0, while a blank before 7 is tolerated.
    f[1] = "4";
    f[3] = "8";
    f[4] = "7";
    f[5] = "12.5";
    f[6] = " 7";
    QTest::newRow("out of range, 12.5, blank 7") << f.join(",") << 0 << 0 << 0 << 0 << 7;
    f = sampleStatusFields();
    // Negative states become 0, but a negative order key is kept, and "12abc" decodes by its
    // leading digits to 12.
    f[1] = "-1";
    f[4] = "-3";
    f[5] = "-3";
    f[6] = "12abc";
    QTest::newRow("negative, trailing letters") << f.join(",") << 0 << 1 << 0 << -3 << 12;
    // With only five fields the three states survive; the order key and stored count are absent
    // and stay 0.
    QTest::newRow("5 fields") << QStringList(sampleStatusFields().mid(0, 5)).join(",") << 1 << 1
                              << 1 << 0 << 0;
    // Control characters, empty fields and an end mark inside the payload give an all-zero status,
    // not a failure.
    QTest::newRow("garbage") << "\x01xyz,,,#" << 0 << 0 << 0 << 0 << 0;
}

void TestLineDecoding::statusShortAndMalformed()
{
    QFETCH(QString, payload);
    const PlantStatus s = PlantStatus::decode(payload, defaultErrorTexts());
    QTEST(s.PlantState, "plantState");
    QTEST(s.ReportedGenerator, "generator");
    QTEST(s.RunState, "runState");
    QTEST(s.OrderKey, "orderKey");
    QTEST(s.StoredCount, "storedCount");
    // 73 commas mean the full 74 fields; with fewer, urrm, the last field, must be 0.
    if (payload.count(',') < 73)
        QCOMPARE(s.urrm, 0);
}

void TestLineDecoding::recordFields()
{
    const QString payload = sampleRecordFields().join(",");
    QVERIFY(MeasurementRecord::isComplete(payload));
    // With 1000 passed in, the expected elapsedHours of 999.0 is 1000 less the fourth field's 3600
    // taken as seconds.
    const MeasurementRecord r = MeasurementRecord::decode(payload, 1000, true, defaultEventTexts());
    QCOMPARE(r.number, 3);
    QCOMPARE(r.stamp, QDateTime(QDate(2026, 12, 11), QTime(8, 45, 0)));
    QCOMPARE(r.eventText, QString("Speicherzyklus"));
    QCOMPARE(r.elapsedHours, 999.0);
    // The fifth field holds -1 and becomes -0.1, since record values are tenths. Likewise T[9]
    // comes from i=9, 62, giving 6.2, and idrmA[0] from i=10, 69, giving 6.9.
    QCOMPARE(r.T[0], -0.1);
    QCOMPARE(r.T[9], 6.2);
    QCOMPARE(r.idrmA[0], 6.9);
    QCOMPARE(r.idrmB[0], 13.9);
    QCOMPARE(r.irrmA[0], 20.9);
    QCOMPARE(r.irrmB[9], 34.2);
    // The sums and voltages are taken as they stand, without the division by ten.
    QCOMPARE(r.idrmSum, 15.0);
    QCOMPARE(r.irrmSum, 16.0);
    QCOMPARE(r.udrm, 1280.0);
    QCOMPARE(r.urrm, 1279.0);
}

void TestLineDecoding::recordCompleteness_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("complete");
    QStringList f = sampleRecordFields();
    // Completeness needs exactly 58 fields, each a whole number, a record number above zero and a
    // stamp made only of digits; 57 or 59 fields fail.
    QTest::newRow("58 fields") << f.join(",") << true;
    QTest::newRow("57 fields") << QStringList(f.mid(0, 57)).join(",") << false;
    QTest::newRow("59 fields") << QStringList(f + QStringList{"1"}).join(",") << false;
    f[10] = "12.5";
    QTest::newRow("12.5") << f.join(",") << false;
    f = sampleRecordFields();
    f[0] = "0";
    QTest::newRow("record 0") << f.join(",") << false;
    f = sampleRecordFields();
    f[1] = "2026121108450x";
    QTest::newRow("stamp with letter") << f.join(",") << false;
    f = sampleRecordFields();
    f[20] = "";
    QTest::newRow("empty field") << f.join(",") << false;
    f = sampleRecordFields();
    // Blanks around a number are accepted, unlike an empty field.
    f[20] = " -7 ";
    QTest::newRow("blanks around") << f.join(",") << true;
}

void TestLineDecoding::recordCompleteness()
{
    QFETCH(QString, payload);
    QTEST(MeasurementRecord::isComplete(payload), "complete");
}

void TestLineDecoding::eventTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("module");
    QTest::addColumn<QString>("text");
    // 11 gives the storage cycle text used by recordFields; 0, negative codes and codes without a
    // default text give an empty string.
    QTest::newRow("11") << 11 << true << "Speicherzyklus";
    QTest::newRow("0") << 0 << true << "";
    QTest::newRow("14 empty by default") << 14 << true << "";
    QTest::newRow("37") << 37 << false << "Grenzwertverletzung TR[5]";
    QTest::newRow("70") << 70 << false << "Grenzwertverletzung TE[6]";
    // On a module station 293 gives the same text as 37.
    QTest::newRow("293") << 293 << true << "Grenzwertverletzung TR[5]";
    QTest::newRow("96 disc") << 96 << false << "Grenzwertverletzung Idrm[0]";
    QTest::newRow("130") << 130 << true << "";
    QTest::newRow("256") << 256 << true << "";
    // On a module station the current codes name the device and its side, a or b; the disc station
    // leaves the side out, so 101 reads Idrm[5] there.
    QTest::newRow("101 module") << 101 << true << "Grenzwertverletzung Idrm[5a]";
    QTest::newRow("101 disc") << 101 << false << "Grenzwertverletzung Idrm[5]";
    QTest::newRow("119 module") << 119 << true << "Grenzwertverletzung Irrm[3a]";
    QTest::newRow("111 module") << 111 << true << "Grenzwertverletzung Idrm[5b]";
    QTest::newRow("127 module") << 127 << true << "Grenzwertverletzung Irrm[1b]";
    QTest::newRow("negative") << -5 << true << "";
}

void TestLineDecoding::eventTexts()
{
    QFETCH(int, code);
    QFETCH(bool, module);
    QTEST(EventTextOf(code, module, defaultEventTexts()), "text");
}

void TestLineDecoding::errorTexts()
{
    const QStringList t = defaultErrorTexts();
    // Codes index the default table, as 7 and 2 show. 16 gives nothing even with an extra entry
    // appended, and 0, like -1, gives nothing even when the table has an entry at index 0.
    QCOMPARE(ErrorTextOf(7, t), QString("Abschaltung wegen Summenstromüberschreitung"));
    QCOMPARE(ErrorTextOf(2, t), QString("Haube offen"));
    QCOMPARE(ErrorTextOf(16, t + QStringList{"x"}), QString());
    QCOMPARE(ErrorTextOf(0, QStringList{"x"}), QString());
    QCOMPARE(ErrorTextOf(-1, t), QString());
}

void TestLineDecoding::recompute_data()
{
    QTest::addColumn<QString>("pellet");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<double>("tc");
    // Pellet names are matched ignoring surrounding blanks and case: "Diode" selects divisor 4,
    // and anything else, including empty, selects 2.
    QTest::newRow("Diode with blanks") << " Diode " << 4 << 123.4;
    QTest::newRow("DIODE") << "DIODE" << 4 << 123.4;
    QTest::newRow("Thyristor") << "Thyristor" << 2 << 121.8;
    QTest::newRow("empty") << "" << 2 << 121.8;
}

void TestLineDecoding::recompute()
{
    QFETCH(QString, pellet);
    TAuftragskopf h;
    h.PELLET = pellet;
    h.U_AUFDRUCK = 1600;
    h.PROZ_AUFDRUCK = 80;
    h.I_RM_MAX = 50;
    h.R_THJC = 0.1;
    h.T_VJ = 125;
    // Worked trace: U_S is 1600 × 80 % = 1280 and BlockingPower is 1280 × 50 / 1000 = 64. The
    // expected T_C values fit T_VJ less BlockingPower × R_THJC / TcDivisor: 125 − 6.4/4 = 123.4
    // for diodes and 125 − 6.4/2 = 121.8 otherwise.
    StrandStation::RecomputeOrderValues(h);
    QTEST(h.TcDivisor, "divisor");
    QCOMPARE(h.U_S, 1280.0);
    QCOMPARE(h.BlockingPower, 64.0);
    QFETCH(double, tc);
    // Compared with a tolerance because the subtraction need not be exact in doubles.
    QVERIFY(std::fabs(h.T_C - tc) < 1e-9);
}

void TestLineDecoding::configFirstStart()
{
    // A fresh empty directory, so no ini file exists yet, as on a first start.
    QTemporaryDir dir;
    iniSetFilePath(dir.filePath("TESMARIN.INI"));
    // Loading an absent section returns defaults; the key listing below shows that load also
    // writes the section.
    const StrandConfig c = StrandConfig::load("DRUX10_3");
    QVERIFY(c.moduleStation);
    QCOMPARE(c.host, QString("127.0.0.3"));
    QCOMPARE(c.port, QString("1209"));
    QCOMPARE(c.restTemperature, 20);
    QCOMPARE(c.temperatureStep, 2.0);
    QCOMPARE(c.firstStepOffset, 10.0);
    QCOMPARE(c.setTemperature, 20.0);
    QCOMPARE(c.jedecTemperature, 50.0);

    // Reads the written section back to check that each key exists, in this order.
    IniOpen();
    QStringList keys;
    for (const auto& [key, value] : iniSectionEntries("DRUX10_3"))
        keys << key;
    IniClose();
    const QStringList expected{"left",
                               "top",
                               "StatusFrequenz",
                               "Modulmessplatz",
                               "Solltemp",
                               "Sollspannung",
                               "Maxstrom",
                               "MaxstromGesamt",
                               "ABschalttemp_JEDEC",
                               "TempOffset_Stufe1",
                               "Temp_Stufe",
                               "TMax_Offset",
                               "TSoll_Range",
                               "TSoll_Konstantnach_s",
                               "T_MinAbweichung",
                               "T_KontrolleAbweichung_m",
                               "GenKonfig",
                               "Timeout",
                               "Ruhetemp",
                               "IPAdresse",
                               "Port",
                               "Ser.Nr."};
    QCOMPARE(keys, expected);
}

void TestLineDecoding::configRules_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<bool>("module");
    QTest::addColumn<int>("generator");
    QTest::addColumn<int>("rest");
    QTest::addColumn<double>("step");
    // GenKonfig is kept as 5 on a disc station but becomes 0 on a module station, where 257 gives
    // 1.
    QTest::newRow("GenKonfig 5, module")
        << "Modulmessplatz=true\nGenKonfig=5" << true << 0 << 20 << 2.0;
    QTest::newRow("GenKonfig 5, disc")
        << "Modulmessplatz=false\nGenKonfig=5" << false << 5 << 20 << 2.0;
    QTest::newRow("GenKonfig 257")
        << "Modulmessplatz=true\nGenKonfig=257" << true << 1 << 20 << 2.0;
    // Ruhetemp 9 becomes 0 and 205 falls back to 20; Temp_Stufe -30 comes out as 3.0.
    QTest::newRow("Ruhetemp 9") << "Modulmessplatz=false\nRuhetemp=9" << false << 0 << 0 << 2.0;
    QTest::newRow("Ruhetemp 205") << "Modulmessplatz=false\nRuhetemp=205" << false << 0 << 20
                                  << 2.0;
    QTest::newRow("Temp_Stufe -30")
        << "Modulmessplatz=false\nTemp_Stufe=-30" << false << 0 << 20 << 3.0;
}

void TestLineDecoding::configRules()
{
    QFETCH(QString, lines);
    QTemporaryDir dir;
    // The section is written by hand so that one key at a time is tested on top of the defaults.
    QFile file(dir.filePath("TESMARIN.INI"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("[DRUX10_1]\n" + lines + "\n").toLatin1());
    file.close();
    iniSetFilePath(file.fileName());
    const StrandConfig c = StrandConfig::load("DRUX10_1");
    QTEST(c.moduleStation, "module");
    QTEST(c.generator, "generator");
    QTEST(c.restTemperature, "rest");
    QTEST(c.temperatureStep, "step");
    // coolOnStop must follow restTemperature: it is on only when a rest temperature above 0
    // remains after the rules.
    StrandStation station(c);
    QCOMPARE(station.coolOnStop(), c.restTemperature > 0);
}

QTEST_GUILESS_MAIN(TestLineDecoding)
#include "tst_linedecoding.moc"
