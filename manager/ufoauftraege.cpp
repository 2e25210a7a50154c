/*
 * Builds the order dialog: a command bar, the order list over the dataset and an OrderDetailArea,
 * all driven by one OrderEditor. Commands and list clicks first commit the focused entry through
 * the detail area, then go to the editor. The editor's dataChanged and stateChanged signals come
 * back to refresh the values, the selected list row and the enabled commands. The dialog closes
 * only through closeRequested, which sets m_closing so that reject lets it through. FormCreate
 * runs once in the constructor and FormActivate each time the dialog is shown.
 */
#include "ufoauftraege.h"

#include "datasettablemodel.h"
#include "orderdetailarea.h"
#include "orderfields.h"
#include "orderlistmodel.h"
#include "udmkelm.h"

#include <QAction>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using Command = OrderEditor::Command;

TFoVorgabenMessreihe::TFoVorgabenMessreihe(TDMKELM& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_editor(dm)
{
    setObjectName("FoVorgabenMessreihe");
    setWindowTitle(QStringLiteral("Bearbeiten Vorgaben Messreihe"));
    // The caption has no close button, so the window closes only through the Close command.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(1150, 800);
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 4, 6, 6);

    m_bar = new QToolBar(this);
    m_bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_bar->setIconSize(QSize(22, 22));
    const struct {
        Command command;
        QStyle::StandardPixmap icon;
    } commands[] = {
        {Command::First, QStyle::SP_MediaSkipBackward},
        {Command::Prior, QStyle::SP_MediaSeekBackward},
        {Command::Next, QStyle::SP_MediaSeekForward},
        {Command::Last, QStyle::SP_MediaSkipForward},
        {Command::New, QStyle::SP_FileIcon},
        {Command::Copy, QStyle::SP_FileDialogNewFolder},
        {Command::Delete, QStyle::SP_TrashIcon},
        {Command::Edit, QStyle::SP_FileDialogDetailedView},
        {Command::Save, QStyle::SP_DialogSaveButton},
        {Command::Cancel, QStyle::SP_DialogCancelButton},
        {Command::Reload, QStyle::SP_BrowserReload},
        {Command::Compute, QStyle::SP_DialogApplyButton},
        {Command::Close, QStyle::SP_DialogCloseButton},
    };
    for (const auto& c : commands) {
        // Separators start the groups of navigation, record commands from New, editing from Edit,
        // Reload with Compute, and Close.
        if (c.command == Command::New || c.command == Command::Edit ||
            c.command == Command::Reload || c.command == Command::Close)
            m_bar->addSeparator();
        QAction* a = m_bar->addAction(style()->standardIcon(c.icon), OrderEditor::hint(c.command));
        a->setToolTip(OrderEditor::hint(c.command));
        a->setStatusTip(OrderEditor::hint(c.command));
        // Object names carry the enum value, e.g. cmd12 for Close.
        a->setObjectName(QStringLiteral("cmd%1").arg(int(c.command)));
        const Command cmd = c.command;
        connect(a, &QAction::triggered, this, [this, cmd] {
            // What is typed but not yet confirmed belongs to the order before it is saved,
            // closed or left; cancel and reload discard it anyway.
            if (cmd != Command::Cancel && cmd != Command::Reload && !m_detail->commitEntry())
                return;
            m_editor.execute(cmd);
        });
        m_actions.insert(int(c.command), a);
    }
    root->addWidget(m_bar);

    m_list = new QTableView(this);
    m_list->setObjectName("AuftraegeGrid");
    m_listModel = new OrderListModel(this);
    auto* table = new DatasetTableModel(&m_dm.Auftraege(), this);
    table->setReadOnly(true);
    m_listModel->setSourceModel(table);
    m_list->setModel(m_listModel);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSortingEnabled(true);
    // sortByColumn(-1) keeps the rows in source order until the operator clicks a header.
    m_list->sortByColumn(-1, Qt::AscendingOrder); // database order (by MESSNR) until a click
    m_list->horizontalHeader()->setSortIndicatorShown(true);
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->verticalHeader()->setDefaultSectionSize(22);
    m_list->verticalHeader()->hide();
    m_list->setAlternatingRowColors(true);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFoVorgabenMessreihe::listRowChanged);
    root->addWidget(m_list, 3);

    m_detail = new OrderDetailArea(m_editor, this);
    root->addWidget(m_detail, 5);

    connect(&m_editor, &OrderEditor::dataChanged, this, &TFoVorgabenMessreihe::refreshValues);
    connect(&m_editor, &OrderEditor::stateChanged, this, &TFoVorgabenMessreihe::refreshState);
    connect(&m_editor, &OrderEditor::focusOrderNumber, m_detail,
            &OrderDetailArea::focusOrderNumber);
    // accept runs with m_closing set, so a reject during closing is let through; the flag is
    // cleared right after.
    connect(&m_editor, &OrderEditor::closeRequested, this, [this] {
        m_closing = true;
        accept();
        m_closing = false;
    });
    // After a reset of the table, e.g. by a refresh, the selection is put back on the dataset's
    // current record.
    connect(table, &QAbstractItemModel::modelReset, this, &TFoVorgabenMessreihe::selectCurrentRow);
    FormCreate();
}

QAction* TFoVorgabenMessreihe::commandAction(OrderEditor::Command command) const
{
    return m_actions.value(int(command));
}

void TFoVorgabenMessreihe::FormCreate()
{
    m_editor.FormCreate();
    m_detail->fillPickLists();
}

void TFoVorgabenMessreihe::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centers the dialog on its screen's available area before activating it.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    FormActivate();
}

void TFoVorgabenMessreihe::FormActivate()
{
    m_editor.FormActivate();
    m_detail->setOperators(m_editor.operators());
    // Captions and order of the list follow the list table, not the table's column order.
    QHeaderView* h = m_list->horizontalHeader();
    const auto& columns = OrderFields::listColumns();
    // Moves each shown column to the visual position of its list entry and hides it if the entry
    // says so; columns the source lacks are skipped.
    for (int i = 0; i < columns.size(); ++i) {
        const int src = m_listModel->sourceColumn(columns[i].column);
        if (src < 0)
            continue;
        const int section = m_listModel->proxyColumn(src);
        h->moveSection(h->visualIndex(section), i);
        m_list->setColumnHidden(section, columns[i].hidden);
    }
    m_list->resizeColumnsToContents();
    for (int c = 0; c < m_listModel->columnCount(); ++c)
        h->resizeSection(c, h->sectionSize(c) + 16); // room for larger values of new orders
    fitListColumns();
    selectCurrentRow();
    refreshValues();
    refreshState();
}

void TFoVorgabenMessreihe::fitListColumns()
{
    // Columns only grow, so that a value saved later is not cut and the list does not jump.
    QHeaderView* h = m_list->horizontalHeader();
    QAbstractItemView* view = m_list;
    for (int c = 0; c < m_listModel->columnCount(); ++c) {
        if (m_list->isColumnHidden(c))
            continue;
        const int needed = qMax(view->sizeHintForColumn(c), h->sectionSizeHint(c));
        if (h->sectionSize(c) < needed)
            h->resizeSection(c, needed);
    }
}

// Escape and every other reject are ignored unless the editor asked to close.
void TFoVorgabenMessreihe::reject()
{
    if (m_closing)
        QDialog::reject();
}

void TFoVorgabenMessreihe::listRowChanged()
{
    // Ignores selection changes made by selectCurrentRow itself.
    if (m_selecting)
        return;
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    const int row = m_listModel->mapToSource(current).row();
    auto& ds = m_dm.Auftraege();
    if (row == ds.recNo())
        return;
    // A refused entry or a refused save puts the selection back on the dataset's record, so the
    // list and the detail area keep showing the same order.
    if (!m_detail->commitEntry())
        return selectCurrentRow();
    if (m_editor.editing()) {
        // Leaving an order posts it, as moving in the list always did.
        m_editor.execute(OrderEditor::Command::Save);
        if (m_editor.editing())
            return selectCurrentRow();
    }
    ds.moveTo(row);
    m_editor.AuftraegeGridChangeNode();
}

void TFoVorgabenMessreihe::selectCurrentRow()
{
    const int row = m_dm.Auftraege().recNo();
    if (row < 0 || !m_listModel->sourceModel())
        return;
    // The source row is the dataset's record number; sorting may place it on another row of the
    // list, which mapFromSource resolves.
    const QModelIndex idx = m_listModel->mapFromSource(m_listModel->sourceModel()->index(row, 0));
    if (!idx.isValid())
        return;
    m_selecting = true;
    m_list->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    m_list->scrollTo(idx);
    m_selecting = false;
}

void TFoVorgabenMessreihe::refreshValues()
{
    m_detail->refreshValues();
    selectCurrentRow();
    fitListColumns();
}

void TFoVorgabenMessreihe::refreshState()
{
    m_detail->refreshState();
    // Without a bound, open dataset every command is disabled except Close. Navigation, Edit, Copy
    // and Delete need a browsed order, and Save and Cancel need an edit in progress. New, Reload
    // and Compute only need the dataset.
    const bool on = m_editor.bound() && m_editor.isOpen();
    const bool editing = m_editor.editing();
    const bool any = m_editor.hasOrder();
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        const auto c = Command(it.key());
        bool enabled = on;
        switch (c) {
        case Command::First:
        case Command::Prior:
        case Command::Next:
        case Command::Last:
            enabled = on && !editing && any;
            break;
        case Command::Save:
        case Command::Cancel:
            enabled = on && editing;
            break;
        case Command::Edit:
        case Command::Copy:
        case Command::Delete:
            enabled = on && !editing && any;
            break;
        default:
            break;
        }
        it.value()->setEnabled(enabled || c == Command::Close);
    }
    // Delete is hidden, not only disabled, for orders whose status is not editable.
    m_actions[int(Command::Delete)]->setVisible(m_editor.deleteVisible());
}
