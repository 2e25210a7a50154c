#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252 bytes, the code page of files exchanged with Windows installations: the
// library's codec, with one rule of the exports: characters the code page lacks, and the five
// C1 controls it leaves undefined, become "?".
class Cp1252Codec
{
public:
    static QByteArray encode(QStringView text);
    static QString decode(QByteArrayView bytes);
};
