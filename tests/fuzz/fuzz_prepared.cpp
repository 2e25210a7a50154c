// Saved prepared reports are opened again in the preview: arbitrary bytes as such a file must
// load or be refused with a text, and a report that loads must draw every page (charts through
// the programs' chart painter), be searched, and save and load back to the same file.
#include "pagerenderer.h"
#include "preparedreport.h"
#include "qcpchartpainter.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace
{

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_prepared";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        QcpChartPainter::installOnce();
        return a;
    }();
    (void)app;
    static QTemporaryDir dir;
    const QString path = dir.filePath("report.fp3");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    PreparedReport report;
    QString error;
    if (!report.load(path, error)) {
        if (error.isEmpty() || report.pageCount() != 0)
            std::abort();
        return 0;
    }

    // A small page image, as the preview's navigator draws them.
    QImage image(120, 170, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int i = 0; i < report.pageCount(); ++i)
        renderReportPage(painter, report, i, QRectF(0, 0, 120, 170), QStringLiteral("a"));
    painter.end();
    report.findText(QStringLiteral("Prüfling"), 1);

    const QString again = dir.filePath("again.fp3");
    if (!report.save(again, error))
        std::abort();
    PreparedReport reloaded;
    if (!reloaded.load(again, error) || !reloaded.save(path, error) ||
        readFile(path) != readFile(again))
        std::abort();
    return 0;
}
