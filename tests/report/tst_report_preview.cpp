// The preview window offscreen: whole page at first, navigator, find, zoom kept in the
// settings file, PDF export and a saved report loaded again.
#include "pdftext.h"
#include "reportengine.h"
#include "reportpreview.h"
#include "templatexml.h"

#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

class TstReportPreview : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Builds a report over a dataset "Daten" with 90 rows, one 10-high master band per row. The
    // page footer prints page number, total pages and a field of "Fehlt". No dataset of that name
    // is added to the context, so the prepared report carries a message for the preview to show.
    static PreparedReport threePages()
    {
        ReportContext ctx;
        auto ds = std::make_shared<TableReportDataset>("Daten", QStringList{"N"});
        for (int i = 1; i <= 90; ++i)
            ds->addRow({i});
        ctx.addDataset(ds);
        ReportTemplate t;
        QString error;
        TemplateXml::parse(R"(<kelmreport><page>
            <band kind="masterData" dataset="Daten" height="10"><text width="50" height="10">Zeile [Daten.N]</text></band>
            <band kind="pageFooter" height="6"><text width="50" height="6">Seite [Page#] von [TotalPages#] [Fehlt.X]</text></band>
          </page></kelmreport>)",
                           t, error);
        return ReportEngine(ctx).prepare(t);
    }

private slots:
    void navigateFindAndKeepZoom()
    {
        // The settings file sits in the temporary directory, and both previews below get the same
        // path, so the second one reads back what the first one stored.
        const QString ini = dir.filePath("frxrep.ini");
        {
            // The inner block ends this preview before the second one is built, so its stored zoom
            // has been written by the time the second reads the file.
            ReportPreview preview(threePages(), "Liste", ini);
            preview.show();
            QVERIFY(QTest::qWaitForWindowExposed(&preview));
            QVERIFY(preview.report().pageCount() >= 3);
            // Whole page: the page fits the visible area.
            auto* scroll = preview.findChild<QScrollArea*>();
            // At the start the page widget must be no wider and no taller than the viewport, which
            // is the whole-page view.
            QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
            QVERIFY(scroll->widget()->height() <= scroll->viewport()->height());
            // The unknown "Fehlt" field from the footer must reach the message line.
            QVERIFY(preview.messageLine().contains("Fehlt"));

            QVERIFY(preview.findNext("Zeile 70"));
            // findNext must land on the page that report().findText gives when it searches from
            // page 0. The next check requires that page to be past the first one.
            QCOMPARE(preview.currentPage(), preview.report().findText("Zeile 70", 0));
            QVERIFY(preview.currentPage() > 0);
            QVERIFY(!preview.findNext("gibt es nicht im Report"));
            QVERIFY(preview.messageLine().contains("nicht gefunden"));

            auto* box = preview.findChild<QSpinBox*>();
            // The spin box counts from 1 and currentPage from 0, so a box value of 2 shows page
            // index 1.
            box->setValue(2);
            QCOMPARE(preview.currentPage(), 1);
            // A page beyond the end is clamped to the last index, and the box shows that page as
            // pageCount in its 1-based form.
            preview.showPage(99);
            QCOMPARE(preview.currentPage(), preview.report().pageCount() - 1);
            QCOMPARE(box->value(), preview.report().pageCount());

            preview.setZoom(1.5);
            preview.accept();
        }
        ReportPreview again(threePages(), "Liste", ini);
        QCOMPARE(again.zoom(), 1.5);
    }

    void exportAndSavedReport()
    {
        // With an empty settings path this preview has no settings file to read or write.
        ReportPreview preview(threePages(), "Liste", QString());
        const QString pdf = dir.filePath("liste.pdf");
        QVERIFY(preview.exportPdf(pdf));
        QCOMPARE(pdfPageCount(pdf), preview.report().pageCount());
        // Reads page 2 alone. With N total pages the footer there must read "Seite 2 von N", which
        // proves [TotalPages#] was filled in.
        QVERIFY(pdfText(pdf, 2, 2).contains(
            QString("Seite 2 von %1").arg(preview.report().pageCount())));

        const QString saved = dir.filePath("liste.fp3");
        QVERIFY(preview.savePrepared(saved));
        // A preview built on an empty PreparedReport has zero pages, so a successful load shows up
        // in the page count.
        ReportPreview other(PreparedReport(), "leer", QString());
        QCOMPARE(other.report().pageCount(), 0);
        QVERIFY(other.loadPrepared(saved));
        QCOMPARE(other.report().pageCount(), preview.report().pageCount());
        QVERIFY(!other.loadPrepared(pdf)); // not a saved report: says so, keeps what it shows
        QVERIFY(other.messageLine().contains("kein gespeicherter Report"));
        // The failed load left the pages loaded before it in place.
        QCOMPARE(other.report().pageCount(), preview.report().pageCount());
    }
};

QTEST_MAIN(TstReportPreview)
#include "tst_report_preview.moc"
