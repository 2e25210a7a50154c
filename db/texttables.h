#pragma once
// The fixed text tables of the system, identical in all programs.
#include <QStringList>

const QStringList& generatorConfigNames(); // 8: "aus" ... "neg. DC geglättet"
const QStringList& plantStates();          // 4
const QStringList& strandRunStates();      // 7
const QStringList& orderStates();          // 9: "Angelegt" ... "Beendet User"
// Index of a text in a table without regard to letter case, -1 when absent.
int textIndex(const QStringList& table, const QString& text);
