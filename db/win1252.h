#pragma once
// Windows-1252 text as the database stores it (connection character set WIN1252).
#include <QByteArray>
#include <QString>

namespace Win1252
{
QString decode(const char* data, int length);
// False when a character has no Windows-1252 byte; out then holds what was converted.
bool encode(const QString& text, QByteArray& out);
} // namespace Win1252
