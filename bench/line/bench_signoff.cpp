// Records stored per second by the strand station's sign-off fetch (the next "D" goes out as
// soon as the previous reply is taken) against the floor measured in the same run: a bare
// client doing the same request/reply round trips to the simulator plus one committed
// INS_MESSDATENSATZ per record.
#include "controller.h"
#include "datamodulestore.h"
#include "linecommands.h"
#include "strandstation.h"
#include "testdatabase.h"
#include "udmkelm.h"
#include "vxlib_fil.h"
#include "vxlib_ini.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace
{
// The simulator must have stored this many records before the fetch is timed; both floor runs then
// use the stored count.
constexpr int Records = 2000;

// The controller lives in its own thread so that the bare client may block on its socket.
class SimulatorThread
{
public:
    // The thread is started and the anchor is moved to it before run is called, so the controller
    // is created on that thread; port 0 lets the system choose a free port, which is read back
    // into m_port.
    SimulatorThread()
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        run([this] {
            m_controller = new Controller(5);
            m_controller->listen(QHostAddress::LocalHost, 0);
            m_port = m_controller->port();
        });
    }
    // The controller is deleted on its own thread while that thread still runs; only then is the
    // thread stopped and joined.
    ~SimulatorThread()
    {
        run([this] { delete m_controller; });
        m_thread.quit();
        m_thread.wait();
    }
    // BlockingQueuedConnection makes the caller wait until f has finished on the simulator thread,
    // so results written by f can be read straight after; calling it from that thread itself would
    // block forever.
    template <class F> void run(F f)
    {
        QMetaObject::invokeMethod(&m_anchor, f, Qt::BlockingQueuedConnection);
    }
    Controller* controller() { return m_controller; }
    quint16 port() const { return m_port; }

private:
    QThread m_thread;
    QObject m_anchor;
    Controller* m_controller = nullptr;
    quint16 m_port = 0;
};

// The ten columns run BT_01A_USED to BT_10A_USED because arg pads i to two digits with '0'; the
// key is read back by looking up the number, and 0 is returned when the lookup fails.
int createOrder(TestDatabase& db, TDMKELM& dm, const QString& number, TAuftragskopf& h)
{
    QString used, values;
    for (int i = 1; i <= 10; ++i) {
        used += QString(", BT_%1A_USED").arg(i, 2, 10, QChar('0'));
        values += ", 1";
    }
    db.isql("INSERT INTO AUFTRAEGE (AUFTRAGKEY, MESSNR, STATUS, GENERATORKONFIG, DAUER_1_STD, "
            "SPEICHERFREQ_1_MIN, DAUER_GESAMT_STD, SPEICHERFREQ_GESAMT_MIN, RESTLAUFZEIT, "
            "ANZAHLDATENSAETZE, U_AUFDRUCK, PROZ_AUFDRUCK, I_RM_MAX, I_RM_SUM_MAX, T_VJ, R_THJC, "
            "PELLET, ANZ_ELEMENTE" +
            used + ") VALUES (0, '" + number +
            "', 'Freigegeben', 'Vollwelle', 24, 5, 1000, 10, 1000, 0, 1600, 80, 50, 1000, 125, "
            "0.1, 'Thyristor', 1" +
            values + ");\nCOMMIT;\n");
    return dm.FindOrderByNumber(number, h) ? h.AUFTRAGKEY : 0;
}

// For each record it sends one request, gathers bytes until a '#' arrives or 5 s pass with no
// data, and stores the sample with its number changed; the reply is not decoded. The rate is count
// over seconds, so 2000 records in 4 s give 500; it returns 0 when no connection is made within 5
// s.
double floorRate(quint16 port, TDMKELM& dm, const TAuftragskopf& order, int count,
                 const MeasurementRecord& sample)
{
    DataModuleStore store(dm);
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    if (!socket.waitForConnected(5000))
        return 0;
    MeasurementRecord r = sample;
    QElapsedTimer t;
    t.start();
    for (int n = 1; n <= count; ++n) {
        socket.write(recordCommand(n).toLatin1());
        QByteArray reply;
        while (!reply.contains('#') && socket.waitForReadyRead(5000))
            reply += socket.readAll();
        r.number = n;
        store.insertRecord(order, r);
    }
    return count / (t.nsecsElapsed() / 1e9);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir appDir;
    TestDatabase db;
    if (!db.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.error()));
        return 1;
    }
    // The INI file goes into the temporary directory and is closed before LoadConfiguration, so
    // the data module reads the test database's path from it.
    iniSetFilePath(appDir.filePath("TESMARIN.INI"));
    IniWriteString("PATH", "KELM412DB", db.path());
    IniClose();
    LoadConfiguration();
    TDMKELM dm(KelmProgram::Strand);
    if (!dm.connected())
        return 1;
    DataModuleStore store(dm);
    SimulatorThread sim;

    StrandConfig c;
    c.Identifier = "DRUX10_1";
    c.moduleStation = false;
    c.host = "127.0.0.1";
    c.port = QString::number(sim.port());
    StrandStation station(c);
    station.setTextTables(eventTextTable(), errorTextTable());
    station.setStore(&store);
    station.connectToController();
    // Waits at most 100 × 20 ms = 2 s for the connection.
    for (int i = 0; i < 100 && !station.isConnected(); ++i)
        WaitMs(20);

    TAuftragskopf& h = station.header();
    if (!createOrder(db, dm, "BENCH1", h))
        return 1;
    StrandStation::RecomputeOrderValues(h);
    h.RESTLAUFZEIT = h.DAUER_GESAMT_STD;
    station.SendCommand(startCommand(h, c, false));
    while (station.ReplyPending())
        WaitMs(10);
    int stored = 0;
    // Runs on the simulator thread, advancing the controller by 600 per step until it stops
    // running (runState other than 1) or has stored Records.
    sim.run([&] {
        while (sim.controller()->runState() == 1 && sim.controller()->storedCount() < Records)
            sim.controller()->advance(600);
        stored = sim.controller()->storedCount();
    });
    if (stored < Records) {
        std::fprintf(stderr, "the controller stored only %d records\n", stored);
        return 1;
    }
    station.SendCommand(statusCommand());
    while (station.ReplyPending())
        WaitMs(10);

    MeasurementRecord sample;
    QByteArray reply;
    sim.run([&] { reply = sim.controller()->recordReply(1); });
    // Drops the first and last byte of the reply before decoding it.
    sample = MeasurementRecord::decode(QString::fromLatin1(reply.mid(1, reply.size() - 2)), 1000,
                                       false, eventTextTable());
    TAuftragskopf floorOrder1, floorOrder2;
    createOrder(db, dm, "FLOOR1", floorOrder1);
    createOrder(db, dm, "FLOOR2", floorOrder2);

    // The floor's client takes the controller's one connection for a while; the station
    // gets it back afterwards.
    station.closeConnection();
    const double floorBefore = floorRate(sim.port(), dm, floorOrder1, stored, sample);
    station.connectToController();
    for (int i = 0; i < 100 && !station.isConnected(); ++i)
        WaitMs(20);
    station.SendCommand(statusCommand());
    while (station.ReplyPending())
        WaitMs(10);

    QElapsedTimer t;
    t.start();
    const bool complete = station.fetchRemainingRecords();
    const double seconds = t.nsecsElapsed() / 1e9;
    // The wait for the last pending reply comes after the timer was read, so it is not part of the
    // measured rate.
    while (station.ReplyPending())
        WaitMs(1);
    // The rate counts the records the header reports, not the stored count.
    const double rate = station.header().ANZAHLDATENSAETZE / seconds;

    station.closeConnection();
    const double floorAfter = floorRate(sim.port(), dm, floorOrder2, stored, sample);
    // Averaging runs before and after the fetch spreads any drift across the session evenly over
    // the floor.
    const double floor = (floorBefore + floorAfter) / 2;
    std::printf("signoff_fetch_%d_records %.0f records/s (floor %.0f records/s, %.0f %% of "
                "floor%s)\n",
                stored, rate, floor, floor > 0 ? 100 * rate / floor : 0.0,
                complete ? "" : ", INCOMPLETE");
    std::printf("signoff_floor %.0f records/s (bare client round trip + one INS_MESSDATENSATZ "
                "commit; runs before and after: %.0f, %.0f)\n",
                floor, floorBefore, floorAfter);
    // Exits with 1 when fetchRemainingRecords did not report completion.
    return complete ? 0 : 1;
}
