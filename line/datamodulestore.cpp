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
    row.satzNr = r.Number;
    row.zeitpunkt = r.Stamp;
    row.ereignis = r.EventText;
    row.set("ZEIT_STD", r.ElapsedHours);
    row.set("T_SOLL", h.T_C);
    row.set("I_MAX", h.I_RM_MAX);
    row.set("I_SUM_MAX", h.I_RM_SUM_MAX);
    for (int i = 0; i < 10; ++i) {
        const QString p = ZeroPad(i + 1, 2);
        row.set("T_" + p, r.T[i]);
        row.set("I_RRM_" + p + "A", r.IrrmA[i]);
        row.set("I_RRM_" + p + "B", r.IrrmB[i]);
        row.set("I_DRM_" + p + "A", r.IdrmA[i]);
        row.set("I_DRM_" + p + "B", r.IdrmB[i]);
    }
    row.set("I_DRM_SUM", r.IdrmSum);
    row.set("I_RRM_SUM", r.IrrmSum);
    row.set("U_DRM", r.Udrm);
    row.set("U_RRM", r.Urrm);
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
