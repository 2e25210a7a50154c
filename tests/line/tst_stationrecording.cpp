// Measurement recording end to end: the strand station against the simulated controller over
// a real socket and a per-test Firebird database. Stored rows are read back with isql-fb and
// compared field by field with what the controller sent.
#include "changelog.h"
#include "controller.h"
#include "datamodulestore.h"
#include "linecommands.h"
#include "strandstation.h"
#include "testdatabase.h"
#include "udmkelm.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace
{
using Row = QMap<QString, QString>;

// isql-fb "SET LIST ON" output: one "NAME value" line per column, rows apart by blank lines.
QVector<Row> rows(const QString& output)
{
    // Builds one Row per record, keyed by column name. A line without a space becomes a key with
    // an empty value, and the last row is kept even when the output ends without a blank line.
    QVector<Row> rows;
    Row row;
    for (const QString& line : output.split('\n')) {
        const QString t = line.trimmed();
        // A blank line closes the current row. Several blank lines in a row add no empty rows,
        // because only a non-empty row is appended.
        if (t.isEmpty()) {
            if (!row.isEmpty())
                rows << row;
            row.clear();
            continue;
        }
        const int gap = t.indexOf(' ');
        // Splits at the first space and trims the rest, so the padded line "SATZNR        2" gives
        // SATZNR = "2".
        row[gap < 0 ? t : t.left(gap)] = gap < 0 ? QString() : t.mid(gap).trimmed();
    }
    if (!row.isEmpty())
        rows << row;
    return rows;
}

QString pos(int i)
{
    // Turns a zero-based index into the two-digit, one-based suffix of the position columns: 0
    // gives "01" and 9 gives "10".
    return QString::number(i + 1).rightJustified(2, '0');
}

bool near(const QString& stored, double expected)
{
    // The tolerance of 0.006 accepts values that match to about two decimals. For example, a
    // stored "121.80" matches 121.8. A text that is not a number reads as 0.
    return std::fabs(stored.toDouble() - expected) < 0.006;
}
} // namespace

class TestStationRecording : public QObject
{
    Q_OBJECT
private:
    // Holds TESMARIN.INI for this test only. cleanup() releases it last, after the database it
    // points to.
    std::unique_ptr<QTemporaryDir> appDir;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TDMKELM> dm;
    std::unique_ptr<DataModuleStore> store;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<StrandStation> station;
    // Filled by createOrder() from the row read back by number, and used as the key in every order
    // and record query.
    int orderKey = 0;
    QStringList notices; // system notices shown
    int cleared = 0;     // system notices cleared

    QVector<Row> select(const QString& sql) const
    {
        // Prefixes SET LIST ON so that isql prints one column per line, the form rows() parses.
        return rows(db->isql("SET LIST ON;\n" + sql + ";\n"));
    }

    Row orderRow() const
    {
        const auto rows = select(QString("SELECT STATUS, ANZAHLDATENSAETZE, DATUM, STRANG, "
                                         "RESTLAUFZEIT FROM AUFTRAEGE WHERE AUFTRAGKEY = %1")
                                     .arg(orderKey));
        // Gives an empty Row when the order is missing, so a field lookup yields an empty string
        // rather than failing.
        return rows.value(0);
    }

    int storedRows() const
    {
        // Counts records of every order, not only the current one.
        return select("SELECT COUNT(*) AS N FROM MESSDATEN").value(0).value("N").toInt();
    }

    // A released order of 1000 h storing every 5 min in its first 24 h.
    void createOrder(const QString& pellet = "Thyristor")
    {
        // Marks both the A and the B position of all ten places as used, pairing one "1" in the
        // values with each listed column.
        QString used;
        QString values;
        for (int i = 0; i < 10; ++i) {
            used += ", BT_" + pos(i) + "A_USED, BT_" + pos(i) + "B_USED";
            values += ", 1, 1";
        }
        // The insert names AUFTRAGKEY 0, yet the key used afterwards is read back by order number
        // and must be positive. The COMMIT lets the station's own connection see the row.
        db->isql("INSERT INTO AUFTRAEGE (AUFTRAGKEY, MESSNR, CHARGENNR, BEDIENER, STATUS, "
                 "GENERATORKONFIG, DAUER_1_STD, SPEICHERFREQ_1_MIN, DAUER_GESAMT_STD, "
                 "SPEICHERFREQ_GESAMT_MIN, RESTLAUFZEIT, ANZAHLDATENSAETZE, U_AUFDRUCK, "
                 "PROZ_AUFDRUCK, I_RM_MAX, I_RM_SUM_MAX, T_VJ, R_THJC, PELLET, ANZ_ELEMENTE" +
                 used +
                 ") VALUES (0, 'M4711', 'C1', 'Müller', 'Freigegeben', 'Vollwelle', 24, 5, "
                 "1000, 10, 1000, 0, 1600, 80, 50, 1000, 125, 0.1, '" +
                 pellet + "', 1" + values + ");\nCOMMIT;\n");
        // Loads the order straight into the station's header, as picking it in the program would.
        TAuftragskopf& h = station->header();
        QVERIFY(dm->FindOrderByNumber("M4711", h));
        orderKey = h.AUFTRAGKEY;
        QVERIFY(orderKey > 0);
    }

    // What "Laden + Starten" does once the order is picked.
    void StartOrder()
    {
        TAuftragskopf& h = station->header();
        // Recomputes the derived values and sets the remaining time to the full 1000 h before the
        // start command is formed from header, config and the cool-on-stop flag.
        StrandStation::RecomputeOrderValues(h);
        h.RESTLAUFZEIT = h.DAUER_GESAMT_STD;
        station->SendCommand(startCommand(h, station->config(), station->coolOnStop()));
        // The controller's run state is checked only after the station has its reply, so the start
        // is known to have been taken.
        QTRY_VERIFY(!station->ReplyPending());
        QCOMPARE(controller->runState(), 1);
    }

    void advanceToRecords(int count)
    {
        // Advances the simulated controller in steps of 60 until it holds at least count records.
        // It may hold more, because the check runs only after each step.
        while (controller->storedCount() < count)
            controller->advance(60);
    }

    // gfix on the test database with the engine settings of this process.
    int gfix(const QStringList& args) const
    {
        // Merged channels put gfix's error text into readAll() for the warning. Waits at most 30
        // s.
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("gfix", QStringList{"-user", "SYSDBA"} + args + QStringList{db->path()});
        p.waitForFinished(30000);
        if (p.exitCode() != 0)
            qWarning() << p.readAll();
        // A crash gives -1, so callers that expect 0 fail on it as well.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    void startStation(quint16 port)
    {
        // A timeout of 1000 ms bounds each reply wait. signOffFetchBounded measures against a
        // multiple of it.
        StrandConfig c;
        c.Identifier = "DRUX10_2";
        c.moduleStation = true;
        c.host = "127.0.0.1";
        c.port = QString::number(port);
        c.timeoutMs = 1000;
        c.statusFrequency = 300;
        station = std::make_unique<StrandStation>(c);
        // Text tables and store are set before connecting, so the first replies can already be
        // decoded and stored.
        station->setTextTables(eventTextTable(), errorTextTable());
        station->setStore(store.get());
        station->connectToController();
        QTRY_VERIFY(station->isConnected());
        station->startSupervision();
    }

    QStringList recordCommands() const
    {
        // Keeps only record requests such as "D1", in the order the controller received them.
        QStringList out;
        for (const QByteArray& c : controller->receivedCommands())
            if (c.startsWith('D'))
                out << QString::fromLatin1(c);
        return out;
    }

private slots:
    void init()
    {
        // The INI entry KELM412DB must name the test database before LoadConfiguration() and
        // TDMKELM run, so that the data module connects to it.
        appDir = std::make_unique<QTemporaryDir>();
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        iniSetFilePath(appDir->filePath("TESMARIN.INI"));
        IniWriteString("PATH", "KELM412DB", db->path());
        IniClose();
        LoadConfiguration();
        dm = std::make_unique<TDMKELM>(KelmProgram::Strand);
        QVERIFY(dm->connected());
        store = std::make_unique<DataModuleStore>(*dm);

        notices.clear();
        cleared = 0;
        // The hooks collect shown notices and count clears for the database-away checks. The
        // lambdas capture this, so cleanup() removes them first.
        notify().showSystemNotice = [this](const QString& t) { notices << t; };
        notify().clearSystemNotice = [this] { ++cleared; };

        controller = std::make_unique<Controller>(11);
        // Port 0 lets the system pick a free local port, which startStation() then uses.
        QVERIFY(controller->listen(QHostAddress::LocalHost, 0));
        startStation(controller->port());
        // Polling is stopped right after the connection, so each test chooses when supervision
        // begins.
        station->stopSupervision();
    }

    void cleanup()
    {
        notify().showSystemNotice = nullptr;
        notify().clearSystemNotice = nullptr;
        // Teardown runs opposite to the dependencies: the station uses the store, the store wraps
        // the data module, and the data module uses the database file.
        station.reset();
        controller.reset();
        store.reset();
        dm.reset();
        db.reset();
        appDir.reset();
    }

    // Three records wait on the controller before supervision starts. The station must fetch each
    // of them exactly once, then keep up with new ones.
    void everyRecordArrivesOnceFieldByField()
    {
        createOrder();
        StartOrder();
        advanceToRecords(3);
        // Created before supervision starts, so it sees every RecordStored change.
        ChangeLog stored(station.get());
        station->startSupervision();
        QTRY_COMPARE(station->header().ANZAHLDATENSAETZE, 3);
        QTest::qWait(600); // further ticks and polls bring no further fetch
        QCOMPARE(recordCommands(), (QStringList{"D1", "D2", "D3"}));
        QCOMPARE(stored.count(StationChange::RecordStored), 3);

        // More records while the order runs, fetched by the polls.
        advanceToRecords(12);
        QTRY_COMPARE(station->header().ANZAHLDATENSAETZE, 12);

        // Ten positions give five columns each: temperature, and forward and reverse current for A
        // and B.
        QString columns = "SATZNR, ZEITPUNKT, ZEIT_STD, T_SOLL, I_MAX, I_SUM_MAX, "
                          "EREIGNIS, I_DRM_SUM, I_RRM_SUM, U_DRM, U_RRM";
        for (int i = 0; i < 10; ++i)
            columns += ", T_" + pos(i) + ", I_DRM_" + pos(i) + "A, I_DRM_" + pos(i) + "B, I_RRM_" +
                       pos(i) + "A, I_RRM_" + pos(i) + "B";
        const auto rows = select("SELECT " + columns + " FROM MESSDATEN WHERE AUFTRAGKEY = " +
                                 QString::number(orderKey) + " ORDER BY SATZNR");
        // The controller's own records are the reference, matched to the stored rows by index
        // after both are ordered by number.
        const auto& sent = controller->records();
        QCOMPARE(rows.size(), 12);
        QCOMPARE(sent.size(), 12);
        QCOMPARE(storedRows(), 12);
        const QStringList events = eventTextTable();
        for (int n = 0; n < 12; ++n) {
            const Row& row = rows[n];
            const PlantModel::Record& r = sent[n];
            QCOMPARE(row["SATZNR"].toInt(), r.number);
            // The wire carries whole seconds.
            QCOMPARE(row["ZEITPUNKT"].left(19), r.stamp.toString("yyyy-MM-dd HH:mm:ss"));
            // Elapsed hours are the 1000 h duration minus the remaining seconds over 3600. For
            // example, 3599700 s left gives 1000 − 999.9167 = 0.0833 h.
            QVERIFY(near(row["ZEIT_STD"], 1000 - r.remaining / 3600.0));
            QVERIFY(near(row["T_SOLL"], 121.8));
            QVERIFY(near(row["I_MAX"], 50));
            QVERIFY(near(row["I_SUM_MAX"], 1000));
            // Only event codes below 32 are checked against the text table. isql prints an empty
            // field as "<null>", which counts here as empty text.
            if (r.event < 32)
                QCOMPARE(row["EREIGNIS"] == "<null>" ? QString() : row["EREIGNIS"],
                         events.value(r.event));
            for (int i = 0; i < 10; ++i) {
                // The wire carries tenths, so 1205 is stored as 120.5. The B values sit ten places
                // after the A values in the same arrays.
                QVERIFY(near(row["T_" + pos(i)], r.temperatures[i] / 10.0));
                QVERIFY(near(row["I_DRM_" + pos(i) + "A"], r.forward[i] / 10.0));
                QVERIFY(near(row["I_DRM_" + pos(i) + "B"], r.forward[10 + i] / 10.0));
                QVERIFY(near(row["I_RRM_" + pos(i) + "A"], r.reverse[i] / 10.0));
                QVERIFY(near(row["I_RRM_" + pos(i) + "B"], r.reverse[10 + i] / 10.0));
            }
            QVERIFY(near(row["I_DRM_SUM"], r.sumOne));
            QVERIFY(near(row["I_RRM_SUM"], r.sumTwo));
            QVERIFY(near(row["U_DRM"], r.forwardVoltage));
            QVERIFY(near(row["U_RRM"], r.reverseVoltage));
        }

        const Row order = orderRow();
        QCOMPARE(order["STATUS"], QString("Versuch läuft"));
        QCOMPARE(order["ANZAHLDATENSAETZE"].toInt(), 12);
        QCOMPARE(order["STRANG"], QString("DRUX10_2"));
        // The order's date is the time stamp of its first record.
        QCOMPARE(order["DATUM"].left(19), sent[0].stamp.toString("yyyy-MM-dd HH:mm:ss"));
    }

    // The database goes away while the controller keeps recording: the station stops asking
    // for records it cannot store, tells the operator until the database is back, then fetches
    // the backlog, each record once.
    void databaseAwayThenBack_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("shut down while recording") << false;
        QTest::newRow("missing when the program starts") << true;
    }

    void databaseAwayThenBack()
    {
        QFETCH(bool, atStart);
        createOrder();
        StartOrder();
        advanceToRecords(2);
        station->startSupervision();
        QTRY_COMPARE(station->header().ANZAHLDATENSAETZE, 2);
        // Two ways to lose the database: the file is renamed away before a new program starts, or
        // gfix shuts it down under the running station.
        const QString away = db->path() + ".away";
        if (atStart) {
            // The station goes before the store and data module it uses. The new TDMKELM starts
            // while the file is gone, so it is not connected.
            station.reset();
            store.reset();
            dm.reset();
            QVERIFY(QFile::rename(db->path(), away));
            dm = std::make_unique<TDMKELM>(KelmProgram::Strand);
            QVERIFY(!dm->connected());
            store = std::make_unique<DataModuleStore>(*dm);
            startStation(controller->port());
        } else {
            // A full shutdown with force 0 ends the attachments at once.
            QCOMPARE(gfix({"-shut", "full", "-force", "0"}), 0);
        }
        advanceToRecords(5);
        QTRY_VERIFY(station->databaseAway());
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices[0].contains("keine Verbindung zur Datenbank"));
        // Over 1.5 s no further record request may be sent, while status polls ("Z") continue.
        const int asked = recordCommands().size();
        const int polls = controller->receivedCommands().count("Z");
        QTest::qWait(1500);
        QCOMPARE(recordCommands().size(), asked);
        QVERIFY(controller->receivedCommands().count("Z") > polls);
        // A program started without a database could not load its order, so its header counts 0.
        // Otherwise the two stored records stand.
        QCOMPARE(station->header().ANZAHLDATENSAETZE, atStart ? 0 : 2);

        if (atStart)
            QVERIFY(QFile::rename(away, db->path()));
        else
            QCOMPARE(gfix({"-online"}), 0);
        // Recovery may wait a whole retry interval; 5 s more is margin.
        QTRY_COMPARE_WITH_TIMEOUT(station->header().ANZAHLDATENSAETZE, 5,
                                  StrandStation::DatabaseRetryMs + 5000);
        QVERIFY(!station->databaseAway());
        QCOMPARE(cleared, 1);
        QCOMPARE(notices.size(), 1);
        const auto stored = select("SELECT SATZNR FROM MESSDATEN ORDER BY SATZNR");
        QCOMPARE(stored.size(), 5);
        // Records 1 to 5 each appear once, with no gap or duplicate left by the outage.
        for (int n = 0; n < 5; ++n)
            QCOMPARE(stored[n]["SATZNR"].toInt(), n + 1);
        QTRY_COMPARE(orderRow()["ANZAHLDATENSAETZE"].toInt(), 5);
        QCOMPARE(orderRow()["STATUS"], QString("Versuch läuft"));
    }

    // A database that answers but refuses a record, or already holds it (a restart whose order
    // row lagged behind): the record is not asked for again and again, nothing is doubled,
    // and the records after it are stored.
    void recordRefusedOrStoredBefore_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("message");
        // A trigger refuses only record 2, so the database answers but that one insert fails with
        // the named exception.
        QTest::newRow("refused") << "CREATE EXCEPTION NO_RECORD 'kein Platz';\n"
                                    "SET TERM ^;\nCREATE TRIGGER REFUSE_2 FOR MESSDATEN BEFORE "
                                    "INSERT AS BEGIN IF (NEW.SATZNR = 2) THEN EXCEPTION "
                                    "NO_RECORD; END^\nSET TERM ;^\nCOMMIT;\n"
                                 << "Datensatz 2 nicht gespeichert";
        // Record 2 of the order is stored in advance with EREIGNIS "vorher". The %1 is replaced
        // with the order key when the fixture runs.
        QTest::newRow("stored before") << "INSERT INTO MESSDATEN (AUFTRAGKEY, SATZNR, ZEITPUNKT, "
                                          "EREIGNIS) VALUES (%1, 2, '2026-01-01', 'vorher');\n"
                                          "COMMIT;\n"
                                       << "";
    }

    void recordRefusedOrStoredBefore()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, message);
        createOrder();
        db->isql(fixture.contains("%1") ? fixture.arg(orderKey) : fixture);
        StartOrder();
        advanceToRecords(3);
        QSignalSpy panel(station.get(), &StrandStation::errorPanelRequested);
        station->startSupervision();
        QTRY_COMPARE(station->header().ANZAHLDATENSAETZE, 3);
        // Both variants ask for D2 exactly once. The refused record is reported, not retried.
        QCOMPARE(recordCommands().count("D2"), 1);
        QVERIFY(!station->databaseAway());
        QStringList shown;
        for (const auto& args : panel)
            shown << args.at(0).toString();
        QCOMPARE(shown.filter("nicht gespeichert").size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY(shown.filter("nicht gespeichert").first().startsWith(message));
        const auto stored = select("SELECT SATZNR, EREIGNIS FROM MESSDATEN ORDER BY SATZNR");
        // Refused leaves records 1 and 3. Stored before leaves three, with the old row 2 replaced.
        QCOMPARE(stored.size(), message.isEmpty() ? 3 : 2);
        if (message.isEmpty())
            QVERIFY(stored[1]["EREIGNIS"] != "vorher"); // replaced by the controller's record
        QTRY_COMPARE(orderRow()["ANZAHLDATENSAETZE"].toInt(), 3);
        QCOMPARE(notices.size(), 0);
    }

    void signOffFetchesTheRestThenEnds()
    {
        createOrder();
        StartOrder();
        advanceToRecords(3);
        station->startSupervision();
        QTRY_COMPARE(station->header().ANZAHLDATENSAETZE, 3);
        // The sign-off fetch below runs without ticks in between.
        station->stopSupervision();
        // With no reply pending and no ticks, the commands that follow are the only traffic.
        QTRY_VERIFY(!station->ReplyPending());
        advanceToRecords(5);
        station->SendCommand(statusCommand());
        // The station must know the controller's count of 5 before the fetch, or it has nothing
        // left to ask for.
        QTRY_COMPARE(station->controllerCount(), 5);
        // Clears the log, so only the sign-off fetch's record requests are compared.
        controller->clearReceivedCommands();
        QVERIFY(station->fetchRemainingRecords());
        // Checked right away, so the order row already counts 5 when fetchRemainingRecords()
        // returns true.
        QCOMPARE(orderRow()["ANZAHLDATENSAETZE"].toInt(), 5);
        station->SendCommand(signOffCommand());
        QTRY_VERIFY(!station->ReplyPending());
        // Each command is formed before the previous reply arrives, so D4 and D5 go twice.
        QCOMPARE(recordCommands(), (QStringList{"D4", "D4", "D5", "D5"}));
        QCOMPARE(storedRows(), 5);
        const Row order = orderRow();
        // A sign-off after the fetch ends the order with the user's status.
        QCOMPARE(order["STATUS"], QString("Beendet User"));
        QCOMPARE(order["ANZAHLDATENSAETZE"].toInt(), 5);
    }

    // A record reply that cannot be read whole is asked for again a few times, then stored as
    // read and reported; the records after it arrive. One of another number is never stored.
    void malformedRecordDoesNotBlock_data()
    {
        // 1-based index into the fields of record 1's reply. An index past the end appends the
        // value.
        QTest::addColumn<int>("field"); // 1-based; 59 appends a field
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("stored");
        // Every variant but "another record" is stored once the asks run out. A reply that names
        // record 2 in answer to D1 is never stored.
        QTest::newRow("59 fields") << 59 << "0" << true;
        QTest::newRow("blank field") << 10 << "" << true;
        QTest::newRow("12.5") << 10 << "12.5" << true;
        QTest::newRow("record number 0") << 1 << "0" << true;
        QTest::newRow("another record") << 1 << "2" << false;
    }

    void malformedRecordDoesNotBlock()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(bool, stored);
        createOrder();
        StartOrder();
        advanceToRecords(2);
        // The letter and the closing '#' are cut off, so the split yields only the data fields.
        QByteArray good = controller->recordReply(1);
        QStringList fields = QString::fromLatin1(good.mid(1, good.size() - 2)).split(',');
        if (field > fields.size())
            fields << value;
        else
            fields[field - 1] = value;
        QSignalSpy panel(station.get(), &StrandStation::errorPanelRequested);
        // One ask more than MalformedRecordAsks shows that no further request follows. The loop
        // stops as soon as the record is counted.
        for (int ask = 1; ask <= StrandStation::MalformedRecordAsks + 1; ++ask) {
            const int before = station->header().ANZAHLDATENSAETZE;
            if (before == 1)
                break;
            controller->forceReply(fields.join(',').toLatin1());
            station->SendCommand(recordCommand(before + 1));
            QTRY_VERIFY(!station->ReplyPending());
            // No row until the last allowed ask. With MalformedRecordAsks at 3, asks 1 and 2 leave
            // 0 rows and ask 3 leaves 1 row if the variant is stored.
            QCOMPARE(storedRows(), stored && ask == StrandStation::MalformedRecordAsks ? 1 : 0);
        }
        QCOMPARE(station->header().ANZAHLDATENSAETZE, stored ? 1 : 0);
        if (!stored)
            return;
        QVERIFY(panel.last().at(0).toString().startsWith("Datensatz 1 fehlerhaft"));
        QCOMPARE(select("SELECT SATZNR FROM MESSDATEN").value(0)["SATZNR"], QString("1"));
        // The next record follows normally and is stored after the faulty one.
        station->SendCommand(recordCommand(2));
        QTRY_COMPARE(storedRows(), 2);
        QCOMPARE(orderRow()["ANZAHLDATENSAETZE"].toInt(), 2);
    }

    void signOffFetchBounded_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("controller silent") << "silent"
                                           << "Abmelden abgebrochen:<BR>Datensätze nicht erhalten";
        QTest::newRow("connection dropped") << "dropped"
                                            << "Abmelden abgebrochen:<BR>Anlage offline";
        QTest::newRow("database away") << "database"
                                       << "Abmelden abgebrochen:<BR>keine Verbindung zur Datenbank";
    }

    void signOffFetchBounded()
    {
        QFETCH(QString, fault);
        createOrder();
        StartOrder();
        advanceToRecords(4);
        station->SendCommand(statusCommand());
        QTRY_COMPARE(station->controllerCount(), 4);
        QTRY_VERIFY(!station->ReplyPending());
        QSignalSpy panel(station.get(), &StrandStation::errorPanelRequested);
        // Each fault stops the fetch a different way: the connection closes, the controller stops
        // answering, or the data module loses its database.
        if (fault == "dropped")
            controller->close();
        else if (fault == "silent")
            controller->setSilent(true);
        else
            dm->closeDatabase();
        QElapsedTimer t;
        t.start();
        QVERIFY(!station->fetchRemainingRecords());
        // Four times the 1000 ms reply timeout set in startStation(), so a fetch that keeps
        // waiting fails here.
        QVERIFY(t.elapsed() < 4 * station->config().timeoutMs);
        QTEST(panel.last().at(0).toString(), "message");
        // Four records waited on the controller, and none of them was counted.
        QCOMPARE(station->header().ANZAHLDATENSAETZE, 0);
    }

    void signOffReplyKeepsPlantEnd()
    {
        createOrder();
        // The end status follows the order's StatusIndex: 7 with the E2 reply gives "Beendet
        // Anlage", and 2 gives "Beendet User".
        station->header().StatusIndex = 7;
        controller->forceReply("E2");
        station->SendCommand(signOffCommand());
        QTRY_VERIFY(!station->ReplyPending());
        QCOMPARE(orderRow()["STATUS"], QString("Beendet Anlage"));
        station->header().StatusIndex = 2;
        controller->forceReply("E2");
        station->SendCommand(signOffCommand());
        QTRY_COMPARE(orderRow()["STATUS"], QString("Beendet User"));
    }

    void restartTakesTheOrderFromTheController()
    {
        createOrder();
        StartOrder();
        advanceToRecords(2);
        // A new strand program: empty header; the order row still says "Freigegeben".
        const StrandConfig config = station->config();
        station = std::make_unique<StrandStation>(config);
        station->setTextTables(eventTextTable(), errorTextTable());
        station->setStore(store.get());
        station->connectToController();
        QTRY_VERIFY(station->isConnected());
        station->startSupervision();
        // The two records already on the controller are fetched under the new station.
        QTRY_COMPARE(orderRow()["ANZAHLDATENSAETZE"].toInt(), 2);
        QCOMPARE(station->header().AUFTRAGKEY, orderKey);
        QCOMPARE(storedRows(), 2);
        const Row order = orderRow();
        QCOMPARE(order["STATUS"], QString("Versuch läuft"));
        QCOMPARE(order["STRANG"], QString("DRUX10_2"));
    }

    void noOrderNoDatabaseWrite()
    {
        // The controller runs an order this database does not hold.
        TAuftragskopf other;
        // Key 999 does not exist in this database. The start command is sent while supervision is
        // stopped.
        other.AUFTRAGKEY = 999;
        other.RESTLAUFZEIT = 10;
        other.DAUER_GESAMT_STD = 10;
        other.SPEICHERFREQ_1_MIN = 5;
        other.SPEICHERFREQ_GESAMT_MIN = 5;
        other.DeviceUsedA.fill(true);
        station->SendCommand(startCommand(other, station->config(), false));
        QTRY_VERIFY(!station->ReplyPending());
        advanceToRecords(2);
        // A real order exists, but the header is cleared, so the station has only the controller's
        // key 999 to go on.
        createOrder();
        station->header() = TAuftragskopf();
        station->startSupervision();
        QTRY_COMPARE(station->RunState(), 1);
        // Polls run for 500 ms, and no record request, stored row or status change may appear.
        QTest::qWait(500);
        QCOMPARE(station->header().AUFTRAGKEY, 0);
        QVERIFY(recordCommands().isEmpty());
        QCOMPARE(storedRows(), 0);
        QCOMPARE(orderRow()["STATUS"], QString("Freigegeben"));
    }
};

QTEST_GUILESS_MAIN(TestStationRecording)
#include "tst_stationrecording.moc"
