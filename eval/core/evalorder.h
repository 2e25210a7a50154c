#pragma once
// The order the evaluation program shows: its header (the process-wide TAuftragskopf) and its
// measurement records as column arrays, which every chart, the raw data grid and the exports
// read. It stands where the bound dataset stood: reloading or deleting a record tells the
// views through signals.
#include "ordercolumns.h"
#include "tauftragskopf.h"

#include <QObject>
#include <QStringList>

class TDMKELM;

class EvalOrder : public QObject
{
    Q_OBJECT
public:
    explicit EvalOrder(TDMKELM& dm, QObject* parent = nullptr);

    TDMKELM& dataModule() const { return m_dm; }
    const OrderColumns& columns() const { return m_columns; }
    const TAuftragskopf& header() const;
    bool hasOrder() const { return m_loaded; }

    // All measurement numbers, sorted; empty without database. Throws DbError.
    QStringList orderNumbers();
    // Header by measurement number, then all its records. Throws DbError; what was read
    // before the failure stays.
    void LoadOrder(const QString& messnr);
    // The records of the same order read again. Throws DbError.
    void reload();
    // Deletes one record in the database (committed at once), then from the columns.
    // Throws DbError; the row then stays.
    void removeRecord(int row);
    // Closes the data module's datasets and its connection (the program is closing).
    void closeDatabase();
    // The order was still running when it was chosen.
    bool running() const;

signals:
    void recordsChanged();
    void aboutToRemoveRecord(int row); // deleted in the database, still in the columns
    void recordRemoved(int row);

private:
    TDMKELM& m_dm;
    OrderColumns m_columns;
    bool m_loaded = false;
};
