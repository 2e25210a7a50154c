// The whole plant as it runs: four strand programs, started and ended by the administration
// program's launcher, record four orders from four accelerated controllers into one embedded
// database while the evaluation program exports a running order; afterwards every record each
// controller produced is in the database exactly once with its values, every order has its
// final state, and each order's export holds exactly its records.
#include "plantrun.h"
#include "texttables.h"

#include <QtTest>
#include <csignal>

namespace
{
constexpr double Acceleration = 1800; // half an hour a second
constexpr int StatusMs = 1000;

QString commandLineOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll()).replace(QChar('\0'), QChar(' ')).trimmed();
}

} // namespace

class TestE2ePlant : public QObject
{
    Q_OBJECT
public:
    explicit TestE2ePlant(PlantRun& plant) : m_plant(plant) {}

private:
    PlantRun& m_plant;
    QList<PlantRun::Order> m_orders;
    qint64 m_pids[PlantRun::Strands] = {};

    QString csv(const QString& name) const { return m_plant.appPath() + "/Export/" + name; }

    int storedCount(const PlantRun::Order& o)
    {
        int count = 0;
        m_plant.orderRow(o.key, nullptr, &count);
        return count;
    }

private slots:
    void initTestCase() { QVERIFY(QDir().mkpath(m_plant.appPath() + "/Export")); }

    void launcherStartsStrandPrograms()
    {
        Launcher& l = m_plant.launcher();
        for (int n = 1; n <= PlantRun::Strands; ++n) {
            QVERIFY(l.strandActive(n));
            l.toggleStrand(n);
            QVERIFY2(l.strandRunning(n), qPrintable(PlantRun::identifier(n)));
            m_pids[n - 1] = l.strandProcessId(n);
        }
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
            QVERIFY2(o.key > 0, qPrintable(error));
            QString status;
            QVERIFY(m_plant.orderRow(o.key, &status, nullptr));
            QCOMPARE(status, QStringLiteral("Freigegeben"));
            m_orders << o;
        }
        for (const PlantRun::Order& o : m_orders) {
            QString error;
            QVERIFY2(m_plant.startOrder(o.plan.strand, o.plan.number, &error), qPrintable(error));
        }
        // The strand programs pick the orders up from the controllers' status.
        for (const PlantRun::Order& o : m_orders) {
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
            QTRY_VERIFY2_WITH_TIMEOUT(storedCount(o) >= 20, qPrintable(o.plan.number), 60000);
            const int before = storedCount(o);
            const QString file = csv(QString("running-%1.csv").arg(o.plan.strand));
            const PlantRun::ExportRun r = m_plant.exportCsv(o.plan.number, file);
            QVERIFY2(r.code == 0, qPrintable(o.plan.number + ": " + r.err));
            // Still recording when the export was written.
            QCOMPARE(c.runState(), int(PlantModel::Running));
            PlantRun::Order now = o;
            now.records = c.records();
            int rows = 0;
            const QStringList faults = m_plant.checkCsv(now, file, false, &rows);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
            QVERIFY2(rows >= before, qPrintable(QString("%1: %2 lines, %3 stored before")
                                                    .arg(o.plan.number)
                                                    .arg(rows)
                                                    .arg(before)));
            QVERIFY2(r.out.contains(QString(": %1 Datensätze").arg(rows)), qPrintable(r.out));
            qInfo("%s: exported %d records while %d were produced", qPrintable(o.plan.number), rows,
                  int(c.records().size()));
        }
    }

    void everyOrderRunsToItsEnd()
    {
        QCOMPARE(m_orders.size(), PlantRun::Strands);
        for (PlantRun::Order& o : m_orders) {
            Controller& c = m_plant.controller(o.plan.strand);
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
        for (int n = 1; n <= PlantRun::Strands; ++n) {
            QVERIFY2(PlantRun::alive(m_pids[n - 1]),
                     "a strand program ended on its own during the run");
            l.toggleStrand(n);
        }
        for (int n = 1; n <= PlantRun::Strands; ++n) {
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
            faults << m_plant.checkCsv(o, file, true, &rows);
            if (rows > o.records.size())
                faults << QString("%1: %2 lines for %3 records")
                              .arg(o.plan.number)
                              .arg(rows)
                              .arg(o.records.size());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PlantRun plant;
    QString error;
    if (!plant.start(Acceleration, 412, StatusMs, &error)) {
        std::fprintf(stderr, "plant not set up: %s\n", qPrintable(error));
        return 1;
    }
    TestE2ePlant test(plant);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_plant.moc"
