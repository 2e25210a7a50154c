/*
 * Runs poppler's command-line tools as child processes and turns what they produce into Qt values:
 * layout-preserving text, a page count, or one page as an image. Each public function builds the
 * argument list and goes through run, which waits up to a minute and returns the tool's standard
 * output.
 */
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace
{
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

QString pdfText(const QString& pdf, int firstPage, int lastPage)
{
    QStringList args{"-layout", "-enc", "UTF-8"};
    // Zero or negative bounds leave out -f and -l, so pdftotext starts at the first page or runs
    // to the last.
    if (firstPage > 0)
        args << "-f" << QString::number(firstPage);
    if (lastPage > 0)
        args << "-l" << QString::number(lastPage);
    return run("pdftotext", args << pdf << "-");
}

int pdfPageCount(const QString& pdf)
{
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(run("pdfinfo", {pdf}));
    // -1 when the output has no Pages line, which also covers pdfinfo producing no output at all.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QImage pdfPageImage(const QString& pdf, int page, int dpi)
{
    // QImage reads page.png before returning, so the directory can be removed when dir goes out of
    // scope; -singlefile keeps the page number out of the file name.
    QTemporaryDir dir;
    run("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                     QString::number(page), "-singlefile", pdf, dir.path() + "/page"});
    return QImage(dir.path() + "/page.png");
}
