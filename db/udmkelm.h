#pragma once
// The data module: the one place where a program talks to the test database.
#include "dataset.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kelmconfiguration.h"
#include "measurementrow.h"
#include "ordercolumns.h"
#include "tauftragskopf.h"
#include "texttables.h"
#include "tkelmstrang.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <functional>

enum class KelmProgram { Evaluation, Administration, Strand };

class TDMKELM : public QObject
{
    Q_OBJECT
public:
    // Connects and opens at once. A failure is shown in a message box with the database
    // client's text; the module then exists without connection and every database operation
    // fails softly (false, nothing done, or DbError where the caller asks for errors).
    explicit TDMKELM(KelmProgram program, QObject* parent = nullptr);
    ~TDMKELM() override;

    KelmProgram program() const { return m_program; }
    bool connected() const { return KELMDB.connected(); }

    // The datasets that windows bind to: the order list and editor (Auftraege), an order's
    // records (Messdaten) and the report datasets.
    Dataset& Auftraege() { return m_auftraege; }
    Dataset& Messdaten() { return m_messdaten; }
    Dataset& PrintAuftrag() { return m_printAuftrag; }
    Dataset& PrintMessdaten() { return m_printMessdaten; }
    // True while ComputeDerivedValues runs (its own data changes recompute nothing).
    bool Computing() const { return m_computing; }

    void DataModuleCreate();
    // Attaches and opens again, after a lost connection or a failed start, without a message
    // box: the caller tells the operator. True when the database is back.
    bool reconnect();
    // The attachment still answers; false without one or when it has died.
    bool connectionAlive();
    void ComputeDerivedValues();
    // Errors other than a missing connection pass on as DbError. FindOrderByNumber also moves
    // Auftraege to the order found (the evaluation program's header fields show that row).
    bool FindOrderByNumber(const QString& number, TAuftragskopf& header);
    bool FindOrderByKey(int key, TAuftragskopf& header);
    void LoadOrderHeader(TAuftragskopf& header); // from the current row of Auftraege
    void SetNewOrderDefaults();
    void DeleteOrderRecords(int key);
    int StrandIsModulePlace(const QString& identifier) const;

    // Typed operations; all throw DbError on a database failure unless said otherwise.

    // A new order in Auftraege (insert state) with SetNewOrderDefaults applied.
    void insertOrder();
    // A copy of the current order as a new, unposted row: empty fields take the source's
    // values; state "Angelegt", no records, the full run time left, MESSNR + "-Neu".
    void copyOrder();
    // Deletes the current order, then its records; returns its key (0: nothing deleted).
    int deleteOrder();
    // Whether an order with this number exists, without regard to letter case.
    bool orderNumberTaken(const QString& number);
    // Every order's MESSNR in MESSNR order, read afresh (empty without connection).
    QStringList orderNumbers();
    // Auftraege read again, keeping its current row.
    void refreshOrders();
    // Messdaten opened on the records of one order.
    void selectOrderRecords(int auftragKey);
    void closeDatasets();
    // Closes the datasets and the connection (the evaluation program as it closes).
    void closeDatabase();
    // UPD_AUFTRAG with the header's values; STATUS is the order-state text of StatusIndex.
    void updateOrderState(const TAuftragskopf& header);
    // INS_MESSDATENSATZ (ANZELEMENTE 0), committed at once.
    void storeMeasurementRecord(const MeasurementRow& row);
    // The records of one order as column arrays in ascending SATZNR (also without connection
    // an error); an order key beyond MESSDATEN's 16 bits has no records.
    OrderColumns readOrderColumns(int auftragKey);
    // Deletes one record (raw data view) and commits.
    void deleteMeasurementRecord(int auftragKey, int satzNr);

private:
    void AuftraegeAfterPost(Dataset& dataset);
    void DSAuftraegeDataChange(const QString& field);
    // Runs a procedure call or query in TaKELM and commits at once; on failure rolls back and
    // throws DbError (also without connection).
    void execute(FbStatement& call);
    void shutDown();
    // Connects and opens the datasets; on failure logs, closes again and throws DbError.
    void openDatabase(int connectTimeoutS);
    bool readOrderRow(FbStatement& st, const std::function<bool(const QVector<QVariant>&)>& wanted,
                      TAuftragskopf& header);

    KelmProgram m_program;
    FbDatabase KELMDB;
    FbTransaction TaKELM;
    FbTransaction TaAuftraege;
    FbTransaction TaMessdaten;
    FbTransaction m_reads; // the typed reads: read-only, so ending one writes nothing
    Dataset m_auftraege;
    Dataset m_messdaten;
    Dataset m_printAuftrag;
    Dataset m_printMessdaten;
    FbStatement Ins_Messdaten; // 63 parameters, named as in INS_MESSDATENSATZ
    FbStatement upd_Auftrag;   // 8 parameters, named as in UPD_AUFTRAG
    FbStatement delMessdaten;  // parameter Auftragkey
    FbStatement m_orderColumns;
    FbStatement m_deleteRecord;
    FbStatement m_orderByKey;
    FbStatement m_orderByNumber;
    FbStatement m_numberTaken;
    FbStatement m_orderNumbers;
    bool m_computing = false;
};
