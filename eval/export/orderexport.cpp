/*
 * Turns an order's column arrays into two kinds of file: an .xls sheet with header lines, titles
 * and one row per record, and a ';'-separated raw data CSV. Both reach their data through
 * sourcesOf, which maps field names to pointers into the OrderColumns, so the columns must outlive
 * the export. Each export calls the progress callback with 0 first and then with rising record
 * counts. It stops with a cancelled result when the callback returns false, and reports a failure
 * as an ExportResult with a German message.
 */
#include "orderexport.h"

#include "csvwriter.h"
#include "ordercolumns.h"
#include "replacingfile.h"
#include "tauftragskopf.h"
#include "vxlib_str.h"
#include "xlswriter.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <limits>
#include <system_error>

namespace
{

// Pads a position to two digits, so 3 gives "03", as the names T_03 or I_DRM_03A need.
QString twoDigits(int p)
{
    return QStringLiteral("%1").arg(p, 2, 10, QChar('0'));
}

// The column arrays in the order of the written columns.
std::vector<const std::vector<double>*> sourcesOf(const OrderColumns& columns,
                                                  const QStringList& fields)
{
    // There is one pointer per field, in the order of fields, so sources[c] holds the data of
    // written column c.
    std::vector<const std::vector<double>*> sources;
    sources.reserve(size_t(fields.size()));
    for (const QString& f : fields)
        sources.push_back(&columns.column(f));
    return sources;
}

// The CSV lines of rows [first, first + count) of the raw data.
QByteArray rawDataLines(const OrderColumns& columns,
                        const std::vector<const std::vector<double>*>& sources, int first,
                        int count, QChar decimal)
{
    const int width = int(sources.size());
    CsvWriter lines;
    // About eight bytes per value: 8192 rows of 59 columns come to some 3.9 million bytes.
    lines.openMemory(qsizetype(count) * width * 8); // about the width of "1234,56;"
    // The columns are copied a block of rows at a time into a small row-major table: reading
    // all 58 column arrays row by row defeats the processor's prefetching.
    constexpr int Block = 256;
    // Value c of the block's row i sits at i * width + c; with 59 columns, row 3, column 5 is
    // element 182.
    std::vector<double> tile(size_t(Block) * size_t(width));
    for (int start = first; start < first + count; start += Block) {
        // The last block may be shorter: 300 rows from 0 give blocks of 256 and 44.
        const int n = std::min(Block, first + count - start);
        for (int c = 0; c < width; ++c) {
            // Column 1 must be EREIGNIS, as in rawDataFields; its slot in the tile is never filled
            // or read.
            if (c == 1)
                continue; // EREIGNIS is text
            const std::vector<double>& source = *sources[size_t(c)];
            for (int i = 0; i < n; ++i) {
                const size_t r = size_t(start + i);
                // Rows beyond a column's length become NaN instead of being read past the array.
                tile[size_t(i) * size_t(width) + size_t(c)] =
                    r < source.size() ? source[r] : std::numeric_limits<double>::quiet_NaN();
            }
        }
        for (int i = 0; i < n; ++i) {
            const size_t r = size_t(start + i);
            const double* row = tile.data() + size_t(i) * size_t(width);
            // ZEIT_STD is stored with four decimals, every other value with two.
            lines.addNumber(row[0], 4, decimal);
            lines.addText(r < columns.ereignis.size() ? QStringView(columns.ereignis[r])
                                                      : QStringView());
            // The remaining width - 2 values of the row, from column 2 on, are written in one
            // call.
            lines.addNumbers(row + 2, width - 2, 2, decimal);
            lines.endRecord();
        }
    }
    return lines.takeMemory();
}

ExportResult failed(const QString& fileName, const QString& error)
{
    ExportResult r;
    r.fileName = fileName;
    r.error = error;
    return r;
}

ExportResult written(const QString& fileName, int records)
{
    ExportResult r;
    r.ok = true;
    r.fileName = fileName;
    r.records = records;
    return r;
}

// A cancelled result is not ok and carries both the flag and a message, so callers can tell it
// from a failure.
ExportResult stopped(const QString& fileName)
{
    ExportResult r = failed(fileName, QStringLiteral("Der Export wurde abgebrochen."));
    r.cancelled = true;
    return r;
}

} // namespace

QString OrderExport::exportIdentifier(const TAuftragskopf& header)
{
    const QString id = ToIdentifier(header.MESSNR);
    return id.isEmpty() ? QStringLiteral("AUFTRAG_%1").arg(header.AUFTRAGKEY) : id;
}

QString OrderExport::xlsFileName(const QString& directory, const TAuftragskopf& header)
{
    const QString id = exportIdentifier(header);
    // cleanPath folds the doubled slash of a directory given with a trailing one: "C:/exp/" and an
    // identifier A1 become "C:/exp/A1/A1.xls".
    return QDir::cleanPath(directory + QChar('/') + id + QChar('/') + id + QStringLiteral(".xls"));
}

QString OrderExport::shortDateText(const QDate& date)
{
    // The default locale: the system's, German where the system has none (set at start-up).
    const QLocale locale;
    QString format = locale.language() == QLocale::C ? QStringLiteral("dd.MM.yyyy")
                                                     : locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year is widened, so "M/d/yy" becomes "M/d/yyyy"; a format already holding yyyy
    // is left alone, since replacing in it would give yyyyyyyy.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

QStringList OrderExport::headerLines(const TAuftragskopf& header, const QString& fileName,
                                     const QDate& today)
{
    // Two of the eleven lines are empty; exportOrderToXls still starts a row for each, so they
    // become blank rows in the sheet.
    return {
        QStringLiteral("Chargen-Nr.: ") + header.CHARGENNR,
        QStringLiteral("Auftrags-Nr.: ") + header.MESSNR,
        QStringLiteral("Dateiname: ") + QDir::toNativeSeparators(fileName),
        QStringLiteral("Datum: ") + shortDateText(today),
        QStringLiteral("Bediener-Name: ") + header.BEDIENER,
        QStringLiteral("Kommentar: ") + header.KOMMENTAR,
        QStringLiteral("Pellet: ") + header.PELLET,
        QString(),
        QStringLiteral("Speicherintervall: %1min").arg(header.SPEICHERFREQ_GESAMT_MIN),
        QStringLiteral("Messdauer: ") + FloatToFixedText(header.DAUER_GESAMT_STD, 2),
        QString(),
    };
}

std::vector<OrderExport::Column> OrderExport::xlsColumns(int elementsPerPosition)
{
    // The five leading columns come first, then each position's temperature and currents: 5 + 10 ×
    // 3 = 35 columns, or 5 + 10 × 5 = 55 with two elements.
    std::vector<Column> c = {
        {"ZEIT_STD", "Zeit(Std)", true}, {"U_DRM", "U_DRM", false},    {"U_RRM", "U_RRM", false},
        {"I_DRM_SUM", "I_DRM", true},    {"I_RRM_SUM", "I_RRM", true},
    };
    for (int p = 1; p <= 10; ++p) {
        const QString pp = twoDigits(p);
        c.push_back({"T_" + pp, "T" + pp, false});
        c.push_back({"I_DRM_" + pp + "A", "DRM" + pp + "A", true});
        c.push_back({"I_RRM_" + pp + "A", "RRM" + pp + "A", true});
        // Any count other than 2 gives the one-element layout without the B columns.
        if (elementsPerPosition == 2) {
            c.push_back({"I_DRM_" + pp + "B", "DRM" + pp + "B", true});
            c.push_back({"I_RRM_" + pp + "B", "RRM" + pp + "B", true});
        }
    }
    return c;
}

ExportResult OrderExport::exportOrderToXls(const TAuftragskopf& header, const OrderColumns& columns,
                                           const QString& directory, const ExportProgress& progress,
                                           const QDate& today)
{
    // A blank directory is refused before any path is built, and that result carries no file name.
    if (directory.trimmed().isEmpty())
        return failed(QString(), QStringLiteral("Es ist kein Exportverzeichnis angegeben."));
    const QString fileName = xlsFileName(directory, header);
    const QString subdirectory = QFileInfo(fileName).absolutePath();
    // Creates the order's subdirectory and any missing ones above it; an existing directory also
    // counts as success.
    if (!QDir().mkpath(subdirectory))
        return failed(fileName, QStringLiteral("Das Verzeichnis \"%1\" kann nicht angelegt werden.")
                                    .arg(QDir::toNativeSeparators(subdirectory)));

    const std::vector<Column> layout = xlsColumns(header.ANZ_ELEMENTE);
    QStringList fields;
    QStringList titles;
    for (const Column& c : layout) {
        fields << c.field;
        titles << c.title;
    }
    const auto sources = sourcesOf(columns, fields);

    XlsWriter xls;
    xls.setGenerator(QStringLiteral("KELM Datenexport"));
    xls.setTitle(header.MESSNR);
    if (!xls.open(fileName))
        return failed(fileName, xls.errorString());
    // One style is for the header texts, and the two-decimal number format is registered twice:
    // once plain and once with the flag used for rightAligned columns.
    const int textStyle = xls.addStyle(QString());
    const int plain = xls.addStyle(QStringLiteral("#,##0.00"));
    const int right = xls.addStyle(QStringLiteral("#,##0.00"), true);
    xls.addSheet(exportIdentifier(header));
    for (int c = 0; c < int(layout.size()); ++c) {
        xls.setColumnStyle(c, layout[size_t(c)].rightAligned ? right : plain);
        xls.setColumnWidth(c, 10);
    }
    for (const QString& line : headerLines(header, fileName, today)) {
        xls.beginRow();
        if (!line.isEmpty())
            xls.addText(line, textStyle);
    }
    xls.setColumnTitles(titles);

    // Progress 0 comes after the header and titles are laid out, before the first record; false
    // here already ends the export.
    if (progress && !progress(0))
        return stopped(fileName);
    const int rows = columns.rowCount();
    const size_t width = sources.size();
    for (int r = 0; r < rows; ++r) {
        xls.beginRow();
        for (size_t c = 0; c < width; ++c) {
            const std::vector<double>& source = *sources[c];
            // A column shorter than rowCount gives NaN for the missing rows, and NaN values are
            // skipped, leaving empty cells.
            const double v = size_t(r) < source.size() ? source[size_t(r)] : std::nan("");
            if (std::isnan(v))
                xls.skipCell();
            else
                xls.addNumber(v);
        }
        // Called after every row with the number of rows done; ExportProgressWindow::step repaints
        // only on multiples of 1000 and at the end.
        if (progress && !progress(r + 1))
            return stopped(fileName);
    }
    // The result is ok only if close succeeds.
    if (!xls.close())
        return failed(fileName, xls.errorString());
    return written(fileName, rows);
}

QStringList OrderExport::rawDataFields()
{
    // Nine leading fields come first, then five per position: 9 + 10 × 5 = 59, always including
    // the B columns. ZEIT_STD and EREIGNIS must stay first and second, because rawDataLines treats
    // them by position.
    QStringList f = {"ZEIT_STD",  "EREIGNIS",  "T_SOLL", "I_MAX", "I_SUM_MAX",
                     "I_DRM_SUM", "I_RRM_SUM", "U_DRM",  "U_RRM"};
    for (int p = 1; p <= 10; ++p) {
        const QString pp = twoDigits(p);
        f << "T_" + pp << "I_DRM_" + pp + "A" << "I_RRM_" + pp + "A" << "I_DRM_" + pp + "B"
          << "I_RRM_" + pp + "B";
    }
    return f;
}

ExportResult OrderExport::exportRawDataToCsv(const OrderColumns& columns, const QString& fileName,
                                             const ExportProgress& progress)
{
    const QStringList fields = rawDataFields();
    const auto sources = sourcesOf(columns, fields);
    // Taken once here and passed by value into the formatting of every chunk.
    const QChar decimal = decimalSeparator();

    CsvWriter csv;
    if (!csv.open(fileName) || !csv.writeTitles(fields))
        return failed(fileName, csv.errorString());
    if (progress && !progress(0))
        return stopped(fileName);
    const int rows = columns.rowCount();
    // Formatting is the work here, not writing: two threads format the next chunks of rows
    // while this one writes the chunk before them; the chunks go out in order.
    constexpr int ChunkRows = 8192;
    // Formats the chunk starting at first, cut to the rows left: 20000 rows give chunks of 8192,
    // 8192 and 3616.
    auto lines = [&](int first) {
        return rawDataLines(columns, sources, first, std::min(ChunkRows, rows - first), decimal);
    };
    // A future of std::async waits for its thread when destroyed, so an early return is safe.
    std::deque<std::pair<int, std::future<QByteArray>>> ahead;
    int next = 0;
    // Queues the chunk at next and moves next on by ChunkRows; past the last row it does nothing,
    // so with 0 rows only the titles are written.
    auto launch = [&] {
        if (next >= rows)
            return;
        std::future<QByteArray> chunk;
        try {
            chunk = std::async(std::launch::async, lines, next);
        } catch (const std::system_error&) {
            // No thread to be had: the chunk is formatted on this one when its turn comes.
        }
        ahead.emplace_back(next, std::move(chunk));
        next += ChunkRows;
    };
    // Two chunks are started up front. Each pass of the loop takes the oldest and starts one more,
    // so at most two are formatted ahead of the writer.
    launch();
    launch();
    while (!ahead.empty()) {
        const int first = ahead.front().first;
        std::future<QByteArray> chunk = std::move(ahead.front().second);
        ahead.pop_front();
        // The next chunk is started before this one is waited on, so both threads stay busy while
        // this thread writes.
        launch();
        // An invalid future marks a chunk for which no thread could be started; that chunk is
        // formatted here, in its turn.
        if (!csv.writeBytes(chunk.valid() ? chunk.get() : lines(first)))
            return failed(fileName, csv.errorString());
        // Progress is reported once per chunk, capped at rows: 8192, 16384 and 20000 for 20000
        // rows.
        if (progress && !progress(std::min(first + ChunkRows, rows)))
            return stopped(fileName);
    }
    if (!csv.close())
        return failed(fileName, csv.errorString());
    return written(fileName, rows);
}
