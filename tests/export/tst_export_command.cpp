// kelmeval's command-line exports against a real database: exit codes, messages, and the
// files read back.
#include "ordercolumns.h"
#include "testdatabase.h"
#include "xlsread.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Runs the built kelmeval binary as a child process against a test database. m_app is its working
// directory and holds Config/TESMARIN.INI; m_out receives the exported files.
class TestExportCommand : public QObject
{
    Q_OBJECT

private:
    TestDatabase m_db;
    QTemporaryDir m_app;
    QTemporaryDir m_out;

    struct Run {
        int code = -1;
        QString out, err;
    };
    // The code stays -1 when the process does not finish within 120 seconds or does not exit
    // normally. A hang or crash therefore fails the exit-code checks instead of passing as 0.
    Run kelmeval(const QStringList& args, const QString& appDir = QString())
    {
        QProcess p;
        // Passing appDir lets a test run against its own INI; the default is the shared
        // application directory.
        p.setWorkingDirectory(appDir.isEmpty() ? m_app.path() : appDir);
        p.start(QStringLiteral(KELMEVAL_PATH), args);
        Run r;
        if (!p.waitForFinished(120000))
            return r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    static void writeIni(const QString& appDir, const QString& database)
    {
        QVERIFY(QDir().mkpath(appDir + "/Config"));
        QFile ini(appDir + "/Config/TESMARIN.INI");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // A minimal INI with CRLF line ends: the database path under PATH and the CSV setting
        // under PROGRAMM.
        ini.write(QStringLiteral("[PATH]\r\nKELM412DB=%1\r\n[PROGRAMM]\r\nCSV_Kommazeichen_Wert=44\r\n")
                      .arg(database)
                      .toLocal8Bit());
    }
    QString out(const QString& name) const { return m_out.path() + QChar('/') + name; }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_db.ok(), qPrintable(m_db.error()));
        QVERIFY(m_app.isValid() && m_out.isValid());
        writeIni(m_app.path(), m_db.path());
        // Order "Mess 7/ü" with two elements, devices 01A and 01B in use, three records.
        QString used;
        // Builds the used-flag columns for positions 01 to 10, zero-padded to two digits. They
        // come in the same A, B pairs as the flags below.
        for (int p = 1; p <= 10; ++p)
            used += QStringLiteral(", BT_%1A_USED, BT_%1B_USED").arg(p, 2, 10, QChar('0'));
        QString flags;
        // Only position 1 gets 1 on both sides, so exactly 01A and 01B are in use.
        for (int p = 1; p <= 10; ++p)
            flags += p == 1 ? ", 1, 1" : ", 0, 0";
        const QString key = m_db.isql(
            "INSERT INTO AUFTRAEGE (MESSNR, CHARGENNR, BEDIENER, PELLET, ANZ_ELEMENTE, "
            "SPEICHERFREQ_GESAMT_MIN, DAUER_GESAMT_STD, GENERATORKONFIG, BT_01A_NAME" + used +
            ") VALUES ('Mess 7/ü', 'C1', 'Weiß', 'Diode', 2, 10, 1000, 'Vollwelle', 'Erster'" +
            flags + ") RETURNING AUFTRAGKEY; COMMIT;");
        // The new AUFTRAGKEY is the last run of digits in the isql output; if none matches, the
        // whole output is shown.
        const QRegularExpressionMatch m = QRegularExpression("(\\d+)\\s*$").match(key.trimmed());
        QVERIFY2(m.hasMatch(), qPrintable(key));
        QString sql;
        const QStringList names = OrderColumns::numericNames();
        // Three records. Each numeric column c holds r*100 + c + 0.25, as in fixtureColumns.
        // ZEIT_STD is 0, 0.5 and 1 hour, I_DRM_01B is 2.5, 2.5, -3.5, and T_05 is NULL. Only the
        // second record has an event text.
        for (int r = 0; r < 3; ++r) {
            QStringList values;
            for (int c = 0; c < names.size(); ++c)
                values << QString::number(r * 100 + c + 0.25);
            values[0] = QString::number(r * 0.5); // ZEIT_STD
            values[names.indexOf("I_DRM_01B")] = r == 2 ? "-3.5" : "2.5";
            values[names.indexOf("T_05")] = "NULL";
            // The chained arg calls fill %1 to %6 in order. The records get times 08:10 to 08:12
            // and SATZNR 1 to 3.
            sql += QStringLiteral("INSERT INTO MESSDATEN (AUFTRAGKEY, ZEITPUNKT, SATZNR, EREIGNIS, %1) "
                                  "VALUES (%2, '2026-12-11 08:%3:00', %4, '%5', %6);\n")
                       .arg(names.join(", "))
                       .arg(m.captured(1))
                       .arg(10 + r)
                       .arg(r + 1)
                       .arg(r == 1 ? "Grenzwertverletzung Idrm[1a]" : "")
                       .arg(values.join(", "));
        }
        m_db.isql(sql + "COMMIT;");
    }

    void exportsEveryTarget()
    {
        // One call writes all three targets. The --xls target is a directory, in which the order
        // gets its own folder and file, expected as MESS7UE for "Mess 7/ü".
        const Run r = kelmeval({"--export", "Mess 7/ü", "--xls", m_out.path(), "--csv",
                                out("raw.csv"), "--summary", out("summary.xls")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.isEmpty());
        QVERIFY2(r.out.contains(out("MESS7UE/MESS7UE.xls") + ": 3 Datensätze"), qPrintable(r.out));
        QVERIFY2(r.out.contains(out("summary.xls") + ": 2 Prüflinge"), qPrintable(r.out));

        const QJsonArray sheet = xlsRows(readXls(out("MESS7UE/MESS7UE.xls")));
        // Twelve heading rows come before the three data rows; row 11 holds the 55 column titles.
        QCOMPARE(sheet.size(), 12 + 3);
        QCOMPARE(sheet[1].toArray()[0].toArray()[1].toString(), QStringLiteral("Auftrags-Nr.: Mess 7/ü"));
        QCOMPARE(sheet[2].toArray()[0].toArray()[1].toString(),
                 "Dateiname: " + out("MESS7UE/MESS7UE.xls"));
        QCOMPARE(sheet[9].toArray()[0].toArray()[1].toString(), QStringLiteral("Messdauer: 1000,00"));
        QCOMPARE(sheet[11].toArray().size(), 55);
        const QJsonArray last = sheet[14].toArray();
        QCOMPARE(last[0].toArray()[1].toDouble(), 1.0);    // ZEIT_STD
        // 216.25 is 2*100 + 16 + 0.25: the third record's value at numeric index 16 under the
        // fixture formula.
        QCOMPARE(last[1].toArray()[1].toDouble(), 216.25); // U_DRM
        QCOMPARE(last[8].toArray()[0].toInt(), 2);         // a number
        QCOMPARE(last[8].toArray()[1].toDouble(), -3.5);   // I_DRM_01B
        // Each cell is a type code and a value. The NULL in T_05 must come out as an empty cell of
        // type 0, not as zero.
        QCOMPARE(last[25].toArray()[0].toInt(), 0);        // T_05 NULL: empty

        QFile csv(out("raw.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        // Two heading lines, three records, and the empty piece after the final newline.
        QCOMPARE(lines.size(), 2 + 3 + 1);
        QCOMPARE(lines[3].count(';'), 58);
        // lines[3] is the second record: ZEIT_STD 0.5 with four decimals and a comma, then its
        // event text.
        QVERIFY2(lines[3].startsWith("0,5000;Grenzwertverletzung Idrm[1a];"), lines[3].constData());

        const QJsonArray summary = xlsRows(readXls(out("summary.xls")));
        // Five heading rows, then one row per device in use.
        QCOMPARE(summary.size(), 5 + 2); // 01A and 01B
        QCOMPARE(summary[5].toArray()[3].toArray()[1].toString(), QStringLiteral("i D"));
        // 01B's current first turns negative in the third record, whose ZEIT_STD is 1 hour.
        QCOMPARE(summary[6].toArray()[4].toArray()[1].toDouble(), 1.0); // 01B off at 1 h
    }

    void pdfOfTheWindowsReport()
    {
        const QString reports = m_app.path() + "/Reports";
        QVERIFY(QDir().mkpath(reports));
        // Writes a one-band template into the application's Reports folder. The text is
        // HTML-escaped because it sits inside XML.
        const auto writeTemplate = [&reports](const QString& name, const QString& text) {
            QFile f(reports + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(("<kelmreport><page><band kind='reportTitle' height='20'><text width='190' "
                     "height='20'>" + text.toHtmlEscaped() + "</text></band></page></kelmreport>")
                        .toUtf8());
        };
        // simplified collapses pdftotext's layout spacing, so the checks match plain text.
        const auto pdfText = [](const QString& pdf) {
            QProcess p;
            p.start("pdftotext", {"-layout", pdf, "-"});
            p.waitForFinished(60000);
            return QString::fromUtf8(p.readAllStandardOutput()).simplified();
        };
        // Two elements per position: the window's template is "Uebersicht_ab.fr3".
        writeTemplate("Uebersicht_ab.fr3",
                      "Bericht [PrintAuftrag.\"MESSNR\"] bis [KELMEVAL.XMax] h, "
                      "[Max(PrintMessdaten.ZEIT_STD)] h, Seite [Page#]/[TotalPages#]");
        writeTemplate("Andere.fr3", "Andere Vorlage [KELMEVAL.AktAuftrag]");

        // With no --report, the two-element template Uebersicht_ab is used. XMax and the largest
        // ZEIT_STD both come out as 1 h, and the report fits on one page.
        Run r = kelmeval({"--export", "Mess 7/ü", "--pdf", out("bericht.pdf")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(pdfText(out("bericht.pdf")).contains("Bericht Mess 7/ü bis 1 h, 1 h, Seite 1/1"),
                 qPrintable(pdfText(out("bericht.pdf"))));

        // A bare template name without .fr3 must still be found in Reports.
        r = kelmeval({"--export", "Mess 7/ü", "--pdf", out("andere.pdf"), "--report", "Andere"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(pdfText(out("andere.pdf")).contains("Andere Vorlage"),
                 qPrintable(pdfText(out("andere.pdf"))));

        // A missing template ends with code 4 and leaves no PDF behind.
        r = kelmeval({"--export", "Mess 7/ü", "--pdf", out("fehlt.pdf"), "--report", "Fehlt.fr3"});
        QCOMPARE(r.code, 4);
        QVERIFY2(r.err.contains("Fehlt.fr3 existiert nicht"), qPrintable(r.err));
        QVERIFY(!QFile::exists(out("fehlt.pdf")));

        // --report without --pdf is a usage error with code 1, and nothing is exported.
        r = kelmeval({"--export", "Mess 7/ü", "--csv", out("x.csv"), "--report", "Andere"});
        QCOMPARE(r.code, 1);
        QVERIFY(!QFile::exists(out("x.csv")));
    }

    void pdfOfTheStarterOverviewListsTheDevices()
    {
        const QString pdf = out("starter.pdf");
        // Uses the shipped template by full path; its device overview is expected on page 3 of 3.
        const Run r = kelmeval({"--export", "Mess 7/ü", "--pdf", pdf, "--report",
                                KELM_TEMPLATES_DIR "/Uebersicht_ab.fr3"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QProcess p;
        p.start("pdftotext", {"-layout", "-f", "3", "-l", "3", pdf, "-"});
        QVERIFY(p.waitForFinished(60000));
        const QString page = QString::fromUtf8(p.readAllStandardOutput());
        const QString text = page.simplified();
        // 01A crossed its i D limit in the second record, 01B reports itself off in the third.
        for (const QString& s :
             {QString("Prüflingsübersicht – Auftrag Mess 7/ü"),
              QString("Grenzwert Art Abgeschaltet max |i D| max |i R|"), QString("01A Erster 0,50"),
              QString("01B 1,00 3,50"), QString("Seite 3 von 3")})
            QVERIFY2(text.contains(s), qPrintable(s + "\n---\n" + text));
        // Both device lines must end with ausgefallen. Counting uses the raw page, because
        // simplified removes the line breaks.
        int marked = 0;
        for (const QString& line : page.split('\n'))
            if (line.startsWith("01A") || line.startsWith("01B"))
                marked += line.trimmed().endsWith("ausgefallen");
        QCOMPARE(marked, 2);
    }

    void failuresAndUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("absent"); // a file that must not appear
        const QString o = m_out.path();
        // Exit codes per row: 2 for an unknown order, 4 when a target cannot be written or has the
        // wrong type, and 1 for missing or unknown arguments.
        QTest::newRow("unknown order") << QStringList{"--export", "nix", "--csv", o + "/nix.csv"}
                                       << 2 << "Der Auftrag mit der Mess-Nr. \"nix\" ist nicht"
                                       << o + "/nix.csv";
        QTest::newRow("target is a directory")
            << QStringList{"--export", "Mess 7/ü", "--csv", o} << 4
            << "Die Datei \"" + o + "\" kann nicht geschrieben werden" << QString();
        QTest::newRow("missing directory")
            << QStringList{"--export", "Mess 7/ü", "--summary", o + "/fehlt/s.csv"} << 4
            << "kann nicht geschrieben werden" << o + "/fehlt/s.csv";
        QTest::newRow("summary as pdf")
            << QStringList{"--export", "Mess 7/ü", "--summary", o + "/s.pdf"} << 4
            << "als \".xls\" oder \".csv\"" << o + "/s.pdf";
        QTest::newRow("no target") << QStringList{"--export", "Mess 7/ü"} << 1
                                   << "Kein Ziel angegeben" << QString();
        QTest::newRow("no number") << QStringList{"--export"} << 1 << "Nach \"--export\" fehlt"
                                   << QString();
        QTest::newRow("unknown option") << QStringList{"--export", "x", "--xlsx", o} << 1
                                        << "Unbekannte Angabe \"--xlsx\"" << QString();
    }
    void failuresAndUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, absent);
        const Run r = kelmeval(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Failures write only to stderr; stdout must stay empty.
        QVERIFY(r.out.isEmpty());
        if (!absent.isEmpty())
            QVERIFY(!QFile::exists(absent));
    }

    void unreachableDatabase()
    {
        QTemporaryDir app;
        // A fresh application directory whose INI points at a database file that does not exist.
        writeIni(app.path(), app.path() + "/fehlt.fdb");
        const Run r = kelmeval({"--export", "Mess 7/ü", "--csv", out("none.csv")}, app.path());
        QCOMPARE(r.code, 3);
        // The prefix is 36 characters, so more than 40 in total means a reason must follow the
        // colon.
        QVERIFY2(r.err.startsWith("Die Datenbank ist nicht erreichbar: ") && r.err.size() > 40,
                 qPrintable(r.err));
        QVERIFY(!QFile::exists(out("none.csv")));
    }

    void help()
    {
        // Help prints the options and the section on return values to stdout, with code 0.
        const Run r = kelmeval({"--help"});
        QCOMPARE(r.code, 0);
        for (const char* s : {"--export <Mess-Nr.>", "--xls", "--csv", "--summary", "Rückgabewerte"})
            QVERIFY2(r.out.contains(QString::fromUtf8(s)), s);
    }
};

QTEST_GUILESS_MAIN(TestExportCommand)
#include "tst_export_command.moc"
