// Arbitrary bytes as a report template: loading never crashes, a template that loads saves
// and loads back to the same text, and every expression in it parses or fails with a text
// and evaluates without data to a value or an error text.
#include "reportcontext.h"
#include "templatexml.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
    return 0;
}
