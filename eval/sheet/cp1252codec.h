#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252 bytes, the code page of files exchanged with Windows installations.
// Characters that the code page lacks become "?".
class Cp1252Codec
{
public:
    static QByteArray encode(QStringView text);
    static QString decode(QByteArrayView bytes);
    // The byte of one character, or 0 when the code page has none for it (and it is not NUL).
    static char byteOf(char32_t c);
};
