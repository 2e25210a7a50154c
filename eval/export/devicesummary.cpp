/*
 * Builds one summary row per device in use in an order. Each row holds the device's first limit
 * event from the event texts and the first record where one of its currents reads negative,
 * reported as switched off. It also holds the largest absolute currents with their hours, the
 * first and last currents with their ratio, and its position's temperature range. Rows are created
 * first and found through an index table by side and position. The event texts are then scanned
 * once, and each row's columns after that. A device is marked failed by a current event for it or
 * by a negative current.
 */
#include "devicesummary.h"

#include "limitevent.h"
#include "ordercolumns.h"
#include "tauftragskopf.h"

#include <cmath>
#include <limits>

namespace
{

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

QString labelOf(int position, bool sideB)
{
    // Position 3 on side B gives "03B".
    return QStringLiteral("%1%2").arg(position, 2, 10, QChar('0')).arg(sideB ? 'B' : 'A');
}

struct Extremes {
    double max = NaN, maxAt = NaN;
    double first = NaN, last = NaN;
    // Row of the first negative reading, -1 when none.
    int firstOff = -1; // row
};

// One pass over a current column. Its first value is taken from the first record under
// voltage: the records before the voltage is on read 0 and would leave no drift to compute.
// Without any voltage recorded it is the first record's.
Extremes scanCurrent(const std::vector<double>& values, const std::vector<double>& hours,
                     const std::vector<double>& voltage)
{
    Extremes e;
    double firstUnderVoltage = NaN;
    // Rows beyond the shorter of the value and hour columns are not looked at.
    const size_t n = std::min(values.size(), hours.size());
    for (size_t r = 0; r < n; ++r) {
        const double v = values[r];
        if (std::isnan(v))
            continue;
        const double a = std::fabs(v);
        // Negative readings count here by magnitude. Ties keep the earliest row's hours.
        if (std::isnan(e.max) || a > e.max) {
            e.max = a;
            e.maxAt = hours[r];
        }
        // Negative readings are excluded from first and last.
        if (v < 0) {
            if (e.firstOff < 0)
                e.firstOff = int(r);
            continue;
        }
        if (std::isnan(e.first))
            e.first = v;
        // The voltage is read at the same row. Rows past the end of the voltage column count as
        // having no voltage.
        if (std::isnan(firstUnderVoltage) && r < voltage.size() && std::fabs(voltage[r]) > 0)
            firstUnderVoltage = v;
        e.last = v;
    }
    // Example: currents 0, 0, 2, 3, 4 with voltages 0, 0, 10, 10, 10 give first 2 rather than 0,
    // last 4, and a ratio of 2.
    if (!std::isnan(firstUnderVoltage))
        e.first = firstUnderVoltage;
    return e;
}

double ratio(double last, double first)
{
    // The ratio exists only for a first value above zero; a first value of 0 gives NaN.
    return first > 0 && !std::isnan(last) ? last / first : NaN;
}

} // namespace

DeviceSummaryRow::DeviceSummaryRow()
    : firstLimitHours(NaN), switchedOffHours(NaN), maxForward(NaN), maxForwardHours(NaN),
      maxReverse(NaN), maxReverseHours(NaN), forwardFirst(NaN), forwardLast(NaN),
      forwardDrift(NaN), reverseFirst(NaN), reverseLast(NaN), reverseDrift(NaN),
      temperatureMin(NaN), temperatureMax(NaN)
{
}

QStringList DeviceSummary::titles()
{
    return {"Prüfling",
            "Name",
            "Grenzwertverletzung [h]",
            "Grenzwert",
            "Abgeschaltet [h]",
            "max |i D| [mA]",
            "max |i D| bei [h]",
            "max |i R| [mA]",
            "max |i R| bei [h]",
            "i D Anfang [mA]",
            "i D Ende [mA]",
            "i D Ende/Anfang",
            "i R Anfang [mA]",
            "i R Ende [mA]",
            "i R Ende/Anfang",
            "T min [°C]",
            "T max [°C]",
            "Ausgefallen"};
}

std::vector<DeviceSummaryRow> DeviceSummary::compute(const TAuftragskopf& header,
                                                     const OrderColumns& columns)
{
    std::vector<DeviceSummaryRow> rows;
    // Side B devices are considered only when ANZ_ELEMENTE is exactly 2.
    const bool twoElements = header.ANZ_ELEMENTE == 2;
    // Index in rows of each device in use, -1 for the others: [side][position - 1].
    int index[2][10];
    // Position outer, side inner, so rows come out as 01A, 01B, 02A and so on.
    for (int p = 1; p <= 10; ++p) {
        for (int side = 0; side < 2; ++side) {
            index[side][p - 1] = -1;
            const bool used = side == 0 ? header.DeviceUsedA[size_t(p - 1)]
                                        : twoElements && header.DeviceUsedB[size_t(p - 1)];
            if (!used)
                continue;
            DeviceSummaryRow row;
            row.position = p;
            row.sideB = side == 1;
            row.label = labelOf(p, row.sideB);
            row.name = side == 0 ? header.DeviceNamesA[size_t(p - 1)]
                                 : header.DeviceNamesB[size_t(p - 1)];
            index[side][p - 1] = int(rows.size());
            rows.push_back(row);
        }
    }
    // Without any device in use, no column is read.
    if (rows.empty())
        return rows;

    const std::vector<double>& hours = columns.column(QStringLiteral("ZEIT_STD"));
    // A row past the end of the hours column gives NaN hours.
    const auto hourAt = [&hours](size_t r) { return r < hours.size() ? hours[r] : NaN; };

    // Events: one pass over the texts, taking each device's and position's first.
    const auto mark = [&](DeviceSummaryRow& row, const LimitEvent& e, size_t r) {
        // Records are scanned in order, so only each row's earliest event is kept.
        if (!row.firstLimitKind.isEmpty())
            return;
        row.firstLimitHours = hourAt(r);
        row.firstLimitKind = e.kindText();
        // When satzNr is shorter than the event column, the row number plus 1 stands for the
        // record number.
        row.firstLimitRecord = r < columns.satzNr.size() ? columns.satzNr[r] : int(r) + 1;
    };
    for (size_t r = 0; r < columns.ereignis.size(); ++r) {
        const QString& text = columns.ereignis[r];
        if (text.isEmpty())
            continue;
        const LimitEvent e = LimitEvent::parse(text);
        if (e.kind == LimitEvent::None)
            continue;
        // A temperature event concerns the whole position. It is noted on both sides' rows but
        // marks neither as failed.
        if (e.isTemperature()) {
            for (int side = 0; side < 2; ++side) {
                // The index table assumes e.position lies in 1 to 10.
                const int i = index[side][e.position - 1];
                if (i >= 0)
                    mark(rows[size_t(i)], e, r);
            }
            continue;
        }
        // A current event goes to its own side's row. An event for a device not in use is dropped.
        const int i = index[e.sideB ? 1 : 0][e.position - 1];
        if (i < 0)
            continue;
        DeviceSummaryRow& row = rows[size_t(i)];
        mark(row, e, r);
        row.failed = true;
    }

    for (DeviceSummaryRow& row : rows) {
        const QString suffix = row.label;
        const Extremes f =
            scanCurrent(columns.column("I_DRM_" + suffix), hours, columns.column("U_DRM"));
        const Extremes v =
            scanCurrent(columns.column("I_RRM_" + suffix), hours, columns.column("U_RRM"));
        row.maxForward = f.max;
        row.maxForwardHours = f.maxAt;
        row.maxReverse = v.max;
        row.maxReverseHours = v.maxAt;
        row.forwardFirst = f.first;
        row.forwardLast = f.last;
        row.forwardDrift = ratio(f.last, f.first);
        row.reverseFirst = v.first;
        row.reverseLast = v.last;
        row.reverseDrift = ratio(v.last, v.first);
        // The earlier of the two first negative rows wins: forward at row 40 and reverse at row 12
        // give row 12.
        int off = f.firstOff;
        if (v.firstOff >= 0 && (off < 0 || v.firstOff < off))
            off = v.firstOff;
        if (off >= 0) {
            row.switchedOffHours = hourAt(size_t(off));
            row.switchedOffRecord =
                size_t(off) < columns.satzNr.size() ? columns.satzNr[size_t(off)] : off + 1;
            row.failed = true;
        }
        // The temperature column belongs to the position, so a position's A and B rows get the
        // same range.
        const std::vector<double>& t =
            columns.column(QStringLiteral("T_%1").arg(row.position, 2, 10, QChar('0')));
        // NaN values are skipped. A column of only NaN, or an empty one, leaves both minimum and
        // maximum NaN.
        for (const double x : t) {
            if (std::isnan(x))
                continue;
            if (std::isnan(row.temperatureMin) || x < row.temperatureMin)
                row.temperatureMin = x;
            if (std::isnan(row.temperatureMax) || x > row.temperatureMax)
                row.temperatureMax = x;
        }
    }
    return rows;
}
