/*
 * Streams a BIFF8 workbook into a compound document held in a ReplacingFile. open() reserves the
 * header sector; each sheet's records then go into a buffer that is flushed to the file behind it.
 * The globals (fonts, formats, XFs, sheet list and the shared string table in m_sst) are built
 * only in close(), once every sheet's offset and every text is known. The call order is open(),
 * addSheet() and styles, rows through beginRow() with addText() or addNumber(), then close(). A
 * sheet that reaches MaxRowsPerSheet continues in a new sheet with a counter suffix, and after
 * fail() the buffer is no longer written.
 */
#include "xlswriter.h"

#include "biffbytes.h"
#include "compoundfile.h"
#include "cp1252codec.h"

#include "replacingfile.h"
#include <QDateTime>
#include <cmath>
#include <cstring>

using namespace biffbytes;

namespace
{

constexpr quint16 RecBof = 0x0809;
constexpr quint16 RecEof = 0x000A;
constexpr quint16 RecInterfaceHdr = 0x00E1;
constexpr quint16 RecWriteAccess = 0x005C;
constexpr quint16 RecCodepage = 0x0042;
constexpr quint16 RecWindow1 = 0x003D;
constexpr quint16 RecDateMode = 0x0022;
constexpr quint16 RecPrecision = 0x000E;
constexpr quint16 RecFont = 0x0031;
constexpr quint16 RecFormat = 0x041E;
constexpr quint16 RecXf = 0x00E0;
constexpr quint16 RecStyle = 0x0293;
constexpr quint16 RecBoundSheet = 0x0085;
constexpr quint16 RecDefColWidth = 0x0055;
constexpr quint16 RecColInfo = 0x007D;
constexpr quint16 RecDimensions = 0x0200;
constexpr quint16 RecWindow2 = 0x023E;
constexpr quint16 RecNumber = 0x0203;
constexpr quint16 RecRk = 0x027E;
constexpr quint16 RecLabelSst = 0x00FD;
constexpr quint16 RecBoolErr = 0x0205;

constexpr int BufferSize = 256 * 1024;
constexpr int FirstCustomFormat = 164;
constexpr int FirstCustomXf = 16;
constexpr int BoldFont = 5; // font index 4 does not exist in BIFF
constexpr int FormatRecordOverhead = 4 + 2 + 2 + 1;
constexpr int MaxFormatLength = 255;

// Body of a BOF record; the globals are opened with kind 0x0005 and each sheet with 0x0010.
QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600); // BIFF8
    put16(b, kind);
    put16(b, 0x0DBB); // build
    put16(b, 0x07CC); // year
    put32(b, 0);
    put32(b, 0x00000006); // lowest BIFF version that can read it
    return b;
}

// The encoding flag and the characters of a text, after its length.
void putStringChars(QByteArray& b, const QString& s)
{
    // Flag 0 with one byte per character from toLatin1(), or flag 1 with UTF-16 code units;
    // needsWide decides which.
    if (needsWide(s)) {
        put8(b, 1);
        putUtf16(b, s.constData(), s.size());
    } else {
        put8(b, 0);
        b.append(s.toLatin1());
    }
}

// Text with a one-byte length (font and sheet names).
void putShortString(QByteArray& b, const QString& s)
{
    // The length byte caps the text at 255 code units.
    const QString t = s.left(255);
    put8(b, quint8(t.size()));
    putStringChars(b, t);
}

// Text with a two-byte length (format codes, user name).
void putString(QByteArray& b, const QString& s)
{
    // No cap here: format codes are cut to MaxFormatLength when added, and the user name is cut by
    // its caller.
    put16(b, quint16(s.size()));
    putStringChars(b, s);
}

void putRecordTo(QByteArray& b, quint16 type, const QByteArray& data)
{
    putHeader(b, type, quint16(data.size()));
    b.append(data);
}

QByteArray xf(quint16 font, quint16 format, bool styleXf, quint8 align, quint8 used)
{
    QByteArray b;
    put16(b, font);
    put16(b, format);
    put16(b, styleXf ? 0xFFF5 : 0x0001); // locked; style XFs have no parent
    put8(b, align);
    put8(b, 0); // rotation
    put8(b, 0); // indent, shrink, reading order
    put8(b, used);
    put32(b, 0);      // no borders
    put32(b, 0);      // no fill
    put16(b, 0x20C0); // pattern colours: system foreground and background
    return b;
}

// The 30-bit RK form of a number, where it holds the value exactly.
inline bool toRk(double v, quint32& rk)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    // RK keeps the high 30 bits of a double with both flag bits 0, so a double whose low 34 bits
    // are zero is stored exactly as its high word.
    if ((bits & 0x3FFFFFFFFull) == 0) { // a double whose low 34 bits are zero
        rk = quint32(bits >> 32);
        return true;
    }
    constexpr double limit = 536870912.0; // 2^29
    // An integer in the signed 30-bit range is stored as (i << 2) | 2; 7 gives 30.
    if (v >= -limit && v < limit) {
        const auto i = qint32(v);
        if (double(i) == v) {
            rk = (quint32(i) << 2) | 2;
            return true;
        }
        // A value v whose v*100 is exactly an integer k is stored as (k << 2) | 3. Both the
        // product and k/100 must reproduce v, so any rounding falls back to a NUMBER record.
        const double h = v * 100.0;
        if (h >= -limit && h < limit) {
            const auto k = qint32(h);
            if (double(k) == h && double(k) / 100.0 == v) {
                rk = (quint32(k) << 2) | 3;
                return true;
            }
        }
    }
    return false;
}

// Texts as a cell may hold them: at most 32 767 code units, no unpaired surrogate halves
// (readers decode the string as UTF-16 and would reject the file).
QString cellText(const QString& text, bool* truncated)
{
    QString t = text;
    *truncated = false;
    // Cut at MaxTextLength, one unit earlier when the cut would keep a high surrogate without its
    // low half.
    if (t.size() > XlsWriter::MaxTextLength) {
        qsizetype n = XlsWriter::MaxTextLength;
        if (t[n - 1].isHighSurrogate())
            --n;
        t.truncate(n);
        *truncated = true;
    }
    // A valid pair is stepped over as a unit; any lone half becomes U+FFFD.
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!t[i].isSurrogate())
            continue;
        if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        t[i] = QChar::ReplacementCharacter;
    }
    return t;
}

// Maps a format code to its built-in index, so no FORMAT record is needed; an empty code counts as
// General, and -1 means not built in.
int builtinFormat(const QString& code)
{
    static const struct {
        const char* code;
        int id;
    } builtins[] = {{"", 0},         {"General", 0}, {"0", 1},      {"0.00", 2},      {"#,##0", 3},
                    {"#,##0.00", 4}, {"0%", 9},      {"0.00%", 10}, {"0.00E+00", 11}, {"@", 49}};
    for (const auto& b : builtins) {
        if (code == QLatin1String(b.code))
            return b.id;
    }
    return -1;
}

} // namespace

XlsWriter::XlsWriter()
{
    // Every column uses the default XF until setColumnStyle() sets one.
    m_columnXf.fill(DefaultStyle);
}

XlsWriter::~XlsWriter()
{
    cancel();
}

bool XlsWriter::open(const QString& fileName)
{
    // An unfinished earlier file is discarded first, and with it its temporary file.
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
    m_buf.resize(BufferSize);
    m_data = m_buf.data();
    m_cap = BufferSize;
    m_len = 0;
    m_flushed = 0;
    m_sst = SharedStringTable();
    m_sheets.clear();
    m_pending = false;
    m_pendingName.clear();
    m_sheetOpen = false;
    m_widths.clear();
    m_columnStyles.clear();
    m_columnXf.fill(DefaultStyle);
    m_titles.clear();
    m_titleStyle = -1;
    // The header sector is written at the end; sheets stream in from sector 0 on.
    if (m_file->write(QByteArray(CompoundFile::SectorSize, '\0')) != CompoundFile::SectorSize)
        fail(m_file->errorString());
    return !m_failed;
}

void XlsWriter::cancel()
{
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
    m_buf.clear();
    m_data = nullptr;
    m_cap = 0;
    m_len = 0;
    m_sheetOpen = false;
    m_pending = false;
}

void XlsWriter::fail(const QString& message)
{
    // Only the first failure's message is kept; later calls just keep m_failed set.
    if (!m_failed)
        m_error = ReplacingFile::failureText(m_fileName, message);
    m_failed = true;
}

void XlsWriter::flush()
{
    if (m_len == 0 || !m_file)
        return;
    // m_flushed still advances after a failure, so positions computed from it keep following what
    // was buffered.
    if (!m_failed && m_file->write(m_buf.constData(), m_len) != m_len)
        fail(m_file->errorString());
    m_flushed += quint64(m_len);
    m_len = 0;
}

void XlsWriter::putRecord(quint16 type, const QByteArray& data)
{
    // The record header is the 16-bit type followed by the 16-bit data length.
    char* p = reserve(4 + int(data.size()));
    set16(p, type);
    set16(p + 2, quint16(data.size()));
    std::memcpy(p + 4, data.constData(), size_t(data.size()));
}

int XlsWriter::addStyle(const QString& numberFormat, bool rightAligned, bool bold)
{
    // Built-in formats first, then custom codes added earlier. A new custom code takes the next id
    // from FirstCustomFormat on, so the second custom code gets 165.
    int format = builtinFormat(numberFormat);
    if (format < 0) {
        for (const Format& f : m_formats) {
            if (f.code == numberFormat)
                format = f.id;
        }
    }
    if (format < 0) {
        format = FirstCustomFormat + int(m_formats.size());
        m_formats.append({numberFormat.left(MaxFormatLength), quint16(format)});
    }
    // Equal format, alignment and bold share one XF. Custom XFs follow the 16 fixed ones, so the
    // first style is index 16.
    for (int i = 0; i < m_styles.size(); ++i) {
        const Style& s = m_styles[i];
        if (s.format == format && s.rightAligned == rightAligned && s.bold == bold)
            return FirstCustomXf + i;
    }
    m_styles.append({quint16(format), rightAligned, bold});
    return FirstCustomXf + int(m_styles.size()) - 1;
}

QString XlsWriter::uniqueSheetName(const QString& wanted) const
{
    QString name;
    for (const QChar c : wanted) {
        const bool bad = c.unicode() < 0x20 || QStringLiteral(":\\/?*[]").contains(c);
        name.append(bad ? QChar('_') : c);
    }
    name = name.trimmed();
    while (name.startsWith(QChar('\'')))
        name.remove(0, 1);
    while (name.endsWith(QChar('\'')))
        name.chop(1);
    // An unnamed third sheet, with two sheets already listed, becomes Tabelle3.
    if (name.isEmpty())
        name = QStringLiteral("Tabelle%1").arg(m_sheets.size() + 1);
    bool truncated = false;
    name = cellText(name.left(31), &truncated);
    auto taken = [this](const QString& n) {
        for (const Sheet& s : m_sheets) {
            if (s.name.compare(n, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    QString candidate = name;
    // Names clash regardless of case. A clash appends " (2)", " (3)" and so on, shortening the
    // base so the name stays within 31 units: a taken 31-unit name becomes its first 27 units plus
    // " (2)".
    for (int k = 2; taken(candidate); ++k) {
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        candidate = name.left(31 - suffix.size()) + suffix;
    }
    return candidate;
}

void XlsWriter::addSheet(const QString& name)
{
    if (!m_file || m_failed)
        return;
    if (m_sheetOpen || m_pending) {
        ensureSheet(); // a sheet that got no rows is still written, empty
        endSheet();
    }
    // The sheet starts lazily in ensureSheet(), so widths and styles set after addSheet() still
    // reach its COLINFO records.
    m_pending = true;
    m_pendingName = name;
    m_widths.clear();
    m_columnStyles.clear();
    m_columnXf.fill(DefaultStyle);
    m_titles.clear();
    m_titleStyle = -1;
}

void XlsWriter::setColumnWidth(int column, double characters)
{
    if (column < 0 || column >= MaxColumns)
        return;
    // Widths are read only in startSheet(), so they must be set before the sheet's first cell.
    if (m_widths.size() <= column)
        m_widths.resize(column + 1, 0.0);
    m_widths[column] = characters;
}

void XlsWriter::setColumnStyle(int column, int style)
{
    if (column < 0 || column >= MaxColumns)
        return;
    if (m_columnStyles.size() <= column)
        m_columnStyles.resize(column + 1, -1);
    m_columnStyles[column] = style;
    // The XF is cached per column so a cell needs one array read; a style not from addStyle()
    // falls back to DefaultStyle.
    m_columnXf[column] = xfOf(style);
}

void XlsWriter::ensureSheet()
{
    if (m_sheetOpen)
        return;
    // m_baseName keeps the chosen name for the continuation sheets.
    m_baseName = uniqueSheetName(m_pendingName);
    m_continuation = 1;
    m_pending = false;
    startSheet(m_baseName);
}

void XlsWriter::startSheet(const QString& name)
{
    // The offset counts from the start of the sheet region; globals() adds the globals size when
    // writing BOUNDSHEET.
    m_sheets.append({name, m_flushed + quint64(m_len)});
    putRecord(RecBof, bof(0x0010));
    QByteArray d;
    put16(d, 8);
    putRecord(RecDefColWidth, d);
    const int columns = int(qMax(m_widths.size(), m_columnStyles.size()));
    for (int c = 0; c < columns; ++c) {
        const double w = c < m_widths.size() ? m_widths[c] : 0.0;
        const int style = c < m_columnStyles.size() ? m_columnStyles[c] : -1;
        if (w <= 0.0 && style < 0)
            continue;
        d.clear();
        put16(d, quint16(c));
        put16(d, quint16(c));
        // Widths are in 1/256 of a character, so 12.5 characters give 3200; a column with only a
        // style gets 2340.
        put16(d, quint16(w > 0.0 ? qBound(0.0, std::round(w * 256.0), 65535.0) : 2340));
        put16(d, xfOf(style));
        put16(d, 0);
        put16(d, 0);
        putRecord(RecColInfo, d);
    }
    // DIMENSIONS is written as zeros and patched in endSheet() once the used rows and columns are
    // known.
    m_dimensionsPos = m_flushed + quint64(m_len);
    putRecord(RecDimensions, QByteArray(14, '\0'));
    m_sheetOpen = true;
    m_row = -1;
    m_col = 0;
    m_maxCol = -1;
}

void XlsWriter::endSheet()
{
    if (!m_sheetOpen)
        return;
    QByteArray d;
    put16(d, m_sheets.size() == 1 ? 0x06B6 : 0x00B6); // grid, headers, zeros; first sheet shown
    put16(d, 0);
    put16(d, 0);
    put16(d, 64);
    put16(d, 0);
    put16(d, 0);
    put16(d, 0);
    put32(d, 0);
    putRecord(RecWindow2, d);
    putRecord(RecEof, {});
    m_sheetOpen = false;

    char dims[14];
    set32(dims, 0);
    // Rows and columns are stored as first and one past the last: 100 rows with cells up to column
    // index 5 give rows 0 to 100 and columns 0 to 6.
    set32(dims + 4, quint32(m_row + 1));
    set16(dims + 8, 0);
    set16(dims + 10, quint16(m_maxCol + 1));
    set16(dims + 12, 0);
    const quint64 at = m_dimensionsPos + 4;
    // While the record is still in the buffer it is patched in place. Otherwise the buffer is
    // flushed, the file seeks past the header sector to the record, writes it and seeks back to
    // the end.
    if (at >= m_flushed) {
        std::memcpy(m_data + (at - m_flushed), dims, sizeof dims);
        return;
    }
    flush();
    if (m_failed)
        return;
    const qint64 end = CompoundFile::SectorSize + qint64(m_flushed);
    if (!m_file->seek(CompoundFile::SectorSize + qint64(at)) ||
        m_file->write(dims, sizeof dims) != qint64(sizeof dims) || !m_file->seek(end))
        fail(m_file->errorString());
}

void XlsWriter::continueSheet()
{
    endSheet();
    // Continuation sheets count from 2, so the second part of "Daten" is "Daten (2)", made unique
    // against earlier names.
    ++m_continuation;
    const QString suffix = QStringLiteral(" (%1)").arg(m_continuation);
    startSheet(uniqueSheetName(m_baseName.left(31 - suffix.size()) + suffix));
    // The titles repeat at the top of each continuation sheet.
    if (!m_titles.isEmpty())
        writeTitles();
}

void XlsWriter::writeTitles()
{
    ++m_row;
    m_col = 0;
    for (const QString& t : std::as_const(m_titles))
        addText(t, m_titleStyle);
}

bool XlsWriter::setColumnTitles(const QStringList& titles, int style)
{
    if (!m_file || m_failed)
        return false;
    ensureSheet();
    m_titles = titles;
    m_titleStyle = style;
    // With no row left, continueSheet() writes the titles on the new sheet, so they are not
    // written again here.
    if (m_row + 1 >= MaxRowsPerSheet) {
        continueSheet();
        return !m_failed;
    }
    writeTitles();
    return !m_failed;
}

void XlsWriter::beginRow()
{
    if (!m_file || m_failed)
        return;
    ensureSheet();
    // A full sheet continues on a new one, whose first row may already hold the titles.
    if (m_row + 1 >= MaxRowsPerSheet)
        continueSheet();
    ++m_row;
    m_col = 0;
}

quint16 XlsWriter::xfOf(int style) const
{
    // Only indices that addStyle() returned are kept; anything else, -1 included, gives
    // DefaultStyle.
    if (style < FirstCustomXf || style >= FirstCustomXf + m_styles.size())
        return DefaultStyle;
    return quint16(style);
}

int XlsWriter::cellStyle(int style) const
{
    // A negative style means the column's style.
    return style < 0 ? m_columnXf[m_col] : xfOf(style);
}

bool XlsWriter::cellPosition()
{
    if (!m_file || m_failed) {
        if (!m_failed)
            m_error = QStringLiteral("Die Tabellendatei ist nicht geöffnet.");
        return false;
    }
    // A cell added without beginRow() starts a row itself.
    if (!m_sheetOpen || m_row < 0)
        beginRow();
    // A cell beyond MaxColumns is dropped with a message, but m_col still advances so later
    // messages name the right column.
    if (m_col >= MaxColumns) {
        m_error =
            QStringLiteral("Zeile %1: mehr als %2 Spalten, Spalte %3 wurde nicht geschrieben.")
                .arg(m_row + 1)
                .arg(MaxColumns)
                .arg(m_col + 1);
        ++m_col;
        return false;
    }
    return true;
}

bool XlsWriter::addText(const QString& text, int style)
{
    if (!ready() && !cellPosition())
        return false;
    bool truncated = false;
    const QString t = cellText(text, &truncated);
    // An empty text writes no cell and no SST entry, but still takes its column.
    if (!t.isEmpty()) {
        const quint16 ixfe = quint16(cellStyle(style));
        const quint32 index = m_sst.add(t);
        char* p = reserve(14);
        set16(p, RecLabelSst);
        set16(p + 2, 10);
        set16(p + 4, quint16(m_row));
        set16(p + 6, quint16(m_col));
        set16(p + 8, ixfe);
        set32(p + 10, index);
        m_maxCol = qMax(m_maxCol, m_col);
    }
    ++m_col;
    // m_col has already been advanced, so it is the 1-based column of this cell.
    if (truncated) {
        m_error = QStringLiteral("Zeile %1, Spalte %2: Text auf %3 Zeichen gekürzt.")
                      .arg(m_row + 1)
                      .arg(m_col)
                      .arg(MaxTextLength);
    }
    // A truncated text is still written, shortened, but the call returns false.
    return !truncated && !m_failed;
}

bool XlsWriter::addNumber(double value, int style)
{
    if (!ready() && !cellPosition())
        return false;
    const quint16 ixfe = style < 0 ? m_columnXf[m_col] : xfOf(style);
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    // All exponent bits set means an infinity or NaN.
    if ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull)
        return addInvalidNumber(ixfe);
    quint32 rk;
    char* p;
    // An RK record takes 14 bytes, a NUMBER record 18; row, column and XF sit at the same offsets
    // in both.
    if (toRk(value, rk)) {
        p = reserve(14);
        set16(p, RecRk);
        set16(p + 2, 10);
        set32(p + 10, rk);
    } else {
        p = reserve(18);
        set16(p, RecNumber);
        set16(p + 2, 14);
        std::memcpy(p + 10, &bits, 8); // little-endian host
    }
    set16(p + 4, quint16(m_row));
    set16(p + 6, quint16(m_col));
    set16(p + 8, ixfe);
    if (m_col > m_maxCol)
        m_maxCol = m_col;
    ++m_col;
    return !m_failed;
}

bool XlsWriter::addInvalidNumber(quint16 ixfe)
{
    // The format has no infinities or NaN: the cell shows the error #ZAHL!.
    char* p = reserve(12);
    set16(p, RecBoolErr);
    set16(p + 2, 8);
    set16(p + 4, quint16(m_row));
    set16(p + 6, quint16(m_col));
    set16(p + 8, ixfe);
    p[10] = 0x24;
    p[11] = 1;
    m_maxCol = qMax(m_maxCol, m_col);
    ++m_col;
    m_error =
        QStringLiteral("Zeile %1, Spalte %2: kein gültiger Zahlenwert.").arg(m_row + 1).arg(m_col);
    return false;
}

// Every text is written even after one fails; the result is false if any failed.
bool XlsWriter::addTextRow(const QStringList& texts, int style)
{
    beginRow();
    bool ok = true;
    for (const QString& t : texts)
        ok = addText(t, style) && ok;
    return ok && !m_failed;
}

// The globals' size depends on the padding, and the BOUNDSHEET offsets depend on that size. So the
// size is first measured with offsets 0, which do not change any record length, and the tail is
// then rebuilt with the real size.
QByteArray XlsWriter::globals(quint64 regionSize, bool padToSector) const
{
    QByteArray a;
    putRecordTo(a, RecBof, bof(0x0005));
    QByteArray d;
    put16(d, 1200);
    putRecordTo(a, RecInterfaceHdr, d);
    {
        // The last saver's name, blank-padded to 112 bytes.
        const QString who = (m_author.isEmpty() ? m_generator : m_author);
        d.clear();
        // 109 one-byte or 54 wide characters keep the string within 112 bytes: 2+1+109 = 112 and
        // 2+1+108 = 111.
        putString(d, who.left(needsWide(who) ? 54 : 109));
        d.append(QByteArray(112 - d.size(), ' '));
        putRecordTo(a, RecWriteAccess, d);
    }
    d.clear();
    put16(d, 1200); // texts are UTF-16
    putRecordTo(a, RecCodepage, d);
    d.clear();
    for (const quint16 v : {0x0000, 0x0000, 0x3FCF, 0x2A4E, 0x0038, 0, 0, 1, 0x0258})
        put16(d, v);
    putRecordTo(a, RecWindow1, d);
    d.clear();
    put16(d, 0);
    putRecordTo(a, RecDateMode, d);
    d.clear();
    put16(d, 1);
    putRecordTo(a, RecPrecision, d);
    // Five fonts, the fifth bold; XFs reach it as BoldFont because BIFF skips index 4.
    for (int i = 0; i < 5; ++i) {
        d.clear();
        put16(d, 200); // 10 pt
        put16(d, 0);
        put16(d, 0x7FFF);
        put16(d, i == 4 ? 700 : 400);
        put16(d, 0);
        put8(d, 0);
        put8(d, 0);
        put8(d, 0);
        put8(d, 0);
        putShortString(d, QStringLiteral("Arial"));
        putRecordTo(a, RecFont, d);
    }
    for (const Format& f : m_formats) {
        d.clear();
        put16(d, f.id);
        putString(d, f.code);
        putRecordTo(a, RecFormat, d);
    }

    auto tail = [&](quint64 globalsSize) {
        QByteArray b;
        // 15 style XFs and one cell XF, then one XF per style in addStyle() order, matching
        // FirstCustomXf + i.
        for (int i = 0; i < 15; ++i)
            putRecordTo(b, RecXf, xf(0, 0, true, 0x20, i == 0 ? 0x00 : 0xF4));
        putRecordTo(b, RecXf, xf(0, 0, false, 0x20, 0x00));
        for (const Style& s : m_styles) {
            putRecordTo(
                b, RecXf,
                xf(s.bold ? BoldFont : 0, s.format, false, s.rightAligned ? 0x23 : 0x20, 0x1C));
        }
        QByteArray st;
        put16(st, 0x8000); // built-in style "Normal" on XF 0
        put8(st, 0);
        put8(st, 0xFF);
        putRecordTo(b, RecStyle, st);
        for (const Sheet& s : m_sheets) {
            QByteArray bs;
            put32(bs, quint32(globalsSize + s.offset));
            put8(bs, 0); // visible
            put8(bs, 0); // worksheet
            putShortString(bs, s.name);
            putRecordTo(b, RecBoundSheet, bs);
        }
        return b;
    };

    const qsizetype sstSize = m_sst.records(0).size();
    // The 4 bytes are the EOF record; the SST's size does not depend on its position.
    const quint64 unpadded = quint64(a.size() + tail(0).size() + sstSize + 4);
    // The sheets start on a sector boundary of the stream, so the globals fill whole sectors.
    // Unused number formats take up the slack: they are valid and change nothing shown.
    int pad = padToSector ? int((CompoundFile::SectorSize - unpadded % CompoundFile::SectorSize) %
                                CompoundFile::SectorSize)
                          : 0;
    // A FORMAT record needs at least FormatRecordOverhead + 1 bytes for the code "0", so a smaller
    // gap takes one more sector.
    if (pad > 0 && pad <= FormatRecordOverhead)
        pad += CompoundFile::SectorSize;
    const int maxRecord = FormatRecordOverhead + MaxFormatLength;
    // The gap is split into as few records as possible, their sizes differing by at most one: 600
    // bytes give 3 records of 200, each "0" followed by 190 blanks.
    const int records = (pad + maxRecord - 1) / maxRecord;
    for (int r = 0; r < records; ++r) {
        const int size = pad / records + (r < pad % records ? 1 : 0);
        d.clear();
        put16(d, quint16(FirstCustomFormat + m_formats.size() + r));
        putString(d, QStringLiteral("0") + QString(size - FormatRecordOverhead - 1, QChar(' ')));
        putRecordTo(a, RecFormat, d);
    }
    const quint64 total = unpadded + quint64(pad);
    // Built again with the real size, so each BOUNDSHEET offset points past the globals into the
    // sheet region.
    a.append(tail(total));
    // The SST's own stream offset lets EXTSST hold absolute positions.
    a.append(m_sst.records(quint32(a.size())));
    putRecordTo(a, RecEof, {});
    Q_ASSERT(quint64(a.size()) == total);
    Q_UNUSED(regionSize);
    return a;
}

// Builds the SummaryInformation stream: code page, title, author, generator and creation time,
// with texts in Windows-1252. Each property entry is an id and an offset from the section start.
QByteArray XlsWriter::summaryInformation() const
{
    struct Property {
        quint32 id;
        QByteArray value;
    };
    QList<Property> props;
    QByteArray v;
    put16(v, 0x0002); // VT_I2: code page of the texts below
    put16(v, 0);
    put16(v, 1252);
    put16(v, 0);
    props.append({1, v});
    // An empty text is left out; each value is zero-terminated and padded to a multiple of 4
    // bytes.
    auto text = [&](quint32 id, const QString& s) {
        if (s.isEmpty())
            return;
        QByteArray t = Cp1252Codec::encode(s.left(255));
        t.append('\0');
        QByteArray p;
        put16(p, 0x001E); // VT_LPSTR
        put16(p, 0);
        put32(p, quint32(t.size()));
        p.append(t);
        while (p.size() % 4 != 0)
            p.append('\0');
        props.append({id, p});
    };
    text(0x02, m_title);
    text(0x04, m_author);
    text(0x12, m_generator);
    QByteArray ft;
    put16(ft, 0x0040); // VT_FILETIME: 100 ns since 1601
    put16(ft, 0);
    // Milliseconds since the Unix epoch are moved to the FILETIME epoch by the fixed offset, then
    // multiplied by 10 000 to give 100 ns ticks.
    put64(ft, quint64(QDateTime::currentMSecsSinceEpoch() + 11644473600000LL) * 10000ULL);
    props.append({0x0C, ft});

    QByteArray set;
    // The section starts with its size and its count, then 8 bytes per property; offsets count
    // from the section start.
    const quint32 headerSize = 8 + 8 * quint32(props.size());
    quint32 offset = headerSize;
    QByteArray values;
    QByteArray index;
    for (const Property& p : props) {
        put32(index, p.id);
        put32(index, offset);
        offset += quint32(p.value.size());
        values.append(p.value);
    }
    put32(set, offset);
    put32(set, quint32(props.size()));
    set.append(index);
    set.append(values);

    QByteArray s;
    put16(s, 0xFFFE);
    put16(s, 0);
    put32(s, 0x00020006); // originating system
    s.append(QByteArray(16, '\0'));
    put32(s, 1);
    s.append("\xE0\x85\x9F\xF2\xF9\x4F\x68\x10\xAB\x91\x08\x00\x2B\x27\xB3\xD9", 16);
    // The section follows the 48-byte stream header: 2+2+4+16+4+16+4.
    put32(s, 48);
    s.append(set);
    return s;
}

bool XlsWriter::close()
{
    if (!m_file) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Die Tabellendatei ist nicht geöffnet.");
        return false;
    }
    // A pending or open sheet is finished, and a workbook with no sheet gets one empty sheet.
    if (!m_failed && (m_sheetOpen || m_pending || m_sheets.isEmpty())) {
        ensureSheet();
        endSheet();
    }
    const quint64 region = m_flushed + quint64(m_len);
    const QByteArray summary = summaryInformation();
    // The unpadded size serves the size check and the choice of the mini stream.
    const qsizetype unpadded = globals(region, false).size();
    // Stream sizes and sheet positions of the format end at 2 GB.
    if (quint64(unpadded) + region + CompoundFile::SectorSize > 0x7FFFFFFFull)
        fail(QStringLiteral("die Arbeitsmappe wäre größer als 2 GB"));
    bool ok = !m_failed;
    // Only when nothing was flushed are all sheet bytes still in m_buf, so a workbook under the
    // cutoff can be rewritten from sector 0 as a small stream.
    if (ok && quint64(unpadded) + region < CompoundFile::MiniStreamCutoff && m_flushed == 0) {
        // A small workbook lives in the mini stream; its sheets are still in the buffer.
        QByteArray workbook = globals(region, false);
        workbook.append(m_buf.constData(), m_len);
        CompoundFile cf(m_file.get(), 0);
        cf.addSmallStream(QStringLiteral("Workbook"), workbook);
        cf.addSmallStream(QStringLiteral("\005SummaryInformation"), summary);
        ok = cf.finish();
    } else if (ok) {
        flush();
        const quint32 regionSectors = CompoundFile::sectorsFor(region);
        // The sheet region is padded to whole sectors. The globals are written after it but come
        // first in the stream, as its first run of sectors.
        const qint64 slack = qint64(regionSectors) * CompoundFile::SectorSize - qint64(region);
        if (!m_failed && m_file->write(QByteArray(slack, '\0')) != slack)
            fail(m_file->errorString());
        const QByteArray head = globals(region, true);
        CompoundFile cf(m_file.get(), regionSectors);
        const CompoundFile::SectorRun headRun = cf.appendSectors(head);
        cf.addStream(QStringLiteral("Workbook"), quint64(head.size()) + region,
                     {headRun, {0, regionSectors}});
        cf.addSmallStream(QStringLiteral("\005SummaryInformation"), summary);
        ok = !m_failed && cf.finish();
    }
    // On any failure the temporary file is removed and the previous target stays as it was.
    if (!ok || !m_file->commit()) {
        fail(m_file->errorString());
        cancel();
        return false;
    }
    m_file.reset();
    m_buf.clear();
    m_data = nullptr;
    m_cap = 0;
    m_len = 0;
    return true;
}
