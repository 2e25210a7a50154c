// The strand station over a real socket against the simulated controller: the start command
// as the controller receives it, status polling, the waiting discipline and its timeout, and
// replies that arrive split, late or behind stale text.
#include "changelog.h"
#include "controller.h"
#include "linecommands.h"
#include "strandstation.h"
#include "testtexts.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

class TestStationLine : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<Controller> controller;
    std::unique_ptr<StrandStation> station;

    // Starts a fresh simulated controller on a free local port and a station configured for it,
    // with text tables set so that replies decode to texts, then waits for the connection.
    // timeoutMs bounds each wait for a reply.
    void open(int timeoutMs = 5000, int statusFrequency = 200)
    {
        controller = std::make_unique<Controller>(7);
        QVERIFY(controller->listen(QHostAddress::LocalHost, 0));
        StrandConfig c;
        c.Identifier = "DRUX10_1";
        c.moduleStation = false;
        c.host = "127.0.0.1";
        c.port = QString::number(controller->port());
        c.timeoutMs = timeoutMs;
        c.statusFrequency = statusFrequency;
        station = std::make_unique<StrandStation>(c);
        station->setTextTables(defaultEventTexts(), defaultErrorTexts());
        station->connectToController();
        QTRY_VERIFY(station->isConnected());
    }

    // The commands as the controller took them, each with its ";" again.
    QStringList received() const
    {
        QStringList out;
        for (const QByteArray& c : controller->receivedCommands())
            out << QString::fromLatin1(c) + (c.startsWith('S') ? "" : ";");
        return out;
    }

private slots:
    void cleanup()
    {
        station.reset();
        controller.reset();
    }

    void startCommandRunsTheOrder()
    {
        open();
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
        h.DeviceUsedA.fill(true);
        const QString start = startCommand(h, station->config(), false);
        station->SendCommand(start);
        // Runs the event loop until the "S" acknowledgement has been taken.
        QTRY_VERIFY(!station->ReplyPending());
        QCOMPARE(received(), QStringList{start});
        QVERIFY(station->StatusRequested()); // the acknowledgement asks for a status at once
        QCOMPARE(controller->runState(), 1);
        QCOMPARE(controller->orderKey(), qint64(17));
        // 37800 s is RESTLAUFZEIT 10.5 h × 3600, as the start command carried it.
        QCOMPARE(controller->remainingSeconds(), qint64(37800));

        ChangeLog changes(station.get());
        // The first poll follows at once because the acknowledgement requested a status; its
        // decoded reply is the first LiveValues change.
        station->startSupervision();
        QTRY_COMPARE(changes.count(StationChange::LiveValues), 1);
        QCOMPARE(station->RunState(), 1);
        QCOMPARE(station->PlantState(), 1);
        QCOMPARE(station->ReportedGenerator(), 1);
        QCOMPARE(station->header().RESTLAUFZEIT, 10.5);
        QVERIFY(!station->StatusRequested());
        // Idle afterwards: the next poll only after the status interval.
        QTRY_VERIFY(changes.count(StationChange::LiveValues) >= 3);
        QVERIFY(received().count("Z;") >= 3);
    }

    void silentControllerTimesOut()
    {
        // A 400 ms timeout, and the silent controller never answers.
        open(400);
        controller->setSilent(true);
        QSignalSpy panel(station.get(), &StrandStation::errorPanelRequested);
        station->SendCommand(statusCommand());
        QElapsedTimer t;
        t.start();
        // SendCommand blocks while a reply is pending: it waits out the 400 ms for the "Z" reply,
        // reports Timeout once, and then sends "D1;", which stays pending.
        station->SendCommand(recordCommand(1));
        QVERIFY(t.elapsed() >= 400);
        QCOMPARE(panel.count(), 1);
        QCOMPARE(panel.first().at(0).toString(), QString("Timeout"));
        QVERIFY(station->ReplyPending());
        QCOMPARE(station->LastCommand(), QString("D1;"));
    }

    void lateSplitAndStaleReplies_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("late") << 0;
        QTest::newRow("split") << 1;
        QTest::newRow("stale text") << 2;
        QTest::newRow("garbage before") << 3;
    }

    void lateSplitAndStaleReplies()
    {
        QFETCH(int, fault);
        open(3000);
        // Each fault must be absorbed by the reply framing: a late reply, a reply cut into pieces,
        // or one behind text ended by '#'.
        switch (fault) {
        case 0:
            controller->setReplyDelay(300);
            break;
        case 1:
            controller->setSplitReplies(true, 30);
            break;
        case 2:
            controller->setStalePrefix("x9#");
            break;
        case 3:
            controller->sendGarbage(QByteArray("\x01\xff#"));
            break;
        }
        ChangeLog changes(station.get());
        QSignalSpy panel(station.get(), &StrandStation::errorPanelRequested);
        station->SendCommand(statusCommand());
        // Because SendCommand waits for the pending status reply, the LiveValues count is already
        // 1 when it returns, without the test running the event loop.
        station->SendCommand(stopNowCommand()); // waits for the status reply first
        QCOMPARE(changes.count(StationChange::LiveValues), 1);
        QTRY_VERIFY(!station->ReplyPending());
        QCOMPARE(panel.count(), 0);
        // The acknowledgement of "A0;" is expected to request a status again.
        QVERIFY(station->StatusRequested());
        // Exactly these two commands, so no fault made the station repeat one.
        QCOMPARE(received(), (QStringList{"Z;", "A0;"}));
    }

    void refusedCommandReported()
    {
        open();
        QSignalSpy panel(station.get(), &StrandStation::errorPanelRequested);
        // A "?" reply makes the station report the command's letter as unknown.
        controller->forceReply("?");
        station->SendCommand(statusCommand());
        QTRY_COMPARE(panel.count(), 1);
        QCOMPARE(panel.first().at(0).toString(), QString("Befehl Z unbekannt"));
    }

    void noCommandWithoutConnection()
    {
        open();
        // Closing the controller drops the station's connection; a command sent then is neither
        // recorded as the last command nor awaited.
        controller->close();
        QTRY_VERIFY(!station->isConnected());
        station->SendCommand(statusCommand());
        QVERIFY(!station->ReplyPending());
        QVERIFY(station->LastCommand().isEmpty());
    }

    // A controller that cannot be reached is reported once per outage, naming where the
    // program looked; the retries of the offline cycle say nothing more.
    void connectionFailureShownOnce_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shownPort");
        // A port text that is no number means the default port, where nobody listens here.
        QTest::newRow("port no number") << "abc"
                                        << "Verbindung abgelehnt" << "1209";
        QTest::newRow("nobody listens") << ""
                                        << "Verbindung abgelehnt" << "";
    }

    void connectionFailureShownOnce()
    {
        QFETCH(QString, port);
        QFETCH(QString, reason);
        QFETCH(QString, shownPort);
        quint16 free = 0;
        {
            // Borrows a free port: the controller listens, the port is recorded, and the
            // controller closes at the end of the block, so connecting there is refused.
            Controller gone(1);
            QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
            free = gone.port();
        }
        StrandConfig c;
        c.Identifier = "DRUX10_1";
        c.host = "127.0.0.1";
        c.port = port.isEmpty() ? QString::number(free) : port;
        station = std::make_unique<StrandStation>(c);
        QSignalSpy panel(station.get(), &StrandStation::errorPanelRequested);
        station->connectToController();
        station->startSupervision();
        // The first failed attempt shows the message with host, port and reason.
        QTRY_COMPARE(panel.count(), 1);
        QCOMPARE(panel[0].at(0).toString(),
                 "Keine Verbindung zur Anlage<BR>127.0.0.1, Port " +
                     (shownPort.isEmpty() ? c.port : shownPort) + "<BR>" + reason);
        // After at least two attempts and a short pause the count is still 1, so retries within
        // one outage stay silent.
        QTRY_VERIFY_WITH_TIMEOUT(station->connectAttempts() >= 2, 10000);
        QTest::qWait(200);
        QCOMPARE(panel.count(), 1);
        // The "abc" row ends here; only the empty-port row goes on to test reconnecting.
        if (!port.isEmpty())
            return;
        // Reached at the next attempt, then lost again: a new outage, a new message.
        controller = std::make_unique<Controller>(7);
        // Listens on the same port so the next retry connects; resetting the controller then ends
        // the connection from its side, a new outage that must show a second message.
        QVERIFY(controller->listen(QHostAddress::LocalHost, free));
        QTRY_VERIFY_WITH_TIMEOUT(station->isConnected(), 10000);
        controller.reset();
        QTRY_COMPARE(panel.count(), 2);
        QCOMPARE(panel[1].at(0).toString(), "Keine Verbindung zur Anlage<BR>127.0.0.1, Port " +
                                                c.port + "<BR>Verbindung von der Anlage beendet");
    }
};

QTEST_GUILESS_MAIN(TestStationLine)
#include "tst_stationline.moc"
