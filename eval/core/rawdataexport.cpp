#include "rawdataexport.h"

#include "rawdatamodel.h"
#include "vxinit.h"
#include "xlswriter.h"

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
        ok = w.setColumnTitles(RawDataModel::shownNames(), w.addStyle(QString(), false, true));
    }
    for (int row = 0; ok && row < model.rowCount(); ++row) {
        w.beginRow();
        for (int col : shown) {
            if (RawDataModel::columns()[size_t(col)].kind == RawDataModel::Kind::Event) {
                w.addText(model.eventText(row));
                continue;
            }
            const double v = model.number(row, col);
            if (std::isnan(v))
                w.skipCell();
            else
                w.addNumber(v);
        }
    }
    ok = ok && w.close();
    if (!ok) {
        error = w.errorString();
        w.cancel();
    }
    return ok;
}
