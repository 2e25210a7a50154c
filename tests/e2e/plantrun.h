#pragma once
// The whole plant on one machine: an application directory with its configuration, one
// embedded database, four simulated controllers on free ports served by this process, and the
// administration program's launcher starting and ending the real strand programs. Orders are
// created and released through the data module and started at the controllers' panels with
// the start command the strand program sends ("Laden + Starten" cannot be pressed in another
// process). Checks compare the database and kelmeval's exports with the controllers' own
// record stores and name strand, order and record numbers where they differ.
#include "controller.h"
#include "launcher.h"
#include "strandconfig.h"
#include "testdatabase.h"

#include <QObject>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class TDMKELM;

class PlantRun : public QObject
{
    Q_OBJECT
public:
    static constexpr int Strands = 4;

    struct OrderPlan {
        int strand = 1;
        QString number;
        int hours = 24;        // DAUER_GESAMT_STD
        int phaseOneHours = 2; // DAUER_1_STD
        int intervalOneMin = 5;
        int intervalMin = 10;
        int elements = 1; // 2 only on module stations (strands 1 and 2)
    };

    struct Order {
        OrderPlan plan;
        int key = 0;
        // The controller's records of the order, taken before it was signed off.
        QVector<PlantModel::Record> records;
    };

    // Per strand over all its orders.
    struct Tally {
        int orders = 0;
        int expected = 0;
        int stored = 0;
        int lost = 0;
        int doubled = 0;
        int foreign = 0;   // in the database but never produced by the controller
        int differing = 0; // stored with other values than produced
    };

    struct ExportRun {
        int code = -1;
        QString out, err;
    };

    explicit PlantRun(QObject* parent = nullptr);
    ~PlantRun() override;

    // Creates database, controllers and configuration, makes the application directory the
    // current one and runs the programs' common start-up there. statusMs is "StatusFrequenz".
    bool start(double acceleration, quint64 seed, int statusMs, QString* error);

    QString appPath() const { return m_app.path(); }
    QString databasePath() const { return m_db ? m_db->path() : QString(); }
    Controller& controller(int strand) { return *m_controllers[strand - 1]; }
    Launcher& launcher() { return *m_launcher; }
    TDMKELM& dm() { return *m_dm; }
    static QString identifier(int strand) { return QStringLiteral("DRUX10_%1").arg(strand); }
    static bool moduleStation(int strand) { return strand <= 2; }

    // A new order through the data module, then released for its strand, as the order editor
    // saves it; returns its key (0 and error on failure).
    int createOrder(const OrderPlan& plan, QString* error);
    // The start command for the order, built as "Laden + Starten" builds it, carried out by
    // the strand's controller.
    bool startOrder(int strand, const QString& number, QString* error);

    // The order's row: its STATUS text and ANZAHLDATENSAETZE; false when it cannot be read.
    bool orderRow(int key, QString* status, int* count);
    // Database checks of one order against the records the controller produced; adds to
    // tally and returns one line per fault.
    QStringList checkStored(const Order& order, Tally* tally);
    // A CSV export of the order: complete, every record in order; else a prefix of them.
    QStringList checkCsv(const Order& order, const QString& csvPath, bool complete,
                         int* rows = nullptr);

    // kelmeval --export <number> --csv <path> in the application directory; events keep
    // flowing meanwhile (the controllers live in this process).
    ExportRun exportCsv(const QString& number, const QString& csvPath, int timeoutMs = 60000);

    // Runs the event loop until cond holds or the time is up.
    static bool waitFor(const std::function<bool()>& cond, int timeoutMs);
    static void waitMs(int ms);
    static qint64 rssKb(qint64 pid);
    // The process runs (a zombie has ended; it only waits for its parent).
    static bool alive(qint64 pid);
    static QString numberRanges(QVector<int> numbers);
    // gfix on the plant's database; runs the event loop while it works.
    int gfix(const QStringList& args);

private:
    QString describe(const Order& order) const;

    QTemporaryDir m_app;
    std::unique_ptr<TestDatabase> m_db;
    QList<Controller*> m_controllers;
    StrandConfig m_configs[Strands];
    std::unique_ptr<TDMKELM> m_dm;
    std::unique_ptr<Launcher> m_launcher;
};
