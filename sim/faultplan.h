#pragma once

#include <QString>
#include <QVector>

class Controller;

// Faults scheduled from the command line: "[N:]kind[=value]@time[+duration]", several separated
// by ",". N picks one controller (1-based), default all; times like 90, 30s, 10m, 2h, 500ms
// count from the simulator's start in real time.
class FaultPlan
{
public:
    struct Fault {
        int controller = 0; // 0 = every controller
        QString kind;
        QString value;
        qint64 atMs = 0;
        qint64 durationMs = -1; // -1: no end
    };

    static QStringList kinds();
    static bool parse(const QString& plan, QVector<Fault>* faults, QString* error);
    static qint64 parseDuration(const QString& text, bool* ok);
    // Sets the fault on, or back off when begin is false (for faults with a duration).
    static void apply(Controller& controller, const Fault& fault, bool begin);
};
