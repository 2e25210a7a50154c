#pragma once
// The raw data grid's model: the order's records straight from their column arrays (nothing
// copied), in the grid's column order, with the display formats of the raw data view.
#include <QAbstractTableModel>
#include <QLocale>
#include <QStringList>
#include <vector>

class EvalOrder;

class RawDataModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Kind { Key, Stamp, Record, Event, Number };
    struct Column {
        QString name;
        bool shown = true;
        Kind kind = Kind::Number;
        QString format;    // display format of a number
        int numeric = -1;  // index into OrderColumns::values
    };
    // Role of the plain value (number, text, date and time) behind a cell.
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit RawDataModel(EvalOrder& order, QObject* parent = nullptr);

    static const std::vector<Column>& columns();
    // Dates for the operator: the system's formats, German where the system has none (C).
    static QLocale displayLocale();
    // Field names of the shown columns, in grid order.
    static QStringList shownNames();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QString eventText(int row) const;
    // Plain number of a cell, NaN for NULL or a text column.
    double number(int row, int column) const;

private:
    EvalOrder& m_order;
};
