/*
 * A dialog showing an order's records through a RawDataModel in a read-only, single-row-selection
 * table. A toolbar navigator moves the current row by way of setCurrentRow, which clamps every
 * request into the table, and also deletes, reloads or closes; two buttons export to a chosen
 * file. Deletion, reload and export first check AppClosing and show database or export errors in a
 * message box instead of passing them on. After each model reset the first row becomes current.
 */
#include "uforohdatenansicht.h"

#include "dberror.h"
#include "evalorder.h"
#include "kelmconfiguration.h"
#include "orderexport.h"
#include "rawdataexport.h"
#include "rawdatamodel.h"
#include "vxinit.h"
#include "vxlib_notify.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

TFoRohdatenansicht::TFoRohdatenansicht(EvalOrder& order, QWidget* parent)
    : QDialog(parent), m_order(order), m_model(new RawDataModel(order, this))
{
    setObjectName(QStringLiteral("FoRohdatenansicht"));
    setWindowTitle(QStringLiteral("Ansicht Rohdaten"));
    resize(1530, 730);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 0, 2, 0);
    KNGDBNavigator1 = new QToolBar;
    KNGDBNavigator1->setObjectName(QStringLiteral("KNGDBNavigator1"));
    KNGDBNavigator1->setIconSize(QSize(16, 16));
    addNavigatorButton(QStringLiteral("Erster Datensatz"), QStyle::SP_MediaSkipBackward,
                       &TFoRohdatenansicht::first);
    addNavigatorButton(QStringLiteral("Vorheriger Datensatz"), QStyle::SP_MediaSeekBackward,
                       &TFoRohdatenansicht::prior);
    addNavigatorButton(QStringLiteral("Nächster Datensatz"), QStyle::SP_MediaSeekForward,
                       &TFoRohdatenansicht::next);
    addNavigatorButton(QStringLiteral("Letzter Datensatz"), QStyle::SP_MediaSkipForward,
                       &TFoRohdatenansicht::last);
    QAction* del = KNGDBNavigator1->addAction(style()->standardIcon(QStyle::SP_TrashIcon),
                                              QStringLiteral("Datensatz löschen"));
    // A lambda because the delete action needs the ask argument, which the slot signature taken by
    // addNavigatorButton cannot pass.
    connect(del, &QAction::triggered, this, [this] { deleteCurrent(true); });
    addNavigatorButton(QStringLiteral("Neu laden"), QStyle::SP_BrowserReload,
                       &TFoRohdatenansicht::refresh);
    QAction* back = KNGDBNavigator1->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                               QStringLiteral("zurück"));
    connect(back, &QAction::triggered, this, &QDialog::accept);
    bar->addWidget(KNGDBNavigator1);
    BitBtn7 = new QPushButton(QStringLiteral("XLS Export"));
    BitBtn2 = new QPushButton(QStringLiteral("CSV Export"));
    for (QPushButton* b : {BitBtn7, BitBtn2}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    auto* barWidget = new QWidget;
    barWidget->setFixedHeight(31);
    barWidget->setLayout(bar);
    layout->addWidget(barWidget);

    Rohdatengrid = new QTableView;
    Rohdatengrid->setObjectName(QStringLiteral("Rohdatengrid"));
    Rohdatengrid->setModel(m_model);
    Rohdatengrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Rohdatengrid->setSelectionMode(QAbstractItemView::SingleSelection);
    Rohdatengrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Rohdatengrid->verticalHeader()->setDefaultSectionSize(20);
    Rohdatengrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Rohdatengrid->verticalHeader()->hide();
    Rohdatengrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const auto& cols = RawDataModel::columns();
    const QFontMetrics headerFont = Rohdatengrid->horizontalHeader()->fontMetrics();
    // Event texts are the configured ones, so the widest of them sets the column's width.
    int eventWidth = 160;
    // Example: the width starts at 160 px, and an event text 210 px wide raises it to 226.
    for (const QString& text : eventTextTable())
        eventWidth = std::max(eventWidth, Rohdatengrid->fontMetrics().horizontalAdvance(text) + 16);
    for (size_t i = 0; i < cols.size(); ++i) {
        // Columns marked as not shown are hidden in the view but stay in the model.
        Rohdatengrid->setColumnHidden(int(i), !cols[i].shown);
        const int valueWidth = cols[i].kind == RawDataModel::Kind::Event ? eventWidth : 75;
        // The field name in the header must not be cut either.
        const int nameWidth = headerFont.horizontalAdvance(cols[i].name) + 16;
        // Each column takes the larger of value width and header width: a non-event column under a
        // 90 px name gets 106 instead of 75.
        Rohdatengrid->setColumnWidth(int(i), std::max(valueWidth, nameWidth));
    }
    layout->addWidget(Rohdatengrid, 1);

    connect(BitBtn7, &QPushButton::clicked, this, &TFoRohdatenansicht::BitBtn7Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFoRohdatenansicht::BitBtn2Click);
    // setCurrentRow does nothing while the model is empty.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { setCurrentRow(0); });
}

QAction* TFoRohdatenansicht::addNavigatorButton(const QString& hint, QStyle::StandardPixmap icon,
                                                void (TFoRohdatenansicht::*slot)())
{
    // Icon from the current style, hint as text and tool tip; the action calls the given member
    // function on this dialog.
    QAction* a = KNGDBNavigator1->addAction(style()->standardIcon(icon), hint);
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, slot);
    return a;
}

int TFoRohdatenansicht::currentRow() const
{
    const QModelIndex i = Rohdatengrid->currentIndex();
    // Without a current index, row 0 is reported whenever the model has rows.
    return i.isValid() ? i.row() : (m_model->rowCount() > 0 ? 0 : -1);
}

void TFoRohdatenansicht::setCurrentRow(int row)
{
    if (m_model->rowCount() == 0)
        return;
    // Clamping keeps prior at row 0 and next at the last row: with 10 rows, next from row 9 asks
    // for 10 and stays at 9.
    row = qBound(0, row, m_model->rowCount() - 1);
    const int col = qMax(0, Rohdatengrid->currentIndex().column());
    // The current column is kept, or column 2 when the kept one is hidden; with no current index
    // the column is 0.
    const QModelIndex at = m_model->index(row, Rohdatengrid->isColumnHidden(col) ? 2 : col);
    Rohdatengrid->setCurrentIndex(at);
    Rohdatengrid->scrollTo(at);
}

void TFoRohdatenansicht::first()
{
    setCurrentRow(0);
}

void TFoRohdatenansicht::prior()
{
    setCurrentRow(currentRow() - 1);
}

void TFoRohdatenansicht::next()
{
    setCurrentRow(currentRow() + 1);
}

void TFoRohdatenansicht::last()
{
    setCurrentRow(m_model->rowCount() - 1);
}

void TFoRohdatenansicht::deleteCurrent(bool ask)
{
    if (AppClosing())
        return;
    // A negative row means an empty table, so nothing is asked or deleted.
    const int row = currentRow();
    if (row < 0)
        return;
    if (ask && !AskYesNo(QStringLiteral("Datensatz löschen ?")))
        return;
    try {
        m_order.removeRecord(row);
    } catch (const DbError& e) {
        showMessageBox(BoxKind::Error, e.text());
        return;
    }
    // Reselects by the old row number, clamped to the model's row count at this point.
    setCurrentRow(row);
}

void TFoRohdatenansicht::refresh()
{
    if (AppClosing())
        return;
    // Remembered before reloading so the view returns to the same row, clamped to the reloaded row
    // count.
    const int row = currentRow();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_order.reload();
        QApplication::restoreOverrideCursor();
    } catch (const DbError& e) {
        // The exception skips the restore inside try, so the catch restores the cursor too;
        // otherwise the wait cursor would stay.
        QApplication::restoreOverrideCursor();
        showMessageBox(BoxKind::Error, e.text());
        return;
    }
    setCurrentRow(row);
}

void TFoRohdatenansicht::BitBtn7Click()
{
    exportWithDialog(true);
}

void TFoRohdatenansicht::BitBtn2Click()
{
    exportWithDialog(false);
}

void TFoRohdatenansicht::exportWithDialog(bool xls)
{
    if (AppClosing())
        return;
    // The proposed name comes from the header's MESSNR and the extension of the chosen format.
    const QString proposed = RawDataExport::proposedFileName(
        m_order.header().MESSNR, xls ? QStringLiteral(".xls") : QStringLiteral(".csv"));
    const QString file = QFileDialog::getSaveFileName(
        this, xls ? QStringLiteral("XLS Export") : QStringLiteral("CSV Export"), proposed,
        xls ? QStringLiteral("Excel-Dateien (*.xls)") : QStringLiteral("CSV-Dateien (*.csv)"));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty())
        return;
    exportTo(file, xls);
}

bool TFoRohdatenansicht::exportTo(const QString& fileName, bool xls)
{
    ShowSystemNotice(fileName + QStringLiteral("<br>wird erzeugt.<br>Bitte etwas Geduld."));
    // Restored below before any error box is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    bool ok = false;
    // The spreadsheet is written from the table's model, the text export from the order's columns
    // through OrderExport.
    if (xls) {
        ok = RawDataExport::writeXls(*m_model, fileName, error);
    } else {
        const ExportResult r = OrderExport::exportRawDataToCsv(m_order.columns(), fileName);
        ok = r.ok;
        error = r.error;
    }
    QApplication::restoreOverrideCursor();
    // Cleared also after a failure: the notice must not go on claiming work in progress.
    ClearSystemNotice();
    if (!ok)
        showMessageBox(BoxKind::Error, error);
    return ok;
}
