#pragma once
// The device summary as a table: display texts as in the exports, a sort value per cell
// (numbers as numbers, none for a missing value), failed devices in bold red.
#include "devicesummary.h"

#include <QAbstractTableModel>

class DeviceSummaryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit DeviceSummaryModel(QObject* parent = nullptr);
    void setRows(std::vector<DeviceSummaryRow> rows);
    const std::vector<DeviceSummaryRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<DeviceSummaryRow> m_rows;
    std::vector<QStringList> m_texts;
};
