#pragma once
// Which device failed when: one row per device in use, computed from the order's column
// arrays and the event texts of its records. No widgets.
#include <QString>
#include <QStringList>
#include <vector>

struct OrderColumns;
struct TAuftragskopf;

struct DeviceSummaryRow {
    QString label; // "01A" ... "10B"
    int position = 0;
    bool sideB = false;
    QString name;
    // Earliest limit event of the device's currents or of its position's temperatures.
    double firstLimitHours; // NaN: none
    QString firstLimitKind; // "i D", "i R", "TR", "TE"
    int firstLimitRecord = 0;
    // First record with a negative current: the controller reports the device switched off.
    double switchedOffHours;
    int switchedOffRecord = 0;
    double maxForward, maxForwardHours; // max |i D| and its time
    double maxReverse, maxReverseHours;
    // At the first and the last record where the device measures (not switched off, not NULL).
    double forwardFirst, forwardLast, forwardDrift; // drift = last / first; NaN when first is 0
    double reverseFirst, reverseLast, reverseDrift;
    double temperatureMin, temperatureMax; // of its position
    bool failed = false;                   // a current limit event or switched off

    DeviceSummaryRow();
};

class DeviceSummary
{
public:
    static std::vector<DeviceSummaryRow> compute(const TAuftragskopf& header,
                                                 const OrderColumns& columns);
    // Titles of the exported and shown columns, and a row's cells in the same order (NaN
    // values and missing events as empty cells, numbers as numbers).
    static QStringList titles();
};
