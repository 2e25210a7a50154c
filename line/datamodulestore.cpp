/*
 * Puts the OrderStore interface over the data module. Lookups, the order list, order updates and
 * the connection checks pass straight through to it. Only insertRecord does work of its own: it
 * turns one decoded record plus its order header into a MeasurementRow keyed by column name, then
 * hands that row on.
 */
#include "datamodulestore.h"

#include "measurementrecord.h"
#include "udmkelm.h"
#include "vxlib_str.h"

bool DataModuleStore::FindOrderByKey(int key, TAuftragskopf& header)
{
    return m_dm.FindOrderByKey(key, header);
}

bool DataModuleStore::FindOrderByNumber(const QString& number, TAuftragskopf& header)
{
    return m_dm.FindOrderByNumber(number, header);
}

QStringList DataModuleStore::orderNumbers()
{
    // Read afresh, so orders created meanwhile by the administration program appear.
    return m_dm.orderNumbers();
}

void DataModuleStore::insertRecord(const TAuftragskopf& h, const MeasurementRecord& r)
{
    MeasurementRow row;
    row.auftragKey = h.AUFTRAGKEY;
    row.satzNr = r.number;
    row.zeitpunkt = r.stamp;
    row.ereignis = r.eventText;
    row.set("ZEIT_STD", r.elapsedHours);
    // The set temperature and both current limits come from the header, not the record, so each
    // stored row carries the order's limits.
    row.set("T_SOLL", h.T_C);
    row.set("I_MAX", h.I_RM_MAX);
    row.set("I_SUM_MAX", h.I_RM_SUM_MAX);
    for (int i = 0; i < 10; ++i) {
        const QString p = ZeroPad(i + 1, 2);
        row.set("T_" + p, r.T[i]);
        row.set("I_RRM_" + p + "A", r.irrmA[i]);
        row.set("I_RRM_" + p + "B", r.irrmB[i]);
        row.set("I_DRM_" + p + "A", r.idrmA[i]);
        row.set("I_DRM_" + p + "B", r.idrmB[i]);
    }
    row.set("I_DRM_SUM", r.idrmSum);
    row.set("I_RRM_SUM", r.irrmSum);
    row.set("U_DRM", r.udrm);
    row.set("U_RRM", r.urrm);
    m_dm.storeMeasurementRecord(row);
}

bool DataModuleStore::available()
{
    return m_dm.connectionAlive();
}

bool DataModuleStore::reconnect()
{
    return m_dm.reconnect();
}

void DataModuleStore::updateOrder(const TAuftragskopf& header)
{
    m_dm.updateOrderState(header);
}
