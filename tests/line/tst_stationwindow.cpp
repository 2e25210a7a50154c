// The plant status window against the simulated controller, without a database: the status
// label, the enabling of the controls, the offline cycle and reconnection, the manual
// settings and the stop area, driven by clicks on the window's named controls.
#include "linecommands.h"
#include "runcontrol.h"
#include "statusview.h"
#include "vxlib_str.h"
#include "udmkelm.h"
#include "windowfixture.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>

// Qt Test case class: each private slot is one test or its data table, and Qt Test runs them in
// declaration order against one shared fixture.
class TestStationWindow : public QObject
{
    Q_OBJECT
private:
    // One fixture serves every test. cleanup closes it after each one, so every test must call
    // prepare, and usually open, before it uses f.window, f.controller or f.station().
    WindowFixture f;

    // Runs an order the database does not know: the controller runs it, the window only
    // shows the run state.
    void runForeignOrder()
    {
        // Only the fields the start command needs are set here; the rest of the header keeps
        // TAuftragskopf's defaults.
        TAuftragskopf h;
        h.AUFTRAGKEY = 999;
        h.DAUER_GESAMT_STD = 100;
        h.RESTLAUFZEIT = 100;
        h.SPEICHERFREQ_1_MIN = 60;
        h.SPEICHERFREQ_GESAMT_MIN = 60;
        h.GeneratorIndex = 1;
        // Marks every A device as used, so the started order has devices to drive.
        h.DeviceUsedA.fill(true);
        // The command goes straight through the station and never through the window's start
        // button, so no order picking and no order check takes part.
        f.station()->SendCommand(startCommand(h, f.station()->config(), false));
        // QTRY_COMPARE keeps polling until a status reply reports run state 1, so callers can rely
        // on the run having started when this returns.
        QTRY_COMPARE(f.station()->RunState(), 1);
    }

private slots:
    // Qt Test calls this after every test function. Closing the fixture here stops a window or
    // controller from one test reaching into the next.
    void cleanup() { f.close(); }

    // The value is in tenths, e.g. 1205 shows as "120.5". -1 shows "-,-". Every negative value
    // disables the field, and other negatives still show their magnitude, e.g. -2 gives "0.2".
    void displayRules_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("1205") << 1205 << "120.5" << true;
        QTest::newRow("0") << 0 << "0.0" << true;
        QTest::newRow("-1") << -1 << "-,-" << false;
        QTest::newRow("-1205") << -1205 << "120.5" << false;
        QTest::newRow("-2") << -2 << "0.2" << false;
    }

    void displayRules()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        // The mapping is checked on its own, without any window or controller.
        const LiveValue v = StatusView::value(value);
        // One decimal in the process's decimal separator.
        QCOMPARE(v.text, QString(text).replace('.', decimalSeparator()));
        // QTEST reads the row's "enabled" column directly, so that column needs no QFETCH.
        QTEST(v.enabled, "enabled");
    }

    // The rows fix the precedence. Without a connection the label shows "Offline" even for plant
    // state 1. In state 0 the error text is ignored. In states 2 and 3 a non-blank text wins; a
    // text of a single space counts as blank and falls back to "Unterbrechung" or "Störung".
    void statusLabelTable_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("plantState");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("offline") << false << 1 << ""
                                 << "Offline" << QColor(192, 192, 192);
        QTest::newRow("standby") << true << 0 << "Haube offen"
                                 << "Standby" << QColor(192, 192, 192);
        QTest::newRow("operating") << true << 1 << ""
                                   << "Vollwelle" << QColor(0, 255, 0);
        QTest::newRow("interrupted, hood") << true << 2 << "Haube offen"
                                           << "Haube offen" << QColor(255, 255, 0);
        QTest::newRow("interrupted, no text") << true << 2 << " "
                                              << "Unterbrechung" << QColor(255, 255, 0);
        QTest::newRow("fault, no text") << true << 3 << ""
                                        << "Störung" << QColor(255, 0, 0);
        QTest::newRow("fault, sum")
            << true << 3 << "Abschaltung wegen Summenstromüberschreitung"
            << "Abschaltung wegen Summenstromüberschreitung" << QColor(255, 0, 0);
    }

    void statusLabelTable()
    {
        QFETCH(bool, connected);
        QFETCH(int, plantState);
        QFETCH(QString, error);
        QFETCH(QColor, colour);
        // The third argument is the same for every row; with it, the operating row expects
        // "Vollwelle".
        const StatusLabelLook look = StatusView::label(connected, plantState, 1, error);
        QTEST(look.text, "text");
        // Only the red, green and blue parts are compared, so the alpha of the colour is never
        // checked.
        QCOMPARE(QColor(look.colour.r, look.colour.g, look.colour.b), colour);
    }

    // The rows expect the same GenKonfig 5 to show "aus" on a module station and "neg. DC
    // ungeglättet" on a disc station. Ruhetemp 200 and 205 tick "Kühlen bei STOP"; 9 leaves it
    // unticked.
    void startValuesFromConfiguration_data()
    {
        QTest::addColumn<bool>("module");
        QTest::addColumn<int>("genKonfig");
        QTest::addColumn<int>("ruhetemp");
        QTest::addColumn<QString>("generator");
        QTest::addColumn<bool>("cool");
        QTest::newRow("module, 5") << true << 5 << 200 << "aus" << true;
        QTest::newRow("disc, 5") << false << 5 << 205 << "neg. DC ungeglättet" << true;
        QTest::newRow("module, 257") << true << 257 << 9 << "Vollwelle" << false;
    }

    void startValuesFromConfiguration()
    {
        QFETCH(bool, module);
        // The INI values below are written after prepare and before the window is built, so
        // FormCreate reads these values and not the ones prepare left.
        f.prepare("DRUX10_2", module);
        QFETCH(int, genKonfig);
        QFETCH(int, ruhetemp);
        IniWriteInteger("DRUX10_2", "GenKonfig", genKonfig);
        IniWriteInteger("DRUX10_2", "Ruhetemp", ruhetemp);
        IniWriteInteger("DRUX10_2", "Solltemp", 1234);
        IniWriteInteger("DRUX10_2", "Sollspannung", 15000);
        // Closed before FormCreate, which reads the same settings.
        IniClose();
        // The window is built here rather than through f.open, so the test can check FormCreate's
        // own result.
        f.window = std::make_unique<TFoAnlagenstatus>();
        QVERIFY(f.window->FormCreate({"DRUX10_2"}));
        QTEST(f.get<QComboBox>("EdGenkonfig")->currentText(), "generator");
        QTEST(f.check("ChKuehlen_bei_Ende")->isChecked(), "cool");
        // Solltemp 1234 shows as 123.4 and Sollspannung 15000 shows as 1500; both are stored at
        // ten times the shown value.
        QCOMPARE(f.get<QDoubleSpinBox>("EdTemp")->value(), 123.4);
        QCOMPARE(f.get<QSpinBox>("EdSpannung")->value(), 1500);
        // The ramp is not written to the INI above, and every row expects 10.0 for it.
        QCOMPARE(f.get<QDoubleSpinBox>("EdRampe")->value(), 10.0);
        // No order has been picked, so the measurement number stays empty.
        QVERIFY(f.field("EdMessNr")->text().isEmpty());
    }

    void liveStatusInTheWindow()
    {
        f.prepare("DRUX10_1", false);
        f.open();
        QCOMPARE(f.label()->text(), QString("Standby"));
        QCOMPARE(f.labelColour(), QColor(192, 192, 192));
        QCOMPARE(f.field("EdStatus")->text(), QString("inaktiv"));
        // The spy records every reply the simulated controller sends; argument 0 of each record
        // holds the raw reply bytes.
        QSignalSpy replies(f.controller.get(), &Controller::replySent);
        // What the window shows is what the latest status reply carried.
        auto shown = [&] {
            // Only a last reply that starts with 'Z' is compared. Anything else returns false, so
            // QTRY_VERIFY keeps waiting for the next status reply.
            if (replies.isEmpty() || !replies.last().at(0).toByteArray().startsWith('Z'))
                return false;
            // Fields 10 and 29 go through the same text rules as displayRules. Field 73 loses its
            // last character before it is read as an integer.
            const QList<QByteArray> fields = replies.last().at(0).toByteArray().split(',');
            return f.field("EdTR01")->text() == StatusView::value(fields[10].toInt()).text &&
                   f.field("EdTI10")->text() == StatusView::value(fields[29].toInt()).text &&
                   f.field("EdUR")->text() == QString::number(fields[73].chopped(1).toInt());
        };
        // The window redraws after the reply arrives, so the comparison has to be retried and
        // cannot be made once.
        QTRY_VERIFY(shown());
        // Only the presence of a colon is checked, so the test does not depend on the current
        // time.
        QVERIFY(f.field("EdUhr")->text().contains(':'));
        // A disc station never fills the B rows.
        QVERIFY(f.field("EdIDB01")->text().isEmpty());
        QVERIFY(f.field("EdIRB10")->text().isEmpty());

        // On a plant in standby, an open hood gives the yellow "Haube offen" of the interrupted
        // row in statusLabelTable; closing it brings "Standby" back.
        f.controller->openHood();
        QTRY_COMPARE(f.label()->text(), QString("Haube offen"));
        QCOMPARE(f.labelColour(), QColor(255, 255, 0));
        f.controller->closeHood();
        QTRY_COMPARE(f.label()->text(), QString("Standby"));
    }

    void errorPanelShownForTwoSeconds()
    {
        f.prepare("DRUX10_1", false);
        f.open();
        auto* panel = f.get<QFrame>("PnFehler");
        QVERIFY(!panel->isVisible());
        // The forced "?" answers the window's status poll, which is why the expected text names
        // command Z.
        f.controller->forceReply("?");
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(f.get<QLabel>("LbFehler")->text(), QString("Befehl Z unbekannt"));
        QCOMPARE(f.get<QLabel>("LbFehler")->font().pointSize(), 16);
        // Timed from the moment the panel appears. It must be gone within 4 s but not before 1.5
        // s, which gives a margin around a two-second display.
        QElapsedTimer shown;
        shown.start();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 4000);
        QVERIFY(shown.elapsed() > 1500);
        // An error reply's text also becomes the status label's hint.
        f.controller->forceReply("E7");
        QTRY_COMPARE(f.label()->toolTip(), QString("Abschaltung wegen Summenstromüberschreitung"));
    }

    void clockSetOnDrift_data()
    {
        // The threshold lies between 179 and 181 seconds behind; the row names round these to
        // minutes.
        QTest::addColumn<int>("drift");
        QTest::addColumn<bool>("set");
        QTest::newRow("2:59 behind") << -179 << false;
        QTest::newRow("3:00 behind") << -181 << true;
    }

    void clockSetOnDrift()
    {
        QFETCH(int, drift);
        QFETCH(bool, set);
        f.prepare("DRUX10_1", false);
        // The drift is set before open, so the very first status reply already carries it.
        f.controller->setClockDrift(drift);
        f.open();
        const int seen = f.statuses;
        // Waits for three more status replies, so the window has had several chances to set the
        // clock.
        QTRY_VERIFY(f.statuses >= seen + 3);
        // Commands starting with "T" are the clock settings this test counts.
        const QStringList clock = f.received().filter(QRegularExpression("^T"));
        QCOMPARE(!clock.isEmpty(), set);
        if (set) {
            QCOMPARE(clock.size(), 1); // the controller's clock is right afterwards
            // Once set, the simulated clock is within 5 seconds; this is also why the window sends
            // no second "T" command.
            QVERIFY(qAbs(f.controller->plant().clockDrift()) < 5);
        }
    }

    void enablingFollowsRunStateAndConnection()
    {
        // The second argument makes DRUX10_3 a module station; that matters for the generator
        // check in the manual settings test.
        f.prepare("DRUX10_3", true);
        f.open();
        auto enabled = [this](const char* name) { return f.get<QWidget>(name)->isEnabled(); };
        QVERIFY(enabled("LookupAuftrag") && enabled("Btn_StartAuftrag") &&
                enabled("Btn_Einstellen") && enabled("EdTemp") && enabled("EdGenkonfig"));
        QVERIFY(!enabled("Btn_Fortsetzen") && !enabled("Btn_Abmelden"));
        QVERIFY(enabled("Btn_Stop") && enabled("Btn_StopJedec") && enabled("EdUhr"));

        // Once the run has started, the picker, start, Einstellen and the settings are disabled,
        // while Abmelden becomes available.
        runForeignOrder();
        QTRY_VERIFY(enabled("Btn_Abmelden"));
        QVERIFY(!enabled("LookupAuftrag") && !enabled("Btn_StartAuftrag") &&
                !enabled("Btn_Einstellen") && !enabled("EdSpannung") && !enabled("Btn_Fortsetzen"));
        QCOMPARE(f.field("EdStatus")->text(), QString("Versuch läuft"));
        // STOP takes the run to state 3. Only then does Fortsetzen become available.
        f.click("Btn_Stop");
        QTRY_COMPARE(f.station()->RunState(), 3);
        QTRY_VERIFY(enabled("Btn_Fortsetzen"));
        QCOMPARE(f.field("EdStatus")->text(), QString("Versuch gestoppt PC-User"));

        // Cable pulled: offline look, operator buttons disabled, actions refused.
        const quint16 port = f.controller->port();
        f.controller->close();
        QTRY_COMPARE(f.label()->text(), QString("Offline"));
        QCOMPARE(f.labelColour(), QColor(192, 192, 192));
        QVERIFY(f.field("EdStatus")->text().isEmpty());
        QVERIFY(f.field("EdRestlaufzeit")->text().isEmpty());
        for (const char* name : {"Btn_StartAuftrag", "Btn_Fortsetzen", "Btn_Abmelden", "Btn_Stop",
                                 "Btn_StopJedec", "Btn_Einstellen", "LookupAuftrag"})
            QVERIFY2(!enabled(name), name);
        // Cleared so the comparison below sees only the message from ContinueOrder.
        f.panel.clear();
        // Called directly because the Fortsetzen button is disabled while offline, and a click on
        // it would never reach the control.
        f.window->control()->ContinueOrder();
        QCOMPARE(f.panel, QStringList{"Anlage offline"});

        // The controller comes back: the strand reconnects by itself and polls again.
        QVERIFY(f.controller->listen(QHostAddress::LocalHost, port));
        const int before = f.statuses;
        // The timeout is longer than QTRY's default, because the station reconnects on its own
        // schedule.
        QTRY_VERIFY_WITH_TIMEOUT(f.station()->isConnected(), 12000);
        QTRY_VERIFY(f.statuses > before);
        // Run state 3 survives the outage, and the label shows the interruption text with no error
        // text.
        QCOMPARE(f.label()->text(), QString("Unterbrechung"));
        QCOMPARE(f.station()->RunState(), 3);
        QVERIFY(enabled("Btn_Fortsetzen"));
    }

    // A status reply redraws the enabling once, not once for each thing it changed.
    void enablingRefreshedOncePerStatusReply()
    {
        f.prepare("DRUX10_3", true);
        f.open();
        f.station()->stopSupervision(); // no ticks: only the replies count
        // Drains events still pending from open, so earlier replies are not counted.
        f.settle();
        QSignalSpy refreshed(f.window.get(), &TFoAnlagenstatus::enablingRefreshed);
        for (int replies = 1; replies <= 3; ++replies) {
            // Each "Z;" brings one status reply, so after the nth pass the spy must count exactly
            // n refreshes: 1, 2, 3.
            f.station()->SendCommand("Z;");
            f.settle();
            QCOMPARE(refreshed.count(), replies);
        }
        // Three refreshes of an idle controller leave the status text as it was.
        QCOMPARE(f.field("EdStatus")->text(), QString("inaktiv"));
    }

    // The "Status" field shows every run-state text whole.
    void statusFieldShowsWholeText()
    {
        f.prepare("DRUX10_1", false);
        f.open();
        QLineEdit* field = f.field("EdStatus");
        // The frame width comes from the field's own style, so the check follows the platform's
        // look.
        const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
        // QLineEdit keeps 2 pixels of its own on each side inside the frame.
        const int room = field->contentsRect().width() - 2 * frame - 4;
        // QVERIFY2 names the text that does not fit.
        for (const QString& text : strandRunStates())
            QVERIFY2(field->fontMetrics().horizontalAdvance(text) <= room, qPrintable(text));
    }

    void manualSettingsAndStopArea()
    {
        f.prepare("DRUX10_3", true);
        f.open();
        auto* gen = f.get<QComboBox>("EdGenkonfig");
        // Index 2 is "pos. Halbwelle", which a module station refuses. The window shows one notice
        // and sets the combo back to "aus".
        gen->setCurrentIndex(2);
        QCOMPARE(f.notices, QStringList{"Generatorkonfiguration \"pos. Halbwelle\"<br>wird auf "
                                        "einem Modulmessplatz nicht unterstützt"});
        QCOMPARE(gen->currentText(), QString("aus"));
        // Index 1 is accepted without a new notice. It is later stored as GenKonfig "1" and shown
        // as "Vollwelle".
        gen->setCurrentIndex(1);
        QCOMPARE(f.notices.size(), 1);

        // The ranges hold whatever is typed.
        auto* t = f.get<QDoubleSpinBox>("EdTemp");
        auto* u = f.get<QSpinBox>("EdSpannung");
        u->setFocus();
        u->selectAll();
        QTest::keyClicks(u, "99999");
        // The spin box clamps the typed 99999 to its maximum, so at most 10000 remains.
        QVERIFY(u->value() <= 10000);
        t->setValue(120.0);
        u->setValue(1500);
        // 2.6 is stored as MaxStrom "3" and comes back as 3.0 on the next start.
        f.get<QDoubleSpinBox>("EdImax")->setValue(2.6);
        f.get<QSpinBox>("EdImaxGes")->setValue(40);
        f.clickCheck("ChSpannungWennTemp");
        f.clickCheck("ChSpannungsrampe");
        QCOMPARE(f.get<QDoubleSpinBox>("EdRampe")->value(), 10.0);
        f.settle();
        // Cleared so only the commands caused by the clicks below are checked.
        f.controller->clearReceivedCommands();
        // Ticking "Kühlen bei STOP" re-sends the parameters with the rest temperature.
        if (f.check("ChKuehlen_bei_Ende")->isChecked())
            f.clickCheck("ChKuehlen_bei_Ende");
        f.clickCheck("ChKuehlen_bei_Ende");
        QVERIFY(f.check("ChKuehlen_bei_Ende")->isChecked());
        f.click("Btn_Einstellen");
        f.settle();
        // The C command carries EdTemp's 120.0 as 1200 and EdSpannung's value as 1500.
        QCOMPARE(f.receivedOperatorCommands().last(),
                 QString("C1200,1500,30,40,1,0,0,1,10,0,0,200,;"));
        QCOMPARE(f.receivedOperatorCommands().filter(QRegularExpression("^P")).last(),
                 QString("P200,50,10,30,20,21600;"));
        QTRY_COMPARE(f.label()->text(), QString("Vollwelle"));
        QCOMPARE(f.labelColour(), QColor(0, 255, 0));
        QVERIFY(f.check("ChKuehlen_bei_Ende")->isChecked()); // field 10 reports 200

        // Stop area: no further P until a stop check box is clicked.
        f.controller->clearReceivedCommands();
        // The expected commands below show that this sends "A500;" and ticks ChAbschalten_JEDEC,
        // and that STOP sends "A0;" and unticks it; neither click sends a P.
        f.click("Btn_StopJedec");
        f.settle();
        QVERIFY(f.check("ChAbschalten_JEDEC")->isChecked());
        f.click("Btn_Stop");
        f.settle();
        QVERIFY(!f.check("ChAbschalten_JEDEC")->isChecked());
        // Clicking the stop check box itself is what finally sends the parameters again.
        f.clickCheck("ChAbschalten_JEDEC");
        f.settle();
        QCOMPARE(f.receivedOperatorCommands(),
                 (QStringList{"A500;", "A0;", "P200,50,10,30,20,21600;"}));

        IniOpen();
        const QString s = f.identifier;
        QCOMPARE(IniReadString(s, "GenKonfig", ""), QString("1"));
        QCOMPARE(IniReadFloat(s, "Solltemp", 0), 1200.0);
        // Stored at ten times EdSpannung's 1500, as in startValuesFromConfiguration.
        QCOMPARE(IniReadString(s, "Sollspannung", ""), QString("15000"));
        QCOMPARE(IniReadString(s, "MaxStrom", ""), QString("3"));
        QCOMPARE(IniReadString(s, "MaxStromGesamt", ""), QString("40"));
        IniClose();

        // The next start shows the stored values.
        f.window->close();
        // Reopened through the fixture, so FormCreate reads the values stored above.
        f.open();
        QCOMPARE(f.get<QDoubleSpinBox>("EdTemp")->value(), 120.0);
        QCOMPARE(f.get<QSpinBox>("EdSpannung")->value(), 1500);
        QCOMPARE(f.get<QDoubleSpinBox>("EdImax")->value(), 3.0);
        QCOMPARE(f.get<QComboBox>("EdGenkonfig")->currentText(), QString("Vollwelle"));
    }

    void settingsRefusedWhileBusy()
    {
        f.prepare("DRUX10_1", false);
        f.open();
        runForeignOrder();
        f.settle();
        f.controller->clearReceivedCommands();
        f.panel.clear();
        // Called directly because these buttons are disabled during a run, as the enabling test
        // shows, and a click would never reach the control.
        f.window->control()->ApplyManualSettings();
        QCOMPARE(f.panel.last(), QString("Auftrag <BR>muss zuerst beendet werden"));
        f.window->control()->StartOrder();
        // The double space appears because the window shows no measurement number for an order
        // started from outside the database.
        QCOMPARE(f.panel.last(), QString("Auftrag  noch in Bearbeitung"));
        f.settle();
        // Only the parameters went out, once.
        // The last status unticked "Kühlen bei STOP" (field 10 is 0 on an idle controller).
        QCOMPARE(f.receivedOperatorCommands(), QStringList{"P0,50,10,30,20,21600;"});
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs every private slot.
QTEST_MAIN(TestStationWindow)
#include "tst_stationwindow.moc"
