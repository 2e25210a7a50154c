// Orders run through the plant status window against the simulated controller (accelerated)
// and a real database: picking with its checks, "Laden + Starten", "STOP", "Fortsetzen",
// "Abmelden", an order that runs out, line faults during a run, and a database that cannot be
// reached. Afterwards MESSDATEN must hold every record the controller stored, each once.
#include "datamodulestore.h"
#include "linecommands.h"
#include "runcontrol.h"
#include "testdatabase.h"
#include "udmkelm.h"
#include "windowfixture.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace
{
// Default values for an AUFTRAEGE row written by insert. Because number is the first member, a
// brace list such as {"E2E"} sets only the number.
struct OrderDraft {
    QString number;
    QString state = "Freigegeben";
    QString strand;
    int elements = 1;
    QString generator = "Vollwelle";
    int totalHours = 1000;
    int firstHours = 24;
    int firstMinutes = 5;
    int laterMinutes = 10;
    double remaining = 1000;
    int cool = 0; // KUEHLEN_AM_ENDE
};

// Turns a zero-based index into a two-digit one-based column suffix: 0 gives "01" and 9 gives
// "10".
QString Pos(int i)
{
    return QString::number(i + 1).rightJustified(2, '0');
}
} // namespace

// Every test shares one database, so orders pile up over the run, and each test or data row
// inserts an order number of its own.
class TestWindowRun : public QObject
{
    Q_OBJECT
private:
    // Created once in initTestCase and released in cleanupTestCase.
    std::unique_ptr<TestDatabase> db;
    WindowFixture f;
    // The data module and the store are created by open after the window, and cleanup releases
    // them after it.
    std::unique_ptr<TDMKELM> dm;
    std::unique_ptr<DataModuleStore> store;

    // Runs the statement through isql with SET LIST ON, which prints one "NAME value" line per
    // column. The text after the first space of the first non-empty line is returned, e.g.
    // "AUFTRAGKEY   17" gives "17". With no output the result is an empty string.
    QString value(const QString& sql) const
    {
        const QStringList lines = db->isql("SET LIST ON;\n" + sql + ";\n").split('\n');
        for (const QString& l : lines) {
            const QString t = l.trimmed();
            if (!t.isEmpty())
                return t.mid(t.indexOf(' ')).trimmed();
        }
        return QString();
    }

    int key(const QString& number) const
    {
        // An order number with no row gives an empty value, so the key is 0.
        return value("SELECT AUFTRAGKEY FROM AUFTRAEGE WHERE MESSNR = '" + number + "'").toInt();
    }

    QString state(const QString& number) const
    {
        return value("SELECT STATUS FROM AUFTRAEGE WHERE MESSNR = '" + number + "'");
    }

    void insert(const OrderDraft& o)
    {
        QString used, values;
        // Builds BT_01A_USED through BT_10B_USED, 20 columns in all, and marks each one with 1.
        for (int i = 0; i < 10; ++i) {
            used += ", BT_" + Pos(i) + "A_USED, BT_" + Pos(i) + "B_USED";
            values += ", 1, 1";
        }
        // The first arg fills %1 to %5. Each later arg fills the lowest placeholder still open: %6
        // firstHours, %7 firstMinutes, %8 totalHours, %9 laterMinutes, %10 remaining, %11 cool,
        // %12 elements, %13 the device values. This follows the column order.
        const QString out = db->isql(
            QString("INSERT INTO AUFTRAEGE (AUFTRAGKEY, MESSNR, CHARGENNR, BEDIENER, STATUS, "
                    "STRANG, GENERATORKONFIG, DAUER_1_STD, SPEICHERFREQ_1_MIN, "
                    "DAUER_GESAMT_STD, SPEICHERFREQ_GESAMT_MIN, RESTLAUFZEIT, "
                    "ANZAHLDATENSAETZE, U_AUFDRUCK, PROZ_AUFDRUCK, I_RM_MAX, I_RM_SUM_MAX, T_VJ, "
                    "R_THJC, PELLET, KUEHLEN_AM_ENDE, ANZ_ELEMENTE%1) VALUES (0, '%2', 'C7', "
                    "'Meier', '%3', '%4', "
                    "'%5', %6, %7, %8, %9, %10, 0, 1600, 80, 50, 1000, 125, 0.1, 'Thyristor', "
                    "%11, %12%13);\nCOMMIT;\n")
                .arg(used, o.number, o.state, o.strand, o.generator)
                .arg(o.firstHours)
                .arg(o.firstMinutes)
                .arg(o.totalHours)
                .arg(o.laterMinutes)
                .arg(o.remaining)
                .arg(o.cool)
                .arg(o.elements)
                .arg(values));
        // Checks that the row now exists with a positive key; on failure, isql's output is
        // printed.
        QVERIFY2(key(o.number) > 0, qPrintable(out));
    }

    // The window, then the data module, as the program starts them.
    void open(const QString& id, bool module, const QString& database = QString())
    {
        // The third argument comes from the first character of the current test function's name.
        f.prepare(id, module, quint64(QTest::currentTestFunction()[0]));
        // An empty database argument selects the test database; any other path points the program
        // elsewhere.
        IniWriteString("PATH", "KELM412DB", database.isEmpty() ? db->path() : database);
        IniClose();
        // Runs after IniClose, so the configuration is read with the database path just written.
        LoadConfiguration();
        f.open();
        dm = std::make_unique<TDMKELM>(KelmProgram::Strand);
        store = std::make_unique<DataModuleStore>(*dm);
        // The window gets a raw pointer to the store, which is why cleanup closes the window
        // before it resets the store.
        f.window->setStore(store.get());
    }

    // Every record the controller holds for the order is in MESSDATEN, each once.
    void verifyRecordsComplete(const QString& number, int expected)
    {
        const QString where = QString(" FROM MESSDATEN WHERE AUFTRAGKEY = %1").arg(key(number));
        // Guards against an expected count of 0, which would let an order with no records pass.
        QVERIFY(expected > 0);
        QCOMPARE(value("SELECT COUNT(*)" + where).toInt(), expected);
        // Equal plain and distinct counts rule out duplicates. With MIN 1 and MAX expected, the
        // record numbers run from 1 to expected without gaps; for expected 5 that means exactly
        // records 1 to 5.
        QCOMPARE(value("SELECT COUNT(DISTINCT SATZNR)" + where).toInt(), expected);
        QCOMPARE(value("SELECT MIN(SATZNR)" + where).toInt(), 1);
        QCOMPARE(value("SELECT MAX(SATZNR)" + where).toInt(), expected);
        QCOMPARE(value("SELECT ANZAHLDATENSAETZE FROM AUFTRAEGE WHERE MESSNR = '" + number + "'")
                     .toInt(),
                 expected);
    }

    void startPicked(const QString& number)
    {
        // Picking loads the order's header into the station, which is checked before the start
        // button is clicked.
        f.pick(number);
        QCOMPARE(f.station()->header().MESSNR, number);
        f.click("Btn_StartAuftrag");
        // Waits until the simulated controller reports run state 1, then until the window shows
        // the measurement number.
        QTRY_COMPARE(f.controller->runState(), 1);
        QTRY_COMPARE(f.field("EdMessNr")->text(), number);
    }

private slots:
    void initTestCase()
    {
        db = std::make_unique<TestDatabase>();
        // Without a working database, every test in this class fails here.
        QVERIFY2(db->ok(), qPrintable(db->error()));
    }

    void cleanup()
    {
        // The window goes first, because it still holds the store's pointer.
        f.close();
        store.reset();
        dm.reset();
    }

    void cleanupTestCase() { db.reset(); }

    // An empty message means the order is accepted. Any other message is the single panel text the
    // window must show when it refuses.
    void selection_data()
    {
        QTest::addColumn<bool>("module");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("strand");
        QTest::addColumn<int>("elements");
        QTest::addColumn<QString>("generator");
        QTest::addColumn<QString>("message");
        QTest::newRow("two elements, disc") << false << "Freigegeben"
                                            << "" << 2 << "Vollwelle"
                                            << "Der gewählte Auftrag kann nur<BR>auf einem "
                                               "Modulmessplatz ausgeführt werden";
        QTest::newRow("half wave, module") << true << "Freigegeben"
                                           << "" << 1 << "neg. Halbwelle"
                                           << "Der gewählte Auftrag kann nicht<BR>auf einem "
                                              "Modulmessplatz ausgeführt werden";
        QTest::newRow("other strand") << false << "Freigegeben"
                                      << "DRUX10_2" << 1 << "Vollwelle"
                                      << "Auftrag ist für DRUX10_2 vorgesehen";
        QTest::newRow("no strand") << false << "Freigegeben"
                                   << "" << 1 << "Vollwelle"
                                   << "";
        QTest::newRow("this strand") << false << "Versuch unterbrochen"
                                     << "DRUX10_1" << 1 << "neg. DC geglättet"
                                     << "";
        QTest::newRow("ended by user") << false << "Beendet User"
                                       << "" << 1 << "Vollwelle"
                                       << "Auftrag beendet ";
        QTest::newRow("created") << false << "Angelegt"
                                 << "" << 1 << "Vollwelle"
                                 << "Auftrag nicht freigeben ";
    }

    void selection()
    {
        QFETCH(bool, module);
        QFETCH(QString, message);
        // The counter keeps each row's number unique (SEL1, SEL2, ...), because all rows write to
        // the same database.
        static int n = 0;
        OrderDraft o;
        o.number = QString("SEL%1").arg(++n);
        QFETCH(QString, state);
        QFETCH(QString, strand);
        QFETCH(int, elements);
        QFETCH(QString, generator);
        o.state = state;
        o.strand = strand;
        o.elements = elements;
        o.generator = generator;
        insert(o);
        // DRUX10_3 is opened as a module station and DRUX10_1 as a disc station.
        open(module ? "DRUX10_3" : "DRUX10_1", module);
        f.panel.clear();
        // The picker lists the orders from the database.
        QVERIFY(f.get<QComboBox>("LookupAuftrag")->findText(o.number) >= 0);
        f.pick(o.number);
        auto* picker = f.get<QComboBox>("LookupAuftrag");
        if (message.isEmpty()) {
            QVERIFY(f.panel.isEmpty());
            QCOMPARE(f.station()->header().AUFTRAGKEY, key(o.number));
            QCOMPARE(picker->currentText(), o.number);
            // The order's values went to the manual settings (T_C 121.8, U_S 1280).
            QCOMPARE(f.get<QDoubleSpinBox>("EdTemp")->value(), 121.8);
            QCOMPARE(f.get<QSpinBox>("EdSpannung")->value(), 1280);
            QCOMPARE(f.get<QComboBox>("EdGenkonfig")->currentText(), generator);
        } else {
            // A refused order leaves no header in the station and no text in the picker.
            QCOMPARE(f.panel, QStringList{message});
            QCOMPARE(f.station()->header().AUFTRAGKEY, 0);
            QVERIFY(picker->currentText().isEmpty());
            // Start then finds no order, and the controller stays in run state 0.
            f.click("Btn_StartAuftrag");
            QCOMPARE(f.panel.last(), QString("Auftrag nicht gefunden"));
            QCOMPARE(f.controller->runState(), 0);
        }
    }

    // The values are in seconds: a released order sends the default 1000 total hours, 1000 × 3600
    // = 3600000; an interrupted one sends the stored 500 remaining hours, 500 × 3600 = 1800000.
    void startSendsWholeOrStoredRunTime_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("seconds");
        QTest::newRow("released") << "Freigegeben"
                                  << "3600000";
        QTest::newRow("interrupted") << "Versuch unterbrochen"
                                     << "1800000";
    }

    void startSendsWholeOrStoredRunTime()
    {
        QFETCH(QString, state);
        static int n = 0;
        OrderDraft o;
        o.number = QString("RT%1").arg(++n);
        o.state = state;
        o.remaining = 500;
        open("DRUX10_1", false);
        // Created while the window runs: a click on the picker reads the list again.
        insert(o);
        QCOMPARE(f.get<QComboBox>("LookupAuftrag")->findText(o.number), -1);
        startPicked(o.number);
        QVERIFY(f.get<QComboBox>("LookupAuftrag")->findText(o.number) >= 0);
        const QStringList ops = f.receivedOperatorCommands();
        // Exactly two operator commands: the parameters first, then the start command.
        QCOMPARE(ops.size(), 2);
        QVERIFY(ops[0].startsWith("P"));
        QFETCH(QString, seconds);
        // value returns an empty string when there are fewer fields, which makes the comparison
        // fail instead of crashing.
        QCOMPARE(ops[1].split(',').value(8), seconds);
    }

    // The order's "Kühlen bei STOP" survives the status polls before the first P, which
    // carries it, as does the start.
    void orderCoolingKeptUntilSent()
    {
        OrderDraft o;
        o.number = "COOL";
        // KUEHLEN_AM_ENDE set, so picking the order ticks "Kühlen bei STOP".
        o.cool = 1;
        insert(o);
        open("DRUX10_1", false);
        f.pick(o.number);
        QVERIFY(f.check("ChKuehlen_bei_Ende")->isChecked());
        const int polls = f.statuses;
        // Two more status polls must pass and leave the tick in place.
        QTRY_VERIFY(f.statuses >= polls + 2);
        QVERIFY(f.check("ChKuehlen_bei_Ende")->isChecked());
        f.click("Btn_StartAuftrag");
        QTRY_COMPARE(f.controller->runState(), 1);
        const QStringList ops = f.receivedOperatorCommands();
        QCOMPARE(ops.size(), 2);
        QCOMPARE(ops[0], QString("P200,50,10,30,20,21600;"));
        // The start command's field 17 carries the same 200 as the first value of the P command.
        QCOMPARE(ops[1].split(',').value(17), QString("200"));
        const int later = f.statuses;
        // Polls after the start must not untick the box either.
        QTRY_VERIFY(f.statuses >= later + 2);
        QVERIFY(f.check("ChKuehlen_bei_Ende")->isChecked());
    }

    // Pick, start, records, STOP, "Fortsetzen", "Abmelden".
    void endToEndSignedOffByUser()
    {
        insert({"E2E"});
        open("DRUX10_3", true);
        startPicked("E2E");
        // Speeds up the simulated controller, so records pile up within the timeouts.
        f.controller->setAcceleration(1200);
        QTRY_VERIFY_WITH_TIMEOUT(f.station()->header().ANZAHLDATENSAETZE >= 4, 15000);
        QTRY_COMPARE(state("E2E"), QString("Versuch läuft"));
        f.click("Btn_Stop");
        QTRY_COMPARE(f.station()->RunState(), 3);
        // The user's STOP is written to the database as "Versuch gestoppt User".
        QTRY_COMPARE(state("E2E"), QString("Versuch gestoppt User"));
        QTRY_VERIFY(f.get<QWidget>("Btn_Fortsetzen")->isEnabled());
        f.click("Btn_Fortsetzen");
        QTRY_COMPARE(f.station()->RunState(), 1);
        int before = f.controller->storedCount();
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->storedCount() >= before + 2, 15000);
        // The plant stops the test itself: written at the next tick, the longest state text.
        f.controller->overheat(3);
        QTRY_COMPARE(f.station()->RunState(), 2);
        QTRY_COMPARE(state("E2E"), QString("Versuch gestoppt Anlage"));
        QTRY_COMPARE(f.labelColour(), QColor(255, 0, 0));
        QTRY_VERIFY(f.get<QWidget>("Btn_Fortsetzen")->isEnabled());
        f.click("Btn_Fortsetzen");
        QTRY_COMPARE(f.station()->RunState(), 1);
        before = f.controller->storedCount();
        QTRY_VERIFY_WITH_TIMEOUT(f.controller->storedCount() >= before + 3, 15000);

        // Records the controller holds but the database lacks are fetched before "M;".
        f.controller->setAcceleration(0);
        f.station()->stopSupervision();
        f.settle();
        f.controller->advance(3600);
        f.station()->SendCommand("Z;");
        f.settle();
        int atSignOff = -1;
        // Notes how many records the controller holds at the moment "M;" arrives, which is the
        // count the database must match.
        connect(f.controller.get(), &Controller::commandReceived, this, [&](const QByteArray& c) {
            if (c.startsWith('M'))
                atSignOff = f.controller->storedCount();
        });
        // Precondition: the controller holds more records than the header counts, so the sign-off
        // really has to fetch some.
        QVERIFY(f.station()->controllerCount() > f.station()->header().ANZAHLDATENSAETZE);
        // Supervision restarts before the click, so the fetch can run during sign-off.
        f.station()->startSupervision();
        f.click("Btn_Abmelden");
        QTRY_VERIFY(atSignOff > 0);
        QTRY_COMPARE(state("E2E"), QString("Beendet User"));
        verifyRecordsComplete("E2E", atSignOff);
        // Test start is the stamp of record 1.
        QCOMPARE(
            value("SELECT CAST(DATUM AS VARCHAR(24)) FROM AUFTRAEGE WHERE MESSNR = 'E2E'").left(19),
            value("SELECT CAST(ZEITPUNKT AS VARCHAR(24)) FROM MESSDATEN WHERE AUFTRAGKEY = " +
                  QString::number(key("E2E")) + " AND SATZNR = 1")
                .left(19));
        QCOMPARE(value("SELECT STRANG FROM AUFTRAEGE WHERE MESSNR = 'E2E'"), QString("DRUX10_3"));
        // The parameters went out once, before the first operator command.
        const QStringList ops = f.receivedOperatorCommands();
        // A single P, sent first. "A0;" from STOP comes before the first "F;". Two "F;" for the
        // two continues, and "M;" last.
        QCOMPARE(ops.filter(QRegularExpression("^P")).size(), 1);
        QVERIFY(ops.first().startsWith("P"));
        QVERIFY(ops.indexOf("A0;") > 0 && ops.indexOf("F;") > ops.indexOf("A0;"));
        QCOMPARE(ops.count("F;"), 2);
        QCOMPARE(ops.last(), QString("M;"));
        // After sign-off the measurement number is cleared and the run state goes back to 0.
        QTRY_VERIFY(f.field("EdMessNr")->text().isEmpty());
        QCOMPARE(f.station()->RunState(), 0);
    }

    void orderRunsOutEndsByPlant()
    {
        OrderDraft o{"RUNOUT"};
        // With three hours and storing every 10 minutes, the order runs out on its own under the
        // accelerated clock.
        o.totalHours = 3;
        o.firstHours = 3;
        o.firstMinutes = 10;
        o.remaining = 3;
        insert(o);
        open("DRUX10_1", false);
        startPicked("RUNOUT");
        f.controller->setAcceleration(3600);
        QTRY_COMPARE_WITH_TIMEOUT(state("RUNOUT"), QString("Beendet Anlage"), 20000);
        // The plant may end the order before the last records are fetched, so this waits for the
        // header count to reach the controller's.
        QTRY_COMPARE_WITH_TIMEOUT(f.station()->header().ANZAHLDATENSAETZE,
                                  f.controller->storedCount(), 10000);
        verifyRecordsComplete("RUNOUT", f.controller->storedCount());
        QCOMPARE(f.field("EdStatus")->text(), QString("Versuch beendet"));
        // "Fortsetzen" on an ended order only says so.
        f.controller->clearReceivedCommands();
        f.panel.clear();
        // Fortsetzen on an ended order shows only the panel text and sends no "F;".
        f.click("Btn_Fortsetzen");
        QCOMPARE(f.panel, QStringList{"Auftrag RUNOUT noch in Bearbeitung"});
        f.settle();
        QVERIFY(!f.receivedOperatorCommands().contains("F;"));
    }

    void faultsDuringRun_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("drop") << "drop";
        QTest::newRow("silent") << "silent";
        QTest::newRow("late") << "late";
        QTest::newRow("split") << "split";
        QTest::newRow("restart") << "restart";
    }

    void faultsDuringRun()
    {
        QFETCH(QString, fault);
        // Each fault row gets its own order number, e.g. F_DROP.
        OrderDraft o{"F_" + fault.toUpper()};
        // Four hours storing every 10 minutes gives 4 × 60 / 10 = 24 records, which the end of the
        // test requires.
        o.totalHours = 4;
        o.firstHours = 4;
        o.firstMinutes = 10;
        o.remaining = 4;
        insert(o);
        open("DRUX10_3", true);
        startPicked(o.number);
        f.controller->setAcceleration(1200);
        QTRY_VERIFY_WITH_TIMEOUT(f.station()->header().ANZAHLDATENSAETZE >= 2, 10000);
        f.panel.clear();
        // A dropped link or a controller restart both show "Offline" and disable Abmelden until
        // the station reconnects.
        if (fault == "drop" || fault == "restart") {
            if (fault == "drop")
                f.controller->dropConnection();
            else
                f.controller->restart(300);
            QTRY_COMPARE(f.label()->text(), QString("Offline"));
            QVERIFY(!f.get<QWidget>("Btn_Abmelden")->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(f.station()->isConnected(), 12000);
            // After a restart the run state is 4 and the database shows "Versuch unterbrochen", so
            // the run must be resumed with Fortsetzen.
            if (fault == "restart") {
                QTRY_COMPARE(f.station()->RunState(), 4);
                QTRY_COMPARE(state(o.number), QString("Versuch unterbrochen"));
                QTRY_VERIFY(f.get<QWidget>("Btn_Fortsetzen")->isEnabled());
                f.click("Btn_Fortsetzen");
            }
        } else if (fault == "silent" || fault == "late") {
            if (fault == "silent")
                f.controller->setSilent(true);
            else
                f.controller->setReplyDelay(1400);
            QTRY_VERIFY_WITH_TIMEOUT(f.panel.contains("Timeout"), 5000);
            QTest::qWait(1500);
            f.controller->setSilent(false);
            f.controller->setReplyDelay(0);
        } else {
            // Replies arrive in pieces, which the station must join before it reads them.
            f.controller->setSplitReplies(true, 40);
        }
        QTRY_COMPARE_WITH_TIMEOUT(state(o.number), QString("Beendet Anlage"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(f.station()->header().ANZAHLDATENSAETZE,
                                  f.controller->storedCount(), 15000);
        QVERIFY(f.controller->storedCount() >= 24);
        verifyRecordsComplete(o.number, f.controller->storedCount());
        // Whatever the fault, the window must end online.
        QCOMPARE(f.label()->text() == "Offline", false);
    }

    void databaseUnreachableStillShowsStatus()
    {
        insert({"NODB"});
        // Opening against an unreachable database logs warnings, and any text of them is accepted.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        open("DRUX10_1", false, "/nonexistent/dir/none.fdb");
        // The data module has no connection, so the picker stays empty and picking finds nothing.
        QVERIFY(!dm->connected());
        QCOMPARE(f.get<QComboBox>("LookupAuftrag")->count(), 0);
        f.panel.clear();
        f.pick("NODB");
        QCOMPARE(f.station()->header().AUFTRAGKEY, 0);
        f.click("Btn_StartAuftrag");
        QCOMPARE(f.panel.last(), QString("Auftrag nicht gefunden"));
        QCOMPARE(f.controller->runState(), 0);
        // An order run by the controller is shown live, nothing is recorded.
        TAuftragskopf h;
        // The key comes from the real database through isql, not through the window's data module.
        h.AUFTRAGKEY = key("NODB");
        h.DAUER_GESAMT_STD = 10;
        h.RESTLAUFZEIT = 10;
        h.SPEICHERFREQ_1_MIN = 10;
        h.SPEICHERFREQ_GESAMT_MIN = 10;
        h.GeneratorIndex = 1;
        h.DeviceUsedA.fill(true);
        f.settle();
        // Sent straight to the station because the window cannot start an order without a
        // database.
        f.station()->SendCommand(startCommand(h, f.station()->config(), false));
        f.controller->setAcceleration(3600);
        QTRY_COMPARE(f.field("EdStatus")->text(), QString("Versuch läuft"));
        QTRY_VERIFY(f.controller->storedCount() >= 2);
        // Extra time for a write to the database that must not happen.
        QTest::qWait(500);
        QCOMPARE(f.label()->text(), QString("Vollwelle"));
        QCOMPARE(f.station()->header().ANZAHLDATENSAETZE, 0);
        // No record was counted, and the order's state in the database is unchanged.
        QCOMPARE(state("NODB"), QString("Freigegeben"));
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs every private slot.
QTEST_MAIN(TestWindowRun)
#include "tst_windowrun.moc"
