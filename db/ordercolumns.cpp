/*
 * Builds the fixed list of MESSDATEN's numeric column names once, and from it a lookup of name to
 * position that the column accessors use. The row helpers act on every per-row vector together, so
 * all of them keep the same length.
 */
#include "ordercolumns.h"

#include <QHash>
#include <QTimeZone>
#include <cmath>

const QStringList& OrderColumns::numericNames()
{
    static const QStringList names = [] {
        QStringList n{"ZEIT_STD", "T_SOLL", "I_MAX", "I_SUM_MAX"};
        for (int p = 1; p <= 10; ++p)
            n << QStringLiteral("T_%1").arg(p, 2, 10, QLatin1Char('0'));
        // Four leading names, ten temperatures, four sums and voltages, then two kinds of ten
        // places with sides A and B: 4 + 10 + 4 + 40 = 58.
        n << "I_DRM_SUM" << "I_RRM_SUM" << "U_DRM" << "U_RRM";
        for (const char* kind : {"I_DRM_", "I_RRM_"})
            for (int p = 1; p <= 10; ++p)
                for (const char* side : {"A", "B"})
                    n << QStringLiteral("%1%2%3").arg(kind).arg(p, 2, 10, QLatin1Char('0')).arg(side);
        return n;
    }();
    return names;
}

int OrderColumns::numericIndex(const QString& name)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const QStringList& n = numericNames();
        for (int i = 0; i < n.size(); ++i)
            h.insert(n[i], i);
        return h;
    }();
    // Keys are stored upper case, so "t_soll" maps to 1 and an unknown name to -1.
    return index.value(name.toUpper(), -1);
}

const std::vector<double>& OrderColumns::column(const QString& name) const
{
    // A static empty vector lets an unknown name still get a reference back.
    static const std::vector<double> none;
    const int i = numericIndex(name);
    return i < 0 ? none : values[size_t(i)];
}

QDateTime OrderColumns::stampAt(int row) const
{
    // Rebuilding from date and time alone keeps the wall-clock reading: a stored 12:00 taken as
    // UTC becomes 12:00 local.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(zeitpunkt[size_t(row)], QTimeZone::utc());
    return QDateTime(utc.date(), utc.time());
}

void OrderColumns::removeRow(int row)
{
    // The row must exist in every vector; all of them lose it, so they stay aligned.
    const auto at = [row](auto& v) { v.erase(v.begin() + row); };
    at(satzNr);
    at(zeitpunkt);
    at(ereignis);
    for (auto& column : values)
        at(column);
}

void OrderColumns::clear()
{
    satzNr.clear();
    zeitpunkt.clear();
    ereignis.clear();
    for (auto& column : values)
        column.clear();
}
