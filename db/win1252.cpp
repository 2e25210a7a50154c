/*
 * Converts between Windows-1252 bytes and QString, one character per byte. Bytes 0x80 to 0x9F go
 * through kHigh; every other byte maps to the code point of the same value.
 */
#include "win1252.h"

namespace
{
// 0x80..0x9F; 0 marks the five unassigned bytes, which map to the same C1 code point.
const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

namespace Win1252
{

QString decode(const char* data, int length)
{
    QString s(length, Qt::Uninitialized);
    QChar* out = s.data();
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        // A table entry of 0 means the byte decodes to its own value, so decode never fails.
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80])
            out[i] = QChar(kHigh[b - 0x80]);
        else
            out[i] = QChar(b);
    }
    return s;
}

// The output always has one byte per UTF-16 unit. A character with no byte becomes '?' and sets ok
// to false, and conversion carries on.
bool encode(const QString& text, QByteArray& out)
{
    out.resize(text.size());
    char* p = out.data();
    bool ok = true;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            p[i] = static_cast<char>(c);
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k) {
            // A linear search of 32 entries. A zero entry matches the C1 code point of its own
            // byte, so those characters round-trip.
            if (kHigh[k] == c || (kHigh[k] == 0 && c == 0x80 + k)) {
                found = k;
                break;
            }
        }
        if (found < 0) {
            p[i] = '?';
            ok = false;
        } else {
            p[i] = static_cast<char>(0x80 + found);
        }
    }
    return ok;
}

} // namespace Win1252
