#pragma once
// A small order held in memory: header and column arrays as the data module would give them.
#include "ordercolumns.h"
#include "tauftragskopf.h"

#include <cmath>
#include <limits>

constexpr double NullValue = std::numeric_limits<double>::quiet_NaN();

inline TAuftragskopf fixtureHeader(int elements)
{
    TAuftragskopf h;
    h.AUFTRAGKEY = 17;
    h.MESSNR = QStringLiteral("ab-12/3");
    h.CHARGENNR = QStringLiteral("C11122026");
    h.BEDIENER = QStringLiteral("Jörg Weiß");
    h.KOMMENTAR = QStringLiteral("Los 4; Nachtest");
    h.PELLET = QStringLiteral("Thyristor");
    h.SPEICHERFREQ_GESAMT_MIN = 10;
    h.DAUER_GESAMT_STD = 1000;
    h.ANZ_ELEMENTE = elements;
    h.GeneratorIndex = 1;
    h.PositiveHalfWave = h.NegativeHalfWave = true;
    for (int i = 0; i < 10; ++i) {
        h.DeviceUsedA[size_t(i)] = true;
        h.DeviceUsedB[size_t(i)] = elements == 2;
        h.DeviceNamesA[size_t(i)] = QStringLiteral("A%1").arg(i + 1);
        h.DeviceNamesB[size_t(i)] = QStringLiteral("B%1").arg(i + 1);
    }
    return h;
}

// Row r, numeric column c holds r * 100 + c + 0.25, except where a test changes it.
inline OrderColumns fixtureColumns(int rows)
{
    OrderColumns o;
    o.auftragKey = 17;
    for (int r = 0; r < rows; ++r) {
        o.satzNr.push_back(r + 1);
        o.zeitpunkt.push_back(qint64(r) * 600000);
        o.ereignis.push_back(QString());
        for (int c = 0; c < OrderColumns::NumericCount; ++c)
            o.values[size_t(c)].push_back(r * 100 + c + 0.25);
    }
    return o;
}

inline void setValue(OrderColumns& o, const QString& column, int row, double v)
{
    o.values[size_t(OrderColumns::numericIndex(column))][size_t(row)] = v;
}
