/*
 * Collects distinct cell texts with add() and serializes them as BIFF8 SST records. The table
 * grows only with new texts, while a running total counts every call. records() splits the strings
 * across CONTINUE records whenever a record's data reaches MaxRecordData. In the same pass it
 * builds the EXTSST index of bucket positions, which is why it needs the table's offset in the
 * workbook stream.
 */
#include "sharedstringtable.h"

#include "biffbytes.h"

using namespace biffbytes;

namespace
{

constexpr int MaxRecordData = 8224;
constexpr quint16 RecSst = 0x00FC;
constexpr quint16 RecContinue = 0x003C;
constexpr quint16 RecExtSst = 0x00FF;

} // namespace

quint32 SharedStringTable::add(const QString& text)
{
    // Counted even for a repeated text, so totalCount() is the number of cells using the table,
    // not of distinct texts.
    ++m_total;
    const auto it = m_index.constFind(text);
    if (it != m_index.constEnd())
        return it.value();
    const auto index = quint32(m_strings.size());
    m_strings.append(text);
    m_index.insert(text, index);
    return index;
}

QByteArray SharedStringTable::records(quint32 streamPos) const
{
    const quint32 unique = uniqueCount();
    // At least 8 strings per EXTSST bucket and at most 128 buckets: 1000 unique strings give
    // (1000+127)/128 = 8 per bucket, 5000 give 40, which is 125 buckets.
    const quint32 perBucket = qMax<quint32>(8, (unique + 127) / 128);
    QByteArray out;
    QByteArray ext;
    quint32 buckets = 0;

    qsizetype recStart = 0;
    // begin writes a header with length 0; end patches the real length in once the record's data
    // is complete; space is the room left under MaxRecordData in the current record.
    auto begin = [&](quint16 type) {
        recStart = out.size();
        putHeader(out, type, 0);
    };
    auto end = [&]() { set16(out.data() + recStart + 2, quint16(out.size() - recStart - 4)); };
    auto space = [&]() { return MaxRecordData - int(out.size() - recStart - 4); };

    begin(RecSst);
    put32(out, m_total);
    put32(out, unique);
    for (quint32 i = 0; i < unique; ++i) {
        const QString& s = m_strings[i];
        const bool wide = needsWide(s);
        const int charSize = wide ? 2 : 1;
        // The 3-byte string header and its first character never part.
        if (space() < 3 + (s.isEmpty() ? 0 : charSize)) {
            end();
            begin(RecContinue);
        }
        // Each bucket holds the stream offset of its first string and that string's offset within
        // its record, the 4-byte header included.
        if (i % perBucket == 0) {
            put32(ext, streamPos + quint32(out.size()));
            put16(ext, quint16(out.size() - recStart));
            put16(ext, 0);
            ++buckets;
        }
        put16(out, quint16(s.size()));
        put8(out, wide ? 1 : 0);
        qsizetype pos = 0;
        while (pos < s.size()) {
            // n is how many characters fit in the rest of the record; with 5 bytes left a wide
            // string takes 2.
            qsizetype n = qMin<qsizetype>(s.size() - pos, space() / charSize);
            // A surrogate pair stays in one record; readers decode each piece on its own.
            if (n > 0 && pos + n < s.size() && s[pos + n - 1].isHighSurrogate())
                --n;
            // Nothing fits, either because the record is full or because a lone high surrogate was
            // held back. The string goes on in a new CONTINUE record.
            if (n == 0) {
                end();
                begin(RecContinue);
                put8(out, wide ? 1 : 0); // a continued string repeats its encoding flag
                continue;
            }
            if (wide) {
                putUtf16(out, s.constData() + pos, n);
            } else {
                for (qsizetype k = 0; k < n; ++k)
                    out.append(char(s[pos + k].unicode()));
            }
            pos += n;
        }
    }
    end();

    // EXTSST follows the last SST or CONTINUE record; its length is the 2-byte bucket size plus 8
    // bytes per bucket.
    putHeader(out, RecExtSst, quint16(2 + ext.size()));
    put16(out, quint16(perBucket));
    out.append(ext);
    Q_ASSERT(buckets <= 128);
    return out;
}
