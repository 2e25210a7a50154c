/*
 * Default field lookup and numeric column building for report datasets, plus an in-memory dataset
 * that stores its field names and rows as given and takes its user name at construction.
 */
#include "reportdataset.h"

#include <QDateTime>
#include <cmath>
#include <limits>

int ReportDataset::fieldIndex(const QString& name) const
{
    const QStringList fields = fieldNames();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ReportColumn ReportDataset::numericColumn(int field) const
{
    auto column = std::make_shared<std::vector<double>>();
    const int n = rowCount();
    column->reserve(n);
    for (int row = 0; row < n; ++row) {
        const QVariant v = value(row, field);
        bool ok = false;
        // Null, invalid or unconvertible values leave ok false, so the column holds NaN there
        // rather than zero.
        double d = v.isValid() && !v.isNull() ? v.toDouble(&ok) : 0;
        column->push_back(ok ? d : std::numeric_limits<double>::quiet_NaN());
    }
    return column;
}

TableReportDataset::TableReportDataset(const QString& userName, const QStringList& fields,
                                       const QVector<QVariantList>& rows)
    : m_fields(fields), m_rows(rows)
{
    setUserName(userName);
}
