#pragma once
// The measurement records of one order as columns, in record-number order: what the
// evaluation program's charts, raw data grid, exports and summaries read. The values are held
// once; a NULL value is NaN (charts leave a gap, grids and exports show an empty cell).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <vector>

struct OrderColumns
{
    // ZEIT_STD, T_SOLL, I_MAX, I_SUM_MAX, T_01..T_10, I_DRM_SUM, I_RRM_SUM, U_DRM, U_RRM,
    // I_DRM_01A, I_DRM_01B .. I_DRM_10B, I_RRM_01A .. I_RRM_10B: MESSDATEN's numeric columns
    // in table order.
    static constexpr int NumericCount = 58;
    static const QStringList& numericNames();
    // Position of a numeric column by name without regard to letter case; -1 when it is none.
    static int numericIndex(const QString& name);

    int auftragKey = 0;
    std::vector<int> satzNr;
    // ZEITPUNKT as stored (a wall-clock time without zone): milliseconds since the epoch of
    // that wall-clock reading taken as UTC, so no time-zone lookup happens per row.
    std::vector<qint64> zeitpunkt;
    std::vector<QString> ereignis; // empty text for NULL
    std::array<std::vector<double>, NumericCount> values;

    int rowCount() const { return int(satzNr.size()); }
    bool isEmpty() const { return satzNr.empty(); }
    // The column by name; an empty vector for a name that is no numeric column.
    const std::vector<double>& column(const QString& name) const;
    // ZEITPUNKT of a row as a local date and time.
    QDateTime stampAt(int row) const;
    // Drops a row from every column (a record deleted in the raw data view).
    void removeRow(int row);
    void clear();
};
