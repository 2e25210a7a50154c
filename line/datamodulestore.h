#pragma once
// The strand station's orders and records in the test database, through the data module.
#include "orderstore.h"

class TDMKELM;

class DataModuleStore : public OrderStore
{
public:
    explicit DataModuleStore(TDMKELM& dataModule) : m_dm(dataModule) {}
    bool FindOrderByKey(int key, TAuftragskopf& header) override;
    bool FindOrderByNumber(const QString& number, TAuftragskopf& header) override;
    QStringList orderNumbers() override;
    void insertRecord(const TAuftragskopf& header, const MeasurementRecord& record) override;
    void updateOrder(const TAuftragskopf& header) override;
    bool available() override;
    bool reconnect() override;

private:
    TDMKELM& m_dm;
};
