/*
 * Tests the simulated plant behind a controller. Before each test, a fresh controller seeded with
 * 11 listens on a free local port and a SimClient connects to it; the test then sends protocol
 * commands and moves simulated time forward with advance() instead of waiting. Orders are built
 * with Order, whose defaults describe a 10 h run with a 2 h first phase. Results are read both
 * from status replies, split with SimClient::fields, and from the controller's records and plant
 * model. They cover storage scheduling, faults and recovery, device limits, temperature and
 * voltage control, determinism by seed, fault plans and the accelerated real-time clock.
 */
#include "controller.h"
#include "faultplan.h"
#include "protocolhandler.h"
#include "simclient.h"
#include "simulator.h"

#include <QtTest>

namespace
{

// Ten A positions in use and ten B positions unused; B fields then read -1 in status and record
// replies.
const QByteArray DiscMask = QByteArray(10, '1') + QByteArray(10, '0');
// All twenty positions in use, for tests that need current values on both sides.
const QByteArray ModuleMask = QByteArray(20, '1');

// Order settings that tests change field by field before calling command(). The defaults give a 10
// h order with a 2 h first phase, 5 min storage in it and 10 min after, starting with the full 10
// h remaining and no earlier records.
struct Order {
    qint64 totalHours = 10;
    qint64 firstHours = 2;
    qint64 firstMinutes = 5;
    qint64 thenMinutes = 10;
    double remainingHours = 10;
    qint64 stored = 0;
    qint64 generator = 1;
    qint64 deviceLimit = 500; // 0.1 mA
    qint64 sumLimit = 1000;   // mA
    qint64 step = 0;
    qint64 offset = 70;
    bool voltageWhenReached = false;
    qint64 ramp = 0;
    bool dutRegulation = false;
    qint64 jedec = 0;
    QByteArray mask = DiscMask;

    QByteArray command() const
    {
        // The eighteen start fields go in this fixed order. Field 6 is the remaining time at which
        // the first phase ends, with the defaults (10 - 2) * 3600 = 28800 s, and qMax keeps it at
        // 0 if firstHours exceeds totalHours. Intervals go in seconds, so 5 min becomes 300, and
        // remainingHours is truncated to whole seconds.
        return SimClient::startCommand({17, 1218, 1280, deviceLimit, sumLimit, generator,
                                        qMax<qint64>(0, (totalHours - firstHours) * 3600),
                                        firstMinutes * 60, qint64(remainingHours * 3600),
                                        thenMinutes * 60, stored, step, offset, voltageWhenReached,
                                        ramp, dutRegulation, jedec, 0},
                                       mask);
    }
};

} // namespace

class TestSimPlant : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so each starts from an empty controller
    // and an open connection; port 0 lets the system pick a free port.
    void init()
    {
        controller.reset(new Controller(11));
        QVERIFY(controller->listen(QHostAddress::LocalHost, 0));
        client.reset(new SimClient);
        QVERIFY(client->connectTo(controller->port()));
    }
    void cleanup()
    {
        // The client is destroyed before the controller it is connected to.
        client.reset();
        controller.reset();
    }

    // Each row gives order settings, the simulated hours to run, and the expected record count and
    // run state. 24 h at 5 min is 288 records, and 24 more hours at 10 min add 144 for 432. With
    // 25 min then 60 min and a 1 h first phase, records fall at 25, 50 and 75 min, because the gap
    // after the last first-phase record still uses 25, and then at 135 min, giving 4 in 3 h. Run
    // state 6 rows count the end record: 24 + 48 = 72.
    void storageSchedule_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("firstMinutes");
        QTest::addColumn<int>("thenMinutes");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("runState");
        QTest::newRow("first hour") << 1000 << 24 << 5 << 10 << 1000 << 0 << 1 << 12 << 1;
        QTest::newRow("end of first phase") << 1000 << 24 << 5 << 10 << 1000 << 0 << 24 << 288 << 1;
        QTest::newRow("second phase") << 1000 << 24 << 5 << 10 << 1000 << 0 << 48 << 432 << 1;
        QTest::newRow("numbering goes on") << 1000 << 24 << 5 << 10 << 1000 << 100 << 1 << 12 << 1;
        QTest::newRow("resumed in second phase")
            << 1000 << 24 << 5 << 10 << 500 << 0 << 2 << 12 << 1;
        QTest::newRow("no storage in first phase") << 10 << 2 << 0 << 10 << 10 << 0 << 3 << 6 << 1;
        QTest::newRow("interval not dividing the phase")
            << 10 << 1 << 25 << 60 << 10 << 0 << 3 << 4 << 1;
        QTest::newRow("whole order, end record") << 10 << 2 << 5 << 10 << 10 << 0 << 11 << 72 << 6;
        QTest::newRow("no storage at all") << 10 << 2 << 0 << 0 << 10 << 0 << 11 << 1 << 6;
        QTest::newRow("1000 h, 10 min") << 1000 << 0 << 10 << 10 << 1000 << 0 << 1001 << 6000 << 6;
    }

    void storageSchedule()
    {
        QFETCH(int, total);
        QFETCH(int, first);
        QFETCH(int, firstMinutes);
        QFETCH(int, thenMinutes);
        QFETCH(int, remaining);
        QFETCH(int, stored);
        QFETCH(int, hours);
        QFETCH(int, records);
        QFETCH(int, runState);
        Order o;
        o.totalHours = total;
        o.firstHours = first;
        o.firstMinutes = firstMinutes;
        o.thenMinutes = thenMinutes;
        o.remainingHours = remaining;
        o.stored = stored;
        QCOMPARE(client->command(o.command()), QByteArray("S0#"));
        // advance runs simulated time at once, so the records exist before the next status
        // request.
        controller->advance(hours * 3600.0);
        const QList<QByteArray> status = SimClient::fields(client->command("Z;"));
        QCOMPARE(status[4].toInt(), runState);
        // Status field 6 counts every stored record, including the numbers carried in through
        // stored, while records() holds only those made in this run.
        QCOMPARE(status[6].toInt(), stored + records);
        const auto& recs = controller->records();
        QCOMPARE(recs.size(), records);
        // Remaining time in seconds at which the first phase ends; a gap that starts above it
        // belongs to the first phase.
        const qint64 phaseEnd = qint64(total - first) * 3600;
        for (int i = 0; i < recs.size(); ++i) {
            QCOMPARE(recs[i].number, stored + i + 1);
            // The first gap is measured from the starting remaining time, later ones from the
            // previous record.
            const qint64 before = i == 0 ? qint64(remaining) * 3600 : recs[i - 1].remaining;
            // The end record at remaining 0 may come sooner than a full interval, so its gap is
            // left unchecked; with either interval at 0 the gap rule does not apply.
            const qint64 step = recs[i].remaining == 0 ? before : before - recs[i].remaining;
            // Each gap is the interval of the phase the previous record was in.
            if (recs[i].remaining > 0 && firstMinutes > 0 && thenMinutes > 0)
                QCOMPARE(step, qint64(before > phaseEnd ? firstMinutes : thenMinutes) * 60);
        }
        // A finished order ends with an event 8 record at remaining 0, and status field 7 then
        // reads 0.
        if (runState == 6) {
            QCOMPARE(recs.last().event, 8);
            QCOMPARE(recs.last().remaining, 0);
            QCOMPARE(status[7].toInt(), 0);
        }
    }

    // After 1 h at 5 min there are 12 records. The A0 stop freezes both storage and the remaining
    // time for 5 further hours, so the count stays 12 and 9 h remain. After F resumes, one more
    // hour adds another 12.
    void stoppedTimeDoesNotCount()
    {
        QCOMPARE(client->command(Order().command()), QByteArray("S0#"));
        controller->advance(3600);
        QCOMPARE(client->command("A0;"), QByteArray("A0#"));
        controller->advance(5 * 3600);
        QCOMPARE(controller->storedCount(), 12);
        QCOMPARE(controller->remainingSeconds(), 9 * 3600);
        QCOMPARE(client->command("F;"), QByteArray("F0#"));
        controller->advance(3600);
        QCOMPARE(controller->storedCount(), 24);
    }

    // Each fault kind with the run state, plant state and error number it should show, the event
    // of the record it writes and the event of the record written on recovery. The regulator and
    // sensor rows overheat positions 4 and 6, and their events are written as sums with those
    // positions.
    void faultsAndRecovery_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("runState");
        QTest::addColumn<int>("plantState");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("recoveryEvent");
        QTest::newRow("stop") << "stop" << 3 << 2 << 0 << 3 << 4;
        QTest::newRow("hood") << "hood" << 4 << 2 << 2 << 1 << 2;
        QTest::newRow("sum current") << "sum" << 5 << 3 << 7 << 9 << 4;
        QTest::newRow("regulator limit") << "regulator" << 2 << 3 << 0 << 32 + 4 << 4;
        QTest::newRow("sensor limit") << "sensor" << 2 << 3 << 0 << 64 + 6 << 4;
    }

    // After one hour, with 12 records, a fault is raised, and the voltage must be off. Then F, or
    // closing the hood, must bring back run state 1. The record list then holds the 12 storage
    // records, the fault record, the recovery record and one storage record with event 11 within
    // the next 900 s.
    void faultsAndRecovery()
    {
        QFETCH(QString, fault);
        QFETCH(int, runState);
        QFETCH(int, plantState);
        QFETCH(int, error);
        QFETCH(int, event);
        QFETCH(int, recoveryEvent);
        QCOMPARE(client->command(Order().command()), QByteArray("S0#"));
        controller->advance(3600);
        QVERIFY(controller->plant().appliedVoltage() > 0);
        if (fault == "stop")
            QCOMPARE(client->command("A0;"), QByteArray("A0#"));
        else if (fault == "hood")
            controller->openHood();
        else if (fault == "sum")
            controller->exceedSumCurrent();
        else if (fault == "regulator")
            controller->overheat(4);
        else
            controller->overheat(6, true);
        QList<QByteArray> f = SimClient::fields(client->command("Z;"));
        QCOMPARE(f[4].toInt(), runState);
        QCOMPARE(f[1].toInt(), plantState);
        QCOMPARE(f[2].toInt(), error);
        QCOMPARE(f[72].toInt(), 0); // voltage off
        QCOMPARE(f[73].toInt(), 0);
        // With the hood still open F is refused with error 2. Closing the hood then returns the
        // order to running without another F, as the next status shows.
        if (fault == "hood") {
            QCOMPARE(client->command("F;"), QByteArray("FE2#"));
            controller->closeHood();
        } else {
            QCOMPARE(client->command("F;"), QByteArray("F0#"));
        }
        f = SimClient::fields(client->command("Z;"));
        QCOMPARE(f[4].toInt(), 1);
        QCOMPARE(f[1].toInt(), 1);
        QCOMPARE(f[2].toInt(), 0);
        controller->advance(900);
        const auto& recs = controller->records();
        QCOMPARE(recs.size(), 15);
        QCOMPARE(recs[12].event, event);
        QCOMPARE(recs[13].event, recoveryEvent);
        QCOMPARE(recs[14].event, 11);
    }

    // A500 stops the order but keeps the plant in state 1. At 600 s the voltage is still applied
    // while the temperature is already below 110. Within two more hours the voltage is off, the
    // plant is in state 2 and the temperature is below 50.
    void stopAfterJedecCoolsUnderVoltage()
    {
        QCOMPARE(client->command(Order().command()), QByteArray("S0#"));
        controller->advance(2 * 3600);
        QCOMPARE(client->command("A500;"), QByteArray("A0#"));
        QCOMPARE(controller->runState(), 3);
        QCOMPARE(controller->plantState(), 1);
        controller->advance(600);
        QVERIFY(controller->plant().appliedVoltage() > 0);
        QVERIFY(controller->plant().measuredTemperature(0) < 110);
        controller->advance(2 * 3600);
        QCOMPARE(controller->plant().appliedVoltage(), 0.0);
        QCOMPARE(controller->plantState(), 2);
        QVERIFY(controller->plant().measuredTemperature(0) < 50);
    }

    // With jedec 500 the order ends at 2 h with run state 6, but the plant keeps the voltage on in
    // state 1 and later drops to state 0 with the voltage off. An ended order cannot be resumed
    // with F. M is accepted and clears the order: status fields 4, 5 and 6 read 0 and record 1 no
    // longer exists.
    void orderEndAfterJedec()
    {
        Order o;
        o.totalHours = 2;
        o.firstHours = 1;
        o.remainingHours = 2;
        o.jedec = 500;
        QCOMPARE(client->command(o.command()), QByteArray("S0#"));
        controller->advance(2 * 3600 + 60);
        QCOMPARE(controller->runState(), 6);
        QCOMPARE(controller->plantState(), 1);
        QVERIFY(controller->plant().appliedVoltage() > 0);
        controller->advance(3 * 3600);
        QCOMPARE(controller->plantState(), 0);
        QCOMPARE(controller->plant().appliedVoltage(), 0.0);
        QCOMPARE(client->command("F;"), QByteArray("FE8#"));
        QCOMPARE(client->command("M;"), QByteArray("M0#"));
        const QList<QByteArray> f = SimClient::fields(client->command("Z;"));
        QCOMPARE(f[4], QByteArray("0"));
        QCOMPARE(f[5], QByteArray("0"));
        QCOMPARE(f[6], QByteArray("0"));
        QCOMPARE(client->command("D1;"), QByteArray("DE1#"));
    }

    // With all positions in use and 2 h of heating, the ten regulator readings (fields 10-19) sit
    // within 15 of 1218. Each sensor reading (fields 20-29) stays below its regulator plus 5 and
    // within 40 of 1218. Current fields come in four groups of ten: forward A 30-39, forward B
    // 40-49, reverse A 50-59, reverse B 60-69.
    void valuesAreConsistent()
    {
        Order o;
        o.mask = ModuleMask;
        QCOMPARE(client->command(o.command()), QByteArray("S0#"));
        controller->advance(2 * 3600);
        const QList<QByteArray> f = SimClient::fields(client->command("Z;"));
        for (int i = 10; i < 20; ++i) {
            QVERIFY2(qAbs(f[i].toInt() - 1218) <= 15, f[i].constData());           // regulators
            QVERIFY2(f[i + 10].toInt() < f[i].toInt() + 5, f[i + 10].constData()); // sensors lag
            QVERIFY2(qAbs(f[i + 10].toInt() - 1218) <= 40, f[i + 10].constData());
        }
        int one = 0, two = 0;
        for (int p = 0; p < 10; ++p) {
            for (int k : {30, 40, 50, 60})
                QVERIFY(f[k + p].toInt() > 0);
            // Fields 70 and 71 are sums over the two current paths. Times 10 they match the group
            // sums within 5, the factor matching the units Order gives for the device and sum
            // limits.
            one += f[30 + p].toInt() + f[60 + p].toInt(); // I_DA + I_RB
            two += f[50 + p].toInt() + f[40 + p].toInt(); // I_RA + I_DB
        }
        QVERIFY(qAbs(f[70].toInt() * 10 - one) <= 5);
        QVERIFY(qAbs(f[71].toInt() * 10 - two) <= 5);
        // Both voltage fields read within 3 of the 1280 sent as the third start field.
        QVERIFY(qAbs(f[72].toInt() - 1280) <= 3);
        QVERIFY(qAbs(f[73].toInt() - 1280) <= 3);
    }

    // Generator 2 shows in status field 3; field 72 carries voltage while field 73 reads 0. On the
    // A positions forward current flows and reverse reads 0, while the unused B positions read -1
    // in both directions.
    void halfWaveAndUnusedPositions()
    {
        Order o;
        o.generator = 2; // positive half-wave only
        QCOMPARE(client->command(o.command()), QByteArray("S0#"));
        controller->advance(2 * 3600);
        const QList<QByteArray> f = SimClient::fields(client->command("Z;"));
        QCOMPARE(f[3].toInt(), 2);
        QVERIFY(f[72].toInt() > 1200);
        QCOMPARE(f[73].toInt(), 0);
        for (int p = 0; p < 10; ++p) {
            QVERIFY(f[30 + p].toInt() > 0);
            QCOMPARE(f[40 + p].toInt(), -1);
            QCOMPARE(f[50 + p].toInt(), 0);
            QCOMPARE(f[60 + p].toInt(), -1);
        }
    }

    // With voltage held until the temperature is reached, the first set point in field 8 is 1218
    // less the offset 100, and no voltage is applied. The loop steps 10 s at a time, for up to 4
    // simulated hours, until voltage appears. At that moment the voltage is still below full and
    // the regulator is within 1.5 of 121.8. Within 130 s more the voltage reaches 1280 and the set
    // point shown is 1218.
    void voltageWaitsForTemperatureAndRamps()
    {
        Order o;
        o.voltageWhenReached = true;
        o.ramp = 10;
        o.step = 20;
        o.offset = 100;
        QCOMPARE(client->command(o.command()), QByteArray("S0#"));
        controller->advance(60);
        QList<QByteArray> f = SimClient::fields(client->command("Z;"));
        QCOMPARE(f[8].toInt(), 1118); // first step below the set point
        QCOMPARE(f[72].toInt(), 0);
        int waited = 0;
        while (controller->plant().appliedVoltage() <= 0 && waited < 4 * 3600) {
            controller->advance(10);
            waited += 10;
        }
        QVERIFY(controller->plant().appliedVoltage() > 0);
        QVERIFY(controller->plant().appliedVoltage() < 1280);
        QVERIFY(qAbs(controller->plant().regulatorTemperature(0) - 121.8) < 1.5);
        controller->advance(130);
        QCOMPARE(controller->plant().appliedVoltage(), 1280.0);
        QCOMPARE(SimClient::fields(client->command("Z;"))[8].toInt(), 1218);
    }

    // With DUT regulation the measured device temperatures settle within 0.5 of 121.8 after 3 h,
    // while every regulator runs above 122.5, hotter than the device it holds.
    void dutRegulationHoldsTheDeviceTemperature()
    {
        Order o;
        o.dutRegulation = true;
        QCOMPARE(client->command(o.command()), QByteArray("S0#"));
        controller->advance(3 * 3600);
        for (int p = 0; p < 10; ++p) {
            QVERIFY(qAbs(controller->plant().measuredTemperature(p) - 121.8) < 0.5);
            QVERIFY(controller->plant().regulatorTemperature(p) > 122.5);
        }
    }

    // Which limit is forced, given as position, side and direction, and the event number its
    // record must carry.
    void deviceOverLimitIsSwitchedOff_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("sideB");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("event");
        QTest::newRow("I_DRM 5A") << 5 << false << false << 101;
        QTest::newRow("I_DRM 3B") << 3 << true << false << 109;
        QTest::newRow("I_RRM 2A") << 2 << false << true << 118;
        QTest::newRow("I_RRM 4B") << 4 << true << true << 127;
    }

    // After 2 h the forced device is switched off. The field for the tripped direction shows the
    // offending value negated, below -500 against the default limit of 500, and both fields of
    // that device read -2 or less. The values then stay frozen. The next 1200 s write the limit
    // record at index 24, after 24 five-minute records, and one storage record. The order keeps
    // running, and a second trip on the same device is refused.
    void deviceOverLimitIsSwitchedOff()
    {
        QFETCH(int, position);
        QFETCH(bool, sideB);
        QFETCH(bool, reverse);
        QFETCH(int, event);
        Order o;
        o.mask = ModuleMask;
        QCOMPARE(client->command(o.command()), QByteArray("S0#"));
        controller->advance(2 * 3600);
        QVERIFY(controller->exceedDeviceLimit(position, sideB, reverse));
        // Position 3 on side B gives 30 + 10 + 2 = 42, and its reverse field is 62.
        const int forwardField = 30 + (sideB ? 10 : 0) + position - 1;
        const int reverseField = forwardField + 20;
        QList<QByteArray> f = SimClient::fields(client->command("Z;"));
        const int shown = (reverse ? f[reverseField] : f[forwardField]).toInt();
        QVERIFY(shown < -500); // the value above the 50 mA limit, negated
        QVERIFY(f[forwardField].toInt() <= -2 && f[reverseField].toInt() <= -2);
        controller->advance(1200); // the first phase has ended: 10 min storage
        const QList<QByteArray> g = SimClient::fields(client->command("Z;"));
        QCOMPARE(g[forwardField], f[forwardField]);
        QCOMPARE(g[reverseField], f[reverseField]);
        QCOMPARE(controller->records().at(24).event, event);
        QCOMPARE(controller->records().at(25).event, 11);
        QCOMPARE(controller->runState(), 1);
        QVERIFY(!controller->exceedDeviceLimit(position, sideB, reverse)); // already off
    }

    // A device limit of 15 lets some but not all devices trip on their own. Status fields 30-39
    // are negative for exactly the devices switched off, and each trip is either a record with
    // event 97 to 126 or still pending in the plant model. The second half starts again with a sum
    // limit of 5, which must stop the order with run state 5 and error 7.
    void naturalLimitsTrip()
    {
        Order o;
        o.deviceLimit = 15; // 1.5 mA: the leakier devices cross it while heating
        QCOMPARE(client->command(o.command()), QByteArray("S0#"));
        controller->advance(2 * 3600);
        int off = 0;
        for (int d = 0; d < 10; ++d)
            off += controller->plant().deviceOff(d);
        QVERIFY(off > 0 && off < 10);
        const QList<QByteArray> f = SimClient::fields(client->command("Z;"));
        for (int d = 0; d < 10; ++d)
            QCOMPARE(f[30 + d].toInt() < 0, controller->plant().deviceOff(d));
        int limitEvents = 0;
        for (const auto& r : controller->records())
            limitEvents += r.event >= 97 && r.event <= 126;
        QCOMPARE(limitEvents + controller->plant().pendingEvents().size(), off);

        // Replacing the pointers destroys the old controller and client; cleanup then releases
        // these new ones.
        controller.reset(new Controller(11));
        QVERIFY(controller->listen(QHostAddress::LocalHost, 0));
        client.reset(new SimClient);
        QVERIFY(client->connectTo(controller->port()));
        o.deviceLimit = 500;
        o.sumLimit = 5; // mA over ten devices
        QCOMPARE(client->command(o.command()), QByteArray("S0#"));
        controller->advance(2 * 3600);
        QCOMPARE(controller->runState(), 5);
        QCOMPARE(controller->errorNumber(), 7);
    }

    void sameSeedSameRecords()
    {
        // Starts a plant directly with the given seed, runs it for 3 simulated hours in one
        // advance or in many small ones, and joins the record payloads.
        auto run = [](quint64 seed, int chunks) {
            Controller c(seed);
            PlantModel::StartSettings s;
            s.orderKey = 3;
            s.setTemperature = 1500;
            s.voltage = 2000;
            s.generator = 1;
            s.intervalOne = s.intervalTwo = 600;
            s.remaining = 36000;
            s.used.fill(true);
            c.plant().start(s);
            for (int i = 0; i < chunks; ++i)
                c.advance(3 * 3600.0 / chunks);
            QByteArray all;
            for (const auto& r : c.records())
                all += ProtocolHandler::recordPayload(r).mid(20); // past the stamp
            return all;
        };
        const QByteArray once = run(7, 1);
        // Equal output for 1 and 1000 chunks shows that results do not depend on step size; a
        // different seed must change them.
        QCOMPARE(run(7, 1000), once);
        QVERIFY(run(8, 1) != once);
    }

    // Plans follow [controller:]kind[=value]@time[+duration], with times in ms, s, m or h and a
    // bare duration read as seconds, so +90 is 90000 ms. A hood fault without a duration gets
    // 60000 ms and other kinds get -1; a missing controller is 0. Entries are comma-separated, and
    // only the first entry's fields are checked. Unknown kinds, a missing or unreadable time and
    // numbers too large for milliseconds are refused.
    void faultPlanParsing_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("controller");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("atMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::newRow("hood default close") << "hood@10m" << true << 1 << 0 << "hood"
                                            << "" << 600000LL << 60000LL;
        QTest::newRow("one controller") << "2:sum@30s" << true << 1 << 2 << "sum"
                                        << "" << 30000LL << -1LL;
        QTest::newRow("value and duration") << "delay=3000@1h+90" << true << 1 << 0 << "delay"
                                            << "3000" << 3600000LL << 90000LL;
        QTest::newRow("negative drift") << "drift=-600@0" << true << 1 << 0 << "drift"
                                        << "-600" << 0LL << -1LL;
        QTest::newRow("list") << "silent@5m+30s,device=3b@500ms" << true << 2 << 0 << "silent"
                              << "" << 300000LL << 30000LL;
        QTest::newRow("unknown kind") << "fire@1m" << false << 0 << 0 << ""
                                      << "" << 0LL << 0LL;
        QTest::newRow("no time") << "hood" << false << 0 << 0 << ""
                                 << "" << 0LL << 0LL;
        QTest::newRow("bad time") << "drop@soon" << false << 0 << 0 << ""
                                  << "" << 0LL << 0LL;
        // Beyond what a millisecond count holds: refused, not wrapped round.
        QTest::newRow("endless time") << "drop@99999999999999999999h" << false << 0 << 0 << ""
                                      << "" << 0LL << 0LL;
        QTest::newRow("endless duration") << "drop@1s+99999999999999999999999" << false << 0 << 0 << ""
                                          << "" << 0LL << 0LL;
    }

    void faultPlanParsing()
    {
        QFETCH(QString, plan);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QVector<FaultPlan::Fault> faults;
        QString error;
        QCOMPARE(FaultPlan::parse(plan, &faults, &error), ok);
        // The error text must be empty exactly when parsing succeeds; the remaining columns are
        // read straight from the data row by QTEST.
        QCOMPARE(error.isEmpty(), ok);
        if (!ok)
            return;
        QCOMPARE(faults.size(), count);
        QTEST(faults[0].controller, "controller");
        QTEST(faults[0].kind, "kind");
        QTEST(faults[0].value, "value");
        QTEST(faults[0].atMs, "atMs");
        QTEST(faults[0].durationMs, "durationMs");
    }

    // Applies hood, a device fault on 7B and error 7 at once. The hood sets run state 4. 7B, at
    // index 10 + 7 - 1 = 16, stays on because the disc mask leaves B unused. The forced error
    // makes Z answer ZE7#. Applying the hood fault again with false closes the hood, and the order
    // runs again.
    void faultPlanApplies()
    {
        QCOMPARE(client->command(Order().command()), QByteArray("S0#"));
        QVector<FaultPlan::Fault> faults;
        QString error;
        QVERIFY(FaultPlan::parse("hood@0,device=7b@0,error=7@0", &faults, &error));
        for (const auto& f : faults)
            FaultPlan::apply(*controller, f, true);
        QCOMPARE(controller->runState(), 4);
        QVERIFY(!controller->plant().deviceOff(16)); // 7B is not in use on this order
        QCOMPARE(client->command("Z;"), QByteArray("ZE7#"));
        FaultPlan::apply(*controller, faults[0], false);
        QCOMPARE(controller->runState(), 1);
    }

    // At 36000 times real speed one simulated hour and its 12 records take about 0.1 s, and QTRY
    // waits up to 10 s while the event loop runs the clock. Acceleration 0 stops simulated time,
    // so the count holds over 200 ms. Record 12 then shows 36000 - 12 * 300 = 32400 s remaining.
    void realTimeClockRunsAccelerated()
    {
        QCOMPARE(client->command(Order().command()), QByteArray("S0#"));
        controller->setAcceleration(36000); // ten hours a second
        QTRY_VERIFY_WITH_TIMEOUT(controller->storedCount() >= 12, 10000);
        controller->setAcceleration(0);
        const int count = controller->storedCount();
        QTest::qWait(200);
        QCOMPARE(controller->storedCount(), count);
        const QList<QByteArray> f = SimClient::fields(client->command("D12;"));
        QCOMPARE(f.size(), 58);
        QCOMPARE(f[3].toInt(), 36000 - 12 * 300);
    }

    // Two listen addresses give two controllers, and the plan prefix 2: targets the second one.
    // Its hood opens at once and closes after 300 ms while the first stays closed, and QTRY waits
    // while the simulator's timers run.
    void simulatorSchedulesFaultsPerController()
    {
        Simulator::Options options;
        options.addresses = {QHostAddress("127.0.0.1"), QHostAddress("127.0.0.2")};
        options.port = 0;
        QString error;
        QVERIFY(FaultPlan::parse("2:hood@0+300ms", &options.faults, &error));
        Simulator sim(options);
        QVERIFY2(sim.start(&error), qPrintable(error));
        QCOMPARE(sim.controllers().size(), 2);
        QTRY_VERIFY(sim.controllers()[1]->plant().hoodOpen());
        QVERIFY(!sim.controllers()[0]->plant().hoodOpen());
        QTRY_VERIFY(!sim.controllers()[1]->plant().hoodOpen());
    }

private:
    // Recreated for each test by init and released by cleanup.
    std::unique_ptr<Controller> controller;
    std::unique_ptr<SimClient> client;
};

QTEST_GUILESS_MAIN(TestSimPlant)
#include "tst_simplant.moc"
