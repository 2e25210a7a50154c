/*
 * Each function returns a list padded to exactly 32 entries, with an empty text at index 0, so the
 * tests can compare whole lists by index.
 */
#pragma once
// The built-in event and error texts, as the data module loads them from an empty
// configuration file.
#include <QStringList>

inline QStringList defaultEventTexts()
{
    QStringList t{"",
                  "Unterbrechung User (Haube)",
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
    // Unused numbers up to 31 are filled with empty strings.
    while (t.size() < 32)
        t << QString();
    return t;
}

inline QStringList defaultErrorTexts()
{
    // Index 3 is empty, so the numbering of the texts has a gap.
    QStringList t{"",
                  "Fehler beim Speichern",
                  "Haube offen",
                  "",
                  "Kommunikationsfehler Temp.Regler",
                  "Kommunikationsfehler HSMM",
                  "Trafo <0> nicht erreichbar",
                  "Abschaltung wegen Summenstromüberschreitung",
                  "M Status NIO"};
    while (t.size() < 32)
        t << QString();
    return t;
}
