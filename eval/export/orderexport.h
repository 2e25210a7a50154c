#pragma once
// The order's records as files: the spreadsheet of the "Excelexport" button and the raw data
// CSV of the raw data view, shared by the windows and the command line. No widgets.
#include "exportresult.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

struct OrderColumns;
struct TAuftragskopf;

class OrderExport
{
public:
    struct Column {
        QString field; // column of MESSDATEN
        QString title;
        bool rightAligned;
    };

    // Name of the order's export subdirectory and file: ToIdentifier of the measurement
    // number; a number that keeps no character becomes "AUFTRAG_" + the order key.
    static QString exportIdentifier(const TAuftragskopf& header);
    // directory/I/I.xls
    static QString xlsFileName(const QString& directory, const TAuftragskopf& header);
    // The eleven lines above the column titles.
    static QStringList headerLines(const TAuftragskopf& header, const QString& fileName,
                                   const QDate& today);
    // The written columns: 35 for one element per position, 55 for two.
    static std::vector<Column> xlsColumns(int elementsPerPosition);
    // Short date with a four-digit year; German where the locale is C.
    static QString shortDateText(const QDate& date);

    // Writes directory/I/I.xls, replacing an earlier export of the order, creating the
    // directories it needs. No file appears under the final name unless it is complete.
    static ExportResult exportOrderToXls(const TAuftragskopf& header, const OrderColumns& columns,
                                         const QString& directory,
                                         const ExportProgress& progress = {},
                                         const QDate& today = QDate::currentDate());

    // The raw data view's shown columns (59): field names as titles.
    static QStringList rawDataFields();
    // ";"-separated: title line, empty line, one line per record, CR LF. Numbers plainly
    // with the process's decimal separator, NULL as an empty field.
    static ExportResult exportRawDataToCsv(const OrderColumns& columns, const QString& fileName,
                                           const ExportProgress& progress = {});
};
