#pragma once

#include <QByteArray>
#include <cstring>

// Little-endian appends and patches shared by the BIFF and compound-file writers.
namespace biffbytes
{

inline void put8(QByteArray& b, quint8 v)
{
    b.append(char(v));
}

inline void put16(QByteArray& b, quint16 v)
{
    const char d[2] = {char(v & 0xFF), char(v >> 8)};
    b.append(d, 2);
}

inline void put32(QByteArray& b, quint32 v)
{
    const char d[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char(v >> 24)};
    b.append(d, 4);
}

inline void put64(QByteArray& b, quint64 v)
{
    put32(b, quint32(v));
    put32(b, quint32(v >> 32));
}

inline void putDouble(QByteArray& b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    put64(b, bits);
}

inline void set16(char* p, quint16 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

inline void set32(char* p, quint32 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
    p[2] = char((v >> 16) & 0xFF);
    p[3] = char(v >> 24);
}

// Record header: type and length of the data that follows.
inline void putHeader(QByteArray& b, quint16 type, quint16 length)
{
    put16(b, type);
    put16(b, length);
}

// True when a BIFF8 string must be stored as UTF-16 (some character is above Latin-1).
inline bool needsWide(const QString& s)
{
    for (const QChar c : s) {
        if (c.unicode() > 0xFF)
            return true;
    }
    return false;
}

// UTF-16LE code units of a text.
inline void putUtf16(QByteArray& b, const QChar* s, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        put16(b, s[i].unicode());
}

} // namespace biffbytes
