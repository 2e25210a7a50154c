// The plant status window against the simulated controller, without a database: the status
// label, the enabling of the controls, the offline cycle and reconnection, the manual
// settings and the stop area, driven by clicks on the window's named controls.
#include "linecommands.h"
#include "runcontrol.h"
#include "statusview.h"
#include "windowfixture.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QSignalSpy>
#include <QSpinBox>

class TestStationWindow : public QObject
{
    Q_OBJECT
private:
    WindowFixture f;

    // Runs an order the database does not know: the controller runs it, the window only
    // shows the run state.
    void RunForeignOrder()
    {
        TAuftragskopf h;
        h.AUFTRAGKEY = 999;
        h.DAUER_GESAMT_STD = 100;
        h.RESTLAUFZEIT = 100;
        h.SPEICHERFREQ_1_MIN = 60;
        h.SPEICHERFREQ_GESAMT_MIN = 60;
        h.GeneratorIndex = 1;
        h.DeviceUsedA.fill(true);
        f.Station()->SendCommand(StartCommand(h, f.Station()->Config(), false));
        QTRY_COMPARE(f.Station()->RunState(), 1);
    }

private slots:
    void cleanup() { f.Close(); }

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
        const LiveValue v = StatusView::Value(value);
        QTEST(v.text, "text");
        QTEST(v.enabled, "enabled");
    }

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
        const StatusLabelLook look = StatusView::Label(connected, plantState, 1, error);
        QTEST(look.text, "text");
        QCOMPARE(QColor(look.colour.r, look.colour.g, look.colour.b), colour);
    }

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
        f.Prepare("DRUX10_2", module);
        QFETCH(int, genKonfig);
        QFETCH(int, ruhetemp);
        IniWriteInteger("DRUX10_2", "GenKonfig", genKonfig);
        IniWriteInteger("DRUX10_2", "Ruhetemp", ruhetemp);
        IniWriteInteger("DRUX10_2", "Solltemp", 1234);
        IniWriteInteger("DRUX10_2", "Sollspannung", 15000);
        IniClose();
        f.window = std::make_unique<TFoAnlagenstatus>();
        QVERIFY(f.window->FormCreate({"DRUX10_2"}));
        QTEST(f.Get<QComboBox>("EdGenkonfig")->currentText(), "generator");
        QTEST(f.Check("ChKuehlen_bei_Ende")->isChecked(), "cool");
        QCOMPARE(f.Get<QDoubleSpinBox>("EdTemp")->value(), 123.4);
        QCOMPARE(f.Get<QSpinBox>("EdSpannung")->value(), 1500);
        QCOMPARE(f.Get<QDoubleSpinBox>("EdRampe")->value(), 10.0);
        QVERIFY(f.Field("EdMessNr")->text().isEmpty());
    }

    void liveStatusInTheWindow()
    {
        f.Prepare("DRUX10_1", false);
        f.Open();
        QCOMPARE(f.Label()->text(), QString("Standby"));
        QCOMPARE(f.LabelColour(), QColor(192, 192, 192));
        QCOMPARE(f.Field("EdStatus")->text(), QString("inaktiv"));
        QSignalSpy replies(f.controller.get(), &Controller::replySent);
        // What the window shows is what the latest status reply carried.
        auto shown = [&] {
            if (replies.isEmpty() || !replies.last().at(0).toByteArray().startsWith('Z'))
                return false;
            const QList<QByteArray> fields = replies.last().at(0).toByteArray().split(',');
            return f.Field("EdTR01")->text() == StatusView::Value(fields[10].toInt()).text &&
                   f.Field("EdTI10")->text() == StatusView::Value(fields[29].toInt()).text &&
                   f.Field("EdUR")->text() == QString::number(fields[73].chopped(1).toInt());
        };
        QTRY_VERIFY(shown());
        QVERIFY(f.Field("EdUhr")->text().contains(':'));
        // A disc station never fills the B rows.
        QVERIFY(f.Field("EdIDB01")->text().isEmpty());
        QVERIFY(f.Field("EdIRB10")->text().isEmpty());

        f.controller->openHood();
        QTRY_COMPARE(f.Label()->text(), QString("Haube offen"));
        QCOMPARE(f.LabelColour(), QColor(255, 255, 0));
        f.controller->closeHood();
        QTRY_COMPARE(f.Label()->text(), QString("Standby"));
    }

    void errorPanelShownForTwoSeconds()
    {
        f.Prepare("DRUX10_1", false);
        f.Open();
        auto* panel = f.Get<QFrame>("PnFehler");
        QVERIFY(!panel->isVisible());
        f.controller->forceReply("?");
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(f.Get<QLabel>("LbFehler")->text(), QString("Befehl Z unbekannt"));
        QCOMPARE(f.Get<QLabel>("LbFehler")->font().pointSize(), 16);
        QElapsedTimer shown;
        shown.start();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 4000);
        QVERIFY(shown.elapsed() > 1500);
        // An error reply's text also becomes the status label's hint.
        f.controller->forceReply("E7");
        QTRY_COMPARE(f.Label()->toolTip(), QString("Abschaltung wegen Summenstromüberschreitung"));
    }

    void clockSetOnDrift_data()
    {
        QTest::addColumn<int>("drift");
        QTest::addColumn<bool>("set");
        QTest::newRow("2:59 behind") << -179 << false;
        QTest::newRow("3:00 behind") << -181 << true;
    }

    void clockSetOnDrift()
    {
        QFETCH(int, drift);
        QFETCH(bool, set);
        f.Prepare("DRUX10_1", false);
        f.controller->setClockDrift(drift);
        f.Open();
        const int seen = f.statuses;
        QTRY_VERIFY(f.statuses >= seen + 3);
        const QStringList clock = f.Received().filter(QRegularExpression("^T"));
        QCOMPARE(!clock.isEmpty(), set);
        if (set) {
            QCOMPARE(clock.size(), 1); // the controller's clock is right afterwards
            QVERIFY(qAbs(f.controller->plant().clockDrift()) < 5);
        }
    }

    void enablingFollowsRunStateAndConnection()
    {
        f.Prepare("DRUX10_3", true);
        f.Open();
        auto enabled = [this](const char* name) { return f.Get<QWidget>(name)->isEnabled(); };
        QVERIFY(enabled("LookupAuftrag") && enabled("Btn_StartAuftrag") &&
                enabled("Btn_Einstellen") && enabled("EdTemp") && enabled("EdGenkonfig"));
        QVERIFY(!enabled("Btn_Fortsetzen") && !enabled("Btn_Abmelden"));
        QVERIFY(enabled("Btn_Stop") && enabled("Btn_StopJedec") && enabled("EdUhr"));

        RunForeignOrder();
        QTRY_VERIFY(enabled("Btn_Abmelden"));
        QVERIFY(!enabled("LookupAuftrag") && !enabled("Btn_StartAuftrag") &&
                !enabled("Btn_Einstellen") && !enabled("EdSpannung") && !enabled("Btn_Fortsetzen"));
        QCOMPARE(f.Field("EdStatus")->text(), QString("Versuch läuft"));
        f.Click("Btn_Stop");
        QTRY_COMPARE(f.Station()->RunState(), 3);
        QTRY_VERIFY(enabled("Btn_Fortsetzen"));
        QCOMPARE(f.Field("EdStatus")->text(), QString("Versuch gestoppt PC-User"));

        // Cable pulled: offline look, operator buttons disabled, actions refused.
        const quint16 port = f.controller->port();
        f.controller->close();
        QTRY_COMPARE(f.Label()->text(), QString("Offline"));
        QCOMPARE(f.LabelColour(), QColor(192, 192, 192));
        QVERIFY(f.Field("EdStatus")->text().isEmpty());
        QVERIFY(f.Field("EdRestlaufzeit")->text().isEmpty());
        for (const char* name : {"Btn_StartAuftrag", "Btn_Fortsetzen", "Btn_Abmelden", "Btn_Stop",
                                 "Btn_StopJedec", "Btn_Einstellen", "LookupAuftrag"})
            QVERIFY2(!enabled(name), name);
        f.panel.clear();
        f.window->Control()->ContinueOrder();
        QCOMPARE(f.panel, QStringList{"Anlage offline"});

        // The controller comes back: the strand reconnects by itself and polls again.
        QVERIFY(f.controller->listen(QHostAddress::LocalHost, port));
        const int before = f.statuses;
        QTRY_VERIFY_WITH_TIMEOUT(f.Station()->IsConnected(), 12000);
        QTRY_VERIFY(f.statuses > before);
        QCOMPARE(f.Label()->text(), QString("Unterbrechung"));
        QCOMPARE(f.Station()->RunState(), 3);
        QVERIFY(enabled("Btn_Fortsetzen"));
    }

    void manualSettingsAndStopArea()
    {
        f.Prepare("DRUX10_3", true);
        f.Open();
        auto* gen = f.Get<QComboBox>("EdGenkonfig");
        gen->setCurrentIndex(2);
        QCOMPARE(f.notices, QStringList{"Generatorkonfiguration \"pos. Halbwelle\"<br>wird auf "
                                        "einem Modulmessplatz nicht unterstützt"});
        QCOMPARE(gen->currentText(), QString("aus"));
        gen->setCurrentIndex(1);
        QCOMPARE(f.notices.size(), 1);

        // The ranges hold whatever is typed.
        auto* t = f.Get<QDoubleSpinBox>("EdTemp");
        auto* u = f.Get<QSpinBox>("EdSpannung");
        u->setFocus();
        u->selectAll();
        QTest::keyClicks(u, "99999");
        QVERIFY(u->value() <= 10000);
        t->setValue(120.0);
        u->setValue(1500);
        f.Get<QDoubleSpinBox>("EdImax")->setValue(2.6);
        f.Get<QSpinBox>("EdImaxGes")->setValue(40);
        f.ClickCheck("ChSpannungWennTemp");
        f.ClickCheck("ChSpannungsrampe");
        QCOMPARE(f.Get<QDoubleSpinBox>("EdRampe")->value(), 10.0);
        f.Settle();
        f.controller->clearReceivedCommands();
        // Ticking "Kühlen bei STOP" re-sends the parameters with the rest temperature.
        if (f.Check("ChKuehlen_bei_Ende")->isChecked())
            f.ClickCheck("ChKuehlen_bei_Ende");
        f.ClickCheck("ChKuehlen_bei_Ende");
        QVERIFY(f.Check("ChKuehlen_bei_Ende")->isChecked());
        f.Click("Btn_Einstellen");
        f.Settle();
        QCOMPARE(f.ReceivedOperatorCommands().last(),
                 QString("C1200,1500,30,40,1,0,0,1,10,0,0,200,;"));
        QCOMPARE(f.ReceivedOperatorCommands().filter(QRegularExpression("^P")).last(),
                 QString("P200,50,10,30,20,21600;"));
        QTRY_COMPARE(f.Label()->text(), QString("Vollwelle"));
        QCOMPARE(f.LabelColour(), QColor(0, 255, 0));
        QVERIFY(f.Check("ChKuehlen_bei_Ende")->isChecked()); // field 10 reports 200

        // Stop area: no further P until a stop check box is clicked.
        f.controller->clearReceivedCommands();
        f.Click("Btn_StopJedec");
        f.Settle();
        QVERIFY(f.Check("ChAbschalten_JEDEC")->isChecked());
        f.Click("Btn_Stop");
        f.Settle();
        QVERIFY(!f.Check("ChAbschalten_JEDEC")->isChecked());
        f.ClickCheck("ChAbschalten_JEDEC");
        f.Settle();
        QCOMPARE(f.ReceivedOperatorCommands(),
                 (QStringList{"A500;", "A0;", "P200,50,10,30,20,21600;"}));

        IniOpen();
        const QString s = f.identifier;
        QCOMPARE(IniReadString(s, "GenKonfig", ""), QString("1"));
        QCOMPARE(IniReadFloat(s, "Solltemp", 0), 1200.0);
        QCOMPARE(IniReadString(s, "Sollspannung", ""), QString("15000"));
        QCOMPARE(IniReadString(s, "MaxStrom", ""), QString("3"));
        QCOMPARE(IniReadString(s, "MaxStromGesamt", ""), QString("40"));
        IniClose();

        // The next start shows the stored values.
        f.window->close();
        f.Open();
        QCOMPARE(f.Get<QDoubleSpinBox>("EdTemp")->value(), 120.0);
        QCOMPARE(f.Get<QSpinBox>("EdSpannung")->value(), 1500);
        QCOMPARE(f.Get<QDoubleSpinBox>("EdImax")->value(), 3.0);
        QCOMPARE(f.Get<QComboBox>("EdGenkonfig")->currentText(), QString("Vollwelle"));
    }

    void settingsRefusedWhileBusy()
    {
        f.Prepare("DRUX10_1", false);
        f.Open();
        RunForeignOrder();
        f.Settle();
        f.controller->clearReceivedCommands();
        f.panel.clear();
        f.window->Control()->ApplyManualSettings();
        QCOMPARE(f.panel.last(), QString("Auftrag <BR>muss zuerst beendet werden"));
        f.window->Control()->StartOrder();
        QCOMPARE(f.panel.last(), QString("Auftrag  noch in Bearbeitung"));
        f.Settle();
        // Only the parameters went out, once.
        // The last status unticked "Kühlen bei STOP" (field 10 is 0 on an idle controller).
        QCOMPARE(f.ReceivedOperatorCommands(), QStringList{"P0,50,10,30,20,21600;"});
    }
};

QTEST_MAIN(TestStationWindow)
#include "tst_stationwindow.moc"
