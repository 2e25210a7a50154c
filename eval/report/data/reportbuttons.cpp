/*
 * Connects the chart windows with the report engine. Each public entry first sets report variables
 * from its window's state, then calls run. run registers the data module's datasets and binds the
 * print datasets to the order's key. It then registers column-array and device-summary datasets
 * for the order, previews, designs or exports the template, and afterwards closes the print
 * datasets and restores the registrations that need no order. The variables must be set before
 * run, because run starts the report.
 */
#include "reportbuttons.h"

#include "columnsreportdataset.h"
#include "dberror.h"
#include "dbreportdataset.h"
#include "devicesummaryreportdataset.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_fil.h"
#include "vxlib_fr4.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QFileInfo>

namespace
{
// The bottom-axis maximum is set only when withX is true. Design calls pass false, so the template
// keeps its own X maximum.
void setAxes(const ChartMaxima& chart, bool withX)
{
    if (withX)
        SetVariable("XMax", chart.x);
    SetVariable("IMax", chart.i);
    SetVariable("TMax", chart.t);
}

void closePrintDatasets(TDMKELM& dm)
{
    // Each dataset is closed on its own and any exception is swallowed, so a failing close cannot
    // keep the other one open.
    for (Dataset* ds : {&dm.PrintAuftrag(), &dm.PrintMessdaten()}) {
        try {
            ds->close();
        } catch (...) {
        }
    }
}

void setDetailVariables(const QString& label, const ChartMaxima& chart, bool preview)
{
    setAxes(chart, preview);
    SetVariable("SerieIDRM", QString("I_DRM_" + label));
    SetVariable("SerieIRRM", QString("I_RRM_" + label));
    // The temperature series uses only the first two characters of the label: "07B" gives "T_07",
    // so both elements of a position share one temperature series.
    SetVariable("SerieT", QString("T_" + label.left(2)));
    SetVariable("Title", QString("Prüfling " + label));
}

void setAllCurvesVariables(const ChartMaxima& chart, const std::array<bool, 20>& devices,
                           const std::array<bool, 3>& curves)
{
    setAxes(chart, true);
    for (int i = 0; i < 20; ++i) {
        // The list texts " 1A" .. "10B" in identifier form.
        const QString text = QString("%1%2").arg(i % 10 + 1, 2).arg(i < 10 ? 'A' : 'B');
        SetVariable("Kanal" + ToIdentifier(text) + "aktiv", devices[i]);
    }
    const QStringList curveTexts{"i R", "i D", "Temp"};
    for (int k = 0; k < 3; ++k)
        SetVariable("Kurve" + ToIdentifier(curveTexts[k]) + "aktiv", curves[k]);
}
} // namespace

void ReportButtons::registerDataModule(TDMKELM& dm)
{
    // The last registered module is remembered. A second call with the same module does nothing,
    // while a different module replaces all five registrations.
    static TDMKELM* registered = nullptr;
    if (registered == &dm)
        return;
    registered = &dm;
    TVxFr4::addProgramDataset(std::make_shared<DbReportDataset>(dm.Auftraege()), "Auftraege");
    TVxFr4::addProgramDataset(std::make_shared<DbReportDataset>(dm.Messdaten()), "Messdaten");
    TVxFr4::addProgramDataset(std::make_shared<DbReportDataset>(dm.PrintAuftrag()), "PrintAuftrag");
    TVxFr4::addProgramDataset(std::make_shared<DbReportDataset>(dm.PrintMessdaten()),
                              "PrintMessdaten");
    // Known with its fields before any order is chosen; rows only while a report runs.
    TVxFr4::addProgramDataset(std::make_shared<DeviceSummaryReportDataset>(), "Prueflinge");
}

QString ReportButtons::overviewTemplate(const TAuftragskopf& order)
{
    // An ANZ_ELEMENTE of 0 or 1 selects the one-element template, and 2 or more the A/B template.
    return order.ANZ_ELEMENTE < 2 ? QStringLiteral("Uebersicht_a.fr3")
                                  : QStringLiteral("Uebersicht_ab.fr3");
}

QString ReportButtons::templatePath(const QString& templateName)
{
    return standardPath("Reportspath") + '/' + templateName;
}

bool ReportButtons::run(TDMKELM& dm, const TAuftragskopf& order, const QString& templateName,
                        Mode mode, const QString& pdfPath, QString* error)
{
    registerDataModule(dm);
    bool result = false;
    try {
        // Both print datasets are filtered by the order's key. Only PrintAuftrag is opened,
        // because the measurement rows reach the report through the column arrays below.
        dm.PrintAuftrag().setParam("Auftragkey", order.AUFTRAGKEY);
        dm.PrintMessdaten().setParam("Auftragkey", order.AUFTRAGKEY);
        dm.PrintAuftrag().open();
        // The records reach the report as the order's column arrays: the same rows in SATZNR
        // order, without a row of variants per record, so a long order fits in memory.
        auto records = std::make_shared<const OrderColumns>(dm.readOrderColumns(order.AUFTRAGKEY));
        // Registering under an existing name replaces that dataset while the report runs. Both
        // datasets share one set of arrays, so the records are read from the database only once.
        TVxFr4::addProgramDataset(std::make_shared<ColumnsReportDataset>("PrintMessdaten", records),
                                  "PrintMessdaten");
        TVxFr4::addProgramDataset(std::make_shared<DeviceSummaryReportDataset>(order, records),
                                  "Prueflinge");
        const QString path = QFileInfo(templateName).isAbsolute() ? templateName
                                                                  : templatePath(templateName);
        // Design opens even a path that does not exist, so a new template can be made there, while
        // preview needs the file to exist. Pdf mode dereferences error, so its caller must pass
        // one.
        if (mode == Mode::Design)
            result = TVxFr4::DesignReportFile(path, true);
        else if (mode == Mode::Pdf)
            result = TVxFr4::reportFileToPdf(path, pdfPath, *error);
        else if (QFileInfo::exists(path))
            result = TVxFr4::PreviewReportFile(path);
    } catch (const DbError& e) {
        // Without an error target the database text is shown to the user. Any other exception is
        // swallowed, and result stays false.
        if (error)
            *error = e.text();
        else
            ShowError(e.text());
    } catch (...) {
    }
    // This cleanup runs after success and after failure alike, because every exception is caught
    // above.
    closePrintDatasets(dm);
    // The arrays are let go with the report.
    TVxFr4::addProgramDataset(std::make_shared<DbReportDataset>(dm.PrintMessdaten()),
                              "PrintMessdaten");
    // "Prueflinge" returns to its designer form, with fields and no rows, and with it the last
    // reference to the order's arrays is released.
    TVxFr4::addProgramDataset(std::make_shared<DeviceSummaryReportDataset>(), "Prueflinge");
    return result;
}

bool ReportButtons::overviewPreview(TDMKELM& dm, const TAuftragskopf& order,
                                    const ChartMaxima& chart, double uMax)
{
    setAxes(chart, true);
    SetVariable("UMax", uMax);
    return run(dm, order, overviewTemplate(order), Mode::Preview);
}

bool ReportButtons::overviewDesign(TDMKELM& dm, const TAuftragskopf& order,
                                   const ChartMaxima& chart, double uMax)
{
    // Design leaves the template's own bottom-axis maximum in place.
    setAxes(chart, false);
    SetVariable("UMax", uMax);
    return run(dm, order, overviewTemplate(order), Mode::Design);
}

bool ReportButtons::detailPreview(TDMKELM& dm, const TAuftragskopf& order, const QString& label,
                                  const ChartMaxima& chart)
{
    setDetailVariables(label, chart, true);
    return run(dm, order, QStringLiteral("Detail.fr3"), Mode::Preview);
}

bool ReportButtons::detailDesign(TDMKELM& dm, const TAuftragskopf& order, const QString& label,
                                 const ChartMaxima& chart)
{
    setDetailVariables(label, chart, false);
    return run(dm, order, QStringLiteral("Detail.fr3"), Mode::Design);
}

bool ReportButtons::allCurvesPreview(TDMKELM& dm, const TAuftragskopf& order,
                                     const ChartMaxima& chart, const std::array<bool, 20>& devices,
                                     const std::array<bool, 3>& curves)
{
    setAllCurvesVariables(chart, devices, curves);
    return run(dm, order, QStringLiteral("Alle.fr3"), Mode::Preview);
}

bool ReportButtons::allCurvesDesign(TDMKELM& dm, const TAuftragskopf& order,
                                    const ChartMaxima& chart, const std::array<bool, 20>& devices,
                                    const std::array<bool, 3>& curves)
{
    setAllCurvesVariables(chart, devices, curves);
    return run(dm, order, QStringLiteral("Alle.fr3"), Mode::Design);
}

bool ReportButtons::overviewToPdf(TDMKELM& dm, const TAuftragskopf& order, const ChartMaxima& chart,
                                  double uMax, const QString& pdfPath, QString& error,
                                  const QString& templateName)
{
    setAxes(chart, true);
    SetVariable("UMax", uMax);
    // The message is cleared first so a text set by run can be told apart from none. A failure
    // without a text gets a generic one naming the PDF path.
    error.clear();
    const QString name = templateName.isEmpty() ? overviewTemplate(order) : templateName;
    const bool ok = run(dm, order, name, Mode::Pdf, pdfPath, &error);
    if (!ok && error.isEmpty())
        error = QStringLiteral("Report %1 kann nicht erstellt werden").arg(pdfPath);
    return ok;
}
