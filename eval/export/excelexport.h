#pragma once
// The main window's "Excelexport" button: directory dialog, remembered directory, the export
// with its progress window and wait cursor, and the closing message.
#include "exportresult.h"

#include <QString>

class QWidget;
struct OrderColumns;
struct TAuftragskopf;

class ExcelExport
{
public:
    // exportDirectory is the window's remembered directory; it follows the operator's choice.
    // An empty result file name means nothing was done (closing, or the dialog cancelled).
    static ExportResult run(QWidget* parent, const TAuftragskopf& header,
                            const OrderColumns& columns, QString& exportDirectory);
    // The same after the directory is chosen.
    static ExportResult exportTo(QWidget* parent, const TAuftragskopf& header,
                                 const OrderColumns& columns, const QString& directory);
};
