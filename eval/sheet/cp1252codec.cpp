#include "cp1252codec.h"

#include "cp1252.h"

QByteArray Cp1252Codec::encode(QStringView text)
{
    QByteArray out = toCp1252(text.toString());
    // The library keeps 0x81, 0x8D, 0x8F, 0x90 and 0x9D for their C1 controls so that its own
    // files round-trip; they come only from those controls.
    for (char& b : out) {
        const auto u = quint8(b);
        if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
            b = '?';
    }
    return out;
}

QString Cp1252Codec::decode(QByteArrayView bytes)
{
    return fromCp1252(bytes.toByteArray());
}
