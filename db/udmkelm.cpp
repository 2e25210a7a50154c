/*
 * Builds the SQL for the AUFTRAEGE and MESSDATEN datasets and statements, connects to the Firebird
 * database and offers typed reads and writes on orders and their records. Column lists come from
 * helper functions, so the select, insert, update and refresh texts and the header mapping in
 * fillHeader all use the same names in the same order. Typed reads run in the read-only
 * transaction m_reads and end with a commit, or a rollback and rethrow on error. Procedure calls
 * and single deletes run in TaKELM and commit at once. Posts to either order dataset commit
 * TaAuftraege, and field changes in Auftraege recompute U_S and T_C while a row is being edited.
 */
#include "udmkelm.h"

#include "cp1252.h"
#include "dberror.h"
#include "derivedvalues.h"
#include "firebirdenvironment.h"
#include "localzone.h"
#include "showprobe.h"
#include "vxinit.h"
#include "vxlib_ini.h"
#include "vxlib_logging.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cmath>

namespace
{

// Ten two-character position suffixes from ZeroPad for 1 to 10; every BT_, T_ and current column
// name below is built from this list.
QStringList positions()
{
    QStringList p;
    for (int i = 1; i <= 10; ++i)
        p << ZeroPad(i, 2);
    return p;
}

// All AUFTRAEGE columns in one fixed order: 19 fixed names, 40 device columns, then 16 more, 75 in
// all. orderColumnIndex and readOrderRow rely on selects built from this list returning columns in
// this order.
QStringList orderColumns()
{
    QStringList c = {"MESSNR",   "CHARGENNR",    "AUFTRAGKEY", "DATENPFAD",   "DATUM",
                     "BEDIENER", "STRANG",       "KOMMENTAR",  "U_AUFDRUCK",  "PROZ_AUFDRUCK",
                     "I_RM_MAX", "I_RM_SUM_MAX", "T_VJ",       "R_THJC",      "T_C",
                     "U_S",      "BAUELEMENT",   "PELLET",     "ANZ_ELEMENTE"};
    // Position varies fastest, then side, then kind: BT_01A_NAME to BT_10A_NAME, then BT_01B_NAME
    // to BT_10B_NAME, then the same two runs for USED.
    for (const char* kind : {"NAME", "USED"})
        for (const char* side : {"A", "B"})
            for (const QString& p : positions())
                c << QStringLiteral("BT_%1%2_%3").arg(p, side, kind);
    c << QStringList{"DAUER_1_STD",       "SPEICHERFREQ_1_MIN",
                     "DAUER_GESAMT_STD",  "SPEICHERFREQ_GESAMT_MIN",
                     "RESTLAUFZEIT",      "STATUS",
                     "ANZAHLDATENSAETZE", "GENERATORKONFIG",
                     "TEMP_IN_STUFEN",    "SPANNUNG_WENN_TEMP",
                     "TEMP_KORREKTUR",    "KUEHLEN_AM_ENDE",
                     "SPANNUNGSRAMPE",    "SPANNUNGSRAMPE_V_S",
                     "ABSCHALTEN_JEDEC",  "ABSCHALT_TEMP"};
    return c;
}

// Built once on first use. Maps a column name to its position in orderColumns, so a fetched row
// can be read by name.
const QHash<QString, int>& orderColumnIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const QStringList cols = orderColumns();
        for (int i = 0; i < cols.size(); ++i)
            h.insert(cols[i], i);
        return h;
    }();
    return index;
}

// MESSDATEN columns: 8 fixed, 10 temperatures, 4 sums, then 40 currents with A and B alternating
// per position (I_DRM_01A, I_DRM_01B, I_DRM_02A and so on), 62 in all.
QStringList recordColumns()
{
    QStringList c = {"AUFTRAGKEY", "ZEITPUNKT", "SATZNR",    "ZEIT_STD",
                     "T_SOLL",     "I_MAX",     "I_SUM_MAX", "EREIGNIS"};
    for (const QString& p : positions())
        c << "T_" + p;
    c << QStringList{"I_DRM_SUM", "I_RRM_SUM", "U_DRM", "U_RRM"};
    for (const char* kind : {"I_DRM_", "I_RRM_"})
        for (const QString& p : positions())
            c << QLatin1String(kind) + p + "A" << QLatin1String(kind) + p + "B";
    return c;
}

// Parameter names for INS_MESSDATENSATZ: like recordColumns plus ANZELEMENTE, with I_RRM before
// I_DRM, the sides grouped and the sums last: 9 + 10 + 40 + 4 = 63. Parameters are set by name, so
// this order only shapes the call text.
QStringList recordProcedureParams()
{
    QStringList c = {"AUFTRAGKEY", "SATZNR", "ZEITPUNKT", "ZEIT_STD", "ANZELEMENTE",
                     "T_SOLL",     "I_MAX",  "I_SUM_MAX", "EREIGNIS"};
    for (const QString& p : positions())
        c << "T_" + p;
    for (const char* kind : {"I_RRM_", "I_DRM_"})
        for (const char* side : {"A", "B"})
            for (const QString& p : positions())
                c << QLatin1String(kind) + p + side;
    c << QStringList{"I_DRM_SUM", "I_RRM_SUM", "U_DRM", "U_RRM"};
    return c;
}

// Named placeholders: {"A", "B"} gives ":A, :B".
QString params(const QStringList& names)
{
    QStringList p;
    for (const QString& n : names)
        p << ":" + n;
    return p.join(", ");
}

// SET clause text: {"A", "B"} gives "A = :A, B = :B".
QString assignments(const QStringList& names)
{
    QStringList p;
    for (const QString& n : names)
        p << n + " = :" + n;
    return p.join(", ");
}

// A MESSDATEN row is identified by these three columns. They are left out of the update's SET
// list, and kRecordWhere matches on their OLD_ values.
const QStringList kRecordKeys = {"AUFTRAGKEY", "ZEITPUNKT", "SATZNR"};
const QString kRecordWhere = QStringLiteral(
    " WHERE AUFTRAGKEY = :OLD_AUFTRAGKEY AND ZEITPUNKT = :OLD_ZEITPUNKT AND SATZNR = :OLD_SATZNR");

// The insert writes all 75 columns and gets AUFTRAGKEY back through RETURNING. The update sets 73
// columns, AUFTRAGKEY among them. Update, delete and refresh find the row through its old
// AUFTRAGKEY.
void setupOrderDataset(Dataset& ds, const QString& select)
{
    const QStringList cols = orderColumns();
    QStringList updated = cols;
    updated.removeAll("MESSNR");
    updated.removeAll("CHARGENNR"); // written only when an order is inserted
    ds.setSelectSql(select);
    ds.setInsertSql("INSERT INTO AUFTRAEGE (" + cols.join(", ") + ") VALUES (" + params(cols) +
                    ") RETURNING AUFTRAGKEY");
    ds.setUpdateSql("UPDATE AUFTRAEGE SET " + assignments(updated) +
                    " WHERE AUFTRAGKEY = :OLD_AUFTRAGKEY");
    ds.setDeleteSql("DELETE FROM AUFTRAEGE WHERE AUFTRAGKEY = :OLD_AUFTRAGKEY");
    ds.setRefreshSql("SELECT " + cols.join(", ") +
                     " FROM AUFTRAEGE WHERE AUFTRAGKEY = :OLD_AUFTRAGKEY");
    ds.setKeyField("AUFTRAGKEY");
}

// The select lists one order's records through the Auftragkey parameter in SATZNR order. The
// update sets the 59 columns that are not keys.
void setupRecordDataset(Dataset& ds)
{
    const QStringList cols = recordColumns();
    QStringList updated = cols;
    for (const QString& k : kRecordKeys)
        updated.removeAll(k);
    ds.setSelectSql("SELECT " + cols.join(", ") +
                    " FROM MESSDATEN WHERE AUFTRAGKEY = :Auftragkey ORDER BY SATZNR");
    ds.setInsertSql("INSERT INTO MESSDATEN (" + cols.join(", ") + ") VALUES (" + params(cols) +
                    ")");
    ds.setUpdateSql("UPDATE MESSDATEN SET " + assignments(updated) + kRecordWhere);
    ds.setDeleteSql("DELETE FROM MESSDATEN" + kRecordWhere);
    ds.setRefreshSql("SELECT " + cols.join(", ") + " FROM MESSDATEN" + kRecordWhere);
}

// Checks two fixed library paths in turn and returns the first that exists. Otherwise it returns
// the bare file name. openDatabase uses the result as the default for the Firebird_DLL setting.
QString defaultClientLibrary()
{
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/libfbclient.so.2",
                             "/usr/lib/aarch64-linux-gnu/libfbclient.so.2"}) {
        if (QFileInfo::exists(QLatin1String(path)))
            return QLatin1String(path);
    }
    return QStringLiteral("libfbclient.so.2");
}

// An invalid variant, such as a missing field, counts as 0.0.
double number(const QVariant& v)
{
    return v.isValid() ? v.toDouble() : 0.0;
}

// Invalid, null and empty text all count as empty. A zero value reads as "0", so it is not empty
// and keeps its place against defaults.
bool isEmpty(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().isEmpty();
}

// MESSDATEN.AUFTRAGKEY is a SMALLINT: larger order keys cannot have records.
bool fitsRecordKey(int key)
{
    // For example, key 40000 fails here, so reads of its records return none and record deletes do
    // nothing.
    return key >= -32768 && key <= 32767;
}

// Value is any callable that maps a field name to a QVariant. readOrderRow passes a lookup into a
// fetched row and LoadOrderHeader one into the current Auftraege row, so both fill the header in
// the same way.
template <class Value> void fillHeader(const Value& value, TAuftragskopf& h)
{
    auto text = [&](const char* f) { return value(QLatin1String(f)).toString(); };
    auto integer = [&](const char* f) { return value(QLatin1String(f)).toInt(); };
    auto real = [&](const char* f) { return number(value(QLatin1String(f))); };
    // Only an integer value of 1 counts as true; a null or any other number gives false.
    auto flag = [&](const char* f) { return value(QLatin1String(f)).toInt() == 1; };
    h.AUFTRAGKEY = integer("AUFTRAGKEY");
    h.MESSNR = text("MESSNR");
    h.CHARGENNR = text("CHARGENNR");
    h.BEDIENER = text("BEDIENER");
    h.DATUM = value(QStringLiteral("DATUM")).toDateTime();
    // Status text is turned into its index in orderStates(). Unknown text gives a negative index,
    // and StatusIndex then keeps the value it already had.
    const int status = textIndex(orderStates(), text("STATUS"));
    if (status >= 0)
        h.StatusIndex = static_cast<uint8_t>(status);
    h.STRANG = text("STRANG");
    h.DATENPFAD = text("DATENPFAD");
    h.KOMMENTAR = text("KOMMENTAR");
    h.BAUELEMENT = text("BAUELEMENT");
    h.ANZ_ELEMENTE = integer("ANZ_ELEMENTE");
    h.PELLET = text("PELLET");
    // Unknown generator text likewise leaves GeneratorIndex as it was, and the half-wave flags
    // below are then derived from that old value.
    const int generator = textIndex(generatorConfigNames(), text("GENERATORKONFIG"));
    if (generator >= 0)
        h.GeneratorIndex = static_cast<uint8_t>(generator);
    h.U_AUFDRUCK = real("U_AUFDRUCK");
    h.PROZ_AUFDRUCK = real("PROZ_AUFDRUCK");
    h.I_RM_MAX = real("I_RM_MAX");
    h.I_RM_SUM_MAX = real("I_RM_SUM_MAX");
    h.T_VJ = real("T_VJ");
    h.R_THJC = real("R_THJC");
    h.T_C = real("T_C");
    h.U_S = real("U_S");
    for (int i = 0; i < 10; ++i) {
        const QString p = ZeroPad(i + 1, 2);
        // Device names are cut to 20 characters.
        h.DeviceNamesA[i] = value("BT_" + p + "A_NAME").toString().left(20);
        h.DeviceUsedA[i] = TextToBool(value("BT_" + p + "A_USED").toString());
        h.DeviceNamesB[i] = value("BT_" + p + "B_NAME").toString().left(20);
        h.DeviceUsedB[i] = TextToBool(value("BT_" + p + "B_USED").toString());
    }
    // Index 1 sets both half-waves. 2, 4 and 6 set only the positive, 3, 5 and 7 only the
    // negative, and any other index sets neither.
    const int g = h.GeneratorIndex;
    h.PositiveHalfWave = g == 1 || g == 2 || g == 4 || g == 6;
    h.NegativeHalfWave = g == 1 || g == 3 || g == 5 || g == 7;
    h.DAUER_1_STD = integer("DAUER_1_STD");
    h.SPEICHERFREQ_1_MIN = integer("SPEICHERFREQ_1_MIN");
    h.SPEICHERFREQ_GESAMT_MIN = integer("SPEICHERFREQ_GESAMT_MIN");
    h.DAUER_GESAMT_STD = integer("DAUER_GESAMT_STD");
    h.ANZAHLDATENSAETZE = integer("ANZAHLDATENSAETZE");
    h.RESTLAUFZEIT = real("RESTLAUFZEIT");
    h.TEMP_IN_STUFEN = flag("TEMP_IN_STUFEN");
    h.SPANNUNG_WENN_TEMP = flag("SPANNUNG_WENN_TEMP");
    h.SPANNUNGSRAMPE = flag("SPANNUNGSRAMPE");
    h.SPANNUNGSRAMPE_V_S = real("SPANNUNGSRAMPE_V_S");
    h.TEMP_KORREKTUR = flag("TEMP_KORREKTUR");
    h.KUEHLEN_AM_ENDE = flag("KUEHLEN_AM_ENDE");
    h.ABSCHALTEN_JEDEC = flag("ABSCHALTEN_JEDEC");
    h.ABSCHALT_TEMP = real("ABSCHALT_TEMP");
}

} // namespace

// One header shared by the whole program. It is created on first call and lives until the program
// ends.
TAuftragskopf& Auftragskopf()
{
    static TAuftragskopf h;
    return h;
}

TDMKELM::TDMKELM(KelmProgram program, QObject* parent)
    : QObject(parent), m_program(program), TaKELM(KELMDB, FbTransaction::Kind::ServerDefault),
      TaAuftraege(KELMDB, FbTransaction::Kind::ReadCommitted),
      TaMessdaten(KELMDB, FbTransaction::Kind::ReadCommitted),
      m_reads(KELMDB, FbTransaction::Kind::ReadOnly), m_auftraege(KELMDB, TaAuftraege),
      m_messdaten(KELMDB, TaMessdaten), m_printAuftrag(KELMDB, TaAuftraege),
      m_printMessdaten(KELMDB, TaMessdaten), Ins_Messdaten(KELMDB), upd_Auftrag(KELMDB),
      delMessdaten(KELMDB), m_orderColumns(KELMDB), m_deleteRecord(KELMDB), m_orderByKey(KELMDB),
      m_orderByNumber(KELMDB), m_numberTaken(KELMDB), m_orderNumbers(KELMDB)
{
    // Auftraege lists every order by MESSNR.
    const QStringList orderCols = orderColumns();
    setupOrderDataset(m_auftraege,
                      "SELECT " + orderCols.join(", ") + " FROM AUFTRAEGE ORDER BY MESSNR");
    // In the Administration program the report dataset lists every order too; in the other
    // programs it holds only the order given by its Auftragkey parameter.
    setupOrderDataset(m_printAuftrag,
                      program == KelmProgram::Administration
                          ? "SELECT " + orderCols.join(", ") + " FROM AUFTRAEGE ORDER BY MESSNR"
                          : "SELECT " + orderCols.join(", ") +
                                " FROM AUFTRAEGE WHERE AUFTRAGKEY = :Auftragkey");
    setupRecordDataset(m_messdaten);
    setupRecordDataset(m_printMessdaten);
    m_auftraege.setAutoEdit(true);
    // Both order datasets share TaAuftraege, so a post through either commits the same
    // transaction.
    m_auftraege.setAfterPost([this](Dataset& ds) { AuftraegeAfterPost(ds); });
    m_printAuftrag.setAfterPost([this](Dataset& ds) { AuftraegeAfterPost(ds); });
    // Each change to an Auftraege field may recompute U_S and T_C; see DSAuftraegeDataChange.
    connect(&m_auftraege, &Dataset::dataChanged, this, &TDMKELM::DSAuftraegeDataChange);

    Ins_Messdaten.setSql("EXECUTE PROCEDURE INS_MESSDATENSATZ(" + params(recordProcedureParams()) +
                         ")");
    upd_Auftrag.setSql(QStringLiteral("EXECUTE PROCEDURE UPD_AUFTRAG(:AUFTRAGKEY, :CHARGENNR, "
                                      ":BEDIENER, :STRANG, :DATUM, :ANZAHLDATENSAETZE, "
                                      ":RESTLAUFZEIT, :STATUS)"));
    delMessdaten.setSql(QStringLiteral("delete from Messdaten where Auftragkey = :Auftragkey"));
    m_orderColumns.setSql("SELECT SATZNR, ZEITPUNKT, EREIGNIS, " +
                          OrderColumns::numericNames().join(", ") +
                          " FROM MESSDATEN WHERE AUFTRAGKEY = :Auftragkey ORDER BY SATZNR");
    const QString orderSelect = "SELECT " + orderCols.join(", ") + " FROM AUFTRAEGE";
    m_orderByKey.setSql(orderSelect + " WHERE AUFTRAGKEY = :Auftragkey");
    // UPPER on both sides makes the database match regardless of letter case; readOrderRow then
    // narrows that to the exact text.
    m_orderByNumber.setSql(orderSelect +
                           " WHERE UPPER(MESSNR) = UPPER(CAST(:Messnr AS VARCHAR(32000)))"
                           " ORDER BY MESSNR");
    m_numberTaken.setSql(QStringLiteral("SELECT COUNT(*) FROM AUFTRAEGE WHERE UPPER(MESSNR) = "
                                        "UPPER(CAST(:MESSNR AS VARCHAR(32000)))"));
    m_orderNumbers.setSql(QStringLiteral("SELECT MESSNR FROM AUFTRAEGE ORDER BY MESSNR"));
    m_deleteRecord.setSql(QStringLiteral(
        "DELETE FROM MESSDATEN WHERE AUFTRAGKEY = :Auftragkey AND SATZNR = :Satznr"));
    keepLocalZoneLoaded();
    // The connection comes last: openDatabase opens m_auftraege and m_messdaten, and these need
    // the SQL set above.
    DataModuleCreate();
}

TDMKELM::~TDMKELM()
{
    // Shutting down rolls back all four transactions, so work that has not been committed is
    // discarded.
    shutDown();
}

// Datasets are closed before their transactions are rolled back, and all of that happens before
// the disconnect. openDatabase calls this first, so a reconnect starts from a closed state.
void TDMKELM::shutDown()
{
    for (Dataset* ds : {&m_auftraege, &m_messdaten, &m_printAuftrag, &m_printMessdaten})
        ds->close();
    for (FbTransaction* t : {&TaKELM, &TaAuftraege, &TaMessdaten, &m_reads})
        t->rollback();
    KELMDB.disconnect();
}

void TDMKELM::DataModuleCreate()
{
    QElapsedTimer took;
    took.start();
    m_computing = false;
    try {
        // A failure is shown and not rethrown, so the module stays in existence without a
        // connection.
        openDatabase(0);
    } catch (const DbError& e) {
        showMessageBox(BoxKind::Error, e.text());
    }
    // The time is reported in microseconds (nanoseconds / 1000).
    ShowProbe::phase("datamodule", took.nsecsElapsed() / 1000);
}

// Reads the database path and client library from the settings, with defaults under AppPath() and
// from defaultClientLibrary, and closes the settings before connecting.
void TDMKELM::openDatabase(int connectTimeoutS)
{
    shutDown();
    IniOpen();
    FbDatabase::Params p;
    p.database = IniReadExpanded("Path", "KELM412DB", AppPath() + "/Data/kelm412V2.fdb");
    p.clientLibrary = IniReadExpanded("Path", "Firebird_DLL", defaultClientLibrary());
    p.password = databasePassword();
    p.role = QString();
    p.connectTimeoutS = connectTimeoutS;
    IniClose();
    prepareFirebirdEnvironment();
    WriteLog("Datenbank", "Verbindung zu " + p.database);
    try {
        KELMDB.connect(p);
        m_auftraege.open();
        m_messdaten.open();
    } catch (const DbError& e) {
        WriteLog("Datenbank", e.text());
        // Closes anything already opened, so a failed attempt leaves no half-open datasets behind.
        shutDown();
        throw;
    }
}

bool TDMKELM::reconnect()
{
    try {
        // A server that is away must not hold the program for the client's long default.
        openDatabase(5);
        return true;
    } catch (const DbError&) {
        // Only DbError is turned into false; any other exception passes on.
        return false;
    }
}

bool TDMKELM::connectionAlive()
{
    // A ping is tried only when an attachment exists.
    return KELMDB.connected() && KELMDB.ping();
}

void TDMKELM::AuftraegeAfterPost(Dataset&)
{
    try {
        // Commits TaAuftraege while keeping it running. If that fails, the error is shown and the
        // transaction's pending work is rolled back.
        TaAuftraege.commitRetaining();
    } catch (const DbError&) {
        ShowError(QStringLiteral("Satz konnte nicht eingefügt werden"));
        TaAuftraege.rollback();
    }
}

void TDMKELM::DSAuftraegeDataChange(const QString&)
{
    // ComputeDerivedValues sets U_S and T_C itself, which raises dataChanged again; this guard
    // stops that from recursing.
    if (!m_computing)
        ComputeDerivedValues();
}

void TDMKELM::ComputeDerivedValues()
{
    m_computing = true;
    // The destructor clears the flag on every way out: the early return, normal completion and
    // exceptions.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_computing};
    // Only a row that is being edited is recomputed.
    if (!m_auftraege.isOpen() || !m_auftraege.isEditing())
        return;
    try {
        Dataset& d = m_auftraege;
        // U_S and T_C are computed from the pellet, printed voltage and percentage, maximum
        // current, T_VJ and R_THJC, with exact pellet matching. A DbError leaves both fields
        // unchanged; other exceptions pass on.
        const DerivedValues v = computeOrderValues(
            d.value("PELLET").toString(), number(d.value("U_AUFDRUCK")),
            number(d.value("PROZ_AUFDRUCK")), number(d.value("I_RM_MAX")), number(d.value("T_VJ")),
            number(d.value("R_THJC")), PelletMatch::Exact);
        d.setValue("U_S", v.uS);
        d.setValue("T_C", v.tC);
    } catch (const DbError&) {
    }
}

// Opens st in m_reads and fetches rows until wanted accepts one. Only that row is kept, so any
// rows after it are never fetched. Any exception closes the statement, rolls back and is rethrown.
// If no row is accepted, the header is left unchanged.
bool TDMKELM::readOrderRow(FbStatement& st,
                           const std::function<bool(const QVector<QVariant>&)>& wanted,
                           TAuftragskopf& header)
{
    QVector<QVariant> row;
    bool found = false;
    try {
        st.open(m_reads);
        while (!found && st.fetch()) {
            st.readRow(row);
            found = wanted(row);
        }
        st.close();
        m_reads.commit();
    } catch (...) {
        st.close();
        m_reads.rollback();
        throw;
    }
    if (found) {
        const QHash<QString, int>& index = orderColumnIndex();
        // Row positions follow orderColumns, because every order select is built from that list. A
        // name that is not in the index gives position -1, and QVector::value then returns an
        // invalid QVariant.
        fillHeader([&](const QString& f) { return row.value(index.value(f, -1)); }, header);
    }
    return found;
}

bool TDMKELM::FindOrderByNumber(const QString& number, TAuftragskopf& header)
{
    // A number that fitsCp1252 rejects is reported as not found, without a query.
    if (!KELMDB.connected() || !fitsCp1252(number))
        return false;
    m_orderByNumber.setParam("Messnr", number);
    // The database compares with its own rules for letter case and trailing blanks; the
    // order's number must equal the text as the operator gave it.
    const int messnr = orderColumnIndex().value("MESSNR");
    const bool found = readOrderRow(
        m_orderByNumber,
        [&](const QVector<QVariant>& row) {
            return row.value(messnr).toString().compare(number, Qt::CaseInsensitive) == 0;
        },
        header);
    // Windows bound to Auftraege show the order found, as stored now.
    if (found && m_auftraege.isOpen() && !m_auftraege.isEditing()) {
        const QVariant key = header.AUFTRAGKEY;
        // If the order is not in the loaded list, for example one added after the list was read,
        // the list is read again and the order looked up once more.
        if (!m_auftraege.locate("AUFTRAGKEY", key)) {
            m_auftraege.refresh();
            m_auftraege.locate("AUFTRAGKEY", key);
        }
        // Reloads that row, so windows show its stored values.
        m_auftraege.refreshCurrentRow();
    }
    return found;
}

bool TDMKELM::FindOrderByKey(int key, TAuftragskopf& header)
{
    if (!KELMDB.connected())
        return false;
    m_orderByKey.setParam("Auftragkey", key);
    // The select is by key, so the first row is accepted.
    return readOrderRow(
        m_orderByKey, [](const QVector<QVariant>&) { return true; }, header);
}

void TDMKELM::LoadOrderHeader(TAuftragskopf& h)
{
    fillHeader([this](const QString& f) { return m_auftraege.value(f); }, h);
}

// Does nothing unless Auftraege is being edited. Fields on the fill list get a value only when
// they are empty. STATUS, the zero flags, ANZ_ELEMENTE and the device-used flags are always
// overwritten.
void TDMKELM::SetNewOrderDefaults()
{
    Dataset& d = m_auftraege;
    if (!d.isEditing())
        return;
    const QDate today = QDate::currentDate();
    // Eight digits, day first, so MESSNR becomes "M" plus the date and CHARGENNR "C" plus the
    // date.
    const QString ddmmyyyy = today.toString(QStringLiteral("ddMMyyyy"));
    auto fill = [&](const char* field, const QVariant& value) {
        if (isEmpty(d.value(QLatin1String(field))))
            d.setValue(QLatin1String(field), value);
    };
    fill("MESSNR", "M" + ddmmyyyy);
    fill("CHARGENNR", "C" + ddmmyyyy);
    fill("DATENPFAD", standardPath("Datapath"));
    fill("DATUM", QDateTime::currentDateTime());
    fill("U_AUFDRUCK", 1000.0);
    fill("PROZ_AUFDRUCK", 100.0);
    fill("I_RM_MAX", 1000.0);
    // Filled after I_RM_MAX so that it uses that value, multiplied by ANZ_ELEMENTE as it stands at
    // this point; for example, 1000 × 2 elements gives 2000.
    fill("I_RM_SUM_MAX", number(d.value("I_RM_MAX")) * number(d.value("ANZ_ELEMENTE")));
    fill("T_VJ", 100.0);
    fill("R_THJC", 1000.0);
    fill("BAUELEMENT", "Powerblock");
    fill("PELLET", "Thyristor");
    fill("DAUER_1_STD", 24);
    fill("SPEICHERFREQ_1_MIN", 5);
    fill("DAUER_GESAMT_STD", 1000);
    fill("SPEICHERFREQ_GESAMT_MIN", 10);
    // Filled after DAUER_GESAMT_STD, so a new order has its whole run time left, for example 1000.
    fill("RESTLAUFZEIT", number(d.value("DAUER_GESAMT_STD")));
    fill("GENERATORKONFIG", "Vollwelle");
    d.setValue("STATUS", orderStates().at(0));
    for (const char* f : {"ABSCHALTEN_JEDEC", "TEMP_IN_STUFEN", "SPANNUNG_WENN_TEMP",
                          "TEMP_KORREKTUR", "ANZAHLDATENSAETZE"})
        d.setValue(QLatin1String(f), 0);
    d.setValue("ANZ_ELEMENTE", 1);
    // Every position on side A is marked used and every position on side B unused.
    for (int i = 1; i <= 10; ++i) {
        d.setValue("BT_" + ZeroPad(i, 2) + "A_USED", 1);
        d.setValue("BT_" + ZeroPad(i, 2) + "B_USED", 0);
    }
}

void TDMKELM::DeleteOrderRecords(int key)
{
    try {
        delMessdaten.setParam("Auftragkey", key);
        // A DbError is ignored, so records may remain after a failure.
        execute(delMessdaten);
    } catch (const DbError&) {
    }
}

// Returns 1 for a module place, 0 for another strand and -1 when no strand has this identifier.
// The identifier is compared without regard to letter case.
int TDMKELM::StrandIsModulePlace(const QString& identifier) const
{
    for (const TKelmStrang& s : kelmStraenge()) {
        if (s.Identifier.compare(identifier, Qt::CaseInsensitive) == 0)
            return s.ModulePlace ? 1 : 0;
    }
    return -1;
}

void TDMKELM::execute(FbStatement& call)
{
    call.executeCommitted(TaKELM);
}

void TDMKELM::updateOrderState(const TAuftragskopf& h)
{
    upd_Auftrag.setParam("AUFTRAGKEY", h.AUFTRAGKEY);
    upd_Auftrag.setParam("CHARGENNR", h.CHARGENNR);
    upd_Auftrag.setParam("BEDIENER", h.BEDIENER);
    upd_Auftrag.setParam("STRANG", h.STRANG);
    // An invalid date is sent as null.
    upd_Auftrag.setParam("DATUM", h.DATUM.isValid() ? QVariant(h.DATUM) : QVariant());
    upd_Auftrag.setParam("ANZAHLDATENSAETZE", h.ANZAHLDATENSAETZE);
    upd_Auftrag.setParam("RESTLAUFZEIT", h.RESTLAUFZEIT);
    // A StatusIndex outside orderStates() sends an empty string, because QStringList::value
    // returns that for an index out of range.
    upd_Auftrag.setParam("STATUS", orderStates().value(h.StatusIndex));
    execute(upd_Auftrag);
}

OrderColumns TDMKELM::readOrderColumns(int auftragKey)
{
    OrderColumns c;
    c.auftragKey = auftragKey;
    if (!KELMDB.connected())
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank"));
    // The result still carries the key but has no records.
    if (!fitsRecordKey(auftragKey))
        return c;
    FbStatement& st = m_orderColumns;
    try {
        st.setParam("Auftragkey", auftragKey);
        st.open(m_reads);
        while (st.fetch()) {
            // Column 0 is SATZNR, 1 ZEITPUNKT and 2 EREIGNIS; the numeric columns follow from 3 in
            // numericNames order, as in the select built in the constructor.
            c.satzNr.push_back(static_cast<int>(st.intValue(0)));
            c.zeitpunkt.push_back(st.wallClockMsecs(1));
            c.ereignis.push_back(st.textValue(2));
            for (int i = 0; i < OrderColumns::NumericCount; ++i)
                c.values[size_t(i)].push_back(st.doubleValue(3 + i));
        }
        st.close();
        m_reads.commit();
    } catch (...) {
        st.close();
        m_reads.rollback();
        throw;
    }
    return c;
}

void TDMKELM::storeMeasurementRecord(const MeasurementRow& row)
{
    FbStatement& s = Ins_Messdaten;
    s.setParam("AUFTRAGKEY", row.auftragKey);
    s.setParam("SATZNR", row.satzNr);
    s.setParam("ZEITPUNKT", row.zeitpunkt.isValid() ? QVariant(row.zeitpunkt) : QVariant());
    s.setParam("ANZELEMENTE", 0);
    s.setParam("EREIGNIS", row.ereignis);
    const QStringList& names = OrderColumns::numericNames();
    for (int i = 0; i < OrderColumns::NumericCount; ++i) {
        const double v = row.values[size_t(i)];
        // NaN is stored as null. Numeric parameters are set by numericNames, so those names must
        // match the procedure's parameters.
        s.setParam(names[i], std::isnan(v) ? QVariant() : QVariant(v));
    }
    execute(s);
}

void TDMKELM::deleteMeasurementRecord(int auftragKey, int satzNr)
{
    if (!KELMDB.connected())
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank"));
    // No record can have such a key, so there is nothing to delete.
    if (!fitsRecordKey(auftragKey))
        return;
    m_deleteRecord.setParam("Auftragkey", auftragKey);
    m_deleteRecord.setParam("Satznr", satzNr);
    m_deleteRecord.executeCommitted(TaKELM);
}

void TDMKELM::insertOrder()
{
    m_auftraege.insert();
    // The defaults come after insert, because SetNewOrderDefaults acts only on a row that is being
    // edited.
    SetNewOrderDefaults();
}

void TDMKELM::copyOrder()
{
    Dataset& d = m_auftraege;
    // Throws only when there is neither a current row nor a row being edited.
    if (d.recNo() < 0 && !d.isEditing())
        throw DbError(QStringLiteral("Kein Auftrag zum Kopieren"));
    QVector<std::pair<QString, QVariant>> source;
    // The values are saved first, because insert moves to a new blank row.
    for (const QString& f : d.fieldNames())
        source.append({f, d.value(f)});
    d.insert();
    for (const auto& [field, value] : source) {
        // Only fields that the new row leaves null take the source's values.
        if (d.isNull(field) && value.isValid())
            d.setValue(field, value);
    }
    // The copy starts afresh; its key comes from the database when it is posted.
    d.setValue("RESTLAUFZEIT", d.value("DAUER_GESAMT_STD").toDouble());
    d.setValue("STATUS", orderStates().at(0));
    d.setValue("ANZAHLDATENSAETZE", 0);
    // For example, "M123" becomes "M123-Neu".
    d.setValue("MESSNR", d.value("MESSNR").toString() + QStringLiteral("-Neu"));
}

int TDMKELM::deleteOrder()
{
    Dataset& d = m_auftraege;
    // A row being inserted has not been stored, and with no current row there is nothing to
    // delete; 0 is returned in both cases.
    if (d.state() == Dataset::State::Insert || d.recNo() < 0)
        return 0;
    // The key is read before remove, while the row is still current.
    const int key = d.value("AUFTRAGKEY").toInt();
    d.remove();
    // Records are deleted only for a positive key, and a failure there is ignored (see
    // DeleteOrderRecords).
    if (key > 0)
        DeleteOrderRecords(key);
    return key;
}

bool TDMKELM::orderNumberTaken(const QString& number)
{
    if (!KELMDB.connected())
        return false;
    // A number that fitsCp1252 rejects is reported as not taken, without a query.
    if (!fitsCp1252(number))
        return false;
    FbStatement& q = m_numberTaken;
    try {
        q.setParam("MESSNR", number);
        q.open(m_reads);
        // An empty result counts as not taken.
        const bool taken = q.fetch() && q.intValue(0) > 0;
        q.close();
        m_reads.commit();
        return taken;
    } catch (...) {
        q.close();
        m_reads.rollback();
        throw;
    }
}

QStringList TDMKELM::orderNumbers()
{
    if (!KELMDB.connected())
        return {};
    QStringList numbers;
    FbStatement& q = m_orderNumbers;
    try {
        q.open(m_reads);
        while (q.fetch())
            numbers << q.textValue(0);
        q.close();
        m_reads.commit();
    } catch (...) {
        q.close();
        m_reads.rollback();
        throw;
    }
    return numbers;
}

void TDMKELM::refreshOrders()
{
    if (!KELMDB.connected())
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank"));
    // Throws when there is no connection, instead of leaving the list unchanged.
    m_auftraege.refresh();
}

void TDMKELM::selectOrderRecords(int auftragKey)
{
    // The dataset is closed before its parameter changes and opened again afterwards.
    m_messdaten.close();
    // A key out of range is passed as null; AUFTRAGKEY = NULL is never true in SQL, so the dataset
    // opens empty.
    m_messdaten.setParam("Auftragkey",
                         fitsRecordKey(auftragKey) ? QVariant(auftragKey) : QVariant());
    m_messdaten.open();
}

void TDMKELM::closeDatasets()
{
    // The connection and the transactions stay; only the datasets close.
    for (Dataset* ds : {&m_auftraege, &m_messdaten, &m_printAuftrag, &m_printMessdaten})
        ds->close();
}

void TDMKELM::closeDatabase()
{
    shutDown();
}
