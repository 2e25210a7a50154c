// The data module against real databases made from the schema, with the real core library
// (configuration file, start-up values, operator messages).
#include "cp1252.h"
#include "dberror.h"
#include "fbclient.h"
#include "testdatabase.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"

#include <QProcess>
#include <QtTest>
#include <memory>

namespace
{

// Reads the whole file as WIN1252. A missing file gives an empty string, so the contains() checks
// on it then fail.
QString fileText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray b = f.readAll();
    return fromCp1252(b);
}

// Makes an SQL string literal by doubling quotes, for example it's becomes 'it''s'.
QString sqlText(const QString& text)
{
    return "'" + QString(text).replace("'", "''") + "'";
}

} // namespace

// The slots share one data module, m_dm. It is created in unusableDatabaseIsReportedAndSurvived
// and reused by every later slot. Qt Test runs private slots in declaration order, so moving that
// test after the ones that dereference m_dm would break them. Later tests also rely on orders
// inserted by earlier ones.
class TestDmKelm : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_app;
    QString m_dbPath;
    QStringList m_boxes;
    QStringList m_errors;
    std::unique_ptr<TDMKELM> m_dm;

    // isql-fb on the module's database, as an independent reader and writer.
    QString isql(const QString& sql) { return runIsql(m_dbPath, sql); }
    // The key is the last number in isql's output, which RETURNING prints below its column header,
    // so output ending in "42" gives 42. Output without a trailing number, such as an error
    // message, gives -1.
    int insertOrder(const QString& columns, const QString& values)
    {
        const QString out = isql("INSERT INTO AUFTRAEGE (" + columns + ") VALUES (" + values +
                                 ") RETURNING AUFTRAGKEY; COMMIT;");
        const QRegularExpressionMatch m = QRegularExpression("(\\d+)\\s*$").match(out.trimmed());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // Each call clears the collected boxes before reconnecting, so a test sees only the messages
    // of this DataModuleCreate().
    void useDatabase(const QString& value)
    {
        IniWriteString("Path", "KELM412DB", value);
        m_boxes.clear();
        m_dm->DataModuleCreate();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_app.isValid());
        QVERIFY(QDir::setCurrent(m_app.path()));
        // An argument, so parallel runs do not meet the single-instance lock.
        char name[] = "tst_dmkelm";
        char arg[] = "DRUX10_1";
        char* argv[] = {name, arg, nullptr};
        QVERIFY(VXInit(2, argv));
        notify().messageBox = [this](BoxKind, const QString& t) { m_boxes << t; };
        notify().showError = [this](const QString& t) { m_errors << t; };
        // This is the same file that connectsWithoutWritingThePassword configures as
        // "$AppPath/Data/kelm412V2.fdb". That way isql and the module work on one database.
        m_dbPath = AppPath() + "/Data/kelm412V2.fdb";
    }

    void loadConfigurationWritesItsKeys()
    {
        // The app directory starts empty, so LoadConfiguration falls back to its defaults and
        // writes them to the configuration file. The checks below read that file.
        LoadConfiguration();
        for (const TKelmStrang& s : kelmStraenge()) {
            QCOMPARE(s.Name, QStringLiteral("DRUX10_&1"));
            QCOMPARE(s.Identifier, QStringLiteral("DRUX10_1"));
            QVERIFY(s.Active);
            QVERIFY(!s.ModulePlace);
            QVERIFY(!s.Running);
        }
        QCOMPARE(userList().size(), 2);
        QCOMPARE(eventTextTable().at(9), QStringLiteral("SummenStrom überschritten"));
        const QString ini = fileText(iniFilePath());
        QStringList keys = {"Strang1=",        "Strang2=", "Strang3=",   "Strang4=", "User=",
                            "Modulmessplatz=", "Aktiv=",   "[DRUX10_1]", "F01=",     "F02="};
        // The keys are two-digit, so i = 4 gives "E04=". The F loop below covers F04 to F08 the
        // same way.
        for (int i = 1; i <= 13; ++i)
            keys << QStringLiteral("E%1=").arg(i, 2, 10, QChar('0'));
        for (int i = 4; i <= 8; ++i)
            keys << QStringLiteral("F%1=").arg(i, 2, 10, QChar('0'));
        for (const QString& k : keys)
            QVERIFY2(ini.contains(k), qPrintable(k + " missing in\n" + ini));
        // These three keys have empty defaults, so their absence shows that empty values are left
        // out of the file.
        for (const QString& k : {"E14=", "F03=", "F09="}) // empty defaults are not written
            QVERIFY2(!ini.contains(k), qPrintable(k));
        QVERIFY(ini.contains(QStringLiteral("E10=MaximalSpannung überschritten")));
    }

    void configuredTextsAndStrands()
    {
        // A 100-character event text is expected to come back cut to 80 characters.
        IniWriteString("Ereignisse", "E05", QString(100, 'x'));
        // The test expects this strand name to yield the identifier "MODULPLATZAE". The next line
        // marks that identifier's section as a module place, which StrandIsModulePlace reports as
        // 1.
        IniWriteString("Programm", "Strang2", "Modul<rechts>platz &Ä");
        IniWriteString("MODULPLATZAE", "Modulmessplatz", "1");
        // Quoted, comma-separated names: the quotes are dropped and a comma inside quotes stays
        // part of the name.
        IniWriteString("Programm", "User", "\"Müller, Hans\",\"Schmidt\"");
        LoadConfiguration();
        QCOMPARE(eventTextTable().at(5), QString(80, 'x'));
        QCOMPARE(kelmStraenge()[1].Identifier, QStringLiteral("MODULPLATZAE"));
        QCOMPARE(userList(), (QStringList{QStringLiteral("Müller, Hans"), "Schmidt"}));
        // The database does not exist, yet the strand checks below still answer from the
        // configuration. The lookup ignores case, and an unknown strand gives -1.
        IniWriteString("Path", "KELM412DB", m_app.path() + "/none.fdb");
        TDMKELM dm(KelmProgram::Administration);
        QCOMPARE(dm.StrandIsModulePlace("drux10_1"), 0);
        QCOMPARE(dm.StrandIsModulePlace("modulplatzae"), 1);
        QCOMPARE(dm.StrandIsModulePlace("DRUX10_9"), -1);
    }

    void unusableDatabaseIsReportedAndSurvived_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("firebirdText");
        const QString dir = QDir::currentPath();
        // The four rows cover a missing file, a file of junk bytes, a server address on port 1
        // where nothing listens, and a database another process holds. Each row expects exactly
        // one box containing its Firebird text.
        QTest::newRow("missing") << dir + "/Data/missing.fdb"
                                 << "missing.fdb";
        QTest::newRow("corrupt") << dir + "/corrupt.fdb"
                                 << "not a valid database";
        QTest::newRow("unreachable") << "127.0.0.1/1:/nowhere.fdb"
                                     << "Unable to complete network";
        QTest::newRow("locked") << dir + "/locked.fdb"
                                << "incompatible";
    }
    void unusableDatabaseIsReportedAndSurvived()
    {
        QFETCH(QString, database);
        QFETCH(QString, firebirdText);
        // The 32 KiB junk file is written for every row but used only by the "corrupt" row.
        QFile junk(QDir::currentPath() + "/corrupt.fdb");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(32768, 'j'));
        junk.close();
        // Another engine holds the file in exclusive mode (the system default).
        QProcess holder;
        if (QTest::currentDataTag() == QLatin1String("locked")) {
            QCOMPARE(createDatabase(database), QString());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("FIREBIRD", "/usr/lib/x86_64-linux-gnu/firebird/3.0");
            holder.setProcessEnvironment(env);
            holder.start("isql-fb", {"-q", "-u", "SYSDBA", database});
            holder.write("SELECT 'HELD' FROM RDB$DATABASE;\n");
            // Waiting for the holder's first output makes sure it has attached before the module
            // tries.
            QVERIFY(holder.waitForReadyRead(20000));
        }
        // Only the first row creates the module; later rows and later test functions reuse it.
        if (!m_dm)
            m_dm = std::make_unique<TDMKELM>(KelmProgram::Evaluation);
        useDatabase(database);
        if (holder.state() != QProcess::NotRunning) {
            // Closing its input ends isql, which releases the file before the next row.
            holder.closeWriteChannel();
            holder.waitForFinished(20000);
        }
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.first().contains(firebirdText, Qt::CaseInsensitive),
                 qPrintable(m_boxes.first()));
        QVERIFY(!m_dm->connected());
        QVERIFY(!m_dm->Auftraege().isOpen());
        // Every later operation fails softly.
        TAuftragskopf h;
        h.MESSNR = "kept";
        // The failed lookups must leave `h` untouched, which the MESSNR check right after proves.
        QVERIFY(!m_dm->FindOrderByNumber("M1", h));
        QVERIFY(!m_dm->FindOrderByKey(1, h));
        QCOMPARE(h.MESSNR, QStringLiteral("kept"));
        // These three calls just return without a connection. The writing calls below must throw
        // DbError instead.
        m_dm->SetNewOrderDefaults();
        m_dm->ComputeDerivedValues();
        m_dm->DeleteOrderRecords(1);
        QVERIFY_THROWS_EXCEPTION(DbError, m_dm->updateOrderState(h));
        QVERIFY_THROWS_EXCEPTION(DbError, m_dm->storeMeasurementRecord(MeasurementRow()));
        QVERIFY_THROWS_EXCEPTION(DbError, m_dm->insertOrder());
    }

    void connectsWithoutWritingThePassword()
    {
        QCOMPARE(createDatabase(m_dbPath), QString());
        // The "$AppPath" placeholder must resolve to m_dbPath, the database created just above.
        IniWriteString("Path", "KELM412DB", "$AppPath/Data/kelm412V2.fdb");
        m_boxes.clear();
        m_dm->DataModuleCreate();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join("\n")));
        QVERIFY(m_dm->connected());
        QVERIFY(m_dm->Auftraege().isOpen());
        QVERIFY(m_dm->Messdaten().isOpen());
        // The records table opens without an order chosen yet, so it shows no rows.
        QCOMPARE(m_dm->Messdaten().recordCount(), 0); // no parameter yet
        const QString ini = fileText(iniFilePath());
        QVERIFY(ini.contains("KELM412DB="));
        QVERIFY(ini.contains("Firebird_DLL="));
        QVERIFY(!ini.contains("pondwater"));
        // The configuration may hold the database path and client library, but no password entry.
        QVERIFY(!ini.contains("Passwort", Qt::CaseInsensitive));
    }

    void deepDataPathIsStored()
    {
        // The data directory of an installation below a deep folder must not block new orders.
        Dataset& a = m_dm->Auftraege();
        a.insert();
        m_dm->SetNewOrderDefaults();
        a.setValue("MESSNR", QStringLiteral("TIEF1"));
        // The path is well over 150 characters. Reading it back with isql shows it was stored in
        // full.
        const QString deep = QStringLiteral("/home/pruefstand/anlagen/kelm412/linie-nord/") +
                             QString(150, QLatin1Char('x')) + QStringLiteral("/Data");
        a.setValue("DATENPFAD", deep);
        a.post();
        const int key = a.value("AUFTRAGKEY").toInt();
        QVERIFY(key > 0);
        QVERIFY(
            isql(QStringLiteral("SELECT DATENPFAD FROM AUFTRAEGE WHERE AUFTRAGKEY = %1;").arg(key))
                .contains(deep));
    }

    void newOrderDefaults()
    {
        Dataset& a = m_dm->Auftraege();
        a.insert();
        a.setValue("BEDIENER", QStringLiteral("Müller"));
        // The duration set before the defaults are applied is kept, and RESTLAUFZEIT takes its
        // value: 500 here, against 1000 for the fresh order at the end.
        a.setValue("DAUER_GESAMT_STD", 500); // filled already: kept, and RESTLAUFZEIT follows
        m_dm->SetNewOrderDefaults();
        // MESSNR and CHARGENNR are expected as "M" and "C" followed by today's date in ddMMyyyy
        // form.
        const QString date = QDate::currentDate().toString("ddMMyyyy");
        QCOMPARE(a.value("MESSNR").toString(), "M" + date);
        QCOMPARE(a.value("CHARGENNR").toString(), "C" + date);
        QCOMPARE(a.value("DATENPFAD").toString(), standardPath("Datapath"));
        QCOMPARE(a.value("DAUER_GESAMT_STD").toInt(), 500);
        QCOMPARE(a.value("RESTLAUFZEIT").toDouble(), 500.0);
        QCOMPARE(a.value("ANZ_ELEMENTE").toInt(), 1);
        QCOMPARE(a.value("I_RM_SUM_MAX").toDouble(), 0.0); // taken before ANZ_ELEMENTE is set
        QCOMPARE(a.value("STATUS").toString(), QStringLiteral("Angelegt"));
        QCOMPARE(a.value("GENERATORKONFIG").toString(), QStringLiteral("Vollwelle"));
        QCOMPARE(a.value("BT_10A_USED").toInt(), 1);
        QCOMPARE(a.value("BT_01B_USED").toInt(), 0);
        QVERIFY(a.isNull("KUEHLEN_AM_ENDE"));
        QVERIFY(a.isNull("AUFTRAGKEY"));
        // The defaults' own data changes computed the derived values.
        QCOMPARE(a.value("U_S").toDouble(), 1000.0);
        a.post();
        const int key = a.value("AUFTRAGKEY").toInt();
        QVERIFY(key > 0);
        const QString row = isql(QStringLiteral("SELECT MESSNR, BEDIENER, RESTLAUFZEIT, STATUS "
                                                "FROM AUFTRAEGE WHERE AUFTRAGKEY = %1;")
                                     .arg(key));
        // isql prints RESTLAUFZEIT with two decimals, hence "500.00".
        QVERIFY2(row.contains("M" + date) && row.contains(QStringLiteral("Müller")) &&
                     row.contains("500.00") && row.contains("Angelegt"),
                 qPrintable(row));
        // A fresh order without any value of its own.
        a.insert();
        m_dm->SetNewOrderDefaults();
        QCOMPARE(a.value("RESTLAUFZEIT").toDouble(), 1000.0);
        // Cancelling drops the second insert, so it leaves no order behind.
        a.cancel();
    }

    void derivedValues_data()
    {
        QTest::addColumn<QString>("pellet");
        QTest::addColumn<double>("tc");
        // "diode" in lower case gives the diode value. With a leading blank the text gets the
        // thyristor value, so the pellet text is not trimmed.
        QTest::newRow("thyristor") << "Thyristor" << 121.8;
        QTest::newRow("diode small") << "diode" << 123.4;
        QTest::newRow("blank before DIODE") << " DIODE" << 121.8;
    }
    void derivedValues()
    {
        QFETCH(QString, pellet);
        QFETCH(double, tc);
        Dataset& a = m_dm->Auftraege();
        a.insert();
        a.setValue("PELLET", pellet);
        a.setValue("U_AUFDRUCK", 1600);
        a.setValue("PROZ_AUFDRUCK", 80);
        a.setValue("I_RM_MAX", 50);
        a.setValue("R_THJC", 0.1);
        a.setValue("T_VJ", 125);
        // U_S is the imprint voltage times its percentage: 1600 × 80 / 100 = 1280.
        QCOMPARE(a.value("U_S").toDouble(), 1280.0);
        QCOMPARE(a.value("T_C").toDouble(), tc);
        // After the setValue calls have returned, no computation of derived values may still be
        // marked as running.
        QVERIFY(!m_dm->Computing());
        a.cancel();
    }

    void browsingRecomputesNothing()
    {
        // Stored U_S 7 and T_C 8 do not match 1000 × 50 / 100 = 500. Reading them back unchanged
        // after moving through the list shows that browsing recomputes nothing. The test expects
        // the "AAA" number to be where first() lands.
        const int key = insertOrder("MESSNR, U_AUFDRUCK, PROZ_AUFDRUCK, U_S, T_C",
                                    "'AAA-STORED', 1000, 50, 7, 8");
        QVERIFY(key > 0);
        Dataset& a = m_dm->Auftraege();
        a.refresh();
        a.first();
        QCOMPARE(a.value("MESSNR").toString(), QStringLiteral("AAA-STORED"));
        a.next();
        a.prior();
        QCOMPARE(a.value("U_S").toDouble(), 7.0);
        QCOMPARE(a.value("T_C").toDouble(), 8.0);
        // Browse state shows that no edit was started by reading or moving.
        QVERIFY(a.state() == Dataset::State::Browse);
    }

    void updateKeepsNumberAndBatch()
    {
        const int key = insertOrder("MESSNR, CHARGENNR, BEDIENER", "'UPD-1', 'C-1', 'A'");
        TAuftragskopf h;
        QVERIFY(m_dm->FindOrderByNumber("UPD-1", h)); // and Auftraege shows it
        QCOMPARE(h.AUFTRAGKEY, key);
        Dataset& a = m_dm->Auftraege();
        a.setValue("MESSNR", "UPD-CHANGED"); // auto-edit of the editable source
        a.setValue("CHARGENNR", "C-CHANGED");
        a.setValue("BEDIENER", QStringLiteral("Jürgen"));
        a.post();
        QCOMPARE(a.value("MESSNR").toString(), QStringLiteral("UPD-1")); // shows what is stored
        const QString row = isql(QStringLiteral("SELECT MESSNR, CHARGENNR, BEDIENER FROM "
                                                "AUFTRAEGE WHERE AUFTRAGKEY = %1;")
                                     .arg(key));
        QVERIFY2(row.contains("UPD-1") && row.contains("C-1") &&
                     row.contains(QStringLiteral("Jürgen")),
                 qPrintable(row));
        // Only BEDIENER may change; neither changed MESSNR nor changed CHARGENNR may reach the
        // table.
        QVERIFY(!row.contains("CHANGED"));
    }

    void findOrderByNumberTakesAnyText_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected"); // MESSNR found, empty: none
        QTest::newRow("plain") << "M01012025"
                               << "M01012025";
        QTest::newRow("other case") << "m01012025"
                                    << "M01012025";
        QTest::newRow("copy") << "M01012025-Neu"
                              << "M01012025-Neu";
        QTest::newRow("quote") << "O'Brien"
                               << "O'Brien";
        // The lookup compares text exactly. "%" acts as no wildcard, the quote and statement rows
        // find nothing, and the count check below shows the table unchanged. The 10000-character
        // and empty texts simply find nothing.
        QTest::newRow("percent is no pattern") << "M%"
                                               << "";
        QTest::newRow("percent stored") << "50%"
                                        << "50%";
        QTest::newRow("or 1=1") << "' OR '1'='1"
                                << "";
        QTest::newRow("statement") << "x'; DELETE FROM AUFTRAEGE; --"
                                   << "";
        QTest::newRow("10000 characters") << QString(10000, 'M') << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("umlaut") << QStringLiteral("Prüfung°C") << QStringLiteral("Prüfung°C");
    }
    void findOrderByNumberTakesAnyText()
    {
        QFETCH(QString, number);
        QFETCH(QString, expected);
        // The orders are inserted once, in the "plain" row, which runs first. Later rows search
        // among the same orders.
        if (QTest::currentDataTag() == QLatin1String("plain")) {
            for (const QString& n : {"M01012025", "M01012025-Neu", "O'Brien", "50%", "Prüfung°C"}) {
                QVERIFY(insertOrder("MESSNR, GENERATORKONFIG", sqlText(n) + ", 'Vollwelle'") > 0);
            }
            m_dm->Auftraege().refresh();
        }
        const int all = m_dm->Auftraege().recordCount();
        TAuftragskopf h;
        h.MESSNR = "before";
        const bool found = m_dm->FindOrderByNumber(number, h);
        QCOMPARE(found, !expected.isEmpty());
        QCOMPARE(h.MESSNR, found ? expected : QStringLiteral("before"));
        // A lookup must neither leave a filter on the order list nor change how many rows it
        // holds.
        QVERIFY(!m_dm->Auftraege().filtered());
        QCOMPARE(m_dm->Auftraege().recordCount(), all);
    }

    void headerLoadingRules()
    {
        const QString longName = QString("ABCDEFGHIJKLMNOPQRST");
        // The stored values test the loading rules. -1 in BT_03A_USED counts as occupied, -1 in
        // TEMP_KORREKTUR does not set the flag, the mixed-case status is expected as index 2, and
        // the negative-half-wave generator text as index 3. The 20-character name must arrive
        // uncut.
        const int first =
            insertOrder("MESSNR, GENERATORKONFIG, STATUS, BT_01A_NAME, BT_03A_USED, BT_04A_USED, "
                        "TEMP_KORREKTUR, TEMP_IN_STUFEN, DATUM, RESTLAUFZEIT",
                        "'HDR-1', 'NEG. HALBWELLE', 'versuch LÄUFT', " + sqlText(longName) +
                            ", -1, 0, -1, 1, '2025-01-02 03:04:05', 12.5");
        const int second = insertOrder("MESSNR", "'HDR-2'");
        TAuftragskopf h;
        QVERIFY(m_dm->FindOrderByNumber("HDR-1", h));
        QCOMPARE(h.AUFTRAGKEY, first);
        QCOMPARE(int(h.GeneratorIndex), 3);
        QVERIFY(!h.PositiveHalfWave);
        QVERIFY(h.NegativeHalfWave);
        QCOMPARE(int(h.StatusIndex), 2);
        QCOMPARE(h.DeviceNamesA[0], longName);
        QVERIFY(h.DeviceUsedA[2]); // -1 counts as occupied
        QVERIFY(!h.DeviceUsedA[3]);
        QVERIFY(!h.TEMP_KORREKTUR); // only 1 sets a flag
        QVERIFY(h.TEMP_IN_STUFEN);
        QCOMPARE(h.DATUM, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(h.RESTLAUFZEIT, 12.5);
        // An order with empty texts keeps the previous indices; everything else empties.
        QVERIFY(m_dm->FindOrderByKey(second, h));
        QCOMPARE(h.MESSNR, QStringLiteral("HDR-2"));
        QCOMPARE(int(h.GeneratorIndex), 3);
        QVERIFY(h.NegativeHalfWave);
        QCOMPARE(int(h.StatusIndex), 2);
        QCOMPARE(h.DeviceNamesA[0], QString());
        QVERIFY(!h.DeviceUsedA[2]);
        QCOMPARE(h.RESTLAUFZEIT, 0.0);
        QVERIFY(!h.DATUM.isValid());
    }

    void recordsOrderStateAndDeletion()
    {
        const int key = insertOrder("MESSNR, CHARGENNR", "'REC-1', 'C-REC'");
        TAuftragskopf& h = Auftragskopf();
        QVERIFY(m_dm->FindOrderByKey(key, h));
        const QDateTime t0(QDate(2025, 5, 1), QTime(10, 0));
        // The records are stored as numbers 2, 1, 3, with earlier times for higher numbers (number
        // 3 at t0 − 180 s). last() giving 3 shows that records are ordered by number, not by time.
        for (int satz : {2, 1, 3}) {
            MeasurementRow r;
            r.auftragKey = key;
            r.satzNr = satz;
            r.zeitpunkt = t0.addSecs(-60 * satz); // out of order
            r.set("T_SOLL", 125);
            m_dm->storeMeasurementRecord(r);
        }
        h.ANZAHLDATENSAETZE = 3;
        // Status index 8 is expected in the table as the text "Beendet User".
        h.StatusIndex = 8;
        h.RESTLAUFZEIT = 997.5;
        h.DATUM = t0;
        m_dm->updateOrderState(h);
        m_dm->selectOrderRecords(key);
        Dataset& md = m_dm->Messdaten();
        QCOMPARE(md.recordCount(), 3);
        md.last();
        QCOMPARE(md.value("SATZNR").toInt(), 3);
        const QString row = isql(QStringLiteral("SELECT STATUS, ANZAHLDATENSAETZE, RESTLAUFZEIT, "
                                                "CHARGENNR FROM AUFTRAEGE WHERE AUFTRAGKEY = %1;")
                                     .arg(key));
        QVERIFY2(row.contains("Beendet User") && row.contains("997.50") && row.contains("C-REC"),
                 qPrintable(row));
        // The order editor's deletion: the order first, then its records.
        TAuftragskopf other;
        QVERIFY(m_dm->FindOrderByNumber("REC-1", other));
        // deleteOrder() acts on the order FindOrderByNumber left current and returns its key.
        QCOMPARE(m_dm->deleteOrder(), key);
        const QString left = isql(QStringLiteral("SELECT COUNT(*) AS N FROM MESSDATEN WHERE "
                                                 "AUFTRAGKEY = %1; SELECT COUNT(*) AS N FROM "
                                                 "AUFTRAEGE WHERE AUFTRAGKEY = %1;")
                                      .arg(key));
        // Each COUNT prints a line holding only 0 when no rows are left, so two such lines mean
        // the order and its records are both gone.
        QCOMPARE(left.count(QRegularExpression("^\\s+0\\s*$", QRegularExpression::MultilineOption)),
                 2);
    }

    void lookupsReachOrdersNotReadYet()
    {
        // More orders than the order list reads when it opens.
        QString sql;
        // The numbers run from ZZ-LOOK-001 to ZZ-LOOK-150, zero-padded so that text order equals
        // numeric order.
        for (int i = 1; i <= 150; ++i)
            sql += QStringLiteral("INSERT INTO AUFTRAEGE (MESSNR, STATUS) VALUES ('ZZ-LOOK-%1', "
                                  "'Freigegeben');\n")
                       .arg(i, 3, 10, QChar('0'));
        isql(sql + "COMMIT;");
        m_dm->DataModuleCreate();
        // The list has not read every row, so finding number 140 cannot rely on rows already
        // fetched.
        QVERIFY(m_dm->Auftraege().canFetchMore());
        TAuftragskopf h;
        QVERIFY(m_dm->FindOrderByNumber("zz-look-140", h));
        QCOMPARE(h.MESSNR, QStringLiteral("ZZ-LOOK-140"));
        QCOMPARE(m_dm->Auftraege().value("MESSNR").toString(), QStringLiteral("ZZ-LOOK-140"));
        // The operator's text must match as it is: no trailing blanks ignored.
        h.MESSNR = "kept";
        // A trailing blank must make the lookup fail and leave `h` as it was.
        QVERIFY(!m_dm->FindOrderByNumber("ZZ-LOOK-001 ", h));
        QCOMPARE(h.MESSNR, QStringLiteral("kept"));
        // A changed order is loaded as stored now, also where the list has it already.
        isql("UPDATE AUFTRAEGE SET STATUS = 'Versuch läuft' WHERE MESSNR = 'ZZ-LOOK-140'; COMMIT;");
        QVERIFY(m_dm->FindOrderByNumber("ZZ-LOOK-140", h));
        QCOMPARE(int(h.StatusIndex), 2);
        QCOMPARE(m_dm->Auftraege().value("STATUS").toString(), QStringLiteral("Versuch läuft"));

        const QStringList numbers = m_dm->orderNumbers();
        QVERIFY(numbers.size() >= 150);
        // Expecting ZZ-LOOK-150 last relies on the ZZ prefix sorting after every number inserted
        // earlier.
        QCOMPARE(numbers.last(), QStringLiteral("ZZ-LOOK-150"));
        QVERIFY(std::is_sorted(numbers.begin(), numbers.end()));
        QVERIFY(m_dm->orderNumberTaken("zz-look-007"));
        QVERIFY(!m_dm->orderNumberTaken("ZZ-LOOK-999"));
        // A 5000-character number must simply not be found, without an error.
        QVERIFY(!m_dm->orderNumberTaken(QString(5000, 'Z')));
    }

    void twoProgramsShareTheDatabase()
    {
        // The peer loads the client named by "Firebird_DLL": a copy of the system library.
        QTemporaryDir peerApp;
        QVERIFY(QDir().mkpath(peerApp.path() + "/Config"));
        // The copy has its own file name, so the peer's "client" line can prove it loaded the
        // configured library.
        const QString client = peerApp.path() + "/libfbclient-copy.so.2";
        QVERIFY(QFile::copy(
            QFileInfo("/usr/lib/x86_64-linux-gnu/libfbclient.so.2").canonicalFilePath(), client));
        QFile ini(peerApp.path() + "/Config/TESMARIN.INI");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[PATH]\r\nKELM412DB=%1\r\nFirebird_DLL=%2\r\n")
                      .arg(m_dbPath, client)
                      .toLocal8Bit());
        ini.close();
        const int key = insertOrder("MESSNR, STATUS", "'SHARED', 'Freigegeben'");
        m_dm->selectOrderRecords(key);
        Dataset& md = m_dm->Messdaten();
        QCOMPARE(md.recordCount(), 0);

        QProcess peer; // our connection stays open all the while
        peer.start(QCoreApplication::applicationDirPath() + "/kelmdbpeer",
                   {peerApp.path(), QString::number(key), "40"});
        QVERIFY(peer.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(peer.readAllStandardOutput());
        QVERIFY2(peer.exitCode() == 0,
                 qPrintable(out + QString::fromLocal8Bit(peer.readAllStandardError())));
        QVERIFY2(out.contains("client " + client), qPrintable(out));
        QVERIFY(out.contains("stored 40"));

        // Without refresh, the open dataset would not show the rows the peer committed.
        md.refresh();
        QCOMPARE(md.recordCount(), 40);
        md.first();
        QCOMPARE(md.value("EREIGNIS").toString(), QStringLiteral("Störung"));
        QCOMPARE(md.value("T_05").toDouble(), 125.5);
        TAuftragskopf h;
        QVERIFY(m_dm->FindOrderByKey(key, h));
        QCOMPARE(int(h.StatusIndex), 2);
        QCOMPARE(h.ANZAHLDATENSAETZE, 40);
        QCOMPARE(h.STRANG, QStringLiteral("DRUX10_2"));

        // A "Firebird_DLL" that names no file, or a file that is no client: the system's.
        QFile junk(peerApp.path() + "/junk.so");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("no library");
        junk.close();
        // Both a missing file and a file that is not a library must fall back to the system client
        // and still succeed.
        for (const QString& dll : {peerApp.path() + "/none.so", junk.fileName()}) {
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[PATH]\r\nKELM412DB=%1\r\nFirebird_DLL=%2\r\n")
                          .arg(m_dbPath, dll)
                          .toLocal8Bit());
            ini.close();
            peer.start(QCoreApplication::applicationDirPath() + "/kelmdbpeer",
                       {peerApp.path(), QString::number(key), "1"});
            QVERIFY(peer.waitForFinished(60000));
            QCOMPARE(peer.exitCode(), 0);
            QVERIFY(QString::fromLocal8Bit(peer.readAllStandardOutput())
                        .contains("client libfbclient.so.2"));
        }
    }

    void terminationSignalEndsTheProgram()
    {
        // SIGTERM must end a program with an open database instead of leaving it running on
        // a connection the client library has shut down; the same after a failed attach (the
        // client's handlers come with the attempt), while the program waits in its message box
        // before the main loop runs.
        const int key = insertOrder("MESSNR, STATUS", "'SIGNAL', 'Freigegeben'");
        // With a good database, the peer says "ready", and after the signal it still finds the
        // order ("after 0 1"). With a missing one, it sits in its message-box loop ("box"), and
        // after the signal it reports the order not found ("after 0 0").
        const struct {
            QString database;
            QString ready, after;
        } cases[] = {{m_dbPath, "ready", "after 0 1"},
                     {m_dbPath + ".missing", "box", "after 0 0"}};
        for (const auto& c : cases) {
            QTemporaryDir peerApp;
            QVERIFY(QDir().mkpath(peerApp.path() + "/Config"));
            QFile ini(peerApp.path() + "/Config/TESMARIN.INI");
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[PATH]\r\nKELM412DB=%1\r\n").arg(c.database).toLocal8Bit());
            ini.close();
            QProcess peer;
            peer.start(QCoreApplication::applicationDirPath() + "/kelmdbpeer",
                       {peerApp.path(), QString::number(key), "wait"});
            QString out;
            // Output is collected across polls, because each read consumes what was read before.
            QTRY_VERIFY_WITH_TIMEOUT(
                (out += QString::fromLocal8Bit(peer.readAllStandardOutput())).contains(c.ready),
                30000);
            // terminate() sends SIGTERM. A normal exit with code 0 shows the peer ended through
            // its event loop rather than being killed.
            peer.terminate();
            QVERIFY2(peer.waitForFinished(15000), "still running after SIGTERM");
            QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
            QCOMPARE(peer.exitCode(), 0);
            out += QString::fromLocal8Bit(peer.readAllStandardOutput());
            QVERIFY2(out.contains(c.after), qPrintable(out));
        }
    }

    // Releases the module and its connection while the temporary application directory still
    // exists.
    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_GUILESS_MAIN(TestDmKelm)
#include "tst_dmkelm.moc"
