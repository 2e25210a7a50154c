#pragma once
// One MESSDATEN row to store through INS_MESSDATENSATZ.
#include "ordercolumns.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <limits>

struct MeasurementRow {
    int auftragKey = 0;
    int satzNr = 0;
    QDateTime zeitpunkt;
    QString ereignis;
    // The numeric columns in OrderColumns' order; NaN is stored as NULL.
    std::array<double, OrderColumns::NumericCount> values;

    MeasurementRow() { values.fill(std::numeric_limits<double>::quiet_NaN()); }
    // The value of a numeric column by name; a name that is no numeric column is ignored.
    void set(const QString& column, double value)
    {
        const int i = OrderColumns::numericIndex(column);
        if (i >= 0)
            values[size_t(i)] = value;
    }
};
