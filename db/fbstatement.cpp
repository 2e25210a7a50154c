/*
 * Wraps one Firebird SQL statement with named parameters on an FbDatabase. The SQL text is parsed
 * lazily into ?-markers plus the ordered parameter names. prepare runs in a short private
 * transaction, reads input and output metadata into column lists and sizes one input and one
 * output message buffer. execute and open bind the stored values into the input buffer with type,
 * range and charset checks, then run the statement or open a cursor in the caller's transaction.
 * fetch fills the output buffer, and the getters decode the current row from it. The database's
 * generation number shows whether the handles still belong to the live attachment.
 */
#include "fbstatement.h"

#include "cp1252.h"
#include "dberror.h"
#include "fbclient.h"
#include "fbdatabase.h"
#include "fbtransaction.h"

#include <QDateTime>
#include <QSet>
#include <cmath>
#include <cstring>
#include <firebird/Interface.h>
#include <limits>

using namespace Firebird;

namespace
{

const QDate kBaseDate(1858, 11, 17); // day 0 of ISC_DATE

// Disposes its status on scope exit; raise throws DbError with Firebird's text and the error
// vector's second entry as code.
struct Status {
    CheckStatusWrapper w{FbClient::load().master()->getStatus()};
    ~Status() { w.dispose(); }
    bool failed() const { return w.getState() & IStatus::STATE_ERRORS; }
    [[noreturn]] void raise()
    {
        throw DbError(FbClient::load().errorText(&w), static_cast<long>(w.getErrors()[1]));
    }
    void check()
    {
        if (failed())
            raise();
    }
};

// Splits ":NAME" markers out of the text, skipping quoted texts and comments.
void parseNames(const QString& sql, QByteArray& out, QVector<QString>& positions)
{
    QString text;
    text.reserve(sql.size());
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        // Quoted text is copied up to the matching quote, and a doubled quote counts as an escaped
        // one, so 'it''s :x' keeps :x as text; an unclosed quote runs to the end.
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            text += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == '-' && i + 1 < n && sql.at(i + 1) == '-') {
            // A line comment runs up to the newline, which the next iteration copies; without one
            // it runs to the end.
            int j = sql.indexOf('\n', i);
            j = j < 0 ? n : j;
            text += sql.mid(i, j - i);
            i = j - 1;
        } else if (c == '/' && i + 1 < n && sql.at(i + 1) == '*') {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            text += sql.mid(i, j - i);
            i = j - 1;
        } else if (c == ':' && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == '_')) {
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == '_' || sql.at(j) == '$'))
                ++j;
            positions.append(sql.mid(i + 1, j - i - 1).toUpper());
            text += '?';
            i = j - 1;
        } else {
            text += c;
        }
    }
    // The rewritten text goes out in CP1252, the connection's default character set.
    out = toCp1252(text);
}

QVector<FbColumn> describe(IMessageMetadata* meta)
{
    Status st;
    QVector<FbColumn> cols;
    const unsigned count = meta->getCount(&st.w);
    st.check();
    for (unsigned i = 0; i < count; ++i) {
        FbColumn c;
        const char* alias = meta->getAlias(&st.w, i);
        // The alias is preferred over the field name, and upper-casing lets columnIndex match
        // regardless of letter case.
        c.name = QString::fromLatin1(alias && *alias ? alias : meta->getField(&st.w, i)).toUpper();
        // Clearing the low bit drops Firebird's nullable flag from the type code, so the switches
        // compare plain SQL types.
        c.type = meta->getType(&st.w, i) & ~1u;
        c.subType = meta->getSubType(&st.w, i);
        c.scale = meta->getScale(&st.w, i);
        c.length = meta->getLength(&st.w, i);
        c.offset = meta->getOffset(&st.w, i);
        c.nullOffset = meta->getNullOffset(&st.w, i);
        st.check();
        cols.append(c);
    }
    return cols;
}

qint64 power10(int n)
{
    // 10 to the power n, 1 for n ≤ 0; power10(3) is 1000.
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

[[noreturn]] void refuse(const FbColumn& c, const QString& what)
{
    throw DbError(QStringLiteral("Wert für %1 nicht zulässig: %2").arg(c.name, what));
}

// Exact scaled integer from a decimal text ("-12.345"); false when it is no plain number.
bool parseDecimal(const QString& text, int decimals, qint64& out, bool& overflow)
{
    const QString t = text.trimmed();
    int i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        neg = t[i++] == '-';
    __int128 v = 0;
    int digits = 0, frac = -1;
    bool roundUp = false;
    overflow = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // Either '.' or ',' is accepted once as the separator; a second one makes the text no
        // number.
        if (c == '.' || c == ',') {
            if (frac >= 0)
                return false;
            frac = 0;
            continue;
        }
        if (!c.isDigit())
            return false;
        ++digits;
        // Digits beyond the wanted decimals are not added, and only the first of them decides
        // rounding, applied to the magnitude before the sign: "-12.345" at 2 decimals gives 1234,
        // roundUp, then -1235.
        if (frac >= 0 && frac >= decimals) {
            if (frac == decimals)
                roundUp = c.digitValue() >= 5;
            ++frac;
            continue;
        }
        v = v * 10 + c.digitValue();
        if (frac >= 0)
            ++frac;
        // Past 2^80 the value is far outside qint64, and the flag makes the final check report it.
        if (v > (static_cast<__int128>(1) << 80))
            overflow = true;
    }
    // An empty text, a lone sign or a lone separator is no number.
    if (digits == 0)
        return false;
    // Missing decimals are padded with zeros: "12" at 3 decimals becomes 12000 and "1.5" becomes
    // 1500.
    for (int k = frac < 0 ? 0 : std::min(frac, decimals); k < decimals; ++k)
        v *= 10;
    if (roundUp)
        ++v;
    if (neg)
        v = -v;
    // Overflow still returns true, so the caller reports a range error rather than "no number";
    // out stays untouched.
    if (overflow || v > std::numeric_limits<qint64>::max() ||
        v < std::numeric_limits<qint64>::min()) {
        overflow = true;
        return true;
    }
    out = static_cast<qint64>(v);
    return true;
}

// The scaled integer of a value for an exact numeric column, or refusal.
qint64 toScaled(const FbColumn& c, const QVariant& v, qint64 lo, qint64 hi)
{
    // scale is negative for decimals, so NUMERIC(9,2) has scale -2 and decimals 2.
    const int decimals = -c.scale;
    qint64 scaled = 0;
    bool overflow = false;
    const int typeId = v.metaType().id();
    if (typeId == QMetaType::Int || typeId == QMetaType::LongLong || typeId == QMetaType::UInt ||
        typeId == QMetaType::Short || typeId == QMetaType::UShort || typeId == QMetaType::Bool ||
        typeId == QMetaType::Char || typeId == QMetaType::UChar) {
        // Integers are scaled exactly in 128 bits: 7 for a column with 2 decimals becomes 700.
        const __int128 x = static_cast<__int128>(v.toLongLong()) * power10(decimals);
        overflow = x > hi || x < lo;
        scaled = static_cast<qint64>(x);
    } else if (typeId == QMetaType::ULongLong) {
        const qulonglong u = v.toULongLong();
        const __int128 x = static_cast<__int128>(u) * power10(decimals);
        // An unsigned value cannot fall below lo, so only the upper bound is checked.
        overflow = x > hi;
        scaled = static_cast<qint64>(x);
    } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            refuse(c, QStringLiteral("keine Zahl"));
        // std::round takes halves away from zero: 2.5 at 0 decimals gives 3.
        const double x = std::round(d * static_cast<double>(power10(decimals)));
        overflow = x > static_cast<double>(hi) || x < static_cast<double>(lo);
        if (!overflow)
            scaled = static_cast<qint64>(x);
    } else {
        // Any other type, QString included, goes through its text and parseDecimal.
        const QString text = v.toString();
        if (!parseDecimal(text, decimals, scaled, overflow))
            refuse(c, QStringLiteral("\"%1\" ist keine Zahl").arg(text.left(40)));
    }
    if (overflow || scaled > hi || scaled < lo) {
        // The message gives the range in column units: a SMALLINT with 2 decimals shows -327.68 to
        // 327.67.
        const double f = static_cast<double>(power10(decimals));
        refuse(c, QStringLiteral("%1 liegt nicht zwischen %2 und %3")
                      .arg(v.toString().left(40))
                      .arg(QString::number(lo / f, 'f', decimals))
                      .arg(QString::number(hi / f, 'f', decimals)));
    }
    return scaled;
}

double toDouble(const FbColumn& c, const QVariant& v)
{
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok && v.metaType().id() == QMetaType::QString)
        d = QString(v.toString()).replace(',', '.').trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        refuse(c, QStringLiteral("\"%1\" ist keine Zahl").arg(v.toString().left(40)));
    return d;
}

ISC_DATE encodeDate(const QDate& d)
{
    return static_cast<ISC_DATE>(kBaseDate.daysTo(d));
}

ISC_TIME encodeTime(const QTime& t)
{
    // ISC_TIME counts tenths of a millisecond: 00:00:01 becomes 10000.
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

void writeValue(unsigned char* buf, const FbColumn& c, const QVariant& v)
{
    // The indicator is a short at nullOffset, -1 for NULL and 0 for a value; an invalid or null
    // QVariant binds NULL.
    auto* null = reinterpret_cast<short*>(buf + c.nullOffset);
    if (!v.isValid() || v.isNull()) {
        *null = -1;
        return;
    }
    *null = 0;
    unsigned char* p = buf + c.offset;
    switch (c.type) {
    case SQL_VARYING:
    case SQL_TEXT: {
        QString text;
        if (v.metaType().id() == QMetaType::Double)
            text = QString::number(v.toDouble(), 'g', 15);
        else
            text = v.toString();
        // Text that WIN1252 cannot represent is refused rather than altered.
        if (!fitsCp1252(text))
            refuse(c, QStringLiteral("Zeichen außerhalb des Zeichensatzes WIN1252"));
        const QByteArray bytes = toCp1252(text);
        // The length is checked in bytes after conversion, which in single-byte CP1252 equals
        // characters.
        if (static_cast<unsigned>(bytes.size()) > c.length)
            refuse(c, QStringLiteral("%1 Zeichen, höchstens %2").arg(bytes.size()).arg(c.length));
        // VARYING stores a 16-bit length followed by the bytes; TEXT is padded with blanks to the
        // declared length.
        if (c.type == SQL_VARYING) {
            const auto len = static_cast<ISC_USHORT>(bytes.size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + sizeof len, bytes.constData(), bytes.size());
        } else {
            std::memset(p, ' ', c.length);
            std::memcpy(p, bytes.constData(), bytes.size());
        }
        break;
    }
    case SQL_SHORT: {
        // The bounds match the storage type, so a value out of range is refused before the
        // narrowing cast.
        const auto x = static_cast<ISC_SHORT>(toScaled(c, v, std::numeric_limits<ISC_SHORT>::min(),
                                                       std::numeric_limits<ISC_SHORT>::max()));
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_LONG: {
        const auto x = static_cast<ISC_LONG>(toScaled(c, v, std::numeric_limits<ISC_LONG>::min(),
                                                      std::numeric_limits<ISC_LONG>::max()));
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_INT64: {
        const ISC_INT64 x = toScaled(c, v, std::numeric_limits<ISC_INT64>::min(),
                                     std::numeric_limits<ISC_INT64>::max());
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_DOUBLE: {
        const double x = toDouble(c, v);
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_FLOAT: {
        const auto x = static_cast<float>(toDouble(c, v));
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_TIMESTAMP: {
        QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            refuse(c, QStringLiteral("kein Zeitpunkt"));
        ISC_TIMESTAMP ts{encodeDate(dt.date()), encodeTime(dt.time())};
        std::memcpy(p, &ts, sizeof ts);
        break;
    }
    case SQL_TYPE_DATE: {
        const QDate d = v.toDate();
        if (!d.isValid())
            refuse(c, QStringLiteral("kein Datum"));
        const ISC_DATE x = encodeDate(d);
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_TYPE_TIME: {
        const QTime t = v.toTime();
        if (!t.isValid())
            refuse(c, QStringLiteral("keine Uhrzeit"));
        const ISC_TIME x = encodeTime(t);
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_BOOLEAN: {
        const unsigned char x = v.toBool() ? 1 : 0;
        std::memcpy(p, &x, 1);
        break;
    }
    default:
        // Types without a case here, BLOB among them, are refused with their numeric type code.
        refuse(c, QStringLiteral("Datentyp %1 wird nicht unterstützt").arg(c.type));
    }
}

QVariant readValue(const unsigned char* buf, const FbColumn& c)
{
    short null;
    std::memcpy(&null, buf + c.nullOffset, sizeof null);
    // Any non-zero indicator reads as NULL and yields an invalid QVariant.
    if (null)
        return QVariant();
    const unsigned char* p = buf + c.offset;
    auto scaled = [&](qint64 raw) -> QVariant {
        // With scale 0 integers stay integers, INT64 as qlonglong and the smaller types as int;
        // scaled columns become double, so raw 1235 at scale -2 reads as 12.35.
        if (c.scale == 0)
            return c.type == SQL_INT64 ? QVariant(static_cast<qlonglong>(raw))
                                       : QVariant(static_cast<int>(raw));
        return QVariant(static_cast<double>(raw) / static_cast<double>(power10(-c.scale)));
    };
    switch (c.type) {
    case SQL_VARYING: {
        ISC_USHORT len;
        std::memcpy(&len, p, sizeof len);
        return fromCp1252(
            QByteArray::fromRawData(reinterpret_cast<const char*>(p + sizeof len), len));
    }
    case SQL_TEXT:
        // CHAR values come back at full column length, trailing blank padding included.
        return fromCp1252(
            QByteArray::fromRawData(reinterpret_cast<const char*>(p), static_cast<int>(c.length)));
    case SQL_SHORT: {
        ISC_SHORT x;
        std::memcpy(&x, p, sizeof x);
        return scaled(x);
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, p, sizeof x);
        return scaled(x);
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, p, sizeof x);
        return scaled(x);
    }
    case SQL_DOUBLE: {
        double x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, p, sizeof x);
        return static_cast<double>(x);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        // Dividing timestamp_time by 10 gives milliseconds and drops the sub-millisecond tenth.
        return QDateTime(kBaseDate.addDays(ts.timestamp_date),
                         QTime::fromMSecsSinceStartOfDay(static_cast<int>(ts.timestamp_time / 10)));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        return kBaseDate.addDays(d);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10));
    }
    case SQL_BOOLEAN:
        return *p != 0;
    default:
        return QVariant();
    }
}

} // namespace

FbStatement::FbStatement(FbDatabase& db, const QString& sql) : m_db(db)
{
    setSql(sql);
}

FbStatement::~FbStatement()
{
    release();
}

void FbStatement::release()
{
    // Handles are closed or freed only while they belong to the current connected attachment;
    // after a reconnect or disconnect they are merely released.
    const bool alive = m_generation == m_db.generation() && m_db.connected();
    if (m_cursor) {
        if (alive) {
            Status st;
            m_cursor->close(&st.w);
            // A close that fails still leaves the object, so it is released instead.
            if (st.failed())
                m_cursor->release();
        } else {
            m_cursor->release();
        }
        m_cursor = nullptr;
    }
    if (m_inMeta)
        m_inMeta->release();
    if (m_outMeta)
        m_outMeta->release();
    m_inMeta = m_outMeta = nullptr;
    if (m_stmt) {
        if (alive) {
            Status st;
            m_stmt->free(&st.w);
            if (st.failed())
                m_stmt->release();
        } else {
            m_stmt->release();
        }
        m_stmt = nullptr;
    }
}

void FbStatement::setSql(const QString& sql)
{
    // New text drops the prepared handles and forces a reparse; values already set are kept.
    if (m_stmt)
        release();
    m_sql = sql;
    m_parsed = false;
}

void FbStatement::parse() const
{
    // parse is const but fills the cached marker positions, the rewritten text and the distinct
    // names in first-seen order, so const callers such as paramNames can trigger it.
    if (m_parsed)
        return;
    m_positions.clear();
    m_preparedSql.clear();
    parseNames(m_sql, m_preparedSql, m_positions);
    m_names.clear();
    QSet<QString> seen; // statements with a hundred parameters and more are common here
    for (const QString& n : m_positions) {
        if (!seen.contains(n)) {
            seen.insert(n);
            m_names.append(n);
        }
    }
    m_parsed = true;
}

const QStringList& FbStatement::paramNames() const
{
    parse();
    return m_names;
}

bool FbStatement::prepared() const
{
    // A statement prepared on an earlier attachment counts as unprepared, so ensurePrepared
    // prepares it again.
    return m_stmt && m_generation == m_db.generation();
}

void FbStatement::prepare()
{
    if (m_stmt)
        release();
    if (!m_db.connected())
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank"));
    parse();
    Status st;
    // Preparing needs a transaction; a short one of its own keeps callers' ones untouched.
    ITransaction* tra = m_db.attachment()->startTransaction(&st.w, 0, nullptr);
    st.check();
    // Dialect 3 matches the dialect FbDatabase::connect requests.
    IStatement* stmt = m_db.attachment()->prepare(&st.w, tra, 0, m_preparedSql.constData(), 3,
                                                  IStatement::PREPARE_PREFETCH_METADATA);
    if (st.failed()) {
        Status st2;
        // The rollback uses its own status, so the prepare error held in st is what gets thrown.
        tra->rollback(&st2.w);
        st.raise();
    }
    tra->commit(&st.w);
    m_stmt = stmt;
    m_generation = m_db.generation();
    m_inMeta = m_stmt->getInputMetadata(&st.w);
    st.check();
    m_outMeta = m_stmt->getOutputMetadata(&st.w);
    st.check();
    m_inCols = describe(m_inMeta);
    m_outCols = describe(m_outMeta);
    // Every ?-marker needs one input column; the columns then take the parameter names in marker
    // order, so a repeated name fills each of its positions.
    if (m_inCols.size() != m_positions.size())
        throw DbError(QStringLiteral("Parameter passen nicht zur Anweisung: %1").arg(m_sql));
    for (int i = 0; i < m_inCols.size(); ++i)
        m_inCols[i].name = m_positions[i];
    // Both buffers are sized and zeroed once per prepare, and the column offsets from describe
    // point into them.
    m_inBuf.assign(m_inMeta->getMessageLength(&st.w), 0);
    m_outBuf.assign(m_outMeta->getMessageLength(&st.w), 0);
    m_hasOutput = !m_outCols.isEmpty();
}

void FbStatement::ensurePrepared()
{
    if (!prepared())
        prepare();
}

bool FbStatement::hasParam(const QString& name) const
{
    return paramNames().contains(name.toUpper());
}

void FbStatement::setParam(const QString& name, const QVariant& value)
{
    const QString key = name.toUpper();
    if (!paramNames().contains(key))
        throw DbError(QStringLiteral("Unbekannter Parameter %1").arg(name));
    m_values.insert(key, value);
}

QVariant FbStatement::param(const QString& name) const
{
    return m_values.value(name.toUpper());
}

void FbStatement::clearParams()
{
    m_values.clear();
}

void FbStatement::bindInput()
{
    // A name that was never set looks up an invalid QVariant and binds NULL; values persist across
    // executions until clearParams.
    for (const FbColumn& c : m_inCols)
        writeValue(m_inBuf.data(), c, m_values.value(c.name));
}

void FbStatement::execute(FbTransaction& tra)
{
    ensurePrepared();
    close();
    bindInput();
    ITransaction* t = tra.handle();
    Status st;
    m_stmt->execute(&st.w, t, m_inMeta, m_inBuf.data(), m_hasOutput ? m_outMeta : nullptr,
                    m_hasOutput ? m_outBuf.data() : nullptr);
    st.check();
}

void FbStatement::executeCommitted(FbTransaction& tra)
{
    try {
        execute(tra);
        // Any exception from binding, execution or the commit rolls back and is rethrown.
        tra.commit();
    } catch (...) {
        tra.rollback();
        throw;
    }
}

void FbStatement::open(FbTransaction& tra)
{
    ensurePrepared();
    close();
    bindInput();
    ITransaction* t = tra.handle();
    Status st;
    // The cursor fetches into the same output buffer that value() reads, so each fetch replaces
    // the previous row.
    m_cursor = m_stmt->openCursor(&st.w, t, m_inMeta, m_inBuf.data(), m_outMeta, 0);
    st.check();
}

bool FbStatement::fetch()
{
    if (!m_cursor)
        return false;
    Status st;
    // Only RESULT_OK means a row; any other result ends the loop, and an error closes the cursor
    // before throwing.
    const int rc = m_cursor->fetchNext(&st.w, m_outBuf.data());
    if (st.failed()) {
        close();
        st.raise();
    }
    return rc == IStatus::RESULT_OK;
}

void FbStatement::close()
{
    if (!m_cursor)
        return;
    if (m_generation == m_db.generation() && m_db.connected()) {
        Status st;
        m_cursor->close(&st.w);
        if (st.failed())
            m_cursor->release();
    } else {
        m_cursor->release();
    }
    m_cursor = nullptr;
}

int FbStatement::columnIndex(const QString& name) const
{
    // The search compares upper-cased names and returns the first match, or -1.
    const QString key = name.toUpper();
    for (int i = 0; i < m_outCols.size(); ++i) {
        if (m_outCols[i].name == key)
            return i;
    }
    return -1;
}

QVariant FbStatement::value(int column) const
{
    if (column < 0 || column >= m_outCols.size())
        return QVariant();
    return readValue(m_outBuf.data(), m_outCols[column]);
}

void FbStatement::readRow(QVector<QVariant>& row) const
{
    row.resize(m_outCols.size());
    for (int i = 0; i < m_outCols.size(); ++i)
        row[i] = readValue(m_outBuf.data(), m_outCols[i]);
}

bool FbStatement::isNull(int column) const
{
    short null;
    // The column must be a valid output index, because no range check is made here.
    std::memcpy(&null, m_outBuf.data() + m_outCols[column].nullOffset, sizeof null);
    return null != 0;
}

namespace
{
// The unscaled value of an exact numeric column; false for other types.
bool exactValue(const FbColumn& c, const unsigned char* p, qint64& out)
{
    switch (c.type) {
    case SQL_SHORT: {
        ISC_SHORT x;
        std::memcpy(&x, p, sizeof x);
        out = x;
        return true;
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, p, sizeof x);
        out = x;
        return true;
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, p, sizeof x);
        out = x;
        return true;
    }
    default:
        return false;
    }
}
} // namespace

// Exact numerics are decoded without a QVariant: raw 1235 at scale -2 gives 12.35. NULL gives NaN.
double FbStatement::doubleValue(int column) const
{
    if (isNull(column))
        return std::numeric_limits<double>::quiet_NaN();
    const FbColumn& c = m_outCols[column];
    const unsigned char* p = m_outBuf.data() + c.offset;
    qint64 raw;
    if (exactValue(c, p, raw))
        return c.scale < 0 ? static_cast<double>(raw) / static_cast<double>(power10(-c.scale))
                           : static_cast<double>(raw);
    if (c.type == SQL_DOUBLE) {
        double x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    if (c.type == SQL_FLOAT) {
        float x;
        std::memcpy(&x, p, sizeof x);
        return static_cast<double>(x);
    }
    return readValue(m_outBuf.data(), c).toDouble();
}

qint64 FbStatement::intValue(int column) const
{
    // Exact columns return the unscaled integer, so raw 1235 at scale -2 gives 1235; NULL gives 0.
    if (isNull(column))
        return 0;
    const FbColumn& c = m_outCols[column];
    qint64 raw;
    if (exactValue(c, m_outBuf.data() + c.offset, raw))
        return raw;
    return readValue(m_outBuf.data(), c).toLongLong();
}

qint64 FbStatement::wallClockMsecs(int column) const
{
    // The timestamp is counted as UTC milliseconds since 1970-01-01: date 40588 at time 0 gives
    // 86400000. NULL or a non-timestamp column gives 0.
    if (isNull(column))
        return 0;
    const FbColumn& c = m_outCols[column];
    if (c.type != SQL_TIMESTAMP)
        return 0;
    ISC_TIMESTAMP ts;
    std::memcpy(&ts, m_outBuf.data() + c.offset, sizeof ts);
    constexpr qint64 kEpochDay = 40587; // 1970-01-01 counted from ISC_DATE's day 0
    return (static_cast<qint64>(ts.timestamp_date) - kEpochDay) * 86400000 +
           static_cast<qint64>(ts.timestamp_time) / 10;
}

QString FbStatement::textValue(int column) const
{
    // NULL gives a null QString; CHAR values keep their blank padding from readValue.
    if (isNull(column))
        return QString();
    return readValue(m_outBuf.data(), m_outCols[column]).toString();
}
