/*
 * Presents a Dataset as a flat Qt table: rows are its records, columns its field names, cells come
 * from valueAt. The constructor turns the dataset's signals into model notifications, so views
 * follow resets, incremental fetches and single-row changes. Edits move the dataset to the row,
 * enter edit state when needed and set the field by name, and a DbError becomes a false result.
 */
#include "datasettablemodel.h"

#include "dataset.h"
#include "dberror.h"

DatasetTableModel::DatasetTableModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    connect(dataset, &Dataset::rowsReset, this, [this]() {
        beginResetModel();
        endResetModel();
    });
    // The two fetch signals bracket the append, so views learn the new row range before the rows
    // become visible.
    connect(dataset, &Dataset::rowsAboutToBeFetched, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(dataset, &Dataset::rowsFetched, this, [this] { endInsertRows(); });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        // Row numbers outside the current count, such as -1, are dropped so that no invalid index
        // reaches dataChanged.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_dataset->recordCount();
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_dataset->fieldNames().size());
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_dataset->valueAt(index.row(), index.column());
}

bool DatasetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (m_readOnly || !index.isValid() || role != Qt::EditRole)
        return false;
    try {
        // setValue acts on the dataset's current row, so the move comes first; a refused move
        // leaves the cell unchanged.
        if (!m_dataset->moveTo(index.row()))
            return false;
        if (!m_dataset->isEditing())
            m_dataset->edit();
        m_dataset->setValue(m_dataset->fieldNames().at(index.column()), value);
    } catch (const DbError&) {
        return false;
    }
    return true;
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_dataset->fieldNames().value(section);
    // Vertical headers count from 1, so section 0 shows 1.
    return section + 1;
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!m_readOnly && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_dataset->canFetchMore();
}

void DatasetTableModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    try {
        m_dataset->fetchMore();
    } catch (const DbError&) {
        // The rows read so far stay; the next refresh reports the database's trouble.
    }
}
