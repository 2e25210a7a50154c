// The whole plant as it runs: four strand programs, started and ended by the administration
// program's launcher, record four orders from four accelerated controllers into one embedded
// database while the evaluation program's windows follow the running orders and its command
// line exports them; afterwards every record each controller produced is in the database
// exactly once with its values, every order has its final state, and each order's export holds
// exactly its records.
#include "evalprogram.h"
#include "foauswertung.h"
#include "kelmchart.h"
#include "orderpicker.h"
#include "plantrun.h"
#include "rawdatamodel.h"
#include "texttables.h"
#include "udmkelm.h"
#include "uforohdatenansicht.h"
#include "vxlib_notify.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <csignal>

namespace
{
// Passed to PlantRun::start in main as the controllers' time factor, so the orders below run to
// their end within the slots' timeouts of at most a few minutes.
constexpr double Acceleration = 1800; // half an hour a second
constexpr int StatusMs = 1000;

// Linux keeps a process's arguments in /proc/<pid>/cmdline, each ending in a NUL byte. Replacing
// the NULs with spaces and trimming turns "a\0b\0" into "a b". An unreadable file, as for an ended
// process, yields an empty string, which then fails the suffix check in
// launcherStartsStrandPrograms.
QString commandLineOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll()).replace(QChar('\0'), QChar(' ')).trimmed();
}

// NaN never compares equal to itself, so a plain == would report two NaN values as a mismatch. Any
// other pair must be exactly equal.
bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// What the evaluation windows show against the order's rows in the database read right after:
// the shown records must be the first stored ones, each chart series must hold one point per
// shown record ending on the newest one, and the raw data grid must end on the newest record.
QStringList compareShown(EvalProgram& eval, const OrderColumns& db, const QString& who)
{
    QStringList faults;
    const OrderColumns& shown = eval.order.columns();
    const int n = shown.rowCount();
    // Nothing shown is a fault of its own, and the row checks below would otherwise pass
    // vacuously.
    if (n == 0)
        return {who + ": no records shown"};
    // Shown rows are matched by position against the first stored rows, so more shown than stored
    // can never match.
    if (n > db.rowCount())
        return {who + QString(": %1 records shown, only %2 stored").arg(n).arg(db.rowCount())};
    // Rows are compared in order. The first wrong record number or value returns at once, because
    // every later row would report the same shift.
    for (int r = 0; r < n; ++r) {
        if (shown.satzNr[size_t(r)] != db.satzNr[size_t(r)]) {
            faults << who + QString(": row %1 shows record %2, stored is %3")
                                .arg(r)
                                .arg(shown.satzNr[size_t(r)])
                                .arg(db.satzNr[size_t(r)]);
            return faults;
        }
        for (int c = 0; c < OrderColumns::NumericCount; ++c) {
            if (!sameValue(shown.values[size_t(c)][size_t(r)], db.values[size_t(c)][size_t(r)])) {
                faults << who + QString(": record %1 shows %2 %3, stored %4")
                                    .arg(db.satzNr[size_t(r)])
                                    .arg(OrderColumns::numericNames().at(c))
                                    .arg(shown.values[size_t(c)][size_t(r)])
                                    .arg(db.values[size_t(c)][size_t(r)]);
                return faults;
            }
        }
    }
    // The first n rows matched, so row n - 1 of the database is the newest shown record. Every
    // chart and grid check below is taken against that row.
    const int newest = db.satzNr[size_t(n - 1)];
    // Each point's key is this hour value, compared exactly below. A series that ends at record 12
    // must have its last key equal to that record's stored ZEIT_STD.
    const double hours = db.column(QStringLiteral("ZEIT_STD"))[size_t(n - 1)];

    // The voltage chart and every position chart are checked; disabled charts and inactive series
    // are skipped.
    QList<KelmChart*> charts{eval.window.SpannungChart()};
    for (KelmChart* c : eval.window.positionCharts())
        charts << c;
    int series = 0;
    for (KelmChart* c : charts) {
        if (!c->chartEnabled())
            continue;
        for (int i = 0; i < c->seriesCount(); ++i) {
            if (!c->seriesActive(i))
                continue;
            ++series;
            const QString column = c->seriesColumn(i);
            const auto data = c->series(i)->data();
            // An empty column means the series names a column the records do not have. It is
            // reported and skipped, because indexing it would read past the end.
            if (db.column(column).empty()) {
                faults << who + QString(": chart %1 draws %2, no column of the records")
                                    .arg(c->objectName(), column);
                continue;
            }
            const double value = db.column(column)[size_t(n - 1)];
            if (data->size() != n)
                faults << who + QString(": chart %1 %2 has %3 points for %4 records")
                                    .arg(c->objectName(), column)
                                    .arg(data->size())
                                    .arg(n);
            else if ((data->constEnd() - 1)->key != hours ||
                     !sameValue((data->constEnd() - 1)->value, value))
                faults << who + QString(": chart %1 %2 ends at (%3, %4), record %5 is (%6, %7)")
                                    .arg(c->objectName(), column)
                                    .arg((data->constEnd() - 1)->key)
                                    .arg((data->constEnd() - 1)->value)
                                    .arg(newest)
                                    .arg(hours)
                                    .arg(value);
        }
    }
    // Counting the drawn series keeps the chart check from passing when every chart or series is
    // switched off.
    if (series < 3)
        faults << who + QString(": only %1 chart series drawn").arg(series);

    const RawDataModel* m = eval.raw->model();
    // The grid's column order comes from RawDataModel::columns, so columns are looked up by name
    // rather than by a fixed index.
    const QStringList names = [] {
        QStringList all;
        for (const RawDataModel::Column& c : RawDataModel::columns())
            all << c.name;
        return all;
    }();
    const int last = m->rowCount() - 1;
    if (m->rowCount() != n)
        faults << who + QString(": raw data grid has %1 rows for %2 records")
                            .arg(m->rowCount())
                            .arg(n);
    else if (m->data(m->index(last, int(names.indexOf("SATZNR")))).toString() !=
             QString::number(newest))
        faults << who + QString(": raw data grid's last row is record %1, newest is %2")
                            .arg(m->data(m->index(last, int(names.indexOf("SATZNR")))).toString())
                            .arg(newest);
    else {
        // The values are read through ValueRole and compared numerically, so display formatting
        // cannot cause a mismatch. The fault message still shows the display text.
        for (const char* name : {"ZEIT_STD", "T_01", "I_DRM_01A", "U_RRM"}) {
            const int col = int(names.indexOf(QLatin1String(name)));
            const double value = db.column(QLatin1String(name))[size_t(n - 1)];
            if (!sameValue(m->data(m->index(last, col), RawDataModel::ValueRole).toDouble(), value))
                faults << who + QString(": raw data grid shows record %1 %2 %3, stored %4")
                                    .arg(newest)
                                    .arg(QLatin1String(name))
                                    .arg(m->data(m->index(last, col)).toString())
                                    .arg(value);
        }
    }
    return faults;
}

} // namespace

// QtTest runs the private slots in declaration order, and each one builds on the state left by the
// earlier ones. The slots that read m_orders first check that it holds all four orders, so they
// fail at once if ordersCreatedReleasedAndStarted failed.
class TestE2ePlant : public QObject
{
    Q_OBJECT
public:
    explicit TestE2ePlant(PlantRun& plant) : m_plant(plant) {}

private:
    // Owned by main, where it is started before any slot runs.
    PlantRun& m_plant;
    // Filled with keys and plans by ordersCreatedReleasedAndStarted. everyOrderRunsToItsEnd later
    // sets each order's final records, and the last two slots compare against those records.
    QList<PlantRun::Order> m_orders;
    // Entry n - 1 holds the process id of strand n. It is set when the launcher starts the strand
    // and checked again after the launcher ends it.
    qint64 m_pids[PlantRun::Strands] = {};

    // The directory is created by initTestCase.
    QString csv(const QString& name) const { return m_plant.appPath() + "/Export/" + name; }

    // orderRow's own result is ignored; the count starts at zero before the call.
    int storedCount(const PlantRun::Order& o)
    {
        int count = 0;
        m_plant.orderRow(o.key, nullptr, &count);
        return count;
    }

private slots:
    void initTestCase() { QVERIFY(QDir().mkpath(m_plant.appPath() + "/Export")); }

    // Each strand must be enabled in the launcher before it is toggled. The toggle must leave it
    // running, and the process id is recorded for the later checks.
    void launcherStartsStrandPrograms()
    {
        Launcher& l = m_plant.launcher();
        for (int n = 1; n <= PlantRun::Strands; ++n) {
            QVERIFY(l.strandActive(n));
            l.toggleStrand(n);
            QVERIFY2(l.strandRunning(n), qPrintable(PlantRun::identifier(n)));
            m_pids[n - 1] = l.strandProcessId(n);
        }
        // The process's command line must end in the strand program's name followed by the
        // strand's identifier. This confirms the launcher started the right program for that
        // strand.
        for (int n = 1; n <= PlantRun::Strands; ++n) {
            QTRY_VERIFY(
                commandLineOf(m_pids[n - 1]).endsWith("kelmline " + PlantRun::identifier(n)));
            // Each strand program finds its own controller.
            QTRY_VERIFY2_WITH_TIMEOUT(m_plant.controller(n).hasClient(),
                                      qPrintable(PlantRun::identifier(n)), 30000);
        }
    }

    void ordersCreatedReleasedAndStarted()
    {
        const PlantRun::OrderPlan plans[] = {
            {1, "E2E-1 Modul", 24, 2, 5, 10, 2},
            {2, "E2E-2", 20, 1, 5, 10, 1},
            {3, "E2E-3 Diode", 22, 2, 5, 10, 1},
            {4, "E2E-4", 28, 4, 10, 15, 1},
        };
        for (const PlantRun::OrderPlan& p : plans) {
            QString error;
            PlantRun::Order o;
            o.plan = p;
            o.key = m_plant.createOrder(p, &error);
            // A key that is zero or less is a failure, and error then carries the reason.
            QVERIFY2(o.key > 0, qPrintable(error));
            QString status;
            QVERIFY(m_plant.orderRow(o.key, &status, nullptr));
            QCOMPARE(status, QStringLiteral("Freigegeben"));
            m_orders << o;
        }
        // The orders are started only after all four were created and found released.
        for (const PlantRun::Order& o : m_orders) {
            QString error;
            QVERIFY2(m_plant.startOrder(o.plan.strand, o.plan.number, &error), qPrintable(error));
        }
        // The strand programs pick the orders up from the controllers' status.
        for (const PlantRun::Order& o : m_orders) {
            // QTRY re-evaluates the lambda on each retry, so every attempt reads the order's row
            // from the database afresh.
            QTRY_VERIFY2_WITH_TIMEOUT(
                [&] {
                    QString status;
                    return m_plant.orderRow(o.key, &status, nullptr) &&
                           status == QStringLiteral("Versuch läuft");
                }(),
                qPrintable(o.plan.number), 20000);
        }
    }

    // The evaluation program exports orders while their strands record: each file holds the
    // first records of its order, in order, and no more than the controller had produced.
    void exportWhileRecording()
    {
        QCOMPARE(m_orders.size(), PlantRun::Strands);
        for (const PlantRun::Order& o : m_orders) {
            Controller& c = m_plant.controller(o.plan.strand);
            // At least 20 stored records are awaited so the export has something to compare. The
            // count read next is a lower bound for the file's lines.
            QTRY_VERIFY2_WITH_TIMEOUT(storedCount(o) >= 20, qPrintable(o.plan.number), 60000);
            const int before = storedCount(o);
            const QString file = csv(QString("running-%1.csv").arg(o.plan.strand));
            const PlantRun::ExportRun r = m_plant.exportCsv(o.plan.number, file);
            QVERIFY2(r.code == 0, qPrintable(o.plan.number + ": " + r.err));
            // Still recording when the export was written.
            QCOMPARE(c.runState(), int(PlantModel::Running));
            // The controller's records are taken after the export. Any line in the file therefore
            // has a record to match, and the file cannot hold more than this snapshot. checkCsv is
            // passed false here, unlike the final check's true.
            PlantRun::Order now = o;
            now.records = c.records();
            int rows = 0;
            const QStringList faults = m_plant.checkCsv(now, file, false, &rows);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
            QVERIFY2(rows >= before, qPrintable(QString("%1: %2 lines, %3 stored before")
                                                    .arg(o.plan.number)
                                                    .arg(rows)
                                                    .arg(before)));
            // The export's console output must report the same line count that checkCsv found.
            QVERIFY2(r.out.contains(QString(": %1 Datensätze").arg(rows)), qPrintable(r.out));
            qInfo("%s: exported %d records while %d were produced", qPrintable(o.plan.number), rows,
                  int(c.records().size()));
        }
    }

    // The evaluation program, its windows made as it makes them, opens each running order and
    // is refreshed twice while the strand records: by the main window's "aktualisieren" and by
    // the raw data window's "Neu laden". Each time it shows exactly the records stored when it
    // read them: the database is read just before and just after, and the windows must show
    // the first stored records, no fewer than before and no more than after.
    void evaluationFollowsRunningOrders()
    {
        QCOMPARE(m_orders.size(), PlantRun::Strands);
        QStringList boxes;
        // Restores the notify handlers captured at this point on every exit, including the early
        // returns of failed QVERIFYs. The program's later tests then get the handlers back.
        const auto restore = qScopeGuard([handlers = notify()] { notify() = handlers; });
        // Message boxes and errors are collected instead of shown. This keeps them from blocking
        // the test, and any one of them fails the current step below.
        notify().messageBox = [&boxes](BoxKind, const QString& t) { boxes << t; };
        notify().showError = [&boxes](const QString& t) { boxes << t; };
        // The windows read through their own evaluation connection, separate from the one that
        // rows below reads with.
        TDMKELM dm(KelmProgram::Evaluation);
        QVERIFY(dm.connected());
        EvalProgram eval(dm);
        eval.window.resize(1600, 1000);
        eval.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&eval.window));
        // Beside the main window, as the operator keeps it open ("Rohdaten" opens it modal).
        eval.raw->show();
        // The reload button is found through its action's text. Clicking the button drives it the
        // way an operator does.
        QAction* reload = nullptr;
        for (QAction* a : eval.raw->KNGDBNavigator1->actions())
            if (a->text() == QStringLiteral("Neu laden"))
                reload = a;
        QVERIFY(reload);
        auto* reloadButton =
            qobject_cast<QToolButton*>(eval.raw->KNGDBNavigator1->widgetForAction(reload));
        QVERIFY(reloadButton);

        // Each call reads the order's rows afresh, so the count moves while the strand records.
        const auto rows = [this](const PlantRun::Order& o) {
            return m_plant.dm().readOrderColumns(o.key).rowCount();
        };
        for (const PlantRun::Order& o : m_orders) {
            const QString who = PlantRun::identifier(o.plan.strand) + " order " + o.plan.number;
            int shownBefore = 0;
            // The steps run in this order for each order: choosing the order first, then the main
            // window's refresh, then the raw data reload.
            const std::pair<const char*, std::function<void()>> steps[] = {
                {"chosen", [&] { eval.window.LookupAuftrag->choose(o.plan.number); }},
                {"aktualisieren", [&] { eval.window.BitBtn4->click(); }},
                {"Neu laden", [&] { reloadButton->click(); }},
            };
            for (const auto& [step, act] : steps) {
                // More records than shown so far must be stored first.
                QTRY_VERIFY2_WITH_TIMEOUT(rows(o) >= shownBefore + 3,
                                          qPrintable(QString("%1: %2 stored, %3 shown")
                                                         .arg(who)
                                                         .arg(rows(o))
                                                         .arg(shownBefore)),
                                          30000);
                // The database is read just before and just after the step, so the rows the
                // windows read lie between the two counts.
                const int before = rows(o);
                act();
                const OrderColumns after = m_plant.dm().readOrderColumns(o.key);
                const QString at = QString("%1, %2 (%3 stored before, %4 after)")
                                       .arg(who, QLatin1String(step))
                                       .arg(before)
                                       .arg(after.rowCount());
                QVERIFY2(boxes.isEmpty(), qPrintable(at + ": " + boxes.join('\n')));
                QCOMPARE(eval.window.LookupAuftrag->currentText(), o.plan.number);
                const int shown = eval.order.columns().rowCount();
                // With 40 stored before and 45 after, the step may show anything from 40 up, but
                // never 40 or fewer if 40 were shown already. compareShown catches showing more
                // than were stored after.
                QVERIFY2(shown >= before && shown > shownBefore,
                         qPrintable(QString("%1: %2 records shown, %3 before").arg(at).arg(shown)
                                        .arg(shownBefore)));
                QStringList faults = compareShown(eval, after, at);
                // The list is cut to six faults plus a count, which keeps the failure message
                // readable when many chart series disagree.
                if (faults.size() > 6)
                    faults = faults.mid(0, 6) << QString("... %1 more").arg(faults.size() - 6);
                QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
                // Still recording: the refresh followed a running order.
                QCOMPARE(m_plant.controller(o.plan.strand).runState(), int(PlantModel::Running));
                qInfo("%s: %d records shown", qPrintable(at), shown);
                shownBefore = shown;
            }
        }
    }

    void everyOrderRunsToItsEnd()
    {
        QCOMPARE(m_orders.size(), PlantRun::Strands);
        for (PlantRun::Order& o : m_orders) {
            Controller& c = m_plant.controller(o.plan.strand);
            // The controller must reach its end within two minutes. Its last record must then
            // carry the end event.
            QTRY_VERIFY2_WITH_TIMEOUT(c.runState() == PlantModel::Ended, qPrintable(o.plan.number),
                                      120000);
            o.records = c.records();
            QVERIFY(!o.records.isEmpty());
            QCOMPARE(o.records.last().event, int(PlantModel::EventEnd));
            // The strand program fetches the rest and ends the order in the database.
            QTRY_VERIFY2_WITH_TIMEOUT(
                [&] {
                    QString status;
                    int count = 0;
                    // The database must show the order ended by the plant and hold as many records
                    // as the number of the controller's last record. If the last record is number
                    // 240, the count must be 240.
                    return m_plant.orderRow(o.key, &status, &count) &&
                           status == QStringLiteral("Beendet Anlage") &&
                           count == o.records.last().number;
                }(),
                qPrintable(QString("%1: %2 of %3 records, state %4")
                               .arg(o.plan.number)
                               .arg(storedCount(o))
                               .arg(o.records.last().number)
                               .arg([&] {
                                   QString s;
                                   m_plant.orderRow(o.key, &s, nullptr);
                                   return s;
                               }())),
                60000);
        }
    }

    void launcherEndsStrandPrograms()
    {
        Launcher& l = m_plant.launcher();
        // A strand program that is already gone fails the check, so a crash during the run is not
        // taken for a stop by the launcher. The second toggle asks the launcher to stop the
        // strand.
        for (int n = 1; n <= PlantRun::Strands; ++n) {
            QVERIFY2(PlantRun::alive(m_pids[n - 1]),
                     "a strand program ended on its own during the run");
            l.toggleStrand(n);
        }
        for (int n = 1; n <= PlantRun::Strands; ++n) {
            // The launcher must report the strand stopped and the recorded process must no longer
            // exist.
            QTRY_VERIFY(!l.strandRunning(n));
            QVERIFY(!PlantRun::alive(m_pids[n - 1]));
        }
    }

    void everyRecordStoredOnce()
    {
        QCOMPARE(m_orders.size(), PlantRun::Strands);
        QStringList faults;
        for (const PlantRun::Order& o : m_orders) {
            // Nothing moved after the programs ended.
            QCOMPARE(m_plant.controller(o.plan.strand).records().size(), o.records.size());
            PlantRun::Tally t;
            // Faults from every order are collected before the single check, so one run reports
            // all four orders.
            faults << m_plant.checkStored(o, &t);
            qInfo("%s: %d records produced, %d stored", qPrintable(o.plan.number), t.expected,
                  t.stored);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void finalExportsHoldExactlyTheirRecords()
    {
        QCOMPARE(m_orders.size(), PlantRun::Strands);
        QStringList faults;
        for (const PlantRun::Order& o : m_orders) {
            const QString file = csv(QString("final-%1.csv").arg(o.plan.strand));
            const PlantRun::ExportRun r = m_plant.exportCsv(o.plan.number, file);
            QVERIFY2(r.code == 0, qPrintable(o.plan.number + ": " + r.err));
            int rows = 0;
            // The final check is passed true, unlike the check of the running export.
            faults << m_plant.checkCsv(o, file, true, &rows);
            // The order's export may not hold more lines than the order has records.
            if (rows > o.records.size())
                faults << QString("%1: %2 lines for %3 records")
                              .arg(o.plan.number)
                              .arg(rows)
                              .arg(o.records.size());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

// The plant must be running before the tests start. If it cannot be set up, the program prints why
// and returns 1 without running any slot.
int main(int argc, char** argv)
{
    // The evaluation windows are made in this process.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PlantRun plant;
    QString error;
    if (!plant.start(Acceleration, 412, StatusMs, &error)) {
        std::fprintf(stderr, "plant not set up: %s\n", qPrintable(error));
        return 1;
    }
    TestE2ePlant test(plant);
    // Runs the private slots in declaration order against the one running plant.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_plant.moc"
