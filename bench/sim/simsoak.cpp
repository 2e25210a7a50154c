// Runs an order on a kelmsim process at a time acceleration, fetching every record like the
// strand program, and reports whether the whole schedule arrived and how long it took.
#include "plantmodel.h"
#include "soakclient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <cstdio>

namespace
{

// Listens on port 0 so the system picks a free localhost port, then returns its number. The probe
// closes when it goes out of scope, leaving the port free for kelmsim to bind, though nothing
// holds it in between.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Runs the plant model in this process with no network, timing only advance(). The storage
// interval is given in seconds, so 10 minutes becomes 600.
qint64 modelMs(double hours, int storageMinutes)
{
    PlantModel model(1);
    PlantModel::StartSettings s;
    s.orderKey = 1;
    s.setTemperature = 1218;
    s.voltage = 1280;
    s.generator = 1;
    s.intervalOne = s.intervalTwo = storageMinutes * 60;
    s.remaining = qint64(hours * 3600);
    s.used.fill(true);
    model.start(s);
    QElapsedTimer t;
    t.start();
    // Advances one minute past the order's run time.
    model.advance(hours * 3600 + 60);
    return t.elapsed();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption hoursOpt("hours", "Run time of the order.", "h", "10");
    const QCommandLineOption accelOpt("acceleration", "Time acceleration.", "f", "3600");
    const QCommandLineOption storageOpt("storage", "Storage interval, minutes.", "min", "10");
    const QCommandLineOption pollOpt("poll", "Status poll interval, ms.", "ms", "5000");
    const QCommandLineOption simOpt("kelmsim", "Path of kelmsim.", "path");
    parser.addOptions({hoursOpt, accelOpt, storageOpt, pollOpt, simOpt});
    parser.process(app);
    const double hours = parser.value(hoursOpt).toDouble();
    const double acceleration = parser.value(accelOpt).toDouble();
    const int storage = parser.value(storageOpt).toInt();
    QString sim = parser.value(simOpt);
    if (sim.isEmpty())
        sim = QCoreApplication::applicationDirPath() + "/kelmsim";
    if (hours <= 0 || acceleration <= 0 || storage <= 0 || !QFileInfo(sim).isExecutable()) {
        std::fprintf(stderr, "simsoak: bad arguments or no kelmsim at %s\n", qPrintable(sim));
        return 2;
    }

    // Rounds up the number of storage intervals in the run. 10 h at 10 min gives 600 / 10 = 60
    // records, and 1.5 h at 20 min gives 90 / 20 = 4 remainder 10, so 5.
    const qint64 expected = qint64(hours * 60) / storage + ((qint64(hours * 60) % storage) ? 1 : 0);
    // Real time the order should take at this acceleration: 10 h at x3600 gives 10 s.
    const double idealS = hours * 3600 / acceleration;
    std::printf("sim_model_run_%gh %lld ms (in-process advance; the same order at x%g in real "
                "time: %.0f ms)\n",
                hours, modelMs(hours, storage), acceleration, idealS * 1000);
    std::fflush(stdout);

    const quint16 port = freePort();
    QProcess process;
    // kelmsim's stderr goes straight to ours, while its stdout stays readable here, so
    // waitForReadyRead below waits for its first output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(sim, {"--address", "127.0.0.1", "--port", QString::number(port), "--acceleration",
                        QString::number(acceleration)});
    if (!process.waitForReadyRead(5000)) {
        std::fprintf(stderr, "simsoak: kelmsim did not start\n");
        return 1;
    }
    SoakClient client(port, hours, storage, parser.value(pollOpt).toInt());
    QObject::connect(&client, &SoakClient::finished, &app, &QCoreApplication::quit);
    // Runs start() once the event loop is running, because start() blocks while connecting.
    QTimer::singleShot(0, &client, &SoakClient::start);
    // Allows three times the ideal time plus one minute, so 10 s ideal gives 90 s before the loop
    // is left whatever the client's state.
    QTimer::singleShot(qint64(idealS * 3000) + 60000, &app, &QCoreApplication::quit); // give up
    app.exec();
    process.terminate();
    process.waitForFinished(3000);

    const SoakClient::Result r = client.result();
    std::printf("sim_order_records %d records (schedule %lld, controller reported %d, out of "
                "order %d)\n",
                r.fetched, expected, r.reported, r.badRecords);
    std::printf("sim_order_wall_time %.1f s (order %g h at x%g: %.1f s; 1000 h at x3600 must stay "
                "under 1200 s)\n",
                r.wallMs / 1000.0, hours, acceleration, idealS);
    // Success needs a finished run, exactly the expected number of records and no bad record.
    // Otherwise the exit code is 1, while bad arguments give 2.
    const bool complete = r.ok && r.fetched == expected && r.badRecords == 0;
    if (!complete)
        std::printf("sim_order_failed %s\n", r.ok ? "records missing" : qPrintable(r.failure));
    return complete ? 0 : 1;
}
