/*
 * Holds the loaded order's records as columns read through the data module and tells views of
 * changes by signal. reload does nothing until LoadOrder has run. removeRecord deletes in the
 * database first, then emits aboutToRemoveRecord, drops the row and emits recordRemoved, the
 * sequence a model's row removal needs.
 */
#include "evalorder.h"

#include "udmkelm.h"

EvalOrder::EvalOrder(TDMKELM& dm, QObject* parent) : QObject(parent), m_dm(dm) {}

const TAuftragskopf& EvalOrder::header() const
{
    return Auftragskopf();
}

QStringList EvalOrder::orderNumbers()
{
    return m_dm.orderNumbers();
}

void EvalOrder::LoadOrder(const QString& messnr)
{
    m_dm.FindOrderByNumber(messnr, Auftragskopf());
    // Set before reload, which otherwise returns at once. If FindOrderByNumber throws, the flag
    // stays unset.
    m_loaded = true;
    reload();
}

void EvalOrder::reload()
{
    if (!m_loaded)
        return;
    m_columns = m_dm.readOrderColumns(Auftragskopf().AUFTRAGKEY);
    emit recordsChanged();
}

void EvalOrder::removeRecord(int row)
{
    if (row < 0 || row >= m_columns.rowCount())
        return;
    // If the deletion throws, no signal goes out and the columns keep the row.
    m_dm.deleteMeasurementRecord(m_columns.auftragKey, m_columns.satzNr[size_t(row)]);
    emit aboutToRemoveRecord(row);
    m_columns.removeRow(row);
    emit recordRemoved(row);
}

bool EvalOrder::running() const
{
    return m_loaded && Auftragskopf().StatusIndex == 2; // "Versuch läuft"
}

void EvalOrder::closeDatabase()
{
    m_dm.closeDatabase();
}
