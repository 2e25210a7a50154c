#pragma once
// The device summary of the current order as report dataset "Prueflinge": one row per device
// in use. The rows are computed when a report first reads the dataset (opens it) and dropped
// when it is closed, so a template that does not use it costs nothing.
#include "devicesummary.h"
#include "ordercolumns.h"
#include "reportdataset.h"
#include "tauftragskopf.h"

#include <memory>

class DeviceSummaryReportDataset : public ReportDataset
{
public:
    // Without an order: the fields are known (for the designer), there are no rows.
    DeviceSummaryReportDataset();
    DeviceSummaryReportDataset(const TAuftragskopf& order,
                               std::shared_ptr<const OrderColumns> records);

    static QStringList fields();
    QStringList fieldNames() const override { return fields(); }
    int rowCount() const override { return m_open ? int(m_rows.size()) : 0; }
    QVariant value(int row, int field) const override;
    bool isOpen() const override { return m_open; }
    bool open(QString& error) override;
    void close() override;

private:
    TAuftragskopf m_order;
    std::shared_ptr<const OrderColumns> m_records;
    std::vector<DeviceSummaryRow> m_rows;
    bool m_open = false;
};
