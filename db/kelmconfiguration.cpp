/*
 * Keeps the configuration tables of the process in one instance built on first use. The
 * constructor fills built-in texts, and load() then reads every entry from the INI file with the
 * current value as the default, so a missing key keeps the built-in text. databasePassword is
 * static and looks at the environment before the INI file.
 */
#include "kelmconfiguration.h"

#include "vxlib_ini.h"
#include "vxlib_str.h"

KelmConfiguration& KelmConfiguration::instance()
{
    static KelmConfiguration c;
    return c;
}

// Both lists start with 32 empty strings, so indices 1 to 31 exist for load(); error 3 and events
// 14 to 31 stay empty until then.
KelmConfiguration::KelmConfiguration() : m_eventTexts(32), m_errorTexts(32)
{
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
        m_eventTexts[i + 1] = QString::fromUtf8(defaults[i]);
    m_errorTexts[1] = QStringLiteral("Fehler beim Speichern");
    m_errorTexts[2] = QStringLiteral("Haube offen");
    m_errorTexts[4] = QStringLiteral("Kommunikationsfehler Temp.Regler");
    m_errorTexts[5] = QStringLiteral("Kommunikationsfehler HSMM");
    m_errorTexts[6] = QStringLiteral("Trafo <0> nicht erreichbar");
    m_errorTexts[7] = QStringLiteral("Abschaltung wegen Summenstromüberschreitung");
    m_errorTexts[8] = QStringLiteral("M Status NIO");
}

void KelmConfiguration::load()
{
    IniOpen();
    QStringList& events = m_eventTexts;
    for (int i = 1; i <= 31; ++i)
        events[i] = IniReadString("Ereignisse", "E" + ZeroPad(i, 2), events[i]).left(80);
    QStringList& errors = m_errorTexts;
    for (int j = 1; j <= 31; ++j)
        errors[j] = IniReadString("Fehler", "F" + ZeroPad(j, 2), errors[j]);
    const QString users = SplitCsvList(
        IniReadString("PROGRAMM", "User", QStringLiteral("\"Bediener1\",\"Bediener2\"")));
    // Checked first because splitting an empty string would give one empty operator name instead
    // of none.
    m_users = users.isEmpty() ? QStringList() : users.split(QStringLiteral("\r\n"));
    for (int n = 1; n <= 4; ++n) {
        TKelmStrang& s = m_strands[n - 1];
        // The identifier made from the strand name is the INI section for that strand's flags, so
        // renaming a strand moves where its flags are read from.
        s.Name = IniReadString("Programm", "Strang" + QString::number(n), "DRUX10_&1");
        s.Identifier = ToIdentifier(s.Name);
        s.ModulePlace = IniReadBool(s.Identifier, "Modulmessplatz", false);
        s.Active = IniReadBool(s.Identifier, "Aktiv", true);
        // Cleared on every load, whatever a strand was doing before.
        s.Running = false;
    }
    IniClose();
}

QString KelmConfiguration::databasePassword()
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
