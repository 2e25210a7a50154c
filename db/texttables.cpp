/*
 * Holds the fixed German text tables as statics built on first use, plus a lookup that turns a
 * shown text back into its position. Each table's position is the index the programs store, so the
 * order of entries must not change.
 */
#include "texttables.h"

const QStringList& generatorConfigNames()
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

const QStringList& plantStates()
{
    // Four plant states, position 3 being the fault state.
    static const QStringList t = {"Standby", "in Betrieb", "Unterbrechung",
                                  QStringLiteral("Störung")};
    return t;
}

const QStringList& strandRunStates()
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

const QStringList& orderStates()
{
    // Positions differ from strandRunStates: "Versuch läuft" is 1 there but 2 here, so indices of
    // the two tables cannot be swapped.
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

// Linear scan, first match wins, without regard to letter case: "standby" in plantStates gives 0;
// surrounding spaces are not trimmed.
int textIndex(const QStringList& table, const QString& text)
{
    for (int i = 0; i < table.size(); ++i) {
        if (table[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
