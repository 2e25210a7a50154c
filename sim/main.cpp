/*
 * Reads the simulator's options from the command line, checks each one, and stops at the first bad
 * value with a message on stderr and exit status 1. Valid values are collected into
 * Simulator::Options and the simulator is started. It then prints one line per controller address,
 * and the Qt event loop runs until the application quits.
 */
#include "faultplan.h"
#include "simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelmsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated plant controllers: one per address, each serving one strand program."));
    parser.addHelpOption();
    const QCommandLineOption addresses(
        QStringLiteral("address"),
        QStringLiteral("Address of a controller; repeat or separate by commas "
                       "(default 127.0.0.1,127.0.0.2,127.0.0.3,127.0.0.4)."),
        QStringLiteral("addr"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("TCP port of every controller (default 1209)."),
                                  QStringLiteral("port"), QStringLiteral("1209"));
    const QCommandLineOption acceleration(
        QStringLiteral("acceleration"),
        QStringLiteral(
            "Simulated seconds per real second (default 1; 3600 runs an hour a second)."),
        QStringLiteral("factor"), QStringLiteral("1"));
    const QCommandLineOption seed(
        QStringLiteral("seed"), QStringLiteral("Random seed; the same seed gives the same plant."),
        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption failures(
        QStringLiteral("device-failures"),
        QStringLiteral(
            "Expected runaway devices per device and 1000 h under voltage (default 0.2)."),
        QStringLiteral("rate"), QStringLiteral("0.2"));
    const QCommandLineOption faults(
        QStringLiteral("fault"),
        QStringLiteral("Scheduled faults [N:]kind[=value]@time[+duration], e.g. hood@10m+2m, "
                       "2:sum@30m, device=3b@1h, drift=-600@0, silent@5m+30s. Kinds: ") +
            FaultPlan::kinds().join(QStringLiteral(", ")) + QStringLiteral("."),
        QStringLiteral("faults"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Print every command and reply."));
    parser.addOptions({addresses, port, acceleration, seed, failures, faults, verbose});
    parser.process(app);

    // Returns 1 so that each check can end main with return fail(...) as the exit status.
    auto fail = [](const QString& message) {
        std::fprintf(stderr, "kelmsim: %s\n", qPrintable(message));
        return 1;
    };

    Simulator::Options options;
    QStringList addressTexts;
    // Addresses may come from repeated --address options, each a comma list. Empty pieces are
    // dropped, so "--address ," leaves the list empty and the four defaults below apply.
    for (const QString& a : parser.values(addresses))
        addressTexts += a.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (addressTexts.isEmpty()) {
        addressTexts = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"),
                        QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.4")};
    }
    for (const QString& a : addressTexts) {
        QHostAddress address;
        // Whitespace is trimmed so "a, b" works; the first text that is not an IP address ends the
        // program.
        if (!address.setAddress(a.trimmed()))
            return fail(QStringLiteral("Adresse \"%1\" ist keine IP-Adresse").arg(a));
        options.addresses.append(address);
    }
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    // The option has a default, so a value is always present. Zero and values above 65535 are
    // rejected because the cast to quint16 would otherwise cut them.
    if (!ok || portValue == 0 || portValue > 65535)
        return fail(QStringLiteral("Port \"%1\" ungültig").arg(parser.value(port)));
    options.port = quint16(portValue);
    options.acceleration = parser.value(acceleration).toDouble(&ok);
    // Zero and negative factors are rejected.
    if (!ok || options.acceleration <= 0)
        return fail(
            QStringLiteral("Beschleunigung \"%1\" ungültig").arg(parser.value(acceleration)));
    options.seed = parser.value(seed).toULongLong(&ok);
    if (!ok)
        return fail(QStringLiteral("Startwert \"%1\" ungültig").arg(parser.value(seed)));
    options.failureRate = parser.value(failures).toDouble(&ok);
    if (!ok || options.failureRate < 0)
        return fail(QStringLiteral("Ausfallrate \"%1\" ungültig").arg(parser.value(failures)));
    // Each --fault occurrence may hold several faults. parse appends to options.faults, so
    // repeated options add up, and the first plan that fails to parse ends the program with its
    // message.
    for (const QString& plan : parser.values(faults)) {
        QString error;
        if (!FaultPlan::parse(plan, &options.faults, &error))
            return fail(error);
    }
    options.verbose = parser.isSet(verbose);

    Simulator simulator(options);
    QString error;
    // A failed start ends the program with the simulator's own error text.
    if (!simulator.start(&error))
        return fail(error);
    for (const QHostAddress& a : options.addresses) {
        std::fprintf(stdout, "kelmsim: Steuerung an %s:%u, Beschleunigung %g\n",
                     qPrintable(a.toString()), unsigned(options.port), options.acceleration);
    }
    // Flushed because stdout may be fully buffered when piped, and exec() below does not return
    // while the simulator runs.
    std::fflush(stdout);
    return app.exec();
}
