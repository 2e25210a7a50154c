/*
 * Tests the string, number, time stamp, CP1252, file and notification helpers, mostly through
 * data-driven rows. init resets the list separator to ';' and the decimal separator to ',' before
 * each slot, because several slots change them. Slots that install notification handlers reset
 * them to nullptr at the end, so no later call reaches a lambda whose captured locals are gone.
 * WaitMs is checked against real timers, with elapsed time measured.
 */
#include "cp1252.h"
#include "vxlib_fil.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TstVxlibStr : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        setListSeparator(';');
        setDecimalSeparator(',');
    }

    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("integer");
        // Field numbers count from 1. Zero, negative and out-of-range numbers give an empty field
        // and 0.
        QTest::newRow("middle") << "1;2;3" << 2 << "2" << 2;
        QTest::newRow("last") << "1;2;3" << 3 << "3" << 3;
        QTest::newRow("beyond") << "1;2;3" << 4 << "" << 0;
        QTest::newRow("zero") << "1;2;3" << 0 << "" << 0;
        QTest::newRow("negative") << "1;2;3" << -1 << "" << 0;
        // The field keeps its blanks and unit, while IntFieldOf takes only the leading 42.
        QTest::newRow("blank and unit") << " 42 V;7" << 1 << " 42 V" << 42;
        QTest::newRow("empty field") << "a;;c" << 2 << "" << 0;
        QTest::newRow("trailing separator") << "a;b;" << 3 << "" << 0;
        QTest::newRow("empty text") << "" << 1 << "" << 0;
    }
    void fields()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, field);
        QFETCH(int, integer);
        QCOMPARE(FieldOf(text, n), field);
        QCOMPARE(IntFieldOf(text, n), integer);
    }

    void fieldsFollowTheListSeparator()
    {
        setListSeparator(',');
        // With ',' as the separator, ';' is ordinary text, so "1;2,3" splits into "1;2" and "3".
        QCOMPARE(FieldOf("1;2,3", 2), QString("3"));
        QCOMPARE(FieldOf("1;2,3", 1), QString("1;2"));
    }

    void leadingInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        // A number followed by letters keeps its value. A number followed by either decimal mark,
        // a double sign or a value too big for int gives 0.
        QTest::newRow("negative then letters") << "-7abc" << -7;
        QTest::newRow("decimal comma") << "3,5" << 0;
        QTest::newRow("decimal point") << "3.5" << 0;
        QTest::newRow("plus") << "+12x" << 12;
        QTest::newRow("blanks") << "  99  " << 99;
        QTest::newRow("letters first") << "x1" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("two signs") << "--3" << 0;
        QTest::newRow("overflow") << "99999999999" << 0;
    }
    void leadingInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(LeadingInteger(text), value);
    }

    void textToFloat_data()
    {
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fails");
        // The same rows run under both separator settings, and the separator is appended to each
        // row name so that every name is distinct.
        for (const char* sep : {",", "."}) {
            const QByteArray s(sep);
            // The unit letters are dropped, and the comma parses even when '.' is the setting.
            QTest::newRow(("comma unit " + s).constData()) << sep << "12,5 mA" << 12.5 << false;
            QTest::newRow(("point " + s).constData()) << sep << "12.5" << 12.5 << false;
            QTest::newRow(("negative " + s).constData()) << sep << "-0,25" << -0.25 << false;
            QTest::newRow(("empty " + s).constData()) << sep << "" << 0.0 << false;
            QTest::newRow(("letters " + s).constData()) << sep << "abc" << 0.0 << true;
            // Mixing both marks in one text makes the conversion throw.
            QTest::newRow(("two seps " + s).constData()) << sep << "1.234,5" << 0.0 << true;
            // The 'e' is dropped and the digits are joined, so "1e3" reads as 13.
            QTest::newRow(("exponent dropped " + s).constData()) << sep << "1e3" << 13.0 << false;
        }
    }
    void textToFloat()
    {
        QFETCH(QString, sep);
        QFETCH(QString, text);
        QFETCH(bool, fails);
        QFETCH(double, value);
        // Each row sets its own separator, and init restores ',' for the next slot.
        setDecimalSeparator(sep.at(0));
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(ConversionError, TextToFloat(text));
            return;
        }
        QCOMPARE(TextToFloat(text), value);
    }

    void formatting()
    {
        QCOMPARE(FloatToFixedText(3.14159, 2), QString("3,14"));
        QCOMPARE(FloatToFixedText(12, 3), QString("12,000"));
        setDecimalSeparator('.');
        // No digit grouping is added, and the value is rounded to one place.
        QCOMPARE(FloatToFixedText(1234567.891, 1), QString("1234567.9"));
        QCOMPARE(ZeroPad(7, 3), QString("007"));
        // Longer numbers keep their leftmost digits, so 1234 at width 3 gives "123".
        QCOMPARE(ZeroPad(1234, 3), QString("123"));
        QCOMPARE(ZeroPad(5, 0), QString(""));
        QCOMPARE(PadRight("Info", 10), QString("Info      "));
        QCOMPARE(PadRight("VeryLongCategory", 10), QString("VeryLongCa"));
        // Bits are listed from least significant to most significant, 16 in all. 0x8005 has bits
        // 0, 2 and 15 set, which gives '1' at positions 0, 2 and 15.
        QCOMPARE(BitsText(0x0001), QString("1000000000000000"));
        QCOMPARE(BitsText(0x8005), QString("1010000000000001"));
        QCOMPARE(BoolDigit(true), QChar('1'));
        QCOMPARE(BoolDigit(false), QChar('0'));
    }

    void replace_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        // Matching ignores case, so the pattern "<BR>" also finds "<br>".
        QTest::newRow("break tags any case") << true << "a<br>b<BR>c"
                                             << "<BR>"
                                             << "\r\n"
                                             << "a\r\nb\r\nc";
        QTest::newRow("delete") << true << "xAxax"
                                << "a"
                                << ""
                                << "xxx";
        // "aaaa" keeps shrinking until no "aa" is left, which ends at "a".
        QTest::newRow("rescan joins new match") << true << "aaaa"
                                                << "aa"
                                                << "a"
                                                << "a";
        // A replacement that contains the pattern is not replaced again, so "ab" becomes "aab" and
        // the loop ends.
        QTest::newRow("replacement holds pattern") << true << "ab"
                                                   << "a"
                                                   << "aa"
                                                   << "aab";
        // An empty pattern leaves the text unchanged instead of matching everywhere.
        QTest::newRow("empty pattern") << true << "abc"
                                       << ""
                                       << "x"
                                       << "abc";
        QTest::newRow("first only") << false << "a<br>b<BR>c"
                                    << "<BR>"
                                    << "|"
                                    << "a|b<BR>c";
        QTest::newRow("first missing") << false << "abc"
                                       << "x"
                                       << "y"
                                       << "abc";
    }
    void replace()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QFETCH(bool, all);
        QFETCH(QString, result);
        const QString got =
            all ? ReplaceAll(text, pattern, replacement) : ReplaceFirst(text, pattern, replacement);
        QCOMPARE(got, result);
    }

    void toIdentifier_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        // Tags are removed, umlauts and ß are expanded, letters are upper-cased, digits and '_'
        // are kept, and every other character is dropped.
        QTest::newRow("umlaut tag digit")
            << QString::fromUtf8("Prüf<b>stand</b> 2") << "PRUEFSTAND2";
        QTest::newRow("strand name") << "Drux10 1"
                                     << "DRUX101";
        QTest::newRow("underscore kept") << "drux10_1"
                                         << "DRUX10_1";
        QTest::newRow("all umlauts") << QString::fromUtf8("ÄäÖöÜüß") << "AEAEOEOEUEUESS";
        // "café-ñ.exe" loses é, '-', ñ and '.', which leaves "CAFEXE".
        QTest::newRow("other letters dropped") << QString::fromUtf8("café-ñ.exe") << "CAFEXE";
        // An unclosed '<' drops everything after it.
        QTest::newRow("unclosed tag") << "ab<cd"
                                      << "AB";
        QTest::newRow("empty") << ""
                               << "";
    }
    void toIdentifier()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        QCOMPARE(ToIdentifier(text), id);
    }

    void splitCsvList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lines");
        // Items are joined with CRLF. Quotes are removed, a comma inside quotes stays, and each
        // item is trimmed.
        QTest::newRow("quoted names") << "\"Meier, A\",\"Schulz\""
                                      << "Meier, A\r\nSchulz";
        QTest::newRow("plain") << " a,b,c, "
                               << "a\r\nb\r\nc";
        QTest::newRow("plain quoted inside") << "a\",\"b"
                                             << "a\r\nb";
        // A trailing comma adds no empty item.
        QTest::newRow("quoted trailing comma") << "\"a\",\"b\","
                                               << "a\r\nb";
        QTest::newRow("empty") << "   "
                               << "";
    }
    void splitCsvList()
    {
        QFETCH(QString, text);
        QFETCH(QString, lines);
        QCOMPARE(SplitCsvList(text), lines);
    }

    void stamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        // A text that is not a valid date maps to 31 December 2099.
        const QDate none(2099, 12, 31);
        QTest::newRow("six digits") << "090305" << QDate(2009, 3, 5) << QTime(9, 3, 5);
        // Eight digits read as yyyymmdd for the date, but the time still comes from the first six
        // digits, so "20090305" gives 20:09:03.
        QTest::newRow("eight digits") << "20090305" << QDate(2009, 3, 5) << QTime(20, 9, 3);
        QTest::newRow("zero") << "0" << none << QTime(0, 0);
        QTest::newRow("zeros") << "000000" << none << QTime(0, 0);
        // Month 13 makes the date invalid, while the first six digits still give the valid time
        // 20:09:13.
        QTest::newRow("month 13") << "20091305" << none << QTime(20, 9, 13);
        // As a date, "235959" has month 59, so only the time is valid.
        QTest::newRow("before midnight") << "235959" << none << QTime(23, 59, 59);
        // Hour 24 is not accepted, so the time falls back to 00:00.
        QTest::newRow("hour 24") << "240000" << none << QTime(0, 0);
        QTest::newRow("letters") << "ab0305" << none << QTime(0, 0);
        QTest::newRow("empty") << "" << none << QTime(0, 0);
    }
    void stamps()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QCOMPARE(DateOfStamp(text), date);
        QCOMPARE(TimeOfStamp(text), time);
    }

    void stampText()
    {
        const QDateTime t(QDate(2009, 3, 5), QTime(14, 7, 9));
        // The stamp is yymmddhhmmss. The date half and the time half each read back unchanged.
        QCOMPARE(StampText(t), QString("090305140709"));
        QCOMPARE(DateOfStamp(StampText(t).left(6)), t.date());
        QCOMPARE(TimeOfStamp(StampText(t).mid(6)), t.time());
    }

    void cp1252RoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        // Every byte value from 0 to 255 survives decoding and re-encoding.
        QCOMPARE(toCp1252(fromCp1252(all)), all);
        QCOMPARE(fromCp1252("\x80\x9f\xe4\xb5"), QString::fromUtf8("€Ÿäµ"));
        // A character outside CP1252 becomes one '?', and this includes an emoji, although it
        // takes two UTF-16 units.
        QCOMPARE(toCp1252(QString::fromUtf8("Größe € Ω 😀")), QByteArray("Gr\xf6\xdf"
                                                                        "e \x80 ? ?"));
    }

    void deleteFileRetry()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList notices;
        // Notices are collected here instead of being shown. The lambda holds a reference to the
        // local list, so it is cleared at the end of the slot.
        notify().showNoticeDialog = [&](const QString& t) { notices << t; };
        const QString path = dir.filePath("gone.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A deletion that succeeds raises no notice.
        QVERIFY(DeleteFileRetry(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(notices.isEmpty());

        // A file that cannot be deleted: every attempt is reported, then false.
        const QString sub = dir.filePath("missing.txt");
        // A missing file fails all three attempts, and the attributes are reported as BitsText(0).
        QVERIFY(!DeleteFileRetry(sub));
        QCOMPARE(notices.size(), 3);
        QCOMPARE(notices[0],
                 sub + "<BR>konnte nicht gelöscht werden:(V1)<BR>Attributs: " + BitsText(0));
        QCOMPARE(notices[1],
                 sub + "<BR>konnte nicht gelöscht werden(V2):<BR>Attributs: " + BitsText(0));
        QCOMPARE(notices[2], sub + "<BR>konnte nicht gelöscht werden(V3)");
        notify().showNoticeDialog = nullptr;
    }

    void copyFileExpand()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath("a.bin");
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray data(200000, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 7);
        f.write(data);
        f.close();
        QVERIFY(CopyFileExpand(src, dir.filePath("b.bin")));
        QFile b(dir.filePath("b.bin"));
        QVERIFY(b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), data);
        // A missing source and a missing destination folder both make the copy return false.
        QVERIFY(!CopyFileExpand(dir.filePath("missing"), dir.filePath("c.bin")));
        QVERIFY(!CopyFileExpand(src, dir.filePath("no/such/dir/c.bin")));
    }

    void notifyDefaultsNeverWait()
    {
        // Without installed windows questions take their default button at once.
        QVERIFY(AskYesNo("Frage?"));
        QVERIFY(!AskNoYes("Frage?"));
        QString seen;
        // The handler gets the question text as its first argument, and its result replaces the
        // default.
        notify().askNoYes = [&](const QString& t, const QString&) {
            seen = t;
            return true;
        };
        QVERIFY(AskNoYes("Soll dieser Auftrag wirklich gelöscht werden"));
        QCOMPARE(seen, QString("Soll dieser Auftrag wirklich gelöscht werden"));
        notify().askNoYes = nullptr;
        QVERIFY(!AskNoYes("x")); // a cleared handler falls back to the default
    }

    void waitMsRunsHandlersWhileWaiting()
    {
        int fired = 0;
        QTimer::singleShot(20, this, [&] { ++fired; });
        QElapsedTimer t;
        t.start();
        // The timer can fire only because events are processed during the wait.
        WaitMs(120);
        QVERIFY(t.elapsed() >= 120);
        QCOMPARE(fired, 1);
        // Nested: a handler that waits itself still lets the outer wait finish.
        int inner = 0;
        // The inner 30 ms wait runs inside the outer 80 ms wait, and the outer wait still returns.
        QTimer::singleShot(10, this, [&] {
            WaitMs(30);
            ++inner;
        });
        WaitMs(80);
        QCOMPARE(inner, 1);
        t.restart();
        WaitMs(0);
        WaitMs(-5);
        // Zero and negative waits return at once, with 50 ms allowed for both calls.
        QVERIFY(t.elapsed() < 50);
    }
};

QTEST_GUILESS_MAIN(TstVxlibStr)
#include "tst_vxlib_str.moc"
