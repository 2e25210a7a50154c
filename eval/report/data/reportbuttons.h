#pragma once
// The six report buttons of the chart windows: each sets its window's report variables,
// opens the print datasets for the current order, previews or designs the window's template
// and closes the datasets again, also after a failure.
#include <QString>
#include <array>

class TDMKELM;
struct TAuftragskopf;

struct ChartMaxima {
    double x = 0; // bottom axis
    double i = 0; // left axis (mA)
    double t = 0; // right axis (°C)
};

class ReportButtons
{
public:
    // The data module's four datasets become report datasets under their names, and the
    // order's device summary "Prueflinge" (rows only while a report of an order runs).
    static void registerDataModule(TDMKELM& dm);

    // Main window: template chart maxima and the voltage chart's left maximum.
    static bool overviewPreview(TDMKELM& dm, const TAuftragskopf& order, const ChartMaxima& chart,
                                double uMax);
    static bool overviewDesign(TDMKELM& dm, const TAuftragskopf& order, const ChartMaxima& chart,
                               double uMax);
    // Detail window: the device label shown ("07B").
    static bool detailPreview(TDMKELM& dm, const TAuftragskopf& order, const QString& label,
                              const ChartMaxima& chart);
    static bool detailDesign(TDMKELM& dm, const TAuftragskopf& order, const QString& label,
                             const ChartMaxima& chart);
    // All-curves window: ticks of "Kanaele" (" 1A" .. "10B") and "Kurven" ("i R", "i D", "Temp").
    static bool allCurvesPreview(TDMKELM& dm, const TAuftragskopf& order, const ChartMaxima& chart,
                                 const std::array<bool, 20>& devices,
                                 const std::array<bool, 3>& curves);
    static bool allCurvesDesign(TDMKELM& dm, const TAuftragskopf& order, const ChartMaxima& chart,
                                const std::array<bool, 20>& devices,
                                const std::array<bool, 3>& curves);

    // The main window's report as a PDF file without a window (command-line export); false
    // with a German text when the template is missing or anything fails. An empty template
    // name takes the window's own; a relative one is looked up in the reports directory.
    static bool overviewToPdf(TDMKELM& dm, const TAuftragskopf& order, const ChartMaxima& chart,
                              double uMax, const QString& pdfPath, QString& error,
                              const QString& templateName = QString());

    // "Uebersicht_a.fr3" below two elements per position, else "Uebersicht_ab.fr3".
    static QString overviewTemplate(const TAuftragskopf& order);
    static QString templatePath(const QString& templateName); // reports directory + name

private:
    enum class Mode { Preview, Design, Pdf };
    static bool run(TDMKELM& dm, const TAuftragskopf& order, const QString& templateName, Mode mode,
                    const QString& pdfPath = QString(), QString* error = nullptr);
};
