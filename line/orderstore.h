#pragma once
// Where the strand station loads orders and stores records and order state. Every call
// raises on a database failure.
#include "tauftragskopf.h"

#include <QStringList>

struct MeasurementRecord;

class OrderStore
{
public:
    virtual ~OrderStore() = default;
    virtual bool FindOrderByKey(int key, TAuftragskopf& header) = 0;
    virtual bool FindOrderByNumber(const QString& number, TAuftragskopf& header) = 0;
    // Every order's MESSNR in the order list's order, read afresh from the database.
    virtual QStringList orderNumbers() = 0;
    // INS_MESSDATENSATZ, committed at once; a record number stored before is replaced.
    virtual void insertRecord(const TAuftragskopf& header, const MeasurementRecord& record) = 0;
    // UPD_AUFTRAG, committed at once.
    virtual void updateOrder(const TAuftragskopf& header) = 0;
    // The database answers. After a failed call it tells a lost connection from a refusal.
    virtual bool available() = 0;
    // One attempt to connect again; true when the database is back.
    virtual bool reconnect() = 0;
};
