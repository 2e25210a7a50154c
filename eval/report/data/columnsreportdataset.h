#pragma once
// An order's records held as column arrays, as a report dataset: charts take the columns as
// they are, without a copy, so large orders cost no more memory in a report.
#include "ordercolumns.h"
#include "reportdataset.h"

class ColumnsReportDataset : public ReportDataset
{
public:
    ColumnsReportDataset(const QString& userName, std::shared_ptr<const OrderColumns> columns);
    QStringList fieldNames() const override;
    int rowCount() const override { return m_columns ? m_columns->rowCount() : 0; }
    QVariant value(int row, int field) const override;
    ReportColumn numericColumn(int field) const override;

private:
    std::shared_ptr<const OrderColumns> m_columns;
};
