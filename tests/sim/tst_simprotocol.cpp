/*
 * Tests the controller's wire protocol as a client sees it: each test gets a controller seeded
 * with 5, listening on a free local port, and a connected SimClient. Commands are a letter and
 * fields ending in ';'. Replies echo the letter, then carry '0', 'E' with a number, '?' or data
 * fields, and end in '#'. Beyond plain replies, the tests drive the controller's injected
 * misbehaviour: split, stale, forced, silent or delayed replies, drops, garbage and restarts. They
 * check that the client still parses what arrives and that the controller keeps serving.
 */
#include "controller.h"
#include "simclient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>
#include <random>

namespace
{

// The start command of a 10 h order, 2 h first phase, 5 and 10 min storage, devices 1A-10A.
const QList<qint64> TenHourOrder = {17,  1218, 1280, 500, 1000, 1, 28800, 300, 36000,
                                    600, 0,    0,    70,  0,    0, 0,     0,   0};
// Ten A positions in use, ten B positions unused.
const QByteArray DiscMask = QByteArray(10, '1') + QByteArray(10, '0');

// Checks that fields from index from onward are decimal integers with an optional minus and no
// leading zeros, so "007" or an empty field fails; the pattern is compiled once.
bool allIntegers(const QList<QByteArray>& fields, int from)
{
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9][0-9]*)$"));
    for (int i = from; i < fields.size(); ++i) {
        if (!re.match(QString::fromLatin1(fields[i])).hasMatch())
            return false;
    }
    return true;
}

} // namespace

class TestSimProtocol : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        controller.reset(new Controller(5));
        QVERIFY(controller->listen(QHostAddress::LocalHost, 0));
        client.reset(new SimClient);
        QVERIFY(client->connectTo(controller->port()));
    }
    void cleanup()
    {
        client.reset();
        controller.reset();
    }

    // The idle controller answers with 74 fields: a 14-digit clock within 5 s of the wall clock,
    // then integers only. Standby and no order show 0, and with no heating every temperature field
    // from 10 to 29 is within 15 of 250.
    void statusReplyHasAllFieldsAsDigits()
    {
        const QByteArray reply = client->command("Z;");
        QVERIFY(reply.startsWith('Z'));
        QVERIFY(reply.endsWith('#'));
        QCOMPARE(reply.count('#'), 1);
        const QList<QByteArray> f = SimClient::fields(reply);
        QCOMPARE(f.size(), 74);
        QVERIFY(allIntegers(f, 1));
        QCOMPARE(f[0].size(), 14);
        const QDateTime clock = QDateTime::fromString(QString::fromLatin1(f[0]), "yyyyMMddHHmmss");
        QVERIFY(clock.isValid());
        QVERIFY(qAbs(clock.secsTo(QDateTime::currentDateTime())) < 5);
        QCOMPARE(f[1], QByteArray("0")); // standby
        QCOMPARE(f[4], QByteArray("0")); // no order
        QCOMPARE(f[5], QByteArray("0"));
        for (int i = 10; i < 30; ++i) // ambient temperature on every sensor
            QVERIFY2(qAbs(f[i].toInt() - 250) < 15, f[i].constData());
    }

    // Three hours of the order with 5 min storage give 36 records; record 3 was stored at 15 min,
    // so it shows 36000 - 900 s remaining. Record numbers start at 1 while records() is indexed
    // from 0, hence at(2). The reply must also equal the controller's own recordReply(3).
    void recordReplyMatchesStoredRecord()
    {
        QCOMPARE(client->command(SimClient::startCommand(TenHourOrder, DiscMask)),
                 QByteArray("S0#"));
        controller->advance(3 * 3600);
        const QByteArray reply = client->command("D3;");
        const QList<QByteArray> f = SimClient::fields(reply);
        QVERIFY(reply.startsWith('D'));
        QCOMPARE(f.size(), 58);
        QVERIFY(allIntegers(f, 0));
        QCOMPARE(f[0], QByteArray("3"));
        QCOMPARE(f[1].size(), 14);
        QCOMPARE(f[2], QByteArray("11"));             // storage cycle
        QCOMPARE(f[3].toLongLong(), 36000 - 3 * 300); // remaining time at the record
        QCOMPARE(reply, controller->recordReply(3));
        // Record fields from 4 hold temperatures, from 14 forward A, from 24 forward B and from 34
        // reverse A, and field 56 holds the forward voltage.
        const PlantModel::Record& r = controller->records().at(2);
        QCOMPARE(f[4].toInt(), r.temperatures[0]);
        QCOMPARE(f[14].toInt(), r.forward[0]); // I_DRM 01A
        QCOMPARE(f[24].toInt(), -1);           // I_DRM 01B not in use
        QCOMPARE(f[34].toInt(), r.reverse[0]); // I_RRM 01A
        QCOMPARE(f[56].toInt(), r.forwardVoltage);
    }

    // Test hours run accelerated, but stamps read as the controller's clock, which the strand
    // program keeps on the wall clock; a clock set back never puts a record before an earlier one.
    void recordStampsFollowTheControllerClock()
    {
        // T takes the time as yyMMddHHmmss, here one hour ahead of the wall clock.
        const QDateTime ahead = QDateTime::currentDateTime().addSecs(3600);
        QCOMPARE(client->command("T" + ahead.toString("yyMMddHHmmss").toLatin1() + ";"),
                 QByteArray("T0#"));
        const QDateTime firstWall = QDateTime::currentDateTime();
        controller->setAcceleration(3600); // a 5 min storage interval every 83 ms
        QCOMPARE(client->command(SimClient::startCommand(TenHourOrder, DiscMask)),
                 QByteArray("S0#"));
        // About 12 records accrue per second at this speed, so at least 4 should exist while the
        // clock is ahead.
        QTest::qWait(1000);
        const QDateTime lastAheadWall = QDateTime::currentDateTime();
        const int aheadCount = controller->storedCount();
        // Sets the clock back to wall time while storage goes on.
        QCOMPARE(client->command(
                     "T" + QDateTime::currentDateTime().toString("yyMMddHHmmss").toLatin1() + ";"),
                 QByteArray("T0#"));
        QTest::qWait(500);
        controller->setAcceleration(0);
        const int count = controller->storedCount();
        QVERIFY2(aheadCount >= 4 && count > aheadCount, qPrintable(QString::number(count)));

        QDateTime previous;
        for (int n = 1; n <= count; ++n) {
            const QList<QByteArray> f =
                SimClient::fields(client->command("D" + QByteArray::number(n) + ";"));
            QCOMPARE(f.value(0), QByteArray::number(n));
            const QDateTime t = QDateTime::fromString(QString::fromLatin1(f[1]), "yyyyMMddHHmmss");
            QVERIFY(t.isValid());
            // Stamps must never decrease, even across the set-back; the 2 s margins allow for
            // command delay.
            QVERIFY2(!previous.isValid() || previous <= t, qPrintable(f[1]));
            if (n <= aheadCount) {
                QVERIFY2(t >= firstWall.addSecs(3600 - 2) && t <= lastAheadWall.addSecs(3600 + 2),
                         qPrintable(f[1]));
            }
            previous = t;
        }
        // The last record still stood at the clock before it was set back.
        QVERIFY(previous >= firstWall.addSecs(3600 - 2));
        // More than an hour of test time has passed in those 1.5 seconds.
        const QList<QByteArray> last =
            SimClient::fields(client->command("D" + QByteArray::number(count) + ";"));
        QVERIFY(last[3].toLongLong() < 36000 - 3600);
    }

    // Field 10 is the rest temperature the controller holds: the last one P, C or S gave it.
    void restTemperatureIsTheLastOneReceived()
    {
        // value(9) yields an empty array, not a crash, if the reply is short. The rest value comes
        // from P's first field, C's twelfth and S's eighteenth (index 17), and M leaves it
        // unchanged.
        auto rest = [this] { return SimClient::fields(client->command("Z;")).value(9); };
        QCOMPARE(rest(), QByteArray("0"));
        QCOMPARE(client->command("P200,50,10,30,20,21600;"), QByteArray("P0#"));
        QCOMPARE(rest(), QByteArray("200"));
        QCOMPARE(client->command("C1200,1500,30,40,1,0,0,1,10,0,0,150,;"), QByteArray("C0#"));
        QCOMPARE(rest(), QByteArray("150"));
        QCOMPARE(client->command("A0;"), QByteArray("A0#"));
        QList<qint64> start = TenHourOrder;
        start[17] = 300;
        QCOMPARE(client->command(SimClient::startCommand(start, DiscMask)), QByteArray("S0#"));
        QCOMPARE(rest(), QByteArray("300"));
        QCOMPARE(client->command("M;"), QByteArray("M0#"));
        QCOMPARE(rest(), QByteArray("300"));
    }

    // Setup words: run starts the 10 h order and advances 600 s, stop also sends A0, and hood
    // opens the hood; stophood matches both stop and hood. E8 answers wrong fields or a wrong
    // state, E1 a record number not stored, E2 an open hood, and ? an unknown letter, echoed in
    // its case. The last two rows expect only the D0 reply: command() returns the first reply up
    // to '#', so any reply to the leading bytes would fail the compare.
    void replies_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("reply");
        const QByteArray start = SimClient::startCommand(TenHourOrder, DiscMask);
        QTest::newRow("P acknowledged")
            << "" << QByteArray("P200,50,10,30,20,21600;") << QByteArray("P0#");
        QTest::newRow("T acknowledged") << "" << QByteArray("T261211084500;") << QByteArray("T0#");
        QTest::newRow("C while idle")
            << "" << QByteArray("C1200,1500,30,40,1,0,0,1,10,0,0,200,;") << QByteArray("C0#");
        QTest::newRow("S while idle") << "" << start << QByteArray("S0#");
        QTest::newRow("A0 while idle") << "" << QByteArray("A0;") << QByteArray("A0#");
        QTest::newRow("A0 while running") << "run" << QByteArray("A0;") << QByteArray("A0#");
        QTest::newRow("JEDEC stop") << "run" << QByteArray("A500;") << QByteArray("A0#");
        QTest::newRow("M while running") << "run" << QByteArray("M;") << QByteArray("M0#");
        QTest::newRow("F after stop") << "stop" << QByteArray("F;") << QByteArray("F0#");
        QTest::newRow("unknown letter") << "" << QByteArray("X;") << QByteArray("X?#");
        QTest::newRow("unknown lower-case letter")
            << "" << QByteArray("z1,2;") << QByteArray("z?#");
        QTest::newRow("S while running") << "run" << start << QByteArray("SE8#");
        QTest::newRow("S with hood open") << "hood" << start << QByteArray("SE2#");
        QTest::newRow("S short") << "" << QByteArray("S1,2;") << QByteArray("SE8#");
        QTest::newRow("S key 0") << ""
                                 << SimClient::startCommand({0, 1218, 1280, 500, 1000, 1, 0, 300,
                                                             36000, 600, 0, 0, 70, 0, 0, 0, 0, 0},
                                                            DiscMask)
                                 << QByteArray("SE8#");
        QTest::newRow("S generator 9")
            << ""
            << SimClient::startCommand(
                   {17, 1218, 1280, 500, 1000, 9, 0, 300, 36000, 600, 0, 0, 70, 0, 0, 0, 0, 0},
                   DiscMask)
            << QByteArray("SE8#");
        QTest::newRow("C while running")
            << "run" << QByteArray("C1200,1500,30,40,1,0,0,1,10,0,0,200,;") << QByteArray("CE8#");
        QTest::newRow("C eleven fields")
            << "" << QByteArray("C1200,1500,30,40,1,0,0,1,10,0,0,;") << QByteArray("CE8#");
        QTest::newRow("F while idle") << "" << QByteArray("F;") << QByteArray("FE8#");
        QTest::newRow("F while running") << "run" << QByteArray("F;") << QByteArray("FE8#");
        QTest::newRow("F with hood open") << "stophood" << QByteArray("F;") << QByteArray("FE2#");
        QTest::newRow("M while idle") << "" << QByteArray("M;") << QByteArray("ME8#");
        QTest::newRow("D not stored") << "run" << QByteArray("D99;") << QByteArray("DE1#");
        QTest::newRow("D 0") << "run" << QByteArray("D0;") << QByteArray("DE1#");
        QTest::newRow("D not a number") << "" << QByteArray("D1.5;") << QByteArray("DE8#");
        QTest::newRow("P five fields")
            << "" << QByteArray("P200,50,10,30,20;") << QByteArray("PE8#");
        QTest::newRow("T month 13") << "" << QByteArray("T261311084500;") << QByteArray("TE8#");
        QTest::newRow("noise before command") << ""
                                              << QByteArray("\x01\xff"
                                                            "12,;D0;")
                                              << QByteArray("DE1#");
        QTest::newRow("broken command before command")
            << "" << QByteArray("q7D0;") << QByteArray("DE1#");
    }

    void replies()
    {
        QFETCH(QString, setup);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        if (setup.contains("run") || setup.contains("stop")) {
            QCOMPARE(client->command(SimClient::startCommand(TenHourOrder, DiscMask)),
                     QByteArray("S0#"));
            controller->advance(600);
        }
        if (setup.contains("stop"))
            QCOMPARE(client->command("A0;"), QByteArray("A0#"));
        if (setup.contains("hood"))
            controller->openHood();
        QCOMPARE(client->command(command), reply);
    }

    // A command without its ';' is not answered: the buffer stays empty for 50 ms, the completing
    // ';' brings one 74-field reply, and no second reply follows.
    void commandArrivingInPiecesIsAnsweredOnce()
    {
        client->send("Z");
        QTest::qWait(50);
        QVERIFY(client->buffer().isEmpty());
        const QByteArray reply = client->command(";");
        QCOMPARE(SimClient::fields(reply).size(), 74);
        QTest::qWait(50);
        QVERIFY(client->buffer().isEmpty());
    }

    // The clock set by T reads back within 2 s; a drift of -179 then puts it 179 s behind the wall
    // clock.
    void clockIsSetAndDrifts()
    {
        const QDateTime target = QDateTime::currentDateTime().addSecs(3600);
        QCOMPARE(client->command("T" + target.toString("yyMMddHHmmss").toLatin1() + ";"),
                 QByteArray("T0#"));
        auto clockOf = [this] {
            return QDateTime::fromString(
                QString::fromLatin1(SimClient::fields(client->command("Z;"))[0]), "yyyyMMddHHmmss");
        };
        QVERIFY(qAbs(clockOf().secsTo(target)) <= 2);
        controller->setClockDrift(-179);
        QVERIFY(qAbs(clockOf().secsTo(QDateTime::currentDateTime()) - 179) <= 2);
    }

    // With split replies on, one status reply reaches the client as two readyRead chunks. The
    // first has no end mark and ends in a digit, and the second starts with one, so the cut falls
    // inside a number and only the joined text parses to 74 fields.
    void splitReplyArrivesInTwoPiecesCutInANumber()
    {
        controller->setSplitReplies(true, 80);
        client->clearChunks();
        const QByteArray reply = client->command("Z;");
        QCOMPARE(SimClient::fields(reply).size(), 74);
        QCOMPARE(client->chunks().size(), 2);
        const QByteArray first = client->chunks().first();
        QVERIFY(!first.contains('#'));
        QVERIFY(QChar(first.back()).isDigit());
        QVERIFY(QChar(client->chunks().last().front()).isDigit());
    }

    void stalePrefixAndStrayEndMark_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("stray end mark") << QByteArray("#");
        QTest::newRow("stale text") << QByteArray("ab#");
    }

    // The stale prefix arrives ahead of the next reply. waitFor is used because takeUntilHash
    // would stop at a '#' in the prefix; the pattern skips the prefix and matches the whole status
    // reply, and the joined chunks show the prefix directly before Z.
    void stalePrefixAndStrayEndMark()
    {
        QFETCH(QByteArray, prefix);
        controller->setStalePrefix(prefix);
        client->send("Z;");
        QVERIFY(!client->waitFor("Z\\d{14},[^#]*#").isEmpty());
        QCOMPARE(client->chunks().join().left(prefix.size() + 1), prefix + 'Z');
        // Only the next reply carries it.
        QVERIFY(client->command("Z;").startsWith('Z'));
    }

    void forcedRepliesLeaveTheCommandUndone_data()
    {
        QTest::addColumn<QByteArray>("forced");
        QTest::newRow("unknown") << QByteArray("?");
        QTest::newRow("error") << QByteArray("E7");
    }

    // A forced reply is sent in place of the normal answer and the start is not carried out, so
    // run state stays 0. The force covers one command only, as the next start is accepted.
    void forcedRepliesLeaveTheCommandUndone()
    {
        QFETCH(QByteArray, forced);
        controller->forceReply(forced);
        QCOMPARE(client->command(SimClient::startCommand(TenHourOrder, DiscMask)),
                 'S' + forced + '#');
        QCOMPARE(controller->runState(), 0);
        QCOMPARE(client->command(SimClient::startCommand(TenHourOrder, DiscMask)),
                 QByteArray("S0#"));
    }

    // In silent mode no reply comes, so command returns empty after its 300 ms timeout. With a 300
    // ms delay nothing has arrived at 150 ms, and the reply comes no sooner than 290 ms after
    // sending.
    void silentAndLateReplies()
    {
        controller->setSilent(true);
        QVERIFY(client->command("Z;", 300).isEmpty());
        controller->setSilent(false);
        QVERIFY(client->command("Z;").startsWith('Z'));

        controller->setReplyDelay(300);
        QElapsedTimer t;
        t.start();
        client->send("Z;");
        QTest::qWait(150);
        QVERIFY(client->buffer().isEmpty());
        QVERIFY(client->takeUntilHash(2000).startsWith('Z'));
        QVERIFY(t.elapsed() >= 290);
    }

    // After the controller drops the connection the client sees it closed and a new client can
    // connect; a further connection then closes the earlier one.
    void dropAndTakeOver()
    {
        controller->dropConnection();
        QVERIFY(client->waitDisconnected());
        SimClient second;
        QVERIFY(second.connectTo(controller->port()));
        QVERIFY(second.command("Z;").startsWith('Z'));
        // A new client replaces the old one.
        SimClient third;
        QVERIFY(third.connectTo(controller->port()));
        QVERIFY(second.waitDisconnected());
        QVERIFY(third.command("Z;").startsWith('Z'));
    }

    void garbageReachesTheClient()
    {
        // The explicit length 8 keeps the embedded NUL and everything after it in the array.
        const QByteArray junk("\x00\x7f"
                              "Z12#,;",
                              8);
        controller->sendGarbage(junk);
        // The bytes must reach the client unchanged; QTRY_COMPARE keeps the event loop running
        // until they do.
        QTRY_COMPARE(client->buffer(), junk);
    }

    // A fixed seed makes the 200 rounds of up to 299 random bytes the same on every run. Every
    // third round is mapped onto a 23-character set of command letters, digits and separators so
    // that parts look like commands. Earlier replies may still be buffered, so waitFor searches
    // for a well-formed status reply. The controller must still answer it and keep the client.
    void randomBytesNeverStopIt()
    {
        std::mt19937 rng(12345);
        QCOMPARE(client->command(SimClient::startCommand(TenHourOrder, DiscMask)),
                 QByteArray("S0#"));
        for (int round = 0; round < 200; ++round) {
            QByteArray junk;
            const int n = int(rng() % 300);
            for (int i = 0; i < n; ++i)
                junk.append(char(rng() & 0xff));
            if (round % 3 == 0) // bias towards text that looks like commands
                for (char& c : junk)
                    c = ",;0123456789SDZACFMPT-#"[uchar(c) % 23];
            client->send(junk);
        }
        client->send("Z;");
        const QByteArray reply = client->waitFor("Z\\d{14},[-0-9,]*#", 3000);
        QCOMPARE(SimClient::fields(reply).size(), 74);
        QVERIFY(controller->hasClient());
    }

    // Restart keeps stored records: record 5 reads the same after reconnecting, and status shows
    // run state 4, field 5 still 17 as in the start command, and 12 records. F resumes, and 300 s
    // later record 13 exists, numbered on from the kept ones.
    void restartKeepsRecordsAndNumbering()
    {
        QCOMPARE(client->command(SimClient::startCommand(TenHourOrder, DiscMask)),
                 QByteArray("S0#"));
        controller->advance(3600);
        const QByteArray fifth = client->command("D5;");
        QCOMPARE(controller->storedCount(), 12);
        controller->restart();
        QVERIFY(client->waitDisconnected());
        SimClient again;
        QVERIFY(again.connectTo(controller->port()));
        QCOMPARE(again.command("D5;"), fifth);
        const QList<QByteArray> f = SimClient::fields(again.command("Z;"));
        QCOMPARE(f[4], QByteArray("4")); // interrupted
        QCOMPARE(f[5], QByteArray("17"));
        QCOMPARE(f[6], QByteArray("12"));
        QCOMPARE(again.command("F;"), QByteArray("F0#"));
        controller->advance(300);
        QCOMPARE(SimClient::fields(again.command("D13;"))[0], QByteArray("13"));
    }

    // During the 300 ms down time a connection either fails within 100 ms or is closed at once;
    // after waiting out the down time a new client is served.
    void restartWithDownTimeRefusesConnections()
    {
        controller->restart(300);
        QVERIFY(client->waitDisconnected());
        SimClient early;
        QVERIFY(!early.connectTo(controller->port(), 100) || early.waitDisconnected(100));
        QTest::qWait(300);
        SimClient late;
        QVERIFY(late.connectTo(controller->port()));
        QVERIFY(late.command("Z;").startsWith('Z'));
    }

    // A port already held by a QTcpServer makes listen fail with a non-empty errorString. Given
    // that port, the simulator program at KELMSIM_PATH must exit with a non-zero code within 10 s,
    // and its error output must name both address and port.
    void busyPortIsReported()
    {
        QTcpServer blocker;
        QVERIFY(blocker.listen(QHostAddress::LocalHost, 0));
        Controller second;
        QVERIFY(!second.listen(QHostAddress::LocalHost, blocker.serverPort()));
        QVERIFY(!second.errorString().isEmpty());

        QProcess sim;
        sim.start(QStringLiteral(KELMSIM_PATH),
                  {"--address", "127.0.0.1", "--port", QString::number(blocker.serverPort())});
        QVERIFY(sim.waitForFinished(10000));
        QVERIFY(sim.exitCode() != 0);
        const QString err = QString::fromUtf8(sim.readAllStandardError());
        QVERIFY2(err.contains("127.0.0.1") && err.contains(QString::number(blocker.serverPort())),
                 qPrintable(err));
    }

private:
    std::unique_ptr<Controller> controller;
    std::unique_ptr<SimClient> client;
};

QTEST_GUILESS_MAIN(TestSimProtocol)
#include "tst_simprotocol.moc"
