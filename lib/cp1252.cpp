/*
 * Converts between QString and Windows-1252 bytes. Code points below 0x80 and from 0xA0 to 0xFF
 * are their own byte. Only bytes 0x80 to 0x9F go through kHigh: encoding searches the table, and
 * decoding indexes it.
 */
#include "cp1252.h"

namespace
{

// 0x80..0x9F; the remaining bytes equal their Latin-1 code points.
const char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

int cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    // A Latin-1 character maps to the byte of the same value, so U+00E9 returns 0xE9 without
    // touching the table.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // Linear search over the 32 entries; a match at index i is byte 0x80 + i. A character that
    // matches nothing, such as U+0100 or any surrogate half, falls through to -1.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == u)
            return 0x80 + i;
    }
    return -1;
}

QByteArray toCp1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character with no byte of its own: one '?', not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        // For a pair, c is the high surrogate, which is never in the table, so it yields '?'.
        const int b = cp1252Byte(c);
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

bool fitsCp1252(const QString& text)
{
    for (const QChar c : text) {
        // Checks single UTF-16 units, so a surrogate pair fails on its first half.
        if (cp1252Byte(c) < 0)
            return false;
    }
    return true;
}

QString fromCp1252(const QByteArray& bytes)
{
    QString out;
    // Exactly one character per byte, so the result is sized once and filled by index.
    out.resize(bytes.size());
    QChar* d = out.data();
    for (int i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}
