/*
 * Presents the order's column arrays as a Qt table model, with columns in a fixed order: key,
 * timestamp, hours, record number and event text, then set-point temperature, summary currents and
 * voltages, and per position its temperature and four currents. Each cell is read from
 * EvalOrder::columns() when asked for, so the model keeps no rows of its own. EvalOrder's signals
 * become model resets and row removals so attached views stay in step. number() supplies the plain
 * value for the value role and the spreadsheet export.
 */
#include "rawdatamodel.h"

#include "evalorder.h"
#include "fieldformat.h"
#include "vxlib_str.h"

#include <QBrush>
#include <QColor>
#include <QLocale>
#include <cmath>

namespace
{

RawDataModel::Column numberColumn(const QString& name, const char* format)
{
    RawDataModel::Column c;
    c.name = name;
    c.format = QString::fromUtf8(format);
    // The index into OrderColumns::values is resolved once by field name, when the list is built.
    c.numeric = OrderColumns::numericIndex(name);
    return c;
}

const char* const kTemperature = ",0.0 °C;-,0.0 °C";
const char* const kCurrent = ",0.0 mA;-,0.0 mA";

} // namespace

const std::vector<RawDataModel::Column>& RawDataModel::columns()
{
    // The second member in the braced entries is shown. The key, timestamp and record number are
    // therefore excluded from shownNames and the export.
    static const std::vector<Column> cols = [] {
        std::vector<Column> c;
        c.push_back({QStringLiteral("AUFTRAGKEY"), false, Kind::Key});
        c.push_back({QStringLiteral("ZEITPUNKT"), false, Kind::Stamp});
        c.push_back(numberColumn(QStringLiteral("ZEIT_STD"), ",0.00 h;-,0.00 h"));
        c.push_back({QStringLiteral("SATZNR"), false, Kind::Record});
        c.push_back({QStringLiteral("EREIGNIS"), true, Kind::Event});
        c.push_back(numberColumn(QStringLiteral("T_SOLL"), kTemperature));
        for (const char* n : {"I_MAX", "I_SUM_MAX", "I_DRM_SUM", "I_RRM_SUM"})
            c.push_back(numberColumn(QLatin1String(n), kCurrent));
        for (const char* n : {"U_DRM", "U_RRM"})
            c.push_back(numberColumn(QLatin1String(n), ",0 V;-,0 V"));
        // Per position: its temperature, then I_DRM and I_RRM of A, then of B. Ten positions add
        // 50 columns to the 12 above, 62 in all.
        for (int p = 1; p <= 10; ++p) {
            const QString pp = ZeroPad(p, 2);
            c.push_back(numberColumn("T_" + pp, kTemperature));
            for (const QString& n : {"I_DRM_" + pp + "A", "I_RRM_" + pp + "A",
                                     "I_DRM_" + pp + "B", "I_RRM_" + pp + "B"})
                c.push_back(numberColumn(n, kCurrent));
        }
        return c;
    }();
    return cols;
}

QLocale RawDataModel::displayLocale()
{
    const QLocale system = QLocale::system();
    // Only a C system locale is replaced; any other system locale is kept as it is.
    return system.language() == QLocale::C ? QLocale(QLocale::German, QLocale::Germany) : system;
}

QStringList RawDataModel::shownNames()
{
    QStringList names;
    for (const Column& c : columns())
        if (c.shown)
            names << c.name;
    return names;
}

RawDataModel::RawDataModel(EvalOrder& order, QObject* parent)
    : QAbstractTableModel(parent), m_order(order)
{
    // A reload can change every row at once, so the whole model is reset rather than patched.
    connect(&order, &EvalOrder::recordsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // beginRemoveRows must run before the columns lose the row, and endRemoveRows after. EvalOrder
    // emits the two signals around removeRow for this.
    connect(&order, &EvalOrder::aboutToRemoveRecord, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(&order, &EvalOrder::recordRemoved, this, [this] { endRemoveRows(); });
}

int RawDataModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no child rows.
    return parent.isValid() ? 0 : m_order.columns().rowCount();
}

int RawDataModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

double RawDataModel::number(int row, int column) const
{
    // Key gives the same order key on every row. Stamp and Event fall to NaN. Number cells return
    // the stored value, NaN where the field is NULL.
    const Column& c = columns()[size_t(column)];
    const OrderColumns& data = m_order.columns();
    switch (c.kind) {
    case Kind::Key:
        return data.auftragKey;
    case Kind::Record:
        return data.satzNr[size_t(row)];
    case Kind::Number:
        return data.values[size_t(c.numeric)][size_t(row)];
    default:
        return std::nan("");
    }
}

QVariant RawDataModel::data(const QModelIndex& index, int role) const
{
    // An index past the current row count yields an empty variant.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Column& c = columns()[size_t(index.column())];
    const OrderColumns& d = m_order.columns();
    const size_t row = size_t(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (c.kind) {
        case Kind::Stamp:
            return displayLocale().toString(d.stampAt(index.row()), QLocale::ShortFormat);
        case Kind::Event:
            return d.ereignis[row];
        case Kind::Key:
        case Kind::Record:
            return QString::number(number(index.row(), index.column()));
        case Kind::Number: {
            const double v = d.values[size_t(c.numeric)][row];
            // NaN is shown as an empty cell, not as a formatted number.
            return std::isnan(v) ? QString() : FieldFormat::format(v, c.format);
        }
        }
        break;
    // Unformatted values: the timestamp as stampAt returns it, the event text, or number() for all
    // other columns.
    case ValueRole:
        if (c.kind == Kind::Stamp)
            return d.stampAt(index.row());
        if (c.kind == Kind::Event)
            return d.ereignis[row];
        return number(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Event text is left-aligned; every other column is right-aligned.
        return c.kind == Kind::Event ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                     : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Records with an event stand out while scrolling through thousands of rows.
        if (c.kind == Kind::Event && !d.ereignis[row].isEmpty())
            return QBrush(QColor(255, 236, 170));
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant RawDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount())
        return columns()[size_t(section)].name;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

QString RawDataModel::eventText(int row) const
{
    return m_order.columns().ereignis[size_t(row)];
}
