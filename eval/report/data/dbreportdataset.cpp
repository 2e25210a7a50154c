/*
 * Wraps a database dataset as a report dataset. open turns a DbError into false plus the error's
 * text, while the other calls ignore such errors.
 */
#include "dbreportdataset.h"

#include "dataset.h"
#include "dberror.h"

QStringList DbReportDataset::fieldNames() const { return m_dataset.fieldNames(); }
int DbReportDataset::rowCount() const
{
    if (!m_dataset.isOpen())
        return 0;
    // A report lists every row, not only those that a grid has read so far.
    try {
        // A fetch error is ignored, and the count then covers only the rows read so far.
        m_dataset.fetchAll();
    } catch (const DbError&) {
    }
    return m_dataset.recordCount();
}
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
