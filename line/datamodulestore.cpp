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
    if (!m_dm.Connected())
        return {};
    // Re-opened, so orders created meanwhile by the administration program appear.
    Dataset& d = m_dm.Auftraege;
    d.close();
    d.open();
    const int field = d.fieldIndex("MESSNR");
    QStringList numbers;
    for (int row = 0; row < d.recordCount(); ++row)
        numbers << d.valueAt(row, field).toString();
    return numbers;
}

void DataModuleStore::insertRecord(const TAuftragskopf& h, const MeasurementRecord& r)
{
    FbStatement& s = m_dm.Ins_Messdaten;
    s.setParam("AUFTRAGKEY", h.AUFTRAGKEY);
    s.setParam("SATZNR", r.Number);
    s.setParam("ZEITPUNKT", r.Stamp);
    s.setParam("ZEIT_STD", r.ElapsedHours);
    s.setParam("ANZELEMENTE", 0);
    s.setParam("T_SOLL", h.T_C);
    s.setParam("I_MAX", h.I_RM_MAX);
    s.setParam("I_SUM_MAX", h.I_RM_SUM_MAX);
    s.setParam("EREIGNIS", r.EventText);
    for (int i = 0; i < 10; ++i) {
        const QString p = ZeroPad(i + 1, 2);
        s.setParam("T_" + p, r.T[i]);
        s.setParam("I_RRM_" + p + "A", r.IrrmA[i]);
        s.setParam("I_RRM_" + p + "B", r.IrrmB[i]);
        s.setParam("I_DRM_" + p + "A", r.IdrmA[i]);
        s.setParam("I_DRM_" + p + "B", r.IdrmB[i]);
    }
    s.setParam("I_DRM_SUM", r.IdrmSum);
    s.setParam("I_RRM_SUM", r.IrrmSum);
    s.setParam("U_DRM", r.Udrm);
    s.setParam("U_RRM", r.Urrm);
    m_dm.Execute(s);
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
    m_dm.UpdateOrderState(header);
}
