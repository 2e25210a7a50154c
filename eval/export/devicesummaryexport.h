#pragma once
// The device summary as a spreadsheet (".xls") or a ";"-separated text file (".csv"),
// chosen by the file's extension.
#include "exportresult.h"

#include <QString>
#include <QStringList>
#include <vector>

struct DeviceSummaryRow;
struct TAuftragskopf;

class DeviceSummaryExport
{
public:
    static ExportResult save(const TAuftragskopf& header, const std::vector<DeviceSummaryRow>& rows,
                             const QString& fileName);
    static ExportResult saveXls(const TAuftragskopf& header,
                                const std::vector<DeviceSummaryRow>& rows, const QString& fileName);
    static ExportResult saveCsv(const std::vector<DeviceSummaryRow>& rows, const QString& fileName);
    // A row's cells as text, in the order of DeviceSummary::titles(): numbers with the
    // process's decimal separator, an empty text for a value that does not exist.
    static QStringList cellTexts(const DeviceSummaryRow& row);
};
