/*
 * Shows the device summary in a Qt table. setRows stores the rows and builds each row's display
 * texts once, using the same cellTexts as the CSV export, so screen and file show identical texts.
 * data answers the display role from those cached texts, the sort role from the row's own numbers,
 * and gives failed rows a bold font and a dark red colour. Column numbers follow
 * DeviceSummary::titles(): 0 label, 1 name, 3 limit kind, 17 failure flag.
 */
#include "devicesummarymodel.h"

#include "devicesummaryexport.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <cmath>
#include <limits>

namespace
{

// The numbers behind the cells after label and name, in title order; NaN for texts.
std::vector<double> numbersOf(const DeviceSummaryRow& r)
{
    // NaN marks columns whose sort value is not a number. The list has one entry per column, so
    // data can index it directly by column number.
    const double text = std::numeric_limits<double>::quiet_NaN();
    return {text,           text,
            r.firstLimitHours, text,          r.switchedOffHours, r.maxForward,
            r.maxForwardHours, r.maxReverse,  r.maxReverseHours,  r.forwardFirst,
            r.forwardLast,     r.forwardDrift, r.reverseFirst,    r.reverseLast,
            r.reverseDrift,    r.temperatureMin, r.temperatureMax, text};
}

} // namespace

DeviceSummaryModel::DeviceSummaryModel(QObject* parent) : QAbstractTableModel(parent) {}

void DeviceSummaryModel::setRows(std::vector<DeviceSummaryRow> rows)
{
    // The whole content is replaced, so the model is reset; the texts are rebuilt inside the reset
    // so a view never sees rows without their texts.
    beginResetModel();
    m_rows = std::move(rows);
    m_texts.clear();
    for (const DeviceSummaryRow& r : m_rows)
        m_texts.push_back(DeviceSummaryExport::cellTexts(r));
    endResetModel();
}

int DeviceSummaryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DeviceSummaryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(DeviceSummary::titles().size());
}

QVariant DeviceSummaryModel::data(const QModelIndex& index, int role) const
{
    // rowCount() uses its default root parent here, so a row outside the stored rows gives no
    // data.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DeviceSummaryRow& r = m_rows[size_t(index.row())];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // QStringList::value returns an empty text for a column beyond the list instead of
        // failing.
        return m_texts[size_t(index.row())].value(c);
    case SortRole: {
        // For example "07A" gives 14, "07B" 15 and "08A" 16, so a device's A side comes before its
        // B side.
        if (c == 0) // label: position, then side
            return r.position * 2 + (r.sideB ? 1 : 0);
        if (c == 17)
            return r.failed ? 1 : 0;
        // The name and the limit kind sort as text.
        if (c == 1 || c == 3)
            return m_texts[size_t(index.row())].value(c);
        const double v = numbersOf(r)[size_t(c)];
        // A missing value has no sort value; the window's sorting proxy puts such cells last in
        // either direction.
        return std::isnan(v) ? QVariant() : QVariant(v);
    }
    case Qt::TextAlignmentRole:
        return c <= 1 || c == 3 || c == 17 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                          : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (r.failed) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        return r.failed ? QBrush(QColor(170, 0, 0)) : QVariant();
    default:
        return {};
    }
}

QVariant DeviceSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Two lines on screen: the quantity above its unit.
    QString title = DeviceSummary::titles().value(section);
    // Only the first " [" is changed: its space becomes a line break, so a unit is shown on its
    // own line. Titles without a unit move " Ende/Anfang" onto a second line instead.
    const int unit = title.indexOf(QStringLiteral(" ["));
    if (unit > 0)
        title[unit] = QChar('\n');
    else
        title.replace(QStringLiteral(" Ende/Anfang"), QStringLiteral("\nEnde/Anfang"));
    return title;
}
