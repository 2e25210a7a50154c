#include "managertexts.h"

#include "translationcore.h"

const QVector<ManagerTextEntry>& ManagerTexts()
{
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
    };
    return table;
}

QString ManagerText(ManagerTextId id)
{
    for (const ManagerTextEntry& e : ManagerTexts()) {
        if (e.id == id)
            return LoadMessageText(int(id), e.builtIn);
    }
    return QString();
}
