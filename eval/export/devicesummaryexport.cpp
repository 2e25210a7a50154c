/*
 * Writes the device summary rows either as a spreadsheet with three heading rows, bold failed
 * devices and number formats, or as a ";"-separated text file, choosing the writer from the file's
 * extension. It also turns one row into display texts, which the table model reuses. cellsOf is
 * the one list of cells after label and name, shared by cellTexts and saveXls, so the text, CSV
 * and spreadsheet columns line up with DeviceSummary::titles(). Each failure returns ok false,
 * zero records and the writer's error text; success reports the number of rows written.
 */
#include "devicesummaryexport.h"

#include "csvwriter.h"
#include "devicesummary.h"
#include "tauftragskopf.h"
#include "vxlib_str.h"
#include "xlswriter.h"

#include <QFileInfo>
#include <cmath>

namespace
{

// Cells after label, name; each a number or (for the kind and the failure flag) a text.
struct Cell {
    double value;
    // Besides marking a text cell, a non-negative value also picks the spreadsheet style: 3
    // selects the "0.000" ratio format, any other value the "#,##0.00" format.
    int decimals; // -1: the text
    QString text;
};

// This order must match DeviceSummary::titles() from the third column on. The model depends on it
// too: its numbersOf lists the same values, and it treats the kind as column 3 and the failure
// flag as column 17. Adding or moving a cell means changing titles(), numbersOf and those column
// numbers together.
std::vector<Cell> cellsOf(const DeviceSummaryRow& r)
{
    return {
        {r.firstLimitHours, 2, {}},
        {0, -1, r.firstLimitKind},
        {r.switchedOffHours, 2, {}},
        {r.maxForward, 2, {}},
        {r.maxForwardHours, 2, {}},
        {r.maxReverse, 2, {}},
        {r.maxReverseHours, 2, {}},
        {r.forwardFirst, 2, {}},
        {r.forwardLast, 2, {}},
        {r.forwardDrift, 3, {}},
        {r.reverseFirst, 2, {}},
        {r.reverseLast, 2, {}},
        {r.reverseDrift, 3, {}},
        {r.temperatureMin, 2, {}},
        {r.temperatureMax, 2, {}},
        {0, -1, r.failed ? QStringLiteral("ja") : QStringLiteral("nein")},
    };
}

ExportResult result(bool ok, const QString& fileName, int records, const QString& error)
{
    ExportResult r;
    r.ok = ok;
    r.fileName = fileName;
    r.records = records;
    r.error = error;
    return r;
}

} // namespace

// Label and name come first, then each cell: a text cell as it stands, a number formatted to its
// decimals, and NaN (no event, no drift) as an empty text rather than "nan" or 0.
QStringList DeviceSummaryExport::cellTexts(const DeviceSummaryRow& row)
{
    QStringList out{row.label, row.name};
    for (const Cell& c : cellsOf(row)) {
        if (c.decimals < 0)
            out << c.text;
        else
            out << (std::isnan(c.value) ? QString() : FloatToFixedText(c.value, c.decimals));
    }
    return out;
}

ExportResult DeviceSummaryExport::save(const TAuftragskopf& header,
                                       const std::vector<DeviceSummaryRow>& rows,
                                       const QString& fileName)
{
    // The suffix is lower-cased, so "Summary.XLS" is written as a spreadsheet. A name with any
    // other suffix, or with none, writes nothing and returns the error naming the file.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xls"))
        return saveXls(header, rows, fileName);
    if (suffix == QLatin1String("csv"))
        return saveCsv(rows, fileName);
    return result(false, fileName, 0,
                  QStringLiteral("Die Übersicht wird als \".xls\" oder \".csv\" gespeichert, nicht "
                                 "als \"%1\".")
                      .arg(QFileInfo(fileName).fileName()));
}

ExportResult DeviceSummaryExport::saveXls(const TAuftragskopf& header,
                                          const std::vector<DeviceSummaryRow>& rows,
                                          const QString& fileName)
{
    XlsWriter xls;
    xls.setGenerator(QStringLiteral("KELM Datenexport"));
    xls.setTitle(QStringLiteral("Prüflingsübersicht ") + header.MESSNR);
    if (!xls.open(fileName))
        return result(false, fileName, 0, xls.errorString());
    // Styles are registered before the sheet, and their returned numbers are passed to the addText
    // and addNumber calls below. Each number format has a bold twin for failed devices.
    const int text = xls.addStyle(QString());
    const int bold = xls.addStyle(QString(), false, true);
    const int number = xls.addStyle(QStringLiteral("#,##0.00"), true);
    const int numberBold = xls.addStyle(QStringLiteral("#,##0.00"), true, true);
    const int ratio = xls.addStyle(QStringLiteral("0.000"), true);
    const int ratioBold = xls.addStyle(QStringLiteral("0.000"), true, true);
    xls.addSheet(QStringLiteral("Prüflinge"));
    // The label column is narrow and the name column wider. Each further column gets 14; the loop
    // is bounded by the title count, so a new title also gets a width.
    xls.setColumnWidth(0, 9);
    xls.setColumnWidth(1, 20);
    for (int c = 2; c < DeviceSummary::titles().size(); ++c)
        xls.setColumnWidth(c, 14);
    // Three heading rows (title, order number, batch number) come before the column titles, so the
    // data starts on the fifth row.
    xls.beginRow();
    xls.addText(QStringLiteral("Prüflingsübersicht"), bold);
    xls.beginRow();
    xls.addText(QStringLiteral("Auftrags-Nr.: ") + header.MESSNR, text);
    xls.beginRow();
    xls.addText(QStringLiteral("Chargen-Nr.: ") + header.CHARGENNR, text);
    xls.beginRow();
    xls.setColumnTitles(DeviceSummary::titles(), bold);
    for (const DeviceSummaryRow& r : rows) {
        // Failed devices stand out in bold.
        xls.beginRow();
        xls.addText(r.label, r.failed ? bold : text);
        xls.addText(r.name, r.failed ? bold : text);
        for (const Cell& c : cellsOf(r)) {
            if (c.decimals < 0)
                xls.addText(c.text, r.failed ? bold : text);
            else if (std::isnan(c.value))
                xls.skipCell();
            else if (c.decimals == 3)
                xls.addNumber(c.value, r.failed ? ratioBold : ratio);
            else
                xls.addNumber(c.value, r.failed ? numberBold : number);
        }
    }
    // A failed close is reported with zero records even though every row was added.
    if (!xls.close())
        return result(false, fileName, 0, xls.errorString());
    return result(true, fileName, int(rows.size()), QString());
}

ExportResult DeviceSummaryExport::saveCsv(const std::vector<DeviceSummaryRow>& rows,
                                          const QString& fileName)
{
    CsvWriter csv;
    // Failing to open the file or to write the title line returns at once, with the writer's
    // error.
    if (!csv.open(fileName) || !csv.writeTitles(DeviceSummary::titles()))
        return result(false, fileName, 0, csv.errorString());
    for (const DeviceSummaryRow& r : rows) {
        // The first record that cannot be written ends the export; the result then reports zero
        // records.
        if (!csv.writeRecord(cellTexts(r)))
            return result(false, fileName, 0, csv.errorString());
    }
    if (!csv.close())
        return result(false, fileName, 0, csv.errorString());
    return result(true, fileName, int(rows.size()), QString());
}
