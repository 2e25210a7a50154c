/*
 * Runs the interactive Excel export of one order. run asks for a directory, stores it as the
 * remembered one when it changed, and hands over to exportTo. exportTo shows a progress window and
 * the wait cursor while OrderExport writes the file, then shows one notice for success,
 * cancellation or failure. AppClosing is checked before and after the dialog, so no export starts
 * while the program is closing.
 */
#include "excelexport.h"

#include "exportdirectory.h"
#include "exportprogresswindow.h"
#include "orderexport.h"
#include "ordercolumns.h"
#include "selectdatenpfad.h"
#include "vxinit.h"
#include "vxlib_notify.h"

#include <QApplication>
#include <QDir>

ExportResult ExcelExport::run(QWidget* parent, const TAuftragskopf& header,
                              const OrderColumns& columns, QString& exportDirectory)
{
    // A default result, with an empty file name, tells the caller that nothing was done.
    if (AppClosing())
        return {};
    const QString chosen = SelectDatenpfad::choose(parent, exportDirectory);
    // This is checked again because closing can begin while the directory dialog is open.
    if (chosen.isEmpty() || AppClosing())
        return {};
    ExportDirectory::remember(exportDirectory, chosen);
    return exportTo(parent, header, columns, chosen);
}

ExportResult ExcelExport::exportTo(QWidget* parent, const TAuftragskopf& header,
                                   const OrderColumns& columns, const QString& directory)
{
    ExportProgressWindow progress(parent, OrderExport::xlsFileName(directory, header),
                                  columns.rowCount());
    progress.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The exporter gets a callback that passes each row count to the progress window and returns
    // the window's answer to it.
    const ExportResult r = OrderExport::exportOrderToXls(
        header, columns, directory, [&progress](int n) { return progress.step(n); });
    // The cursor is restored and the progress window hidden before the notice, so the notice is
    // not shown under the wait cursor.
    QApplication::restoreOverrideCursor();
    progress.hide();
    const QString file = QDir::toNativeSeparators(r.fileName);
    if (r.ok)
        ShowNoticeDialog(QStringLiteral("Export beendet: %1 Datensätze geschrieben in<BR>%2")
                             .arg(r.records)
                             .arg(file));
    else if (r.cancelled)
        ShowNoticeDialog(QStringLiteral("Der Export wurde abgebrochen; die Datei<BR>%1<BR>wurde "
                                        "nicht geschrieben.")
                             .arg(file));
    else
        ShowNoticeDialog(QStringLiteral("Der Export ist fehlgeschlagen.<BR>") + r.error);
    return r;
}
