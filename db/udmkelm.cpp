#include "udmkelm.h"

#include "dberror.h"
#include "firebirdenvironment.h"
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

QStringList positions()
{
    QStringList p;
    for (int i = 1; i <= 10; ++i)
        p << ZeroPad(i, 2);
    return p;
}

QStringList orderColumns()
{
    QStringList c = {"MESSNR",   "CHARGENNR",    "AUFTRAGKEY", "DATENPFAD",   "DATUM",
                     "BEDIENER", "STRANG",       "KOMMENTAR",  "U_AUFDRUCK",  "PROZ_AUFDRUCK",
                     "I_RM_MAX", "I_RM_SUM_MAX", "T_VJ",       "R_THJC",      "T_C",
                     "U_S",      "BAUELEMENT",   "PELLET",     "ANZ_ELEMENTE"};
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

QString params(const QStringList& names)
{
    QStringList p;
    for (const QString& n : names)
        p << ":" + n;
    return p.join(", ");
}

QString assignments(const QStringList& names)
{
    QStringList p;
    for (const QString& n : names)
        p << n + " = :" + n;
    return p.join(", ");
}

const QStringList kRecordKeys = {"AUFTRAGKEY", "ZEITPUNKT", "SATZNR"};
const QString kRecordWhere = QStringLiteral(
    " WHERE AUFTRAGKEY = :OLD_AUFTRAGKEY AND ZEITPUNKT = :OLD_ZEITPUNKT AND SATZNR = :OLD_SATZNR");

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

QString defaultClientLibrary()
{
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/libfbclient.so.2",
                             "/usr/lib/aarch64-linux-gnu/libfbclient.so.2"}) {
        if (QFileInfo::exists(QLatin1String(path)))
            return QLatin1String(path);
    }
    return QStringLiteral("libfbclient.so.2");
}

double number(const QVariant& v)
{
    return v.isValid() ? v.toDouble() : 0.0;
}

bool isEmpty(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().isEmpty();
}

// MESSDATEN.AUFTRAGKEY is a SMALLINT: larger order keys cannot have records.
bool fitsRecordKey(int key)
{
    return key >= -32768 && key <= 32767;
}

// Restores the unfiltered view on every way out of a lookup.
struct FilterOff {
    Dataset& ds;
    ~FilterOff() { ds.setFiltered(false); }
};

} // namespace

const QStringList& GeneratorConfigNames()
{
    static const QStringList t = {"aus",
                                  "Vollwelle",
                                  "pos. Halbwelle",
                                  "neg. Halbwelle",
                                  QStringLiteral("pos. DC ungeglättet"),
                                  QStringLiteral("neg. DC ungeglättet"),
                                  QStringLiteral("pos. DC geglättet"),
                                  QStringLiteral("neg. DC geglättet")};
    return t;
}

const QStringList& PlantStates()
{
    static const QStringList t = {"Standby", "in Betrieb", "Unterbrechung",
                                  QStringLiteral("Störung")};
    return t;
}

const QStringList& StrandRunStates()
{
    static const QStringList t = {"inaktiv",
                                  QStringLiteral("Versuch läuft"),
                                  "Versuch gestoppt Anlage",
                                  "Versuch gestoppt PC-User",
                                  "Versuch unterbrochen",
                                  "Versuch gestoppt Fehler",
                                  "Versuch beendet"};
    return t;
}

const QStringList& OrderStates()
{
    static const QStringList t = {"Angelegt",
                                  "Freigegeben",
                                  QStringLiteral("Versuch läuft"),
                                  "Versuch gestoppt Anlage",
                                  "Versuch gestoppt User",
                                  "Versuch unterbrochen",
                                  "Beendet Fehler",
                                  "Beendet Anlage",
                                  "Beendet User"};
    return t;
}

int TextIndex(const QStringList& table, const QString& text)
{
    for (int i = 0; i < table.size(); ++i) {
        if (table[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList& EventTexts()
{
    static QStringList t = [] {
        QStringList l(32);
        const char* defaults[] = {"Unterbrechung User (Haube)",
                                  "Fortsetzung User (Haube)",
                                  "Unterbrechung PC (Stoptaste)",
                                  "Fortsetzung PC (Fortsetzen)",
                                  "Fehler Temp-Regler",
                                  "Fehler Hochspannungs-Messmodul",
                                  "Fehler Trafo links",
                                  "Versuchsende",
                                  "SummenStrom überschritten",
                                  "MaximalSpannung überschritten",
                                  "Speicherzyklus",
                                  "Automatisch fortgesetzt",
                                  "Fehler Temp.Regelung"};
        for (int i = 0; i < 13; ++i)
            l[i + 1] = QString::fromUtf8(defaults[i]);
        return l;
    }();
    return t;
}

QStringList& ErrorTexts()
{
    static QStringList t = [] {
        QStringList l(32);
        l[1] = QStringLiteral("Fehler beim Speichern");
        l[2] = QStringLiteral("Haube offen");
        l[4] = QStringLiteral("Kommunikationsfehler Temp.Regler");
        l[5] = QStringLiteral("Kommunikationsfehler HSMM");
        l[6] = QStringLiteral("Trafo <0> nicht erreichbar");
        l[7] = QStringLiteral("Abschaltung wegen Summenstromüberschreitung");
        l[8] = QStringLiteral("M Status NIO");
        return l;
    }();
    return t;
}

QStringList& UserList()
{
    static QStringList t;
    return t;
}

std::array<TKelmStrang, 4>& KelmStraenge()
{
    static std::array<TKelmStrang, 4> t;
    return t;
}

TAuftragskopf& Auftragskopf()
{
    static TAuftragskopf h;
    return h;
}

void LoadConfiguration()
{
    IniOpen();
    QStringList& events = EventTexts();
    for (int i = 1; i <= 31; ++i)
        events[i] = IniReadString("Ereignisse", "E" + ZeroPad(i, 2), events[i]).left(80);
    QStringList& errors = ErrorTexts();
    for (int j = 1; j <= 31; ++j)
        errors[j] = IniReadString("Fehler", "F" + ZeroPad(j, 2), errors[j]);
    const QString users = SplitCsvList(
        IniReadString("PROGRAMM", "User", QStringLiteral("\"Bediener1\",\"Bediener2\"")));
    UserList() = users.isEmpty() ? QStringList() : users.split(QStringLiteral("\r\n"));
    for (int n = 1; n <= 4; ++n) {
        TKelmStrang& s = KelmStraenge()[n - 1];
        s.Name = IniReadString("Programm", "Strang" + QString::number(n), "DRUX10_&1");
        s.Identifier = ToIdentifier(s.Name);
        s.ModulePlace = IniReadBool(s.Identifier, "Modulmessplatz", false);
        s.Active = IniReadBool(s.Identifier, "Aktiv", true);
        s.Running = false;
    }
    IniClose();
}

QString DatabasePassword()
{
    const QByteArray env = qgetenv("KELM412_DB_PASSWORD");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    // Looked up without the usual write-back of a default.
    for (const auto& [key, value] : iniSectionEntries("Path")) {
        if (key.compare(QLatin1String("KELM412DB_Passwort"), Qt::CaseInsensitive) == 0 &&
            !value.isEmpty())
            return value;
    }
    return QStringLiteral("pondwater");
}

TDMKELM::TDMKELM(KelmProgram program, QObject* parent)
    : QObject(parent), TaKELM(KELMDB, FbTransaction::Kind::ServerDefault),
      TaAuftraege(KELMDB, FbTransaction::Kind::ReadCommitted),
      TaMessdaten(KELMDB, FbTransaction::Kind::ReadCommitted), Auftraege(KELMDB, TaAuftraege),
      Messdaten(KELMDB, TaMessdaten), PrintAuftrag(KELMDB, TaAuftraege),
      PrintMessdaten(KELMDB, TaMessdaten), Ins_Messdaten(KELMDB), upd_Auftrag(KELMDB),
      delMessdaten(KELMDB), m_program(program), m_orderColumns(KELMDB), m_deleteRecord(KELMDB)
{
    const QStringList orderCols = orderColumns();
    setupOrderDataset(Auftraege,
                      "SELECT " + orderCols.join(", ") + " FROM AUFTRAEGE ORDER BY MESSNR");
    setupOrderDataset(PrintAuftrag,
                      program == KelmProgram::Administration
                          ? "SELECT " + orderCols.join(", ") + " FROM AUFTRAEGE ORDER BY MESSNR"
                          : "SELECT " + orderCols.join(", ") +
                                " FROM AUFTRAEGE WHERE AUFTRAGKEY = :Auftragkey");
    setupRecordDataset(Messdaten);
    setupRecordDataset(PrintMessdaten);
    Auftraege.setAutoEdit(true);
    Auftraege.setAfterPost([this](Dataset& ds) { AuftraegeAfterPost(ds); });
    PrintAuftrag.setAfterPost([this](Dataset& ds) { AuftraegeAfterPost(ds); });
    connect(&Auftraege, &Dataset::dataChanged, this, &TDMKELM::DSAuftraegeDataChange);

    Ins_Messdaten.setSql("EXECUTE PROCEDURE INS_MESSDATENSATZ(" + params(recordProcedureParams()) +
                         ")");
    upd_Auftrag.setSql(QStringLiteral("EXECUTE PROCEDURE UPD_AUFTRAG(:AUFTRAGKEY, :CHARGENNR, "
                                      ":BEDIENER, :STRANG, :DATUM, :ANZAHLDATENSAETZE, "
                                      ":RESTLAUFZEIT, :STATUS)"));
    delMessdaten.setSql(QStringLiteral("delete from Messdaten where Auftragkey = :Auftragkey"));
    m_orderColumns.setSql("SELECT SATZNR, ZEITPUNKT, EREIGNIS, " +
                          OrderColumns::numericNames().join(", ") +
                          " FROM MESSDATEN WHERE AUFTRAGKEY = :Auftragkey ORDER BY SATZNR");
    m_deleteRecord.setSql(QStringLiteral(
        "DELETE FROM MESSDATEN WHERE AUFTRAGKEY = :Auftragkey AND SATZNR = :Satznr"));
    DataModuleCreate();
}

TDMKELM::~TDMKELM()
{
    shutDown();
}

void TDMKELM::shutDown()
{
    for (Dataset* ds : {&Auftraege, &Messdaten, &PrintAuftrag, &PrintMessdaten})
        ds->close();
    for (FbTransaction* t : {&TaKELM, &TaAuftraege, &TaMessdaten})
        t->rollback();
    KELMDB.disconnect();
}

void TDMKELM::DataModuleCreate()
{
    QElapsedTimer took;
    took.start();
    Computing = false;
    try {
        openDatabase(0);
    } catch (const DbError& e) {
        showMessageBox(BoxKind::Error, e.text());
    }
    ShowProbe::phase("datamodule", took.nsecsElapsed() / 1000);
}

void TDMKELM::openDatabase(int connectTimeoutS)
{
    shutDown();
    IniOpen();
    FbDatabase::Params p;
    p.database = IniReadExpanded("Path", "KELM412DB", AppPath() + "/Data/kelm412V2.fdb");
    p.clientLibrary = IniReadExpanded("Path", "Firebird_DLL", defaultClientLibrary());
    p.password = DatabasePassword();
    p.role = QString();
    p.connectTimeoutS = connectTimeoutS;
    IniClose();
    PrepareFirebirdEnvironment();
    WriteLog("Datenbank", "Verbindung zu " + p.database);
    try {
        KELMDB.connect(p);
        Auftraege.open();
        Messdaten.open();
    } catch (const DbError& e) {
        WriteLog("Datenbank", e.text());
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
        return false;
    }
}

bool TDMKELM::connectionAlive()
{
    return KELMDB.connected() && KELMDB.ping();
}

void TDMKELM::AuftraegeAfterPost(Dataset&)
{
    try {
        TaAuftraege.commitRetaining();
    } catch (const DbError&) {
        ShowError(QStringLiteral("Satz konnte nicht eingefügt werden"));
        TaAuftraege.rollback();
    }
}

void TDMKELM::DSAuftraegeDataChange(const QString&)
{
    if (!Computing)
        ComputeDerivedValues();
}

void TDMKELM::ComputeDerivedValues()
{
    Computing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{Computing};
    if (!Auftraege.isOpen() || !Auftraege.isEditing())
        return;
    try {
        const double a =
            Auftraege.value("PELLET").toString().compare("DIODE", Qt::CaseInsensitive) == 0 ? 4 : 2;
        Auftraege.setValue("U_S", number(Auftraege.value("PROZ_AUFDRUCK")) / 100 *
                                      number(Auftraege.value("U_AUFDRUCK")));
        const double p =
            number(Auftraege.value("I_RM_MAX")) / 1000 * number(Auftraege.value("U_S"));
        Auftraege.setValue("T_C", number(Auftraege.value("T_VJ")) -
                                      number(Auftraege.value("R_THJC")) * p / a);
    } catch (const DbError&) {
    }
}

bool TDMKELM::findBy(const QString& field, const QString& value, TAuftragskopf& header)
{
    if (!KELMDB.connected() || !Auftraege.isOpen())
        return false;
    Auftraege.setFilter(field, value);
    Auftraege.setFiltered(true);
    FilterOff off{Auftraege};
    Auftraege.refresh();
    if (Auftraege.recordCount() == 0)
        return false;
    Auftraege.first();
    LoadOrderHeader(header);
    return true;
}

bool TDMKELM::FindOrderByNumber(const QString& number, TAuftragskopf& header)
{
    return findBy("MESSNR", number, header);
}

bool TDMKELM::FindOrderByKey(int key, TAuftragskopf& header)
{
    return findBy("AUFTRAGKEY", QString::number(key), header);
}

void TDMKELM::LoadOrderHeader(TAuftragskopf& h)
{
    const Dataset& d = Auftraege;
    auto text = [&](const char* f) { return d.value(QLatin1String(f)).toString(); };
    auto integer = [&](const char* f) { return d.value(QLatin1String(f)).toInt(); };
    auto real = [&](const char* f) { return number(d.value(QLatin1String(f))); };
    auto flag = [&](const char* f) { return d.value(QLatin1String(f)).toInt() == 1; };
    h.AUFTRAGKEY = integer("AUFTRAGKEY");
    h.MESSNR = text("MESSNR");
    h.CHARGENNR = text("CHARGENNR");
    h.BEDIENER = text("BEDIENER");
    h.DATUM = d.value("DATUM").toDateTime();
    const int status = TextIndex(OrderStates(), text("STATUS"));
    if (status >= 0)
        h.StatusIndex = static_cast<uint8_t>(status);
    h.STRANG = text("STRANG");
    h.DATENPFAD = text("DATENPFAD");
    h.KOMMENTAR = text("KOMMENTAR");
    h.BAUELEMENT = text("BAUELEMENT");
    h.ANZ_ELEMENTE = integer("ANZ_ELEMENTE");
    h.PELLET = text("PELLET");
    const int generator = TextIndex(GeneratorConfigNames(), text("GENERATORKONFIG"));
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
        h.DeviceNamesA[i] = d.value("BT_" + p + "A_NAME").toString().left(20);
        h.DeviceUsedA[i] = TextToBool(d.value("BT_" + p + "A_USED").toString());
        h.DeviceNamesB[i] = d.value("BT_" + p + "B_NAME").toString().left(20);
        h.DeviceUsedB[i] = TextToBool(d.value("BT_" + p + "B_USED").toString());
    }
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

void TDMKELM::SetNewOrderDefaults()
{
    Dataset& d = Auftraege;
    if (!d.isEditing())
        return;
    const QDate today = QDate::currentDate();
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
    fill("I_RM_SUM_MAX", number(d.value("I_RM_MAX")) * number(d.value("ANZ_ELEMENTE")));
    fill("T_VJ", 100.0);
    fill("R_THJC", 1000.0);
    fill("BAUELEMENT", "Powerblock");
    fill("PELLET", "Thyristor");
    fill("DAUER_1_STD", 24);
    fill("SPEICHERFREQ_1_MIN", 5);
    fill("DAUER_GESAMT_STD", 1000);
    fill("SPEICHERFREQ_GESAMT_MIN", 10);
    fill("RESTLAUFZEIT", number(d.value("DAUER_GESAMT_STD")));
    fill("GENERATORKONFIG", "Vollwelle");
    d.setValue("STATUS", OrderStates().at(0));
    for (const char* f : {"ABSCHALTEN_JEDEC", "TEMP_IN_STUFEN", "SPANNUNG_WENN_TEMP",
                          "TEMP_KORREKTUR", "ANZAHLDATENSAETZE"})
        d.setValue(QLatin1String(f), 0);
    d.setValue("ANZ_ELEMENTE", 1);
    for (int i = 1; i <= 10; ++i) {
        d.setValue("BT_" + ZeroPad(i, 2) + "A_USED", 1);
        d.setValue("BT_" + ZeroPad(i, 2) + "B_USED", 0);
    }
}

void TDMKELM::DeleteOrderRecords(int key)
{
    try {
        delMessdaten.setParam("Auftragkey", key);
        Execute(delMessdaten);
    } catch (const DbError&) {
    }
}

int TDMKELM::StrandIsModulePlace(const QString& identifier) const
{
    for (const TKelmStrang& s : KelmStraenge()) {
        if (s.Identifier.compare(identifier, Qt::CaseInsensitive) == 0)
            return s.ModulePlace ? 1 : 0;
    }
    return -1;
}

void TDMKELM::Execute(FbStatement& call)
{
    call.executeCommitted(TaKELM);
}

void TDMKELM::UpdateOrderState(const TAuftragskopf& h)
{
    upd_Auftrag.setParam("AUFTRAGKEY", h.AUFTRAGKEY);
    upd_Auftrag.setParam("CHARGENNR", h.CHARGENNR);
    upd_Auftrag.setParam("BEDIENER", h.BEDIENER);
    upd_Auftrag.setParam("STRANG", h.STRANG);
    upd_Auftrag.setParam("DATUM", h.DATUM.isValid() ? QVariant(h.DATUM) : QVariant());
    upd_Auftrag.setParam("ANZAHLDATENSAETZE", h.ANZAHLDATENSAETZE);
    upd_Auftrag.setParam("RESTLAUFZEIT", h.RESTLAUFZEIT);
    upd_Auftrag.setParam("STATUS", OrderStates().value(h.StatusIndex));
    Execute(upd_Auftrag);
}

OrderColumns TDMKELM::readOrderColumns(int auftragKey)
{
    OrderColumns c;
    c.auftragKey = auftragKey;
    if (!KELMDB.connected())
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank"));
    if (!fitsRecordKey(auftragKey))
        return c;
    FbStatement& st = m_orderColumns;
    try {
        st.setParam("Auftragkey", auftragKey);
        st.open(TaMessdaten);
        while (st.fetch()) {
            c.satzNr.push_back(static_cast<int>(st.intValue(0)));
            c.zeitpunkt.push_back(st.wallClockMsecs(1));
            c.ereignis.push_back(st.textValue(2));
            for (int i = 0; i < OrderColumns::NumericCount; ++i)
                c.values[size_t(i)].push_back(st.doubleValue(3 + i));
        }
        st.close();
        TaMessdaten.commit();
    } catch (...) {
        st.close();
        TaMessdaten.rollback();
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
        s.setParam(names[i], std::isnan(v) ? QVariant() : QVariant(v));
    }
    Execute(s);
}

void TDMKELM::deleteMeasurementRecord(int auftragKey, int satzNr)
{
    if (!KELMDB.connected())
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank"));
    if (!fitsRecordKey(auftragKey))
        return;
    m_deleteRecord.setParam("Auftragkey", auftragKey);
    m_deleteRecord.setParam("Satznr", satzNr);
    m_deleteRecord.executeCommitted(TaKELM);
}
