/*
 * Serves the order's device summary to the report engine. open computes the rows from the order
 * header and the shared column arrays through DeviceSummary::compute, value maps a row and a field
 * index onto one member of the computed row, and close drops the rows again. The names in fields()
 * must keep the order of the Field enum, because a field found by its name is read by that name's
 * index.
 */
#include "devicesummaryreportdataset.h"

#include <cmath>

namespace
{
// Each enumerator is the index of the name at the same place in fields(), and FieldCount is the
// number of fields.
enum Field {
    Pruefling,
    Position,
    Element,
    Name,
    Ausgefallen,
    GrenzwertStd,
    GrenzwertArt,
    GrenzwertSatzNr,
    AbgeschaltetStd,
    AbgeschaltetSatzNr,
    IdMax,
    IdMaxStd,
    IrMax,
    IrMaxStd,
    IdAnfang,
    IdEnde,
    IdDrift,
    IrAnfang,
    IrEnde,
    IrDrift,
    TMin,
    TMax,
    FieldCount
};

// NaN (no value, no event) reads as NULL, so a display format leaves the cell empty.
QVariant number(double v)
{
    return std::isnan(v) ? QVariant() : QVariant(v);
}

// A record number of zero or below means there is no record and reads as NULL, so 0 leaves the
// cell empty while 17 prints as 17.
QVariant recordNumber(int satzNr)
{
    return satzNr > 0 ? QVariant(satzNr) : QVariant();
}
} // namespace

DeviceSummaryReportDataset::DeviceSummaryReportDataset() = default;

DeviceSummaryReportDataset::DeviceSummaryReportDataset(const TAuftragskopf& order,
                                                       std::shared_ptr<const OrderColumns> records)
    : m_order(order), m_records(std::move(records))
{
}

QStringList DeviceSummaryReportDataset::fields()
{
    static const QStringList names{"PRUEFLING",
                                   "POSITION",
                                   "ELEMENT",
                                   "NAME",
                                   "AUSGEFALLEN",
                                   "GRENZWERT_STD",
                                   "GRENZWERT_ART",
                                   "GRENZWERT_SATZNR",
                                   "ABGESCHALTET_STD",
                                   "ABGESCHALTET_SATZNR",
                                   "I_DRM_MAX",
                                   "I_DRM_MAX_STD",
                                   "I_RRM_MAX",
                                   "I_RRM_MAX_STD",
                                   "I_DRM_ANFANG",
                                   "I_DRM_ENDE",
                                   "I_DRM_DRIFT",
                                   "I_RRM_ANFANG",
                                   "I_RRM_ENDE",
                                   "I_RRM_DRIFT",
                                   "T_MIN",
                                   "T_MAX"};
    // A name added without its enumerator, or an enumerator without its name, fails here in debug
    // builds.
    Q_ASSERT(names.size() == FieldCount);
    return names;
}

bool DeviceSummaryReportDataset::open(QString& error)
{
    // Opening never fails. Without records, as in the default-constructed designer dataset, the
    // dataset is open with zero rows, and each open recomputes the rows from scratch.
    Q_UNUSED(error)
    m_rows.clear();
    if (m_records)
        m_rows = DeviceSummary::compute(m_order, *m_records);
    m_open = true;
    return true;
}

void DeviceSummaryReportDataset::close()
{
    // Assigning an empty vector releases the rows' memory as well as emptying them.
    m_rows = {};
    m_open = false;
}

QVariant DeviceSummaryReportDataset::value(int row, int field) const
{
    // A closed dataset or a row out of range reads as NULL instead of failing, which matches
    // rowCount returning 0 while the dataset is closed.
    if (!m_open || row < 0 || row >= int(m_rows.size()))
        return {};
    const DeviceSummaryRow& r = m_rows[size_t(row)];
    switch (field) {
    case Pruefling:
        return r.label;
    case Position:
        return r.position;
    case Element:
        // The element letter follows the device's side: "B" when sideB is set, else "A".
        return QString(r.sideB ? "B" : "A");
    case Name:
        return r.name;
    case Ausgefallen:
        return r.failed;
    case GrenzwertStd:
        return number(r.firstLimitHours);
    case GrenzwertArt:
        return r.firstLimitKind;
    case GrenzwertSatzNr:
        // The record of the first limit is shown only together with a limit kind, so a record
        // number without a kind leaves the cell empty.
        return r.firstLimitKind.isEmpty() ? QVariant() : recordNumber(r.firstLimitRecord);
    case AbgeschaltetStd:
        return number(r.switchedOffHours);
    case AbgeschaltetSatzNr:
        return recordNumber(r.switchedOffRecord);
    case IdMax:
        return number(r.maxForward);
    case IdMaxStd:
        return number(r.maxForwardHours);
    case IrMax:
        return number(r.maxReverse);
    case IrMaxStd:
        return number(r.maxReverseHours);
    case IdAnfang:
        return number(r.forwardFirst);
    case IdEnde:
        return number(r.forwardLast);
    case IdDrift:
        return number(r.forwardDrift);
    case IrAnfang:
        return number(r.reverseFirst);
    case IrEnde:
        return number(r.reverseLast);
    case IrDrift:
        return number(r.reverseDrift);
    case TMin:
        return number(r.temperatureMin);
    case TMax:
        return number(r.temperatureMax);
    // FieldCount and any index outside the enum read as NULL.
    default:
        return {};
    }
}
