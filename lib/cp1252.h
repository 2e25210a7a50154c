#pragma once
// Windows-1252 for the files we share with Windows installations (INI, log, language, CSV).
// Qt 6 has no such codec of its own without ICU, so this is a small table of ours.
#include <QByteArray>
#include <QString>

// Characters without a Windows-1252 byte become '?'.
QByteArray toCp1252(const QString& text);
// The five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, as Windows does, so every byte sequence decodes and round-trips.
QString fromCp1252(const QByteArray& bytes);
// True when every character has a Windows-1252 byte (nothing would become '?').
bool fitsCp1252(const QString& text);
// Byte of one character, or -1 when the code page has none.
int cp1252Byte(QChar c);
