#include "cp1252codec.h"

namespace
{

// 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
const char16_t highTable[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

char Cp1252Codec::byteOf(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        if (highTable[i] != 0 && highTable[i] == c)
            return char(0x80 + i);
    }
    return 0;
}

QByteArray Cp1252Codec::encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is one character and becomes one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        const char b = byteOf(c);
        out.append(b != 0 ? b : '?');
    }
    return out;
}

QString Cp1252Codec::decode(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = quint8(ch);
        if (b >= 0x80 && b < 0xA0 && highTable[b - 0x80] != 0)
            out.append(QChar(highTable[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}
