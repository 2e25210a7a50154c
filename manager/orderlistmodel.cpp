/*
 * Wraps the dataset's table model for the order list. mapColumns records, for each source column,
 * its index in OrderFields::listColumns, matched by header name, or -1. filterAcceptsColumn hides
 * the -1 columns, and data and headerData use the recorded index for formats and captions. The map
 * is rebuilt whenever the source is set or reset, since column positions can change then.
 */
#include "orderlistmodel.h"

#include "vxlib_str.h"
#include "fieldformat.h"
#include "orderfields.h"

#include <QDateTime>
#include <QLocale>

OrderListModel::OrderListModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Sorting uses the stored EditRole values, not the formatted text, so numbers and dates sort
    // by value.
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortRole(Qt::EditRole);
}

void OrderListModel::setSourceModel(QAbstractItemModel* source)
{
    QSortFilterProxyModel::setSourceModel(source);
    mapColumns();
    if (source)
        connect(source, &QAbstractItemModel::modelReset, this, &OrderListModel::mapColumns);
    invalidateFilter();
}

void OrderListModel::mapColumns()
{
    m_listIndexOfSource.clear();
    auto* src = sourceModel();
    if (!src)
        return;
    const auto& columns = OrderFields::listColumns();
    // The source's header text serves as the column name; a source column without a list entry
    // maps to -1.
    for (int c = 0; c < src->columnCount(); ++c) {
        const QString name = src->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        int found = -1;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].column.compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        m_listIndexOfSource << found;
    }
}

int OrderListModel::sourceColumn(const QString& column) const
{
    const auto& columns = OrderFields::listColumns();
    for (int c = 0; c < m_listIndexOfSource.size(); ++c)
        if (m_listIndexOfSource[c] >= 0 &&
            columns[m_listIndexOfSource[c]].column.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int OrderListModel::listIndex(int sourceColumn) const
{
    return sourceColumn >= 0 && sourceColumn < m_listIndexOfSource.size()
               ? m_listIndexOfSource[sourceColumn]
               : -1;
}

// Counts the shown columns to its left, so it works even without rows: e.g. a map [0,-1,3,5] puts
// source column 3 at column 2.
int OrderListModel::proxyColumn(int sourceColumn) const
{
    if (listIndex(sourceColumn) < 0)
        return -1;
    int column = 0;
    for (int c = 0; c < sourceColumn; ++c)
        if (m_listIndexOfSource[c] >= 0)
            ++column;
    return column;
}

bool OrderListModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const
{
    return listIndex(sourceColumn) >= 0;
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QModelIndex src = mapToSource(index);
    const int li = listIndex(src.column());
    if (li < 0)
        return QSortFilterProxyModel::data(index, role);
    const OrderListColumn& col = OrderFields::listColumns()[li];
    const QVariant raw = sourceModel()->data(src, Qt::EditRole);
    // Flag columns show a check box for the value 1, no text, and centered cells.
    if (col.format == "check") {
        if (role == Qt::CheckStateRole)
            return raw.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return QVariant();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
    }
    if (role == Qt::DisplayRole) {
        if (raw.isNull())
            return QString();
        if (col.format == "date")
            return displayLocale().toString(raw.toDateTime().date(), shortDateFormat());
        if (!col.format.isEmpty())
            return FieldFormat::format(raw.toDouble(), col.format);
        return raw.toString();
    }
    if (role == Qt::TextAlignmentRole && !col.format.isEmpty() && col.format != "date")
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QSortFilterProxyModel::data(index, role);
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        int sourceColumn = -1;
        // Looks for the source column whose shown position is this section; a section without a
        // list entry falls back to the base header.
        for (int c = 0; c < m_listIndexOfSource.size() && sourceColumn < 0; ++c)
            if (proxyColumn(c) == section)
                sourceColumn = c;
        const int li = listIndex(sourceColumn);
        if (li >= 0)
            return OrderFields::listColumns()[li].caption;
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags OrderListModel::flags(const QModelIndex& index) const
{
    // The list is only for viewing: no cell can be edited or toggled.
    return QSortFilterProxyModel::flags(index) & ~Qt::ItemIsEditable & ~Qt::ItemIsUserCheckable;
}

bool OrderListModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant a = sourceModel()->data(left, Qt::EditRole);
    const QVariant b = sourceModel()->data(right, Qt::EditRole);
    // Empty values sort before every value; two empty values compare as not less.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    // If either side is text, both are compared as text ignoring case; otherwise QVariant::compare
    // decides, and pairs without an order count as not less.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}
