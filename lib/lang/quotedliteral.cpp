/*
 * Decodes a value in one pass. Quoted runs are copied with "''" collapsed to one quote. "#digits"
 * becomes one character. Any other character is copied as it stands. An unclosed quote, or a
 * closing quote followed by anything but '#' or the end, makes the whole result empty.
 */
#include "quotedliteral.h"

#include "cp1252.h"

#include <QByteArray>

namespace
{

const qint64 kMaxCode = 0x10FFFF;

// Codes below 256 are code-page characters, as the files themselves are.
QString charOfCode(qint64 code)
{
    // Below 256 the byte goes through fromCp1252, so #128 to #159 use the code page table.
    if (code < 256)
        return fromCp1252(QByteArray(1, char(code)));
    // Codes beyond Unicode or in the surrogate range become U+FFFD.
    if (code > kMaxCode || (code >= 0xD800 && code <= 0xDFFF))
        return QString(QChar(QChar::ReplacementCharacter));
    const char32_t ucs4 = char32_t(code);
    return QString::fromUcs4(&ucs4, 1);
}

} // namespace

QString decodeQuotedLiteral(const QString& value)
{
    const qsizetype n = value.size();
    // A value of zero or one character decodes to empty.
    if (n <= 1)
        return QString();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (value.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && value.at(i + 1) == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                out += value.at(i);
                ++i;
            }
            if (!closed)
                return QString();
            // "'a' 'b'" fails here on the space after the first run.
            if (i < n && value.at(i) != QLatin1Char('#'))
                return QString();
        } else if (c == QLatin1Char('#')) {
            ++i;
            qint64 code = 0;
            bool digits = false;
            while (i < n && value.at(i) >= QLatin1Char('0') && value.at(i) <= QLatin1Char('9')) {
                digits = true;
                // Keep consuming digits but stop growing once the code is out of range.
                if (code <= kMaxCode)
                    code = code * 10 + (value.at(i).unicode() - '0');
                ++i;
            }
            // A '#' without digits stands for code 255.
            out += charOfCode(digits ? code : 255);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}
