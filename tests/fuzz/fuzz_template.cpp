// Arbitrary bytes as a report template: loading never crashes, a template that loads saves
// and loads back to the same text, every expression in it parses or fails with a text and
// evaluates to a value or an error text, and the template lays out over an order's data into
// a prepared report that saves and loads back.
#include "reportengine.h"
#include "reportsample.h"
#include "templatexml.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_template";
    static char* argv[] = {name, nullptr};
    // Laying out measures texts with the fonts.
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static QTemporaryDir dir;

    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    ReportTemplate t;
    QString error;
    if (!TemplateXml::parse(bytes, t, error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    const QByteArray once = TemplateXml::serialize(t);
    ReportTemplate again;
    if (!TemplateXml::parse(once, again, error) || TemplateXml::serialize(again) != once)
        std::abort();
    ReportContext ctx;
    fillSampleReportData(ctx, 3);
    ctx.setVariable("KELMEVAL.X", QString::fromUtf8(bytes.left(64)));
    for (const ReportPageDef& p : t.pages)
        for (const ReportBand& b : p.bands)
            for (const ReportObject& o : b.objects) {
                QStringList errors;
                ctx.expandText(o.text, o.format, &errors);
                for (const ChartSeriesDef& s : o.chart.series)
                    ctx.fieldNameOf(s.yExpr, &errors);
            }
    ctx.expandText(QString::fromUtf8(bytes), QString(), nullptr);

    const PreparedReport prepared = ReportEngine(ctx).prepare(t);
    const QString path = dir.filePath("prepared.fp3");
    PreparedReport loaded;
    if (!prepared.save(path, error) || !loaded.load(path, error) ||
        loaded.pageCount() != prepared.pageCount())
        std::abort();
    return 0;
}
