#include "columnsreportdataset.h"

#include <cmath>

namespace
{
// AUFTRAGKEY, SATZNR, ZEITPUNKT and EREIGNIS lead; the numeric columns follow in table order.
constexpr int Leading = 4;
} // namespace

ColumnsReportDataset::ColumnsReportDataset(const QString& userName,
                                           std::shared_ptr<const OrderColumns> columns)
    : m_columns(std::move(columns))
{
    setUserName(userName);
}

QStringList ColumnsReportDataset::fieldNames() const
{
    return QStringList{"AUFTRAGKEY", "SATZNR", "ZEITPUNKT", "EREIGNIS"} +
           OrderColumns::numericNames();
}

QVariant ColumnsReportDataset::value(int row, int field) const
{
    if (!m_columns || row < 0 || row >= m_columns->rowCount())
        return {};
    switch (field) {
    case 0:
        return m_columns->auftragKey;
    case 1:
        return m_columns->satzNr[row];
    case 2:
        return m_columns->stampAt(row);
    case 3:
        return m_columns->ereignis[row];
    default: {
        const int i = field - Leading;
        if (i < 0 || i >= OrderColumns::NumericCount)
            return {};
        const double v = m_columns->values[i][row];
        return std::isnan(v) ? QVariant() : QVariant(v);
    }
    }
}

ReportColumn ColumnsReportDataset::numericColumn(int field) const
{
    const int i = field - Leading;
    if (!m_columns || i < 0 || i >= OrderColumns::NumericCount)
        return ReportDataset::numericColumn(field);
    // Shares the array and keeps the order's columns alive while a page shows it.
    return ReportColumn(m_columns, &m_columns->values[i]);
}
