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
    : QDialog(parent), dm_(dm), editor_(dm)
{
    setObjectName("FoVorgabenMessreihe");
    setWindowTitle(QStringLiteral("Bearbeiten Vorgaben Messreihe"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(1150, 800);
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 4, 6, 6);

    bar_ = new QToolBar(this);
    bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar_->setIconSize(QSize(22, 22));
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
        if (c.command == Command::New || c.command == Command::Edit ||
            c.command == Command::Reload || c.command == Command::Close)
            bar_->addSeparator();
        QAction* a = bar_->addAction(style()->standardIcon(c.icon), OrderEditor::Hint(c.command));
        a->setToolTip(OrderEditor::Hint(c.command));
        a->setStatusTip(OrderEditor::Hint(c.command));
        a->setObjectName(QStringLiteral("cmd%1").arg(int(c.command)));
        const Command cmd = c.command;
        connect(a, &QAction::triggered, this, [this, cmd] { editor_.Execute(cmd); });
        actions_.insert(int(c.command), a);
    }
    root->addWidget(bar_);

    list_ = new QTableView(this);
    list_->setObjectName("AuftraegeGrid");
    listModel_ = new OrderListModel(this);
    auto* table = new DatasetTableModel(&dm_.Auftraege, this);
    table->setReadOnly(true);
    listModel_->setSourceModel(table);
    list_->setModel(listModel_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSortingEnabled(true);
    list_->sortByColumn(-1, Qt::AscendingOrder); // database order (by MESSNR) until a click
    list_->horizontalHeader()->setSortIndicatorShown(true);
    list_->horizontalHeader()->setSectionsClickable(true);
    list_->verticalHeader()->setDefaultSectionSize(22);
    list_->verticalHeader()->hide();
    list_->setAlternatingRowColors(true);
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFoVorgabenMessreihe::ListRowChanged);
    root->addWidget(list_, 3);

    detail_ = new OrderDetailArea(editor_, this);
    root->addWidget(detail_, 5);

    connect(&editor_, &OrderEditor::DataChanged, this, &TFoVorgabenMessreihe::RefreshValues);
    connect(&editor_, &OrderEditor::StateChanged, this, &TFoVorgabenMessreihe::RefreshState);
    connect(&editor_, &OrderEditor::FocusOrderNumber, detail_, &OrderDetailArea::FocusOrderNumber);
    connect(&editor_, &OrderEditor::CloseRequested, this, [this] {
        closing_ = true;
        accept();
        closing_ = false;
    });
    connect(table, &QAbstractItemModel::modelReset, this, &TFoVorgabenMessreihe::SelectCurrentRow);
    FormCreate();
}

QAction* TFoVorgabenMessreihe::CommandAction(OrderEditor::Command command) const
{
    return actions_.value(int(command));
}

void TFoVorgabenMessreihe::FormCreate()
{
    editor_.FormCreate();
    detail_->FillPickLists();
}

void TFoVorgabenMessreihe::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    FormActivate();
}

void TFoVorgabenMessreihe::FormActivate()
{
    editor_.FormActivate();
    detail_->SetOperators(editor_.Operators());
    // Captions and order of the list follow the list table, not the table's column order.
    QHeaderView* h = list_->horizontalHeader();
    const auto& columns = OrderFields::ListColumns();
    for (int i = 0; i < columns.size(); ++i) {
        const int src = listModel_->SourceColumn(columns[i].column);
        if (src < 0)
            continue;
        const int section = listModel_->ProxyColumn(src);
        h->moveSection(h->visualIndex(section), i);
        list_->setColumnHidden(section, columns[i].hidden);
    }
    list_->resizeColumnsToContents();
    for (int c = 0; c < listModel_->columnCount(); ++c)
        h->resizeSection(c, h->sectionSize(c) + 16); // room for larger values of new orders
    SelectCurrentRow();
    RefreshValues();
    RefreshState();
}

void TFoVorgabenMessreihe::reject()
{
    if (closing_)
        QDialog::reject();
}

void TFoVorgabenMessreihe::ListRowChanged()
{
    if (selecting_)
        return;
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid())
        return;
    const int row = listModel_->mapToSource(current).row();
    auto& ds = dm_.Auftraege;
    if (row == ds.recNo())
        return;
    if (editor_.Editing()) {
        // Leaving an order posts it, as moving in the list always did.
        editor_.Execute(OrderEditor::Command::Save);
        if (editor_.Editing())
            return SelectCurrentRow();
    }
    ds.moveTo(row);
    editor_.AuftraegeGridChangeNode();
}

void TFoVorgabenMessreihe::SelectCurrentRow()
{
    const int row = dm_.Auftraege.recNo();
    if (row < 0 || !listModel_->sourceModel())
        return;
    const QModelIndex idx = listModel_->mapFromSource(listModel_->sourceModel()->index(row, 0));
    if (!idx.isValid())
        return;
    selecting_ = true;
    list_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    list_->scrollTo(idx);
    selecting_ = false;
}

void TFoVorgabenMessreihe::RefreshValues()
{
    detail_->RefreshValues();
    SelectCurrentRow();
}

void TFoVorgabenMessreihe::RefreshState()
{
    detail_->RefreshState();
    const bool on = editor_.Bound() && editor_.IsOpen();
    const bool editing = editor_.Editing();
    const bool any = editor_.HasOrder();
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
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
    actions_[int(Command::Delete)]->setVisible(editor_.DeleteVisible());
}
