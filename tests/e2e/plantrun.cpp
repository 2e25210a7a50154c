/*
 * Drives an end-to-end run of a whole plant. start creates a test database and one simulated
 * Controller per strand on a free local port, writes the matching TESMARIN.INI, initialises the
 * program, and connects a data module; it must succeed before any other call. createOrder and
 * startOrder prepare an order and send its start command to a strand's controller. checkStored and
 * checkCsv then compare what reached the database or a kelmeval CSV export with the records the
 * controller produced, with expectedOf turning wire units into column values. The remaining
 * helpers wait while the event loop keeps running, run external tools, and inspect processes
 * through /proc.
 */
#include "plantrun.h"

#include "dberror.h"
#include "linecommands.h"
#include "ordercolumns.h"
#include "protocolhandler.h"
#include "strandstation.h"
#include "texttables.h"
#include "udmkelm.h"
#include "vxinit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace
{

// The values a record's row must hold, computed from the controller's wire units.
struct Expected {
    QString stamp; // yyyyMMddHHmmss
    // Column name and expected value pairs, in the order in which the comparisons check them.
    std::vector<std::pair<QString, double>> values;
};

// ZEIT_STD is elapsed hours: for a 100-hour plan with 356400 s remaining, it is 100 - 99 = 1.0.
// Temperatures and currents arrive in tenths, so 1234 becomes 123.4. The forward and reverse
// arrays hold the A positions first and the B positions after them, and "%1" with width 2 and fill
// '0' makes position 1 into "01".
Expected expectedOf(const PlantModel::Record& r, int hours)
{
    Expected e;
    e.stamp = r.stamp.toString(QStringLiteral("yyyyMMddHHmmss"));
    auto& v = e.values;
    v.push_back({QStringLiteral("ZEIT_STD"), hours - r.remaining / 3600.0});
    for (int i = 0; i < PlantModel::Positions; ++i) {
        const QString p = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        v.push_back({"T_" + p, r.temperatures[size_t(i)] / 10.0});
        v.push_back({"I_DRM_" + p + "A", r.forward[size_t(i)] / 10.0});
        v.push_back({"I_DRM_" + p + "B", r.forward[size_t(i + PlantModel::Positions)] / 10.0});
        v.push_back({"I_RRM_" + p + "A", r.reverse[size_t(i)] / 10.0});
        v.push_back({"I_RRM_" + p + "B", r.reverse[size_t(i + PlantModel::Positions)] / 10.0});
    }
    // The sums and voltages are compared as they arrive, without scaling.
    v.push_back({QStringLiteral("I_DRM_SUM"), double(r.sumOne)});
    v.push_back({QStringLiteral("I_RRM_SUM"), double(r.sumTwo)});
    v.push_back({QStringLiteral("U_DRM"), double(r.forwardVoltage)});
    v.push_back({QStringLiteral("U_RRM"), double(r.reverseVoltage)});
    return e;
}

// The bound is a little over half of 0.001. A value that was stored rounded to three or more
// decimals therefore still matches, while a difference of a hundredth does not.
bool same(double a, double b)
{
    // Values travel in tenths and are stored with two (hours with four) decimals.
    return std::abs(a - b) < 0.00051;
}

} // namespace

PlantRun::PlantRun(QObject* parent) : QObject(parent) {}

// Programs started by the launcher are terminated before the launcher and then the data module are
// released, in this order.
PlantRun::~PlantRun()
{
    if (m_launcher)
        m_launcher->terminateAll();
    m_launcher.reset();
    m_dm.reset();
}

// error must point to a string, because every failure writes to it. Each controller is seeded with
// seed + n, so strands behave differently but the same seed repeats a run. Port 0 lets the system
// choose a free port, which is read back later through port().
bool PlantRun::start(double acceleration, quint64 seed, int statusMs, QString* error)
{
    if (!m_app.isValid()) {
        *error = QStringLiteral("no application directory");
        return false;
    }
    m_db = std::make_unique<TestDatabase>();
    if (!m_db->ok()) {
        *error = m_db->error();
        return false;
    }
    for (int n = 1; n <= Strands; ++n) {
        auto* c = new Controller(seed + quint64(n), this);
        if (!c->listen(QHostAddress::LocalHost, 0)) {
            *error = QStringLiteral("controller %1: %2").arg(n).arg(c->errorString());
            return false;
        }
        c->setAcceleration(acceleration);
        // Controllers are children of this object, so those created before a failure are still
        // deleted with it.
        m_controllers.append(c);
    }

    // The configuration the demo's plant has, with the controllers on their free ports.
    const QString app = QDir(m_app.path()).canonicalPath();
    QDir(app).mkpath(QStringLiteral("Config"));
    // The INI is written with CRLF line ends. The database entry comes first, then one program
    // entry per strand.
    QByteArray ini = "[PATH]\r\nKELM412DB=" + m_db->path().toLocal8Bit() + "\r\n[PROGRAMM]\r\n";
    for (int n = 1; n <= Strands; ++n)
        ini += QStringLiteral("Strang%1=DRUX10_&%1\r\n").arg(n).toLatin1();
    ini += "Erfassungsprogramm=kelmline\r\nAuswerteprogramm=kelmeval\r\n";
    for (int n = 1; n <= Strands; ++n) {
        // Each strand's section carries its controller's actual port and the requested status
        // interval in milliseconds.
        ini += QStringLiteral("[DRUX10_%1]\r\nAktiv=true\r\nModulmessplatz=%2\r\n"
                              "IPAdresse=127.0.0.1\r\nPort=%3\r\nStatusFrequenz=%4\r\n"
                              "Timeout=2000\r\n")
                   .arg(n)
                   .arg(moduleStation(n) ? "true" : "false")
                   .arg(m_controllers[n - 1]->port())
                   .arg(statusMs)
                   .toLatin1();
    }
    QFile f(app + "/Config/TESMARIN.INI");
    // A short write counts as a failure just like a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size()) {
        *error = QStringLiteral("configuration not written");
        return false;
    }
    f.close();

    // The children inherit this: no windows on a screen, no message boxes nobody can close,
    // runtime files (locks) of their own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KELM_NOTIFY_STDERR", "1");
    const QString runtime = app + "/run";
    QDir().mkpath(runtime);
    // Qt expects a runtime directory with owner-only permissions.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());

    QDir::setCurrent(app);
    // Like the command-line exports: no window, no single-instance lock.
    static char name[] = "kelmplant";
    // Static, so the argument array outlives this call.
    static char* argv[] = {name, nullptr};
    skipSingleInstanceLock();
    if (!VXInit(1, argv, ProgramKind::Administration)) {
        *error = QStringLiteral("start-up failed");
        return false;
    }
    LoadConfiguration();
    // Strand configurations are read after LoadConfiguration and stored at index n - 1.
    for (int n = 1; n <= Strands; ++n)
        m_configs[n - 1] = StrandConfig::load(identifier(n));
    m_dm = std::make_unique<TDMKELM>(KelmProgram::Administration);
    if (!m_dm->connected()) {
        *error = QStringLiteral("database not reachable");
        return false;
    }
    m_launcher = std::make_unique<Launcher>();
    m_launcher->readConfiguration();
    return true;
}

// Returns the new order's key, or 0 with error set. The dataset is opened on first use, filled
// after insertOrder, and posted. For example, two elements give I_RM_SUM_MAX = 50 * 10 * 2 = 1000,
// and BT_01B_USED to BT_10B_USED are set to 1 only for two-element orders. Module stations get
// generator configuration 1, other strands entry 2.
int PlantRun::createOrder(const OrderPlan& p, QString* error)
{
    try {
        Dataset& ds = m_dm->Auftraege();
        if (!ds.isOpen())
            ds.open();
        m_dm->insertOrder();
        ds.setValue("MESSNR", p.number);
        ds.setValue("CHARGENNR", QStringLiteral("C%1").arg(p.strand));
        ds.setValue("BEDIENER", QStringLiteral("Prüfer"));
        ds.setValue("KOMMENTAR", QStringLiteral("Dauerlauf der ganzen Anlage"));
        ds.setValue("ANZ_ELEMENTE", p.elements);
        ds.setValue("U_AUFDRUCK", 1600.0);
        ds.setValue("PROZ_AUFDRUCK", 80.0);
        ds.setValue("I_RM_MAX", 50.0);
        ds.setValue("I_RM_SUM_MAX", 50.0 * 10 * p.elements);
        ds.setValue("T_VJ", 125.0);
        ds.setValue("R_THJC", 0.1);
        ds.setValue("PELLET",
                    p.strand == 3 ? QStringLiteral("Diode") : QStringLiteral("Thyristor"));
        ds.setValue("GENERATORKONFIG", generatorConfigNames().at(moduleStation(p.strand) ? 1 : 2));
        ds.setValue("DAUER_GESAMT_STD", p.hours);
        ds.setValue("DAUER_1_STD", p.phaseOneHours);
        ds.setValue("SPEICHERFREQ_1_MIN", p.intervalOneMin);
        ds.setValue("SPEICHERFREQ_GESAMT_MIN", p.intervalMin);
        ds.setValue("RESTLAUFZEIT", double(p.hours));
        for (int i = 1; i <= 10; ++i)
            ds.setValue(QStringLiteral("BT_%1B_USED").arg(i, 2, 10, QLatin1Char('0')),
                        p.elements == 2 ? 1 : 0);
        ds.post();
        // Released for its strand in a second save, as the operator does it.
        if (!ds.locate("MESSNR", p.number))
            throw DbError(QStringLiteral("order not found after saving"));
        ds.edit();
        ds.setValue("STATUS", orderStates().at(1));
        ds.setValue("STRANG", identifier(p.strand));
        ds.post();
        TAuftragskopf h;
        // The key is read back through the data module's own lookup rather than from the dataset.
        if (!m_dm->FindOrderByNumber(p.number, h))
            throw DbError(QStringLiteral("order not found"));
        return h.AUFTRAGKEY;
    } catch (const DbError& e) {
        *error = e.text();
        // An edit left open is cancelled so the next order starts from a clean dataset. A failure
        // while cancelling is swallowed so the original error text is the one kept.
        try {
            if (m_dm->Auftraege().isEditing())
                m_dm->Auftraege().cancel();
        } catch (const DbError&) {
        }
        return 0;
    }
}

bool PlantRun::startOrder(int strand, const QString& number, QString* error)
{
    TAuftragskopf h;
    try {
        if (!m_dm->FindOrderByNumber(number, h)) {
            *error = "order " + number + " not found";
            return false;
        }
    } catch (const DbError& e) {
        *error = e.text();
        return false;
    }
    // The order's derived values are recomputed from the stored header. For a status index below
    // 2, the remaining time is set to the full duration.
    StrandStation::RecomputeOrderValues(h);
    if (h.StatusIndex < 2)
        h.RESTLAUFZEIT = h.DAUER_GESAMT_STD;
    const StrandConfig& c = m_configs[strand - 1];
    // The start command is built from the header and the strand configuration; the third argument
    // is true when a rest temperature above 0 is configured.
    const QString command = startCommand(h, c, c.restTemperature > 0);
    Controller& ctl = controller(strand);
    ctl.statusReply(); // brings the controller's time up to now first
    // The command goes through a ProtocolHandler over the controller's plant. Only the reply "S0"
    // counts as accepted, and any other reply is quoted in the error.
    ProtocolHandler panel(ctl.plant());
    const QByteArray reply = panel.reply(command.toLatin1());
    if (reply != "S0") {
        *error = QStringLiteral("%1 refused the start of %2: %3")
                     .arg(identifier(strand), number, QString::fromLatin1(reply));
        return false;
    }
    return true;
}

// Returns false both when no row has the key and when the lookup throws. status and count may be
// null when the caller does not need them.
bool PlantRun::orderRow(int key, QString* status, int* count)
{
    TAuftragskopf h;
    try {
        if (!m_dm->FindOrderByKey(key, h))
            return false;
    } catch (const DbError&) {
        return false;
    }
    if (status)
        *status = orderStates().value(h.StatusIndex);
    if (count)
        *count = h.ANZAHLDATENSAETZE;
    return true;
}

QString PlantRun::describe(const Order& o) const
{
    return QStringLiteral("%1 order %2 (key %3)")
        .arg(identifier(o.plan.strand), o.plan.number)
        .arg(o.key);
}

// Sorts a copy and collapses runs of consecutive numbers: {7, 3, 4, 5, 9, 10} gives "3-5, 7,
// 9-10". A repeated number breaks a run, so {3, 3} gives "3, 3".
QString PlantRun::numberRanges(QVector<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    QStringList parts;
    for (int i = 0; i < numbers.size();) {
        int j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        parts << (j == i ? QString::number(numbers[i])
                         : QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

// Checks one order's stored rows against the produced records and returns a list of faults; an
// empty list means everything matched. t may be null, and otherwise only accumulates counts.
QStringList PlantRun::checkStored(const Order& o, Tally* t)
{
    QStringList faults;
    const QString who = describe(o);
    OrderColumns cols;
    try {
        cols = m_dm->readOrderColumns(o.key);
    } catch (const DbError& e) {
        return {who + ": records not readable: " + e.text()};
    }
    QHash<int, int> rowOf;
    QVector<int> doubled, foreign, missing, differing;
    QHash<int, const PlantModel::Record*> produced;
    for (const PlantModel::Record& r : o.records)
        produced.insert(r.number, &r);
    // rowOf keeps the first row of each record number. Every later row with the same number counts
    // as doubled, and numbers the controller never produced count as foreign.
    for (int row = 0; row < cols.rowCount(); ++row) {
        const int n = cols.satzNr[size_t(row)];
        if (rowOf.contains(n))
            doubled << n;
        else
            rowOf.insert(n, row);
        if (!produced.contains(n))
            foreign << n;
    }
    QString firstDifference;
    for (const PlantModel::Record& r : o.records) {
        const auto at = rowOf.constFind(r.number);
        if (at == rowOf.constEnd()) {
            missing << r.number;
            continue;
        }
        const int row = *at;
        const Expected e = expectedOf(r, o.plan.hours);
        QString diff;
        // The stored milliseconds are read as UTC, turning the stored wall-clock time back into
        // the controller's stamp.
        const QString stamp = QDateTime::fromMSecsSinceEpoch(cols.zeitpunkt[size_t(row)], Qt::UTC)
                                  .toString(QStringLiteral("yyyyMMddHHmmss"));
        if (stamp != e.stamp)
            diff = QStringLiteral("ZEITPUNKT %1, produced %2").arg(stamp, e.stamp);
        // Only the first differing value of a record is reported. firstDifference keeps the text
        // of the first differing record only.
        for (const auto& [name, value] : e.values) {
            if (!diff.isEmpty())
                break;
            const double stored = cols.column(name)[size_t(row)];
            if (!same(stored, value))
                diff = QStringLiteral("%1 %2, produced %3").arg(name).arg(stored).arg(value);
        }
        if (!diff.isEmpty()) {
            differing << r.number;
            if (firstDifference.isEmpty())
                firstDifference = QStringLiteral("record %1: %2").arg(r.number).arg(diff);
        }
    }
    if (!missing.isEmpty())
        faults << who + ": produced but not in the database: " + numberRanges(missing);
    if (!doubled.isEmpty())
        faults << who + ": stored more than once: " + numberRanges(doubled);
    if (!foreign.isEmpty())
        faults << who + ": stored but never produced: " + numberRanges(foreign);
    if (!differing.isEmpty())
        faults << who + ": stored with other values: " + numberRanges(differing) + " (" +
                      firstDifference + ")";
    QString status;
    int count = -1;
    // ANZAHLDATENSAETZE must equal the number of the last produced record, or 0 when none was
    // produced.
    if (!orderRow(o.key, &status, &count))
        faults << who + ": order row not readable";
    else if (count != (o.records.isEmpty() ? 0 : o.records.last().number))
        faults << who + QStringLiteral(": ANZAHLDATENSAETZE %1, the controller produced %2")
                            .arg(count)
                            .arg(o.records.isEmpty() ? 0 : o.records.last().number);
    if (t) {
        ++t->orders;
        t->expected += o.records.size();
        t->stored += cols.rowCount();
        t->lost += missing.size();
        t->doubled += doubled.size();
        t->foreign += foreign.size();
        t->differing += differing.size();
    }
    return faults;
}

// Compares a CSV export line by line with the produced records. With complete false, records after
// the last matched line are not reported, so an export of an order still running passes. rows, if
// given, receives the count of non-empty data lines.
QStringList PlantRun::checkCsv(const Order& o, const QString& csvPath, bool complete, int* rows)
{
    const QString who = describe(o) + ", export " + QDir(m_app.path()).relativeFilePath(csvPath);
    QFile f(csvPath);
    if (!f.open(QIODevice::ReadOnly))
        return {who + ": not readable"};
    // Titles, an empty line, then one line per record.
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 2)
        return {who + ": no title line"};
    const QStringList titles = QString::fromLatin1(lines[0]).trimmed().split(QLatin1Char(';'));
    std::vector<Expected> expected;
    for (const PlantModel::Record& r : o.records)
        expected.push_back(expectedOf(r, o.plan.hours));
    // The first difference of a line from a record, empty when it is that record.
    const auto differenceFrom = [&](const QStringList& fields, size_t record) -> QString {
        if (fields.size() != titles.size())
            return QStringLiteral("%1 fields").arg(fields.size());
        for (const auto& [name, value] : expected[record].values) {
            const int c = titles.indexOf(name);
            if (c < 0)
                continue; // a column the export does not carry
            // Decimal commas are read as points. Columns missing from the titles are skipped,
            // while a line with a different field count never matches.
            const double read =
                QString(fields[c]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            if (!same(read, value))
                return QStringLiteral("%1 %2, produced %3").arg(name, fields[c]).arg(value);
        }
        return QString();
    };

    QStringList faults;
    QVector<int> missing, strange;
    QString firstStrange;
    // Index of the record the next line should be.
    size_t next = 0; // the record the next line should be
    int count = 0;
    for (int i = 2; i < lines.size(); ++i) {
        const QString line = QString::fromLatin1(lines[i]).trimmed();
        if (line.isEmpty())
            continue;
        ++count;
        const QStringList fields = line.split(QLatin1Char(';'));
        if (next < expected.size() && differenceFrom(fields, next).isEmpty()) {
            ++next;
            continue;
        }
        // Records left out before this line?
        size_t later = next + 1;
        while (later < expected.size() && !differenceFrom(fields, later).isEmpty())
            ++later;
        if (later < expected.size()) {
            for (size_t k = next; k < later; ++k)
                missing << o.records[int(k)].number;
            next = later + 1;
            continue;
        }
        // A line matching no remaining record is listed by its 1-based number among the data
        // lines.
        strange << count;
        if (firstStrange.isEmpty()) {
            firstStrange = next < expected.size()
                               ? QStringLiteral("line %1 should be record %2: %3")
                                     .arg(count)
                                     .arg(o.records[int(next)].number)
                                     .arg(differenceFrom(fields, next))
                               : QStringLiteral("line %1 after the last record").arg(count);
        }
    }
    if (complete) {
        for (size_t k = next; k < expected.size(); ++k)
            missing << o.records[int(k)].number;
    }
    if (rows)
        *rows = count;
    if (!missing.isEmpty())
        faults << who + ": records missing: " + numberRanges(missing);
    if (!strange.isEmpty())
        faults << who +
                      ": data lines that are no record of the order (doubled, out of order or "
                      "other values): " +
                      numberRanges(strange) + " (" + firstStrange + ")";
    return faults;
}

// Runs kelmeval from this program's directory in the application directory. The wait keeps the
// event loop running, so the controllers go on serving. A run past timeoutMs is killed and
// reported in err, and a crash gives code -1.
PlantRun::ExportRun PlantRun::exportCsv(const QString& number, const QString& csvPath,
                                        int timeoutMs)
{
    ExportRun run;
    QProcess p;
    p.setWorkingDirectory(m_app.path());
    p.start(QCoreApplication::applicationDirPath() + "/kelmeval",
            {"--export", number, "--csv", csvPath});
    if (!p.waitForStarted(10000)) {
        run.err = p.errorString();
        return run;
    }
    waitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        run.err = QStringLiteral("no end within %1 ms").arg(timeoutMs);
        return run;
    }
    run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    run.err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return run;
}

// Polls the condition every 50 ms while handling events. It returns true as soon as the condition
// holds and false once more than timeoutMs have passed.
bool PlantRun::waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return false;
        waitMs(50);
    }
    return true;
}

// A local event loop keeps timers and sockets working during the wait.
void PlantRun::waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Reads the resident set size, in kB, from the VmRSS line of /proc/<pid>/status. It returns -1
// when the file or the line is missing.
qint64 PlantRun::rssKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool PlantRun::alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    // The state letter follows ") " after the command name. The last parenthesis is searched
    // because the name itself may contain one, and a zombie (state Z) counts as not alive.
    const int close = s.lastIndexOf(')');
    return close > 0 && s.mid(close + 2, 1) != "Z";
}

// Runs Firebird's gfix as SYSDBA with the given arguments followed by the database path. It
// returns the exit code, or -1 when gfix does not start, runs past 60 s, or crashes.
int PlantRun::gfix(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("gfix"),
            QStringList{"-user", "SYSDBA"} + args + QStringList{databasePath()});
    if (!p.waitForStarted(10000))
        return -1;
    waitFor([&] { return p.state() == QProcess::NotRunning; }, 60000);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
