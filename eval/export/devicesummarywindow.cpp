/*
 * A modal dialog showing the device summary. setOrder computes the rows and loads them into the
 * model. A proxy sorts by the model's SortRole and places missing values last. A double click is
 * mapped back through the proxy to the source row and sends that device's label. The two export
 * buttons propose a file in the export directory named after the order and pass the chosen name to
 * saveTo. saveTo uses the header stored by setOrder, so setOrder must be called before any export.
 */
#include "devicesummarywindow.h"

#include "devicesummaryexport.h"
#include "devicesummarymodel.h"
#include "orderexport.h"
#include "vxlib_notify.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

// A value that does not exist goes after all others in either direction, as in a spreadsheet.
class MissingLastProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Worked case: ascending, left has a value, right has none. The validities differ, and left's
    // validity (true) equals the ascending test (true), so left sorts first. In descending order
    // the same pair gives false, and the view's reversal again puts the empty cell last. Two empty
    // cells count as equal.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const QVariant a = left.data(sortRole());
        const QVariant b = right.data(sortRole());
        if (!a.isValid() || !b.isValid())
            return a.isValid() != b.isValid() && (a.isValid() == (sortOrder() == Qt::AscendingOrder));
        return QSortFilterProxyModel::lessThan(left, right);
    }
};

} // namespace

DeviceSummaryWindow::DeviceSummaryWindow(QWidget* parent)
    : QDialog(parent), m_model(new DeviceSummaryModel(this)),
      m_sorted(new MissingLastProxy(this)), m_table(new QTableView(this))
{
    setObjectName(QStringLiteral("DeviceSummaryWindow"));
    setWindowTitle(QStringLiteral("Prüflingsübersicht"));
    setModal(true);
    resize(1600, 620);

    // The sort role must be set here, because both lessThan and the base comparison read the
    // SortRole values, not the display texts.
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(DeviceSummaryModel::SortRole);
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    // The initial sort is by label, which through the sort role means by position and then side.
    m_table->sortByColumn(0, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // The row height is the font height plus 6 pixels, since the hidden vertical header still sets
    // row heights.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The view's index is in sorted order, so it is mapped to the model's row before the row
        // is looked up.
        const int row = m_sorted->mapToSource(index).row();
        if (row >= 0 && row < int(m_model->rows().size()))
            emit deviceChosen(m_model->rows()[size_t(row)].label);
    });

    auto* xls = new QPushButton(QStringLiteral("XLS Export"), this);
    auto* csv = new QPushButton(QStringLiteral("CSV Export"), this);
    auto* back = new QPushButton(QStringLiteral("&Zurück"), this);
    back->setObjectName(QStringLiteral("Zurueck"));
    connect(xls, &QPushButton::clicked, this, [this] { exportClick(QStringLiteral("xls")); });
    connect(csv, &QPushButton::clicked, this, [this] { exportClick(QStringLiteral("csv")); });
    // "Zurück" closes the dialog through accept.
    connect(back, &QPushButton::clicked, this, &QDialog::accept);

    auto* bar = new QHBoxLayout;
    bar->addWidget(xls);
    bar->addWidget(csv);
    bar->addStretch(1);
    bar->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_table, 1);
}

void DeviceSummaryWindow::setOrder(const TAuftragskopf& header, const OrderColumns& columns,
                                   const QString& exportDirectory)
{
    // Header and directory are kept for later exports.
    m_header = header;
    m_exportDirectory = exportDirectory;
    setWindowTitle(QStringLiteral("Prüflingsübersicht ") + header.MESSNR);
    m_model->setRows(DeviceSummary::compute(header, columns));
    // The columns are sized after the new rows are loaded, so they fit the current texts.
    m_table->resizeColumnsToContents();
}

bool DeviceSummaryWindow::saveTo(const QString& fileName)
{
    const ExportResult r = DeviceSummaryExport::save(m_header, m_model->rows(), fileName);
    if (!r.ok)
        ShowNoticeDialog(QStringLiteral("Die Übersicht wurde nicht gespeichert.<BR>") + r.error);
    return r.ok;
}

void DeviceSummaryWindow::exportClick(const QString& extension)
{
    // For example, the directory "/srv/export" and "csv" give
    // "/srv/export/<identifier>_Prueflinge.csv".
    const QString proposed = m_exportDirectory + QChar('/') +
                             OrderExport::exportIdentifier(m_header) +
                             QStringLiteral("_Prueflinge.") + extension;
    const QString filter = extension == QLatin1String("xls")
                               ? QStringLiteral("Excel-Dateien (*.xls)")
                               : QStringLiteral("CSV-Dateien (*.csv)");
    const QString file = QFileDialog::getSaveFileName(this, windowTitle(), proposed, filter);
    // A cancelled dialog returns an empty name and nothing is written. The writer follows the
    // suffix of the chosen name, not the button pressed, and an unsupported suffix ends in the
    // saveTo notice.
    if (!file.isEmpty())
        saveTo(file);
}
