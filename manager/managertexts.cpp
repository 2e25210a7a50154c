/*
 * Holds the built-in German message texts keyed by ManagerTextId. managerText finds the entry for
 * an id and passes its number and built-in text to loadMessageText, which picks the text shown.
 */
#include "managertexts.h"

#include "translationcore.h"

const QVector<ManagerTextEntry>& managerTexts()
{
    // A function-local static, so the table is built on first use and shared by every later call.
    static const QVector<ManagerTextEntry> table = {
        {ManagerTextId::DeleteOrderQuestion,
         QStringLiteral("Soll dieser Auftrag wirklich gelöscht werden")},
        {ManagerTextId::GeneratorConfigNotOnModulePlace,
         QStringLiteral("Diese Generatorkonfiguration wird auf<BR>einem Modulmessplatz nicht "
                        "unterstützt")},
        {ManagerTextId::EndChildProgramsQuestion,
         QStringLiteral("Alle Erfassungs/Auswerteprogramme beenden ?")},
        {ManagerTextId::RecordNotInserted, QStringLiteral("Satz konnte nicht eingefügt werden")},
        {ManagerTextId::DatabaseOpenFailed,
         QStringLiteral("Datenbank konnte nicht geöffnet werden: %1")},
        {ManagerTextId::OrdersNotRead, QStringLiteral("Aufträge konnten nicht gelesen werden: %1")},
        {ManagerTextId::OrderNumberExists,
         QStringLiteral("Die Mess-Nr. %1 ist bereits vergeben.<BR>Bitte eine andere Mess-Nr. "
                        "eingeben.")},
        {ManagerTextId::NoDatabaseConnection, QStringLiteral("keine Verbindung zur Datenbank")},
    };
    return table;
}

QString managerText(ManagerTextId id)
{
    // Linear search through the eight entries; an id missing from the table yields an empty string
    // instead of a call to loadMessageText.
    for (const ManagerTextEntry& e : managerTexts()) {
        if (e.id == id)
            return loadMessageText(int(id), e.builtIn);
    }
    return QString();
}
