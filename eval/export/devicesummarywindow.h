#pragma once
// "Prüflingsübersicht": the device summary of the shown order, modal, sortable by every
// column, failed devices standing out; a double click names the device for the detail chart.
#include "tauftragskopf.h"

#include <QDialog>

class DeviceSummaryModel;
class QSortFilterProxyModel;
class QTableView;
struct OrderColumns;

class DeviceSummaryWindow : public QDialog
{
    Q_OBJECT
public:
    explicit DeviceSummaryWindow(QWidget* parent = nullptr);

    // Computes the summary; exports are proposed in exportDirectory.
    void setOrder(const TAuftragskopf& header, const OrderColumns& columns,
                  const QString& exportDirectory);
    QTableView* table() const { return m_table; }
    DeviceSummaryModel* model() const { return m_model; }
    // Writes the summary; false after telling the operator why.
    bool saveTo(const QString& fileName);

signals:
    // Label of the double-clicked device ("07B").
    void deviceChosen(const QString& label);

private:
    void exportClick(const QString& extension);

    TAuftragskopf m_header;
    QString m_exportDirectory;
    DeviceSummaryModel* m_model;
    QSortFilterProxyModel* m_sorted;
    QTableView* m_table;
};
