#pragma once
// The order list over the dataset's table model: captions, display formats, check marks
// for flag columns, and sorting by the clicked column on the stored values.
#include <QSortFilterProxyModel>

class OrderListModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit OrderListModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Source column of a column name, -1 when the model has none.
    int sourceColumn(const QString& column) const;
    // Index into the list table for a source column, -1 for columns the list does not show.
    int listIndex(int sourceColumn) const;
    // Column of this model that shows a source column (also while the list is empty).
    int proxyColumn(int sourceColumn) const;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& parent) const override;

private:
    void mapColumns();
    QVector<int> m_listIndexOfSource;
};
