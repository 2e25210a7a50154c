#pragma once
// The raw data view's spreadsheet export of all records with the shown columns under their
// field names (its text export is the order export's raw data CSV).
#include <QString>

class RawDataModel;

class RawDataExport
{
public:
    // Proposed file: the data directory, the measurement number unchanged, the extension.
    static QString proposedFileName(const QString& messnr, const QString& extension);
    // True when the file was written completely; else false with the operator's message in
    // `error` and no file under the name.
    static bool writeXls(const RawDataModel& model, const QString& fileName, QString& error);
};
