#pragma once
// The fixed text tables of the system, identical in all programs.
#include <QStringList>

const QStringList& GeneratorConfigNames(); // 8: "aus" ... "neg. DC geglättet"
const QStringList& PlantStates();          // 4
const QStringList& StrandRunStates();      // 7
const QStringList& OrderStates();          // 9: "Angelegt" ... "Beendet User"
// Index of a text in a table without regard to letter case, -1 when absent.
int TextIndex(const QStringList& table, const QString& text);
