// The strand station's handling of replies as they arrive, without a controller: split,
// stale and error replies, the list-separator rule, the status rules that set OrderChanged,
// ClockDrift, RecordsPending and "Kühlen bei STOP".
#include "changelog.h"
#include "statusview.h"
#include "strandstation.h"
#include "testtexts.h"
#include "vxlib_str.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{
// Builds a "Z" status reply in field order: clock, plant state, error, 1, run state, order key,
// stored count, remaining seconds, 0 and the tenth field. Sixty values of 1205 and four more
// values follow, and '#' ends the reply.
QString statusReply(int runState, int orderKey, int stored, int remainingS,
                    const QDateTime& clock = QDateTime::currentDateTime(), int restField = 200,
                    int plantState = 1, int error = 0)
{
    QStringList f;
    f << clock.toString("yyyyMMddHHmmss") << QString::number(plantState) << QString::number(error)
      << "1" << QString::number(runState) << QString::number(orderKey) << QString::number(stored)
      << QString::number(remainingS) << "0" << QString::number(restField);
    for (int i = 0; i < 60; ++i)
        f << "1205";
    f << "100"
      << "101"
      << "1280"
      << "1280";
    return "Z" + f.join(",") + "#";
}

// An ordinary station without the module flag and without a connection. Replies reach it only
// through feed().
StrandConfig config()
{
    StrandConfig c;
    c.Identifier = "DRUX10_1";
    c.moduleStation = false;
    return c;
}
} // namespace

class TestStationReplies : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StrandStation> station;
    std::unique_ptr<QSignalSpy> panel;
    std::unique_ptr<ChangeLog> changes;
    // One LiveValues change is counted for each status reply that was decoded.
    int applied() const { return changes->count(StationChange::LiveValues); }

    void feed(const QString& command, const QString& text)
    {
        // Marks the command as sent first, so the reply is matched against a pending command, as
        // over the wire.
        station->noteCommandSent(command);
        station->acceptReceived(text.toLatin1());
    }

private slots:
    void init()
    {
        station = std::make_unique<StrandStation>(config());
        station->setTextTables(defaultEventTexts(), defaultErrorTexts());
        panel = std::make_unique<QSignalSpy>(station.get(), &StrandStation::errorPanelRequested);
        changes = std::make_unique<ChangeLog>(station.get());
        // Each test starts with ',' as the list separator, and errorNumberUsesListSeparator
        // restores it.
        setListSeparator(',');
    }

    void splitReplyDecodedOnce()
    {
        const QString reply = statusReply(1, 0, 5, 3600);
        // The first "1205" plus two characters cuts the number between "12" and "05", so neither
        // part decodes alone.
        const int cut = reply.indexOf("1205") + 2; // in the middle of a number
        feed("Z;", reply.left(cut));
        QCOMPARE(applied(), 0);
        QVERIFY(station->ReplyPending());
        // The second part completes the same reply, so it is decoded once and the buffer ends
        // empty.
        station->acceptReceived(reply.mid(cut).toLatin1());
        QCOMPARE(applied(), 1);
        QVERIFY(!station->ReplyPending());
        QCOMPARE(station->RunState(), 1);
        QVERIFY(station->ReceiveBuffer().isEmpty());
    }

    // One report carries everything a status reply changed, so the window draws it once.
    void statusReplyReportedOnce()
    {
        feed("Z;", statusReply(2, 0, 0, 0));
        QCOMPARE(changes->changes.size(), 1);
        const StationChange& c = changes->changes.first();
        for (unsigned part : {StationChange::LiveValues, StationChange::StatusLabel,
                              StationChange::Enabling, StationChange::OrderDisplay})
            QVERIFY(c.has(part));
        QCOMPARE(c.status.RunState, 2);
        QCOMPARE(c.runStateText, StatusView::runStateText(2));
        QVERIFY(!c.orderShown);
    }

    void staleTextDropped_data()
    {
        QTest::addColumn<QString>("prefix");
        // Each prefix is leftover text before the real reply. It must be dropped without blocking
        // the status reply that follows.
        QTest::newRow("stray end mark") << "#";
        QTest::newRow("two stale characters and end mark") << "x9#";
        QTest::newRow("old reply of another letter") << "S0#";
    }

    void staleTextDropped()
    {
        QFETCH(QString, prefix);
        feed("Z;", prefix + statusReply(2, 0, 0, 0));
        QCOMPARE(applied(), 1);
        QCOMPARE(station->RunState(), 2);
        QVERIFY(station->ReceiveBuffer().isEmpty());
    }

    void unknownCommandChangesNothing()
    {
        feed("Z;", statusReply(2, 0, 0, 0));
        // "Z?" only reports the unknown command. Run state and live values keep the earlier
        // reply's values.
        feed("Z;", "Z?#");
        QCOMPARE(panel->last().at(0).toString(), QString("Befehl Z unbekannt"));
        QCOMPARE(applied(), 1);
        QCOMPARE(station->RunState(), 2);
        QVERIFY(!station->ReplyPending());
    }

    void errorReplyToRecordStoresNothing()
    {
        // An error reply to D3 shows error 7's text in the panel and the status hint, and counts
        // no record.
        feed("D3;", "DE7#");
        QCOMPARE(panel->last().at(0).toString(),
                 QString("Abschaltung wegen Summenstromüberschreitung"));
        QCOMPARE(changes->with(StationChange::StatusHint).last().statusHint,
                 QString("Abschaltung wegen Summenstromüberschreitung"));
        QCOMPARE(changes->count(StationChange::RecordStored), 0);
        QCOMPARE(station->header().ANZAHLDATENSAETZE, 0);
    }

    void errorNumberUsesListSeparator_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow(",") << QChar(',') << "Abschaltung wegen Summenstromüberschreitung";
        QTest::newRow(";") << QChar(';') << "";
    }

    void errorNumberUsesListSeparator()
    {
        QFETCH(QChar, separator);
        // With ';' as the separator, "F7,3" is not read as error 7, so the expected text is empty.
        // The separator is reset before checking, so a failure cannot leave ';' in place.
        setListSeparator(separator);
        feed("C1;", "CF7,3#");
        setListSeparator(',');
        QTEST(panel->last().at(0).toString(), "text");
        QVERIFY(station->StatusRequested());
    }

    void letterOnlyAndAcknowledge()
    {
        // A bare letter closes the reply without asking for status. "S0#" acknowledges and asks
        // for status.
        feed("S17;", "S#");
        QVERIFY(!station->ReplyPending());
        QVERIFY(!station->StatusRequested());
        QCOMPARE(panel->count(), 0);
        feed("S17;", "S0#");
        QVERIFY(station->StatusRequested());
    }

    void signOffErrorStillEndsOrder()
    {
        // An error reply to sign-off still ends the order and moves StatusIndex 2 to 8. A clean
        // reply leaves 7 as it is.
        station->header().StatusIndex = 2;
        feed("M;", "ME2#");
        QCOMPARE(int(station->header().StatusIndex), 8);
        QVERIFY(station->StatusRequested());
        station->header().StatusIndex = 7;
        feed("M;", "M0#");
        QCOMPARE(int(station->header().StatusIndex), 7);
    }

    void malformedRecordNotStored()
    {
        // The reply has only five fields, so it yields one panel message and no record.
        feed("D1;", "D1,20261211084500,11,3600,12#");
        QCOMPARE(changes->count(StationChange::RecordStored), 0);
        QCOMPARE(station->header().ANZAHLDATENSAETZE, 0);
        QCOMPARE(panel->count(), 1);
    }

    void remainingTimeRounding_data()
    {
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::addColumn<bool>("changed");
        // OrderChanged depends on how the remaining hours round, not on whether they changed:
        // 120.4 to 119.6 leaves it false, while 90.1 to 89.9 sets it.
        QTest::newRow("120.4 -> 119.6") << 120.4 << 119.6 << false;
        QTest::newRow("90.1 -> 89.9") << 90.1 << 89.9 << true;
        QTest::newRow("unchanged") << 90.0 << 90.0 << false;
    }

    void remainingTimeRounding()
    {
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(bool, changed);
        feed("Z;", statusReply(1, 0, 0, int(before * 3600)));
        station->setOrderChanged(false);
        feed("Z;", statusReply(1, 0, 0, int(after * 3600)));
        QCOMPARE(station->OrderChanged(), changed);
        // The header takes the new value in every case. For example, 89.9 h is sent as 323640 s
        // and reads back as 89.9.
        QCOMPARE(station->header().RESTLAUFZEIT, after);
    }

    void runStateChangeSetsOrderChanged()
    {
        feed("Z;", statusReply(1, 0, 0, 3600));
        station->setOrderChanged(false);
        feed("Z;", statusReply(2, 0, 0, 3600));
        QVERIFY(station->OrderChanged());
    }

    void clockDrift_data()
    {
        QTest::addColumn<int>("behindS");
        QTest::addColumn<bool>("drift");
        // 179 s apart is still tolerated. 181 s apart counts as drift in either direction.
        QTest::newRow("2:59 behind") << 179 << false;
        QTest::newRow("3:00 behind") << 181 << true;
        QTest::newRow("3:00 ahead") << -181 << true;
    }

    void clockDrift()
    {
        QFETCH(int, behindS);
        feed("Z;", statusReply(0, 0, 0, 0, QDateTime::currentDateTime().addSecs(-behindS)));
        QTEST(station->ClockDrift(), "drift");
    }

    void coolOnStopFromField10_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("ticked");
        // The tenth status field sets "Kühlen bei STOP": 9 leaves it off, while 200 and −10 tick
        // it.
        QTest::newRow("9") << 9 << false;
        QTest::newRow("200") << 200 << true;
        QTest::newRow("-10") << -10 << true;
    }

    void coolOnStopFromField10()
    {
        QFETCH(int, field);
        feed("Z;", statusReply(0, 0, 0, 0, QDateTime::currentDateTime(), field));
        QTEST(station->coolOnStop(), "ticked");
    }

    // An order's or operator's choice stands against status replies until a command that
    // carries it has been taken by the controller; from then on the controller's value rules.
    void coolOnStopChoiceKeptUntilSent_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("ticked");
        // Start command template with %1 as the cool-on-stop value, ending in ten '1' and ten '0'
        // fields.
        QString start = "S17,1218,1280,500,1000,1,3513600,300,37800,600,0,0,70,0,0,0,0,%1,";
        start += QString(10, '1') + QString(10, '0');
        QTest::newRow("nothing sent yet") << ""
                                          << "" << true;
        QTest::newRow("P taken") << "P200,50,10,30,20,21600;"
                                 << "P#" << false;
        QTest::newRow("P refused") << "P200,50,10,30,20,21600;"
                                   << "PE1#" << true;
        QTest::newRow("C taken") << "C1200,1500,30,40,1,0,0,1,10,0,0,200,;"
                                 << "C0#" << false;
        QTest::newRow("S taken") << start.arg(200) << "S#" << false;
        QTest::newRow("S with the earlier value") << start.arg(0) << "S#" << true;
    }

    void coolOnStopChoiceKeptUntilSent()
    {
        QFETCH(QString, command);
        QFETCH(QString, reply);
        // The local choice is set before a status reply whose tenth field is 0. That reply must
        // not override it.
        station->setCoolOnStop(true);
        feed("Z;", statusReply(0, 0, 0, 0, QDateTime::currentDateTime(), 0));
        QVERIFY(station->coolOnStop());
        if (!command.isEmpty())
            feed(command, reply);
        // This second reply overrides the choice only after a command carrying it was taken. A
        // refused P, or an S with the earlier value, keeps it.
        feed("Z;", statusReply(0, 0, 0, 0, QDateTime::currentDateTime(), 0));
        QTEST(station->coolOnStop(), "ticked");
    }

    void noOrderNoFetch()
    {
        // The controller names an order the station cannot load (no database): nothing is
        // fetched and the header stays empty.
        feed("Z;", statusReply(1, 17, 3, 3600));
        QCOMPARE(station->header().AUFTRAGKEY, 0);
        QVERIFY(!station->RecordsPending());
        QCOMPARE(station->controllerCount(), 3);
    }

    void arbitraryBytesKeepBufferBounded()
    {
        // 1.5 MB without an end mark must not grow the buffer past 1 MiB. A '#' then lets the next
        // full reply decode.
        QByteArray junk(300000, 'x');
        for (int i = 0; i < 5; ++i)
            feed("Z;", QString::fromLatin1(junk));
        QVERIFY(station->ReceiveBuffer().size() <= (1 << 20));
        feed("Z;", "#" + statusReply(3, 0, 0, 0));
        QCOMPARE(station->RunState(), 3);
    }
};

QTEST_GUILESS_MAIN(TestStationReplies)
#include "tst_stationreplies.moc"
