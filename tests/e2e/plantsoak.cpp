// The whole plant for a given time under random faults: dropped connections, silences, late
// and split replies, garbage, forced "?" and "E" replies, controller restarts, strand programs
// killed with SIGKILL and started again from the launcher, and the database shut down for a
// while. Orders follow each other on every strand; each ended order is checked against its
// controller's records (database and a kelmeval export), then signed off at the controller.
// Prints what it injected, what it verified per strand and the memory of every program.
#include "faultplan.h"
#include "plantrun.h"
#include "udmkelm.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <random>

namespace
{

// Ctrl+C or SIGTERM end the run the normal way: the strand programs run in sessions of their
// own and would be left behind.
volatile std::sig_atomic_t stopRequested = 0;

// Only sets the flag. Both loops in Soak::run() test it on every 200 ms pass, so a stop still
// leads through the summary and terminateAll().
void requestStop(int)
{
    stopRequested = 1;
}

// Flushes after every line, so progress shows at once even when stdout is a pipe or a file.
void say(const QString& text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// State of one strand in the soak. The phase goes round Idle → Running (startNext) → Ending (the
// controller reports Ended) → Idle (finish). The time fields hold now() values, or -1 while unset.
struct Strand {
    enum class Phase { Idle, Running, Ending };
    int n = 0;
    Phase phase = Phase::Idle;
    PlantRun::Order order;
    // Last order number used on this strand; it goes back by one when creating an order fails, so
    // that number is tried again.
    int sequence = 0;
    // When the Ending phase began; step() gives up waiting for the database after 180000 ms from
    // here.
    qint64 endingSince = -1;
    // First pass on which the order was seen stopped; -1 while it runs.
    qint64 stoppedSince = -1;
    PlantRun::Tally tally;
    int csvChecks = 0;
    int csvFaults = 0;
    int resumes = 0;
    qint64 pid = 0;
    // RSS baseline of the current strand process, taken once rssStartAt is reached; -1 until then
    // and after every change of pid.
    qint64 rssStart = -1;
    qint64 rssStartAt = -1;
    int kills = 0;
    // Set by a SIGKILL; watchPrograms() restarts the program once the launcher no longer reports
    // it running, and no further kill is injected on the strand meanwhile.
    bool restartDue = false;
};

class Soak
{
public:
    // m_endMs is the length of the fault phase in milliseconds, e.g. 10 minutes gives 600000. The
    // clock starts only in run(), so every time is measured from there.
    Soak(PlantRun& plant, quint64 seed, qint64 minutes) : m_plant(plant), m_rng(seed)
    {
        m_endMs = minutes * 60000;
        for (int n = 1; n <= PlantRun::Strands; ++n)
            m_strands[n - 1].n = n;
    }

    int run();

private:
    qint64 now() const { return m_clock.elapsed(); }
    // Minutes and seconds since run() began, e.g. now() = 125000 gives s = 125 and "[02:05]"; past
    // 99 minutes the first field simply widens.
    QString stamp() const
    {
        const qint64 s = now() / 1000;
        return QStringLiteral("[%1:%2]")
            .arg(s / 60, 2, 10, QChar('0'))
            .arg(s % 60, 2, 10, QChar('0'));
    }
    void log(const QString& text) { say(stamp() + " " + text); }
    // Inclusive at both ends. Every random choice of the soak is drawn from the one generator
    // seeded in the constructor.
    int uniform(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_rng); }

    void step(Strand& s, bool newOrders);
    void startNext(Strand& s);
    void finish(Strand& s);
    void injectFault();
    void exportRunning();
    void watchPrograms();
    bool databaseUp();

    PlantRun& m_plant;
    std::mt19937_64 m_rng;
    QElapsedTimer m_clock;
    qint64 m_endMs = 0;
    Strand m_strands[PlantRun::Strands];
    // Times on the now() clock for the next fault and the next export while running; run() sets
    // the first ones to 20 s and 30 s.
    qint64 m_nextFault = 0;
    qint64 m_nextExport = 0;
    // Set while an injected gfix shutdown is in force; m_dbBackAt is when run() brings the
    // database online again.
    bool m_dbDown = false;
    qint64 m_dbBackAt = 0;
    // Count per fault kind, printed at the end; it counts only injections that were actually
    // carried out.
    QMap<QString, int> m_injected;
    // Every finding of the run; any entry here makes the result FEHLER.
    QStringList m_faults;
    qint64 m_selfRssStart = -1;
    // The first memory line comes after one minute, then one per minute.
    qint64 m_nextMemoryLine = 60000;
};

// Gives false during an injected shutdown without touching the connection. Otherwise it keeps a
// live connection or returns whether reconnecting worked, so the data module is usable again after
// gfix -online.
bool Soak::databaseUp()
{
    if (m_dbDown)
        return false;
    TDMKELM& dm = m_plant.dm();
    if (dm.connectionAlive())
        return true;
    return dm.reconnect();
}

// Does nothing while the database is down, so the strand simply stays Idle and tries again on a
// later pass.
void Soak::startNext(Strand& s)
{
    if (!databaseUp())
        return;
    PlantRun::OrderPlan p;
    p.strand = s.n;
    // Zero-padded per strand, e.g. the seventh order on strand 2 is "S2-007".
    p.number = QStringLiteral("S%1-%2").arg(s.n).arg(++s.sequence, 3, 10, QChar('0'));
    p.hours = uniform(8, 24);
    p.phaseOneHours = uniform(0, 3);
    p.intervalOneMin = uniform(2, 6);
    p.intervalMin = uniform(6, 15);
    // Two elements only on strands 1 and 2.
    p.elements = PlantRun::moduleStation(s.n) ? uniform(1, 2) : 1;
    QString error;
    const int key = m_plant.createOrder(p, &error);
    if (key <= 0) {
        // Nothing was created, so the number is given back for the next try.
        --s.sequence;
        log(PlantRun::identifier(s.n) + ": Auftrag nicht angelegt: " + error);
        return;
    }
    // The order was already created, yet the strand stays Idle. The next pass therefore creates
    // another order with the next number, and this one is left behind as a finding.
    if (!m_plant.startOrder(s.n, p.number, &error)) {
        log(PlantRun::identifier(s.n) + ": Start abgelehnt: " + error);
        m_faults << error;
        return;
    }
    // Starts from an empty Order, so no records from the previous order carry over.
    s.order = PlantRun::Order();
    s.order.plan = p;
    s.order.key = key;
    s.phase = Strand::Phase::Running;
    s.stoppedSince = -1;
}

// Runs once the database holds the whole order, or once the wait has timed out. It checks the
// rows, a complete kelmeval export and the final status against the controller's records. Only
// after that does it sign the order off and return the strand to Idle.
void Soak::finish(Strand& s)
{
    Controller& c = m_plant.controller(s.n);
    // Must come before signOff() below, which clears the controller's records.
    s.order.records = c.records();
    const QString csv =
        m_plant.appPath() + QStringLiteral("/Export/%1.csv").arg(s.order.plan.number);
    QStringList faults = m_plant.checkStored(s.order, &s.tally);
    const PlantRun::ExportRun r = m_plant.exportCsv(s.order.plan.number, csv);
    ++s.csvChecks;
    if (r.code != 0) {
        faults << s.order.plan.number + ": kelmeval --export: " + r.err;
    } else {
        const QStringList csvFaults = m_plant.checkCsv(s.order, csv, true);
        s.csvFaults += csvFaults.size();
        faults << csvFaults;
        // The CSV is removed only when the export succeeded, whatever its check found; a failed
        // export leaves no file to remove.
        QFile::remove(csv);
    }
    QString status;
    // If the row cannot be read, status stays empty and the finding shows an empty final state.
    if (!m_plant.orderRow(s.order.key, &status, nullptr) ||
        status != QStringLiteral("Beendet Anlage"))
        faults << s.order.plan.number + ": final state " + status;
    for (const QString& f : faults)
        log("FEHLER " + f);
    m_faults << faults;
    log(QStringLiteral("%1: %2 geprüft, %3 Datensätze")
            .arg(PlantRun::identifier(s.n), s.order.plan.number)
            .arg(s.order.records.size()));
    // Signed off at the controller's panel: records cleared, ready for the next order.
    c.statusReply();
    c.plant().signOff();
    s.phase = Strand::Phase::Idle;
}

// Called for every strand on every 200 ms pass. newOrders is false while draining, so an Idle
// strand then stays Idle and only orders already running are brought to their end.
void Soak::step(Strand& s, bool newOrders)
{
    Controller& c = m_plant.controller(s.n);
    switch (s.phase) {
    case Strand::Phase::Idle:
        if (newOrders)
            startNext(s);
        break;
    case Strand::Phase::Running: {
        const int state = c.runState();
        // Ended starts the wait for the database, which then has to catch up with the controller.
        if (state == PlantModel::Ended) {
            s.phase = Strand::Phase::Ending;
            s.endingSince = now();
            break;
        }
        // The operator continues a stopped or interrupted order after a while.
        if (state >= PlantModel::StoppedByPlant && state <= PlantModel::StoppedByFault) {
            if (s.stoppedSince < 0)
                s.stoppedSince = now();
            if (now() - s.stoppedSince > 3000 && c.plant().resume() == PlantModel::NoError) {
                ++s.resumes;
                s.stoppedSince = -1;
                log(PlantRun::identifier(s.n) + ": Fortsetzen nach Zustand " +
                    QString::number(state));
            }
        } else {
            s.stoppedSince = -1;
        }
        break;
    }
    case Strand::Phase::Ending: {
        // No queries during an injected shutdown, but endingSince keeps running, so the time the
        // database is down counts toward the 180 s.
        if (m_dbDown)
            break;
        // Done means the row's ANZAHLDATENSAETZE equals the number of the controller's last record
        // and the status reads "Beendet Anlage". For example, a last record numbered 144 needs a
        // count of 144; no records means 0.
        const int last = c.records().isEmpty() ? 0 : c.records().last().number;
        QString status;
        int count = -1;
        const bool done = databaseUp() && m_plant.orderRow(s.order.key, &status, &count) &&
                          count == last && status == QStringLiteral("Beendet Anlage");
        // After 180 s the order is finished anyway. The log shows count -1 if the row could not be
        // read, and finish() then records the missing data as findings.
        if (done || now() - s.endingSince > 180000) {
            if (!done)
                log(QStringLiteral("%1: %2 nach 180 s nicht vollständig (%3 von %4, %5)")
                        .arg(PlantRun::identifier(s.n), s.order.plan.number)
                        .arg(count)
                        .arg(last)
                        .arg(status));
            finish(s);
        }
        break;
    }
    }
}

// Chooses one of the eleven kinds and one strand with equal chance. "kill" and "database" are
// skipped, and not counted, while one of them is still pending. "database" acts on the whole
// plant, whatever strand was drawn. The other kinds go to the controller through FaultPlan.
void Soak::injectFault()
{
    static const QStringList kinds = {"drop",    "silent", "delay",   "split", "garbage", "stale",
                                      "unknown", "error",  "restart", "kill",  "database"};
    const QString kind = kinds[uniform(0, int(kinds.size()) - 1)];
    const int n = uniform(1, PlantRun::Strands);
    Strand& s = m_strands[n - 1];
    Controller& c = m_plant.controller(n);
    QString what;
    if (kind == QLatin1String("kill")) {
        // No second kill before the earlier one has been restarted, and none on a program that is
        // not running.
        if (s.restartDue || !m_plant.launcher().strandRunning(n))
            return;
        ::kill(pid_t(m_plant.launcher().strandProcessId(n)), SIGKILL);
        s.restartDue = true;
        ++s.kills;
        what = QStringLiteral("kelmline mit SIGKILL beendet");
    } else if (kind == QLatin1String("database")) {
        if (m_dbDown)
            return;
        const int seconds = uniform(5, 25);
        // On failure nothing changes and nothing is counted, so a later draw may try again.
        if (m_plant.gfix({"-shut", "full", "-force", "0"}) != 0) {
            log("gfix -shut fehlgeschlagen");
            return;
        }
        m_dbDown = true;
        m_dbBackAt = now() + seconds * 1000;
        log(QStringLiteral("Datenbank für %1 s heruntergefahren (gfix -shut full -force 0)")
                .arg(seconds));
        // Counted here because this branch returns before the common counter at the end.
        ++m_injected[kind];
        return;
    } else {
        FaultPlan::Fault f;
        f.kind = kind;
        // Ranges: silent and split last 2–12 s; delay takes a value of 300–4000 for 3–15 s;
        // garbage takes 8–400; restart takes 0–4000. The other kinds have neither a value nor a
        // duration.
        if (kind == QLatin1String("silent") || kind == QLatin1String("split"))
            f.durationMs = uniform(2000, 12000);
        if (kind == QLatin1String("delay")) {
            f.value = QString::number(uniform(300, 4000));
            f.durationMs = uniform(3000, 15000);
        }
        if (kind == QLatin1String("garbage"))
            f.value = QString::number(uniform(8, 400));
        if (kind == QLatin1String("restart"))
            f.value = QString::number(uniform(0, 4000));
        c.statusReply();
        // Switches the fault on. A fault with a duration is switched off by a single-shot timer
        // whose context is the controller. The lambda holds its own copy of f, so it does not
        // depend on this stack frame. Kinds without a duration are not switched off here.
        FaultPlan::apply(c, f, true);
        if (f.durationMs > 0) {
            QTimer::singleShot(int(f.durationMs), &c, [&c, f] { FaultPlan::apply(c, f, false); });
        }
        // For example "delay=1200 für 5000 ms", or just "drop".
        what = kind + (f.value.isEmpty() ? QString() : "=" + f.value) +
               (f.durationMs > 0 ? QStringLiteral(" für %1 ms").arg(f.durationMs) : QString());
    }
    ++m_injected[kind];
    log(PlantRun::identifier(n) + ": " + what);
}

// Exports the order of one Running strand, picked at random, while it is still producing. It
// checks the CSV only as a prefix of the controller's records, because the controller goes on
// adding records during the export.
void Soak::exportRunning()
{
    QList<Strand*> running;
    for (Strand& s : m_strands)
        if (s.phase == Strand::Phase::Running)
            running << &s;
    if (running.isEmpty())
        return;
    Strand& s = *running[uniform(0, int(running.size()) - 1)];
    // One file per strand, overwritten by the next export and never removed.
    const QString csv = m_plant.appPath() + QStringLiteral("/Export/laufend-%1.csv").arg(s.n);
    const PlantRun::ExportRun r = m_plant.exportCsv(s.order.plan.number, csv);
    if (r.code != 0) {
        // A database shut down meanwhile is the export's own, expected answer.
        log(QStringLiteral("%1: Export während des Laufs: Code %2 %3")
                .arg(s.order.plan.number)
                .arg(r.code)
                .arg(r.err));
        return;
    }
    // The records are read after the export ended, so they can only be as many as the CSV has or
    // more. That is why checkCsv is called with complete = false.
    PlantRun::Order now = s.order;
    now.records = m_plant.controller(s.n).records();
    int rows = 0;
    const QStringList faults = m_plant.checkCsv(now, csv, false, &rows);
    ++s.csvChecks;
    s.csvFaults += faults.size();
    for (const QString& f : faults)
        log("FEHLER " + f);
    m_faults << faults;
    log(QStringLiteral("%1: Export während des Laufs, %2 von %3 Datensätzen")
            .arg(s.order.plan.number)
            .arg(rows)
            .arg(now.records.size()));
}

// Restarts killed strand programs and keeps RSS baselines. A baseline is taken 30 s after a new
// pid appears, so start-up memory does not count as growth. Once a minute it logs the current RSS
// of every program.
void Soak::watchPrograms()
{
    Launcher& l = m_plant.launcher();
    for (Strand& s : m_strands) {
        if (s.restartDue && !l.strandRunning(s.n)) {
            // The operator presses the strand's button again.
            l.toggleStrand(s.n);
            s.restartDue = false;
            log(PlantRun::identifier(s.n) + ": kelmline neu gestartet");
        }
        const qint64 pid = l.strandProcessId(s.n);
        // The first call also lands here, since pid starts at 0.
        if (pid != s.pid) {
            s.pid = pid;
            s.rssStart = -1;
            s.rssStartAt = now() + 30000;
        }
        if (s.rssStart < 0 && now() >= s.rssStartAt)
            s.rssStart = PlantRun::rssKb(pid);
    }
    if (m_selfRssStart < 0 && now() > 30000)
        m_selfRssStart = PlantRun::rssKb(QCoreApplication::applicationPid());
    // Once a minute, so a slow growth shows as a trend and not only as two figures.
    if (now() >= m_nextMemoryLine) {
        // Steps by 60000 rather than now() + 60000, so the lines stay on whole minutes; after a
        // long pass the missed lines follow on the next passes.
        m_nextMemoryLine += 60000;
        QStringList parts;
        for (const Strand& s : m_strands)
            parts << QStringLiteral("%1 %2")
                         .arg(PlantRun::identifier(s.n))
                         .arg(PlantRun::rssKb(s.pid));
        parts << QStringLiteral("dieser Prozess %1")
                     .arg(PlantRun::rssKb(QCoreApplication::applicationPid()));
        log("Speicher (kB): " + parts.join(QStringLiteral(", ")));
    }
}

// Starts all four strand programs and returns 2 if any fails. It then runs faults and orders until
// the time is up or a stop is requested, and drains the running orders for up to 240 s without new
// orders or faults. Finally it prints the report and ends the programs. It returns 0 when clean,
// else 1.
int Soak::run()
{
    m_clock.start();
    QDir().mkpath(m_plant.appPath() + "/Export");
    Launcher& l = m_plant.launcher();
    for (Strand& s : m_strands) {
        l.toggleStrand(s.n);
        if (!l.strandRunning(s.n)) {
            say("kelmline " + PlantRun::identifier(s.n) + " startet nicht");
            return 2;
        }
    }
    log(QStringLiteral("Anlage läuft: %1, Datenbank %2")
            .arg(m_plant.appPath(), m_plant.databasePath()));
    m_nextFault = 20000;
    m_nextExport = 30000;
    while (now() < m_endMs && !stopRequested) {
        watchPrograms();
        // If gfix -online fails, m_dbDown stays set and it is tried again on the next pass.
        if (m_dbDown && now() >= m_dbBackAt) {
            const int rc = m_plant.gfix({"-online"});
            m_dbDown = rc != 0;
            log(rc == 0 ? QStringLiteral("Datenbank wieder online")
                        : QStringLiteral("gfix -online fehlgeschlagen"));
        }
        for (Strand& s : m_strands)
            step(s, true);
        if (now() >= m_nextFault) {
            injectFault();
            m_nextFault = now() + uniform(3000, 12000);
        }
        // No export while the database is shut down, since that would only report the shutdown.
        if (!m_dbDown && now() >= m_nextExport) {
            exportRunning();
            m_nextExport = now() + uniform(20000, 60000);
        }
        PlantRun::waitMs(200);
    }

    log("Ende der Fehler: laufende Aufträge werden zu Ende gefahren");
    // The drain needs the database; if this fails, the strands in Ending never finish and are
    // reported below.
    if (m_dbDown && m_plant.gfix({"-online"}) == 0)
        m_dbDown = false;
    const qint64 drainUntil = now() + 240000;
    auto busy = [&] {
        for (const Strand& s : m_strands)
            if (s.phase != Strand::Phase::Idle)
                return true;
        return false;
    };
    // The drain ends early as soon as every strand is Idle.
    while (busy() && now() < drainUntil && !stopRequested) {
        watchPrograms();
        for (Strand& s : m_strands)
            step(s, false);
        PlantRun::waitMs(200);
    }
    for (const Strand& s : m_strands)
        if (s.phase != Strand::Phase::Idle)
            m_faults << s.order.plan.number + ": nicht zu Ende gefahren";

    say("");
    say("Eingespeiste Fehler:");
    for (auto it = m_injected.cbegin(); it != m_injected.cend(); ++it)
        say(QStringLiteral("  %1: %2").arg(it.key(), -10).arg(it.value()));
    say("");
    say("Strang     Aufträge  erwartet  gespeichert  verloren  doppelt  fremd  abweichend  "
        "CSV-Prüfungen  CSV-Fehler  Fortsetzen");
    // Only the four fault counts are summed, because only they decide the result.
    PlantRun::Tally all;
    for (const Strand& s : m_strands) {
        const PlantRun::Tally& t = s.tally;
        say(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                .arg(PlantRun::identifier(s.n), -10)
                .arg(t.orders, 8)
                .arg(t.expected, 9)
                .arg(t.stored, 12)
                .arg(t.lost, 9)
                .arg(t.doubled, 8)
                .arg(t.foreign, 6)
                .arg(t.differing, 11)
                .arg(s.csvChecks, 14)
                .arg(s.csvFaults, 11)
                .arg(s.resumes, 11));
        all.lost += t.lost;
        all.doubled += t.doubled;
        all.foreign += t.foreign;
        all.differing += t.differing;
    }
    say("");
    say("Speicher (RSS, kB; Start = 30 s nach dem Start des Prozesses):");
    // A program counts as running only if the launcher reports it and its pid is still alive.
    bool running = true;
    for (const Strand& s : m_strands) {
        const bool up = l.strandRunning(s.n) && PlantRun::alive(s.pid);
        running = running && up;
        say(QStringLiteral("  kelmline %1 pid %2: %3 -> %4%5%6")
                .arg(PlantRun::identifier(s.n))
                .arg(s.pid)
                .arg(s.rssStart < 0 ? QStringLiteral("(erst seit weniger als 30 s)")
                                    : QString::number(s.rssStart))
                .arg(PlantRun::rssKb(s.pid))
                .arg(s.kills ? QStringLiteral(" (%1x gekillt und neu gestartet)").arg(s.kills)
                             : QString())
                .arg(up ? QString() : QStringLiteral(" LÄUFT NICHT MEHR")));
    }
    say(QStringLiteral("  Steuerungen + Launcher (dieser Prozess): %1 -> %2")
            .arg(m_selfRssStart)
            .arg(PlantRun::rssKb(QCoreApplication::applicationPid())));
    // Clean requires no findings, no lost, doubled, foreign or differing records, and every
    // program still running.
    const bool clean = m_faults.isEmpty() && all.lost == 0 && all.doubled == 0 &&
                       all.foreign == 0 && all.differing == 0 && running;
    say("");
    if (!clean) {
        say("Befunde:");
        for (const QString& f : m_faults)
            say("  " + f);
        if (!running)
            say("  nicht jedes Programm läuft noch");
    }
    say(clean ? QStringLiteral("Ergebnis: 0 verloren, 0 doppelt, alle Programme laufen")
              : QStringLiteral("Ergebnis: FEHLER"));
    l.terminateAll();
    // Waits up to 10 s for the launcher to report that all programs have ended.
    PlantRun::waitFor([&] { return !l.anyRunning(); }, 10000);
    return clean ? 0 : 1;
}

} // namespace

// The defaults are 10 minutes, a seed from the current time in milliseconds and an acceleration of
// 1800; the plant is built with a StatusFrequenz of 1000. A seed printed in the first line can be
// given again with --seed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Soak of the whole plant under random faults."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("minutes"), QStringLiteral("Duration in minutes."));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed."),
                                        QStringLiteral("n"));
    const QCommandLineOption accelerationOption(
        QStringLiteral("acceleration"), QStringLiteral("Simulated seconds per second (1800)."),
        QStringLiteral("factor"), QStringLiteral("1800"));
    parser.addOptions({seedOption, accelerationOption});
    parser.process(app);
    // A minutes argument that is not a number gives 0, so the fault phase ends at once and only
    // the drain and the report run.
    const qint64 minutes = parser.positionalArguments().value(0, QStringLiteral("10")).toLongLong();
    const quint64 seed = parser.isSet(seedOption) ? parser.value(seedOption).toULongLong()
                                                  : quint64(QDateTime::currentMSecsSinceEpoch());
    const double acceleration = parser.value(accelerationOption).toDouble();
    say(QStringLiteral("Dauerlauf der Anlage: %1 min, Startwert %2, Beschleunigung %3")
            .arg(minutes)
            .arg(seed)
            .arg(acceleration));

    PlantRun plant;
    QString error;
    if (!plant.start(acceleration, seed, 1000, &error)) {
        say("Anlage nicht aufgebaut: " + error);
        return 2;
    }
    // After the database client's own handlers, which would shut the engine down.
    std::signal(SIGINT, requestStop);
    // Installed only after plant.start(), so a signal during setup still takes the default action.
    std::signal(SIGTERM, requestStop);
    Soak soak(plant, seed, minutes);
    return soak.run();
}
