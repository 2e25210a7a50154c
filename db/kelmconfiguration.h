#pragma once
// The process-wide tables every program takes from the configuration file at start, before any
// window or data module exists: event and error texts, the operator list and the strands.
#include "tkelmstrang.h"

#include <QStringList>
#include <array>

class KelmConfiguration
{
public:
    static KelmConfiguration& instance();

    // Once at program start, after VXInit. Missing keys get their defaults written back.
    void load();

    QStringList& eventTexts() { return m_eventTexts; } // 32, index 0 unused, <= 80 characters
    QStringList& errorTexts() { return m_errorTexts; } // 32, index 0 unused
    QStringList& users() { return m_users; }
    std::array<TKelmStrang, 4>& strands() { return m_strands; }

    // KELM412_DB_PASSWORD, else key "KELM412DB_Passwort" of section "Path" when present, else
    // "pondwater". Never written to the configuration file, never logged.
    static QString databasePassword();

private:
    KelmConfiguration();

    QStringList m_eventTexts;
    QStringList m_errorTexts;
    QStringList m_users;
    std::array<TKelmStrang, 4> m_strands;
};

// The names the programs use for the same tables.
inline void LoadConfiguration()
{
    KelmConfiguration::instance().load();
}
inline QStringList& eventTextTable()
{
    return KelmConfiguration::instance().eventTexts();
}
inline QStringList& errorTextTable()
{
    return KelmConfiguration::instance().errorTexts();
}
inline QStringList& userList()
{
    return KelmConfiguration::instance().users();
}
inline std::array<TKelmStrang, 4>& kelmStraenge()
{
    return KelmConfiguration::instance().strands();
}
inline QString databasePassword()
{
    return KelmConfiguration::databasePassword();
}
