/*
 * Writes semicolon-separated text in Windows-1252, to a replacing file or to memory, through a 64
 * KiB buffer with slack room for one number. Fields are added with addText or addNumber(s), each
 * preceded by a semicolon except the first of a line, and endRecord ends the line with CR LF.
 * Numbers take a digit-pair routine when it can be sure the rounding matches Qt's, and Qt's
 * formatting otherwise. The first error is kept and turns every later write into a no-op; close
 * flushes and commits the file, cancel discards it.
 */
#include "csvwriter.h"

#include "cp1252codec.h"

#include "replacingfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int FlushSize = 64 * 1024;
// Room behind FlushSize for one number, so numbers go into the buffer unchecked.
constexpr int Slack = 64;

// Qt's text for the cases the short way below leaves out.
QByteArray qtNumberText(double value, int decimals, QChar separator)
{
    // Fixed notation, then the dot swapped: 3.14159 with 2 decimals and ',' gives "3,14". This
    // also covers decimal counts outside 0..6.
    QString t = QString::number(value, 'f', decimals);
    t.replace(QChar('.'), separator);
    return Cp1252Codec::encode(t);
}

constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                              "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                              "8081828384858687888990919293949596979899";

// Indexed by a digit-count guess up to 13, so n stays below 1e13.
constexpr std::uint64_t PowersOfTen[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull};

// Decimal digits of n < 1e13.
inline int digitCount(std::uint64_t n)
{
    // The bit length gives the count or one less (1233/4096 is just above log10 2).
    const int bits = 64 - __builtin_clzll(n | 1);
    // Example: n = 999 has 10 bits, guess 3, and 999 < 1000 gives 3 digits; n = 1000 has the same
    // guess and gives 4.
    const int guess = (bits * 1233) >> 12;
    return guess + 1 - int(n < PowersOfTen[guess]);
}

// Writes value rounded to `decimals` places to out (room for 32) and returns its length, or 0
// where the scaled value is too near a tie or too large to be sure the rounding matches the
// exact binary value's; Qt says those.
inline int shortNumber(double value, int decimals, char separator, char* out)
{
    // Indexed by decimals, which shortSeparator keeps within 0..6.
    static constexpr double Scale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    const double scaled = std::fabs(value) * Scale[decimals];
    // Below 1e12 the product is off the exact one by less than 1e-4, so a fraction clear of
    // one half by more than that rounds as the exact value does. NaN and infinity fail too.
    if (!(scaled < 1e12))
        return 0;
    // Adding one half and truncating rounds the magnitude half up: 314.159 gives 314.
    const double shifted = scaled + 0.5;
    std::uint64_t n = std::uint64_t(shifted);
    const double fraction = shifted - double(n);
    // Example: 2.675 at 2 decimals scales to about 267.5, so the fraction lands within 1e-3 of 0
    // or 1 and Qt decides.
    if (fraction < 1e-3 || fraction > 1 - 1e-3)
        return 0;
    const bool negative = std::signbit(value);
    if (n == 0 && negative)
        return 0; // Qt's own choice for "-0.00"
    // Straight into place from the end: byte stores only, no wide read of fresh bytes.
    const int integerDigits = std::max(digitCount(n) - decimals, 1);
    const int length = int(negative) + integerDigits + (decimals > 0 ? decimals + 1 : 0);
    char* p = out + length;
    int d = decimals;
    // Two digits per step from the right, then a single one for an odd count: 314 with 2 decimals
    // writes "14", then the separator, then "3".
    for (; d >= 2; d -= 2) {
        const auto pair = DigitPairs + 2 * (n % 100);
        *--p = pair[1];
        *--p = pair[0];
        n /= 100;
    }
    if (d == 1) {
        *--p = char('0' + n % 10);
        n /= 10;
    }
    if (decimals > 0)
        *--p = separator;
    while (n >= 100) {
        const auto pair = DigitPairs + 2 * (n % 100);
        *--p = pair[1];
        *--p = pair[0];
        n /= 100;
    }
    if (n >= 10) {
        *--p = DigitPairs[2 * n + 1];
        *--p = DigitPairs[2 * n];
    } else {
        *--p = char('0' + n);
    }
    if (negative)
        *--p = '-';
    return length;
}

inline bool shortSeparator(QChar separator, int decimals)
{
    // The short way only for an ASCII separator, which fits one byte, and 0..6 decimals, the range
    // of its scale table.
    return separator.unicode() < 0x80 && decimals >= 0 && decimals <= 6;
}
}

CsvWriter::CsvWriter() = default;

CsvWriter::~CsvWriter()
{
    // A writer destroyed without close discards its output.
    cancel();
}

bool CsvWriter::open(const QString& fileName)
{
    // Opening discards anything a previous open left unfinished.
    cancel();
    m_fileName = fileName;
    m_error.clear();
    m_failed = false;
    m_file = std::make_unique<ReplacingFile>(fileName);
    if (!m_file->begin()) {
        fail(m_file->errorString());
        m_file.reset();
        return false;
    }
    // The extra Slack bytes let addNumbers write a number past FlushSize without a bounds check.
    m_buf.resize(FlushSize + Slack);
    m_used = 0;
    m_open = true;
    return true;
}

void CsvWriter::openMemory(qsizetype expectedSize)
{
    cancel();
    // Only a capacity hint; the output may grow past it.
    m_memory.reserve(expectedSize);
    m_error.clear();
    m_failed = false;
    m_toMemory = true;
    m_buf.resize(FlushSize + Slack);
    m_used = 0;
    m_open = true;
}

QByteArray CsvWriter::takeMemory()
{
    // Flushed first, so buffered bytes reach the memory output; the writer stays open.
    flush();
    QByteArray bytes = std::move(m_memory);
    m_memory = QByteArray();
    return bytes;
}

bool CsvWriter::writeBytes(const QByteArray& bytes)
{
    if (!ready())
        return false;
    put(bytes);
    return !m_failed;
}

void CsvWriter::cancel()
{
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
    m_buf.clear();
    m_used = 0;
    m_lineStarted = false;
    m_open = false;
    m_toMemory = false;
    m_memory.clear();
}

void CsvWriter::fail(const QString& message)
{
    // Only the first failure's message is kept.
    if (!m_failed)
        m_error = ReplacingFile::failureText(m_fileName, message);
    m_failed = true;
}

QString CsvWriter::fieldText(const QString& value)
{
    QString t = value;
    // No quoting: semicolons become commas and line breaks spaces, so a field never splits a
    // record; "a;b\nc" gives "a,b c".
    t.replace(QChar(';'), QChar(','));
    t.replace(QChar('\r'), QChar(' '));
    t.replace(QChar('\n'), QChar(' '));
    return t;
}

QByteArray CsvWriter::numberText(double value, int decimals, QChar decimalSeparator)
{
    char buf[32];
    if (shortSeparator(decimalSeparator, decimals)) {
        if (const int n = shortNumber(value, decimals, char(decimalSeparator.unicode()), buf))
            return QByteArray(buf, n);
    }
    return qtNumberText(value, decimals, decimalSeparator);
}

bool CsvWriter::ready()
{
    if (!m_open || m_failed) {
        // A failed writer keeps its earlier message.
        if (!m_failed)
            m_error = QStringLiteral("Die Textdatei ist nicht geöffnet.");
        return false;
    }
    return true;
}

void CsvWriter::flush()
{
    if (m_open && !m_failed && m_used > 0)
        emitBytes(m_buf.constData(), m_used);
    // Reset even when nothing was written, so a failed writer's buffer does not fill.
    m_used = 0;
}

void CsvWriter::emitBytes(const char* bytes, qsizetype size)
{
    if (m_toMemory)
        m_memory.append(bytes, size);
    else if (m_file->write(bytes, size) != size)
        fail(m_file->errorString());
}

void CsvWriter::put(const char* bytes, qsizetype size)
{
    if (!m_open || m_failed)
        return;
    // Data larger than the buffer is written straight through after a flush, so the order of bytes
    // is kept.
    if (m_used + size > FlushSize) {
        flush();
        if (size > FlushSize) {
            if (!m_failed)
                emitBytes(bytes, size);
            return;
        }
    }
    std::memcpy(m_buf.data() + m_used, bytes, size_t(size));
    m_used += size;
}

void CsvWriter::separate()
{
    // A semicolon before every field but the first of a line.
    if (m_lineStarted)
        put(";", 1);
    m_lineStarted = true;
}

void CsvWriter::addText(QStringView value)
{
    separate();
    // Empty text still adds its separator, leaving an empty field.
    if (!value.isEmpty())
        put(Cp1252Codec::encode(fieldText(value.toString())));
}

void CsvWriter::addNumber(double value, int decimals, QChar decimalSeparator)
{
    addNumbers(&value, 1, decimals, decimalSeparator);
}

void CsvWriter::addNumbers(const double* values, int count, int decimals, QChar decimalSeparator)
{
    const bool shortWay = shortSeparator(decimalSeparator, decimals);
    // The separator is unused when the short way is off.
    const char separator = shortWay ? char(decimalSeparator.unicode()) : '.';
    for (int i = 0; i < count; ++i) {
        if (!m_open || m_failed)
            return;
        // After this check at least Slack bytes remain, enough for a semicolon and a number of up
        // to 32 bytes.
        if (m_used + Slack > FlushSize)
            flush();
        char* out = m_buf.data() + m_used;
        if (m_lineStarted)
            *out++ = ';';
        m_lineStarted = true;
        m_used = out - m_buf.constData();
        const double v = values[i];
        // NaN leaves an empty field after its separator.
        if (std::isnan(v))
            continue;
        const int n = shortWay ? shortNumber(v, decimals, separator, out) : 0;
        if (n > 0)
            m_used += n;
        else
            put(qtNumberText(v, decimals, decimalSeparator));
    }
}

bool CsvWriter::endRecord()
{
    // Reset before the check, so the next line starts without a leading semicolon even after a
    // failure.
    m_lineStarted = false;
    if (!ready())
        return false;
    put("\r\n", 2);
    return !m_failed;
}

bool CsvWriter::writeLine(const QStringList& values)
{
    if (!ready())
        return false;
    for (const QString& v : values)
        addText(v);
    return endRecord();
}

bool CsvWriter::writeTitles(const QStringList& titles)
{
    // The title line is followed by one empty line.
    return writeLine(titles) && writeLine({});
}

bool CsvWriter::writeRecord(const QStringList& values)
{
    return writeLine(values);
}

bool CsvWriter::close()
{
    if (!m_file || !m_open) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Die Textdatei ist nicht geöffnet.");
        return false;
    }
    flush();
    // A failed flush or commit cancels the file and keeps the first error.
    if (m_failed || !m_file->commit()) {
        fail(m_file->errorString());
        cancel();
        return false;
    }
    m_file.reset();
    m_buf.clear();
    m_open = false;
    return true;
}
