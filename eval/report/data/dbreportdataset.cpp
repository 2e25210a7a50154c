#include "dbreportdataset.h"

#include "dataset.h"
#include "dberror.h"

QStringList DbReportDataset::fieldNames() const { return m_dataset.fieldNames(); }
int DbReportDataset::rowCount() const { return m_dataset.isOpen() ? m_dataset.recordCount() : 0; }
QVariant DbReportDataset::value(int row, int field) const { return m_dataset.valueAt(row, field); }
bool DbReportDataset::isOpen() const { return m_dataset.isOpen(); }

bool DbReportDataset::open(QString& error)
{
    try {
        m_dataset.open();
        return true;
    } catch (const DbError& e) {
        error = e.text();
    }
    return false;
}

void DbReportDataset::close()
{
    try {
        m_dataset.close();
    } catch (const DbError&) {
    }
}
