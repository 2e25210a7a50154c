#pragma once
// The data module: the one place where a program talks to the test database, plus the
// process-wide tables every program takes from the configuration at start.
#include "dataset.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "measurementrow.h"
#include "ordercolumns.h"
#include "tauftragskopf.h"
#include "tkelmstrang.h"

#include <QObject>
#include <QStringList>
#include <array>

enum class KelmProgram { Evaluation, Administration, Strand };

// Fixed text tables.
const QStringList& GeneratorConfigNames(); // 8: "aus" ... "neg. DC geglättet"
const QStringList& PlantStates();          // 4
const QStringList& StrandRunStates();      // 7
const QStringList& OrderStates();          // 9: "Angelegt" ... "Beendet User"
// Index of a text in a table without regard to letter case, -1 when absent.
int TextIndex(const QStringList& table, const QString& text);

// Configurable tables, filled by LoadConfiguration.
QStringList& EventTexts(); // 32, index 0 unused, at most 80 characters each
QStringList& ErrorTexts(); // 32, index 0 unused
QStringList& UserList();
std::array<TKelmStrang, 4>& KelmStraenge();

// Once at program start, after VXInit and before any window or data module exists.
void LoadConfiguration();

// Database password: KELM412_DB_PASSWORD, else key "KELM412DB_Passwort" of section "Path" when
// present, else "pondwater". Never written to the configuration file, never logged.
QString DatabasePassword();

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
    bool Connected() const { return KELMDB.connected(); }

    void DataModuleCreate();
    // Attaches and opens again, after a lost connection or a failed start, without a message
    // box: the caller tells the operator. True when the database is back.
    bool reconnect();
    // The attachment still answers; false without one or when it has died.
    bool connectionAlive();
    void AuftraegeAfterPost(Dataset& dataset);
    void DSAuftraegeDataChange(const QString& field);
    void ComputeDerivedValues();
    // Errors other than a missing connection pass on as DbError.
    bool FindOrderByNumber(const QString& number, TAuftragskopf& header);
    bool FindOrderByKey(int key, TAuftragskopf& header);
    void LoadOrderHeader(TAuftragskopf& header);
    void SetNewOrderDefaults();
    void DeleteOrderRecords(int key);
    int StrandIsModulePlace(const QString& identifier) const;

    // Runs a procedure call or query in TaKELM and commits at once; on failure rolls back and
    // throws DbError (also without connection).
    void Execute(FbStatement& call);
    // UPD_AUFTRAG with the header's values; STATUS is the order-state text of StatusIndex.
    void UpdateOrderState(const TAuftragskopf& header);

    // INS_MESSDATENSATZ (ANZELEMENTE 0), committed at once. Throws DbError.
    void storeMeasurementRecord(const MeasurementRow& row);
    // The records of one order as column arrays in ascending SATZNR. Throws DbError, also
    // without connection; an order key beyond MESSDATEN's 16 bits has no records.
    OrderColumns readOrderColumns(int auftragKey);
    // Deletes one record (raw data view) and commits. Throws DbError.
    void deleteMeasurementRecord(int auftragKey, int satzNr);

    FbDatabase KELMDB;
    FbTransaction TaKELM;
    FbTransaction TaAuftraege;
    FbTransaction TaMessdaten;
    Dataset Auftraege;
    Dataset Messdaten;
    Dataset PrintAuftrag;
    Dataset PrintMessdaten;
    FbStatement Ins_Messdaten; // 63 parameters, named as in INS_MESSDATENSATZ
    FbStatement upd_Auftrag;   // 8 parameters, named as in UPD_AUFTRAG
    FbStatement delMessdaten;  // parameter Auftragkey
    bool Computing = false;

private:
    void shutDown();
    // Connects and opens the datasets; on failure logs, closes again and throws DbError.
    void openDatabase(int connectTimeoutS);
    bool findBy(const QString& field, const QString& value, TAuftragskopf& header);

    KelmProgram m_program;
    FbStatement m_orderColumns;
    FbStatement m_deleteRecord;
};
