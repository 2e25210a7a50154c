/*
 * Writes the shown raw data columns into one spreadsheet sheet through XlsWriter, under a title
 * row of field names. Number columns get a style with the decimals of their display format; text
 * columns are made wider. Values are copied a block of rows at a time into a row-major tile, then
 * written row by row. A NaN leaves its cell empty, and event columns take the record's event text.
 * Any failure puts the writer's error string into error and cancels the file.
 */
#include "rawdataexport.h"

#include "rawdatamodel.h"
#include "vxinit.h"
#include "xlswriter.h"

#include <algorithm>
#include <cmath>

namespace
{

std::vector<int> shownColumns()
{
    std::vector<int> shown;
    const auto& cols = RawDataModel::columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].shown)
            shown.push_back(int(i));
    return shown;
}

// Excel number format with the decimals of a display format and its unit kept out, so the
// cell stays a number.
QString excelFormat(const QString& displayFormat)
{
    // Only the first section before ';' counts. ",0.00 h;-,0.00 h" has two zeros after the point,
    // giving "0.00". A format without a point gives "0".
    const QString section = displayFormat.section(QLatin1Char(';'), 0, 0);
    const int point = section.indexOf(QLatin1Char('.'));
    if (point < 0)
        return QStringLiteral("0");
    int decimals = 0;
    for (int i = point + 1; i < section.size() && section[i] == QLatin1Char('0'); ++i)
        ++decimals;
    return QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

} // namespace

QString RawDataExport::proposedFileName(const QString& messnr, const QString& extension)
{
    // When standardPath yields nothing for "Datapath", the Data folder below AppPath() is used
    // instead.
    QString dir = standardPath(QStringLiteral("Datapath"));
    if (dir.isEmpty())
        dir = AppPath() + QStringLiteral("/Data");
    return dir + QLatin1Char('/') + messnr + extension;
}

bool RawDataExport::writeXls(const RawDataModel& model, const QString& fileName, QString& error)
{
    XlsWriter w;
    const std::vector<int> shown = shownColumns();
    bool ok = w.open(fileName);
    if (ok) {
        w.addSheet(QStringLiteral("Rohdaten"));
        const auto& cols = RawDataModel::columns();
        int c = 0;
        for (int col : shown) {
            const RawDataModel::Column& d = cols[size_t(col)];
            if (d.kind == RawDataModel::Kind::Number) {
                w.setColumnStyle(c, w.addStyle(excelFormat(d.format), true));
                w.setColumnWidth(c, XlsWriter::widthForPixels(65));
            } else {
                w.setColumnWidth(c, XlsWriter::widthForPixels(160));
            }
            ++c;
        }
        // ok carries forward: if opening or the title row failed, the data loop below never runs
        // and the error branch takes over.
        ok = w.setColumnTitles(RawDataModel::shownNames(), w.addStyle(QString(), false, true));
    }
    // The values are fetched a block of rows at a time column by column: reading all columns
    // row by row defeats the processor's prefetching and costs more than the writing.
    const int width = int(shown.size());
    // Column kinds are looked up once here rather than for every cell.
    std::vector<char> isEvent(static_cast<size_t>(width), 0);
    for (int k = 0; k < width; ++k)
        isEvent[size_t(k)] =
            RawDataModel::columns()[size_t(shown[size_t(k)])].kind == RawDataModel::Kind::Event;
    constexpr int Block = 256;
    // The tile holds Block rows by width columns: cell (i, k) sits at i * width + k. Slots of
    // event columns are never filled or read.
    std::vector<double> tile(size_t(Block) * size_t(width));
    const int rows = model.rowCount();
    for (int first = 0; ok && first < rows; first += Block) {
        // The last block can be short: 600 rows give blocks of 256, 256 and 88.
        const int n = std::min(Block, rows - first);
        for (int k = 0; k < width; ++k) {
            if (isEvent[size_t(k)])
                continue;
            for (int i = 0; i < n; ++i)
                tile[size_t(i) * size_t(width) + size_t(k)] = model.number(first + i, shown[size_t(k)]);
        }
        for (int i = 0; i < n; ++i) {
            w.beginRow();
            const double* values = tile.data() + size_t(i) * size_t(width);
            for (int k = 0; k < width; ++k) {
                if (isEvent[size_t(k)])
                    w.addText(model.eventText(first + i));
                else if (std::isnan(values[k]))
                    w.skipCell();
                else
                    w.addNumber(values[k]);
            }
        }
    }
    // close is only attempted when every earlier step succeeded.
    ok = ok && w.close();
    if (!ok) {
        error = w.errorString();
        w.cancel();
    }
    return ok;
}
