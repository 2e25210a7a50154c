// Small templates laid out and written as PDF, read back with pdftotext and pdftoppm.
#include "pdftext.h"
#include "qcpchartpainter.h"
#include "reportengine.h"
#include "templatexml.h"
#include "vxlib_str.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
// The fixtures are fixed XML in this file, so a parse failure aborts the whole run with qFatal
// instead of failing a single slot.
ReportTemplate parsed(const QByteArray& xml)
{
    ReportTemplate t;
    QString error;
    if (!TemplateXml::parse(xml, t, error))
        qFatal("fixture does not parse: %s", qPrintable(error));
    return t;
}

// Record r, counted from 1, gets SATZNR r, ZEIT_STD r*0.5, a rising I_DRM_01A of 10 + 0.25r, a
// falling I_RRM_01A, and a T_01 cycling between 120 and 126. Record 1 thus gives 10,25, and with
// 120 records the largest current is 10 + 30 = 40.
std::shared_ptr<TableReportDataset> records(int rows)
{
    auto ds = std::make_shared<TableReportDataset>(
        "PrintMessdaten", QStringList{"SATZNR", "ZEIT_STD", "I_DRM_01A", "I_RRM_01A", "T_01"});
    for (int r = 1; r <= rows; ++r)
        ds->addRow({r, r * 0.5, 10.0 + r * 0.25, 40.0 - r * 0.1, 120.0 + (r % 7)});
    return ds;
}

// Title once, page header and footer on each page, one 6 mm master row per record and a summary
// after the last record; the listing and save tests rely on this layout.
const QByteArray listing = R"(<kelmreport>
 <page>
  <band kind="reportTitle" height="12">
   <text left="0" top="0" width="190" height="8" size="14" bold="1">Auftrag [KELMEVAL.AktAuftrag] ([PrintAuftrag."ANZ_ELEMENTE"] Elemente)</text>
  </band>
  <band kind="pageHeader" height="8">
   <text left="0" top="0" width="60" height="6">Satz</text>
   <text left="60" top="0" width="60" height="6">i D</text>
  </band>
  <band kind="masterData" dataset="PrintMessdaten" height="6">
   <text left="0" top="0" width="60" height="6">Nr. [PrintMessdaten."SATZNR"]</text>
   <text left="60" top="0" width="60" height="6" format=",0.00 mA">[PrintMessdaten."I_DRM_01A"]</text>
  </band>
  <band kind="reportSummary" height="10">
   <text left="0" top="2" width="190" height="6">Größter Strom [FormatFloat('0.0', Max(PrintMessdaten."I_DRM_01A"))] mA</text>
  </band>
  <band kind="pageFooter" height="8">
   <text left="0" top="0" width="190" height="6" align="right,top">Seite [Page#] von [TotalPages#]</text>
  </band>
 </page>
</kelmreport>)";
} // namespace

// One temporary directory holds every PDF and saved report; the context is shared, and each slot
// adds PrintMessdaten to it again with its own record count.
class TstReportPdf : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    ReportContext ctx;

    // An export failure only produces a warning; the path is returned anyway, so the pdftotext or
    // page count checks that follow are the ones that fail.
    QString pdfOf(const PreparedReport& r, const QString& name)
    {
        const QString path = dir.filePath(name);
        QString error;
        if (!exportReportPdf(r, path, error))
            qWarning("%s", qPrintable(error));
        return path;
    }

    // Pixels near a colour in a box of the page image (fractions of the page).
    static int pixelsLike(const QImage& img, const QColor& c, const QRectF& box)
    {
        int n = 0;
        // Fractions are scaled to pixels and truncated: on a 500 px wide image, a left of 0.05
        // gives column 25. A QRect built from a size makes bottom() and right() the last pixel
        // inside it, hence the inclusive loops.
        const QRect r(int(box.left() * img.width()), int(box.top() * img.height()),
                      int(box.width() * img.width()), int(box.height() * img.height()));
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = img.pixelColor(x, y);
                // A pixel counts when each channel lies within 59 of the wanted colour, so shades
                // near that colour also count.
                if (qAbs(p.red() - c.red()) < 60 && qAbs(p.green() - c.green()) < 60 &&
                    qAbs(p.blue() - c.blue()) < 60)
                    ++n;
            }
        return n;
    }

private slots:
    void initTestCase()
    {
        // Decimal comma for the German number checks, and the chart painter installed before any
        // chart slot renders.
        setDecimalSeparator(',');
        QcpChartPainter::installOnce();
        ctx.setVariable(" KELMEVAL", "");
        ctx.setVariable("KELMEVAL.AktAuftrag", "'D1-4711'");
        ctx.setVariable("KELMEVAL.IMax", "300");
        ctx.setVariable("KELMEVAL.Kanal1Aaktiv", "True");
        ctx.setVariable("KELMEVAL.Kanal1Baktiv", "False");
        // ANZ_ELEMENTE is 2, which the listing title prints as "(2 Elemente)".
        ctx.addDataset(std::make_shared<TableReportDataset>("PrintAuftrag",
                                                            QStringList{"MESSNR", "ANZ_ELEMENTE"},
                                                            QVector<QVariantList>{{"D1-4711", 2}}));
    }

    void masterDataOverPagesWithNumbersAndFormats()
    {
        // 120 records of 6 mm each make 720 mm of rows, which must spread over at least three
        // pages.
        ctx.addDataset(records(120));
        ReportEngine engine(ctx);
        const PreparedReport r = engine.prepare(parsed(listing));
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.messages.join('\n')));
        const QString pdf = pdfOf(r, "listing.pdf");
        const int pages = pdfPageCount(pdf);
        QCOMPARE(pages, r.pageCount());
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        const QString first = pdfText(pdf, 1, 1);
        QVERIFY(first.contains("Auftrag D1-4711 (2 Elemente)"));
        // The page total is printed on the first page already, so it must equal the final page
        // count.
        QVERIFY(first.contains(QString("Seite 1 von %1").arg(pages)));
        QVERIFY(first.contains("Nr. 1 "));
        QVERIFY(first.contains("10,25 mA"));
        const QString last = pdfText(pdf, pages, pages);
        QVERIFY(!last.contains("Auftrag D1-4711")); // the title only once
        QVERIFY(last.contains("Satz"));             // the page header on every page
        QVERIFY(last.contains("Nr. 120"));
        QVERIFY(last.contains("Größter Strom 40,0 mA"));
        QVERIFY(last.contains(QString("Seite %1 von %1").arg(pages)));
        // Every record exactly once, none lost at the page breaks.
        const QString all = pdfText(pdf);
        // Each listed record number must appear exactly once in the whole text; \b keeps "Nr. 1"
        // from also matching "Nr. 12" or "Nr. 120".
        for (int n : {1, 37, 38, 39, 75, 76, 119, 120})
            QCOMPARE(all.count(QRegularExpression(QString("Nr\\. %1\\b").arg(n))), 1);
    }

    void stretchedTextKeepsAllWordsAndPushesTheBand()
    {
        // Sixty words go into a 40 mm wide, 5 mm high text that may stretch; the second band must
        // start where the grown text ends.
        const QByteArray xml = R"(<kelmreport><page>
          <band kind="masterData" height="5">
           <text left="0" top="0" width="40" height="5" stretch="1">[KELMEVAL.Lang]</text>
          </band>
          <band kind="masterData" height="5"><text left="0" top="0" width="100" height="5">Danach</text></band>
        </page></kelmreport>)";
        QStringList words;
        for (int i = 0; i < 60; ++i)
            words << QString("Wort%1").arg(i);
        ctx.setVariable("KELMEVAL.Lang", "'" + words.join(' ') + "'");
        ReportEngine engine(ctx);
        const PreparedReport r = engine.prepare(parsed(xml));
        QCOMPARE(r.pages[0].items.size(), 2);
        const QRectF text = r.pages[0].items[0].rect;
        // A height above 30 mm shows that the text grew well beyond its 5 mm instead of being
        // clipped.
        QVERIFY(text.height() > 30);
        QCOMPARE(r.pages[0].items[1].rect.top(), text.bottom()); // the next band starts below it
        const QString out = pdfText(pdfOf(r, "stretch.pdf")).simplified();
        for (const QString& w : words)
            QVERIFY2(out.contains(w), qPrintable(w));
        // Order in the extracted text: the following band comes after the last stretched word.
        QVERIFY(out.indexOf("Danach") > out.indexOf("Wort59"));
    }

    void brokenPartsShowAsTextAndMessages()
    {
        // Four broken parts at once: a parse error, an unknown field, a band on a missing dataset
        // and a chart series on an unknown column. Each must give its own message while the rest
        // of the report still renders.
        const QByteArray xml = R"(<kelmreport><page>
          <band kind="reportTitle" height="8"><text left="0" top="0" width="190" height="8">A [1 +] B [PrintAuftrag."NIX"]</text></band>
          <band kind="masterData" dataset="Fehlt" name="Daten" height="5"><text width="10" height="5">x</text></band>
          <band kind="reportSummary" height="50"><chart left="0" top="0" width="100" height="40" dataset="PrintMessdaten" name="Chart1">
            <series title="falsch" x="ZEIT_STD" y="I_XXX"/></chart></band>
        </page></kelmreport>)";
        ctx.addDataset(records(10));
        ReportEngine engine(ctx);
        const PreparedReport r = engine.prepare(parsed(xml));
        const QString all = r.messages.join('\n');
        QVERIFY2(all.contains("Ausdruck „1 +“"), qPrintable(all));
        QVERIFY(all.contains("Datenfeld „PrintAuftrag.NIX“ gibt es nicht"));
        QVERIFY(all.contains("Datenband „Daten“: Datensatz „Fehlt“ gibt es nicht"));
        QVERIFY(all.contains(
            "Diagramm „Chart1“, Reihe „falsch“: Datenfeld „PrintMessdaten.I_XXX“ gibt es nicht"));
        const QString text = pdfText(pdfOf(r, "broken.pdf")).simplified();
        // Expression errors also land on the page, as text where the value would be.
        QVERIFY2(text.contains("A [Fehler: Ausdruck „1 +“"), qPrintable(text));
    }

    void chartDrawsVisibleSeriesOnly()
    {
        // The second series is hidden by its visible expression, because Kanal1Baktiv is False,
        // and its y column is itself an expression; the left axis maximum, 300 / 5, is 60.
        const QByteArray xml = R"(<kelmreport><page>
          <band kind="reportTitle" height="120">
           <chart left="0" top="0" width="190" height="110" dataset="PrintMessdaten" title="Prüfling 01A">
            <axis which="bottom" title="h" min="0" max="[60]" grid="1"/>
            <axis which="left" title="mA" min="0" max="[KELMEVAL.IMax / 5]"/>
            <axis which="right" title="°C" min="0" max="200"/>
            <series title="i D" x="ZEIT_STD" y="I_DRM_01A" color="#0000ff" visible="[KELMEVAL.Kanal1Aaktiv]"/>
            <series title="i R" x="ZEIT_STD" y="[ 'I_RRM_' + '01A' ]" color="#ff0000" visible="[KELMEVAL.Kanal1Baktiv]"/>
            <series title="Temp" x="ZEIT_STD" y="T_01" color="#008000" axis="right"/>
           </chart>
          </band>
        </page></kelmreport>)";
        ctx.addDataset(records(120));
        ReportEngine engine(ctx);
        const PreparedReport r = engine.prepare(parsed(xml));
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.messages.join('\n')));
        QCOMPARE(r.charts.size(), 1);
        // Two of the three series remain; the hidden one is dropped before drawing.
        QCOMPARE(r.charts[0].series.size(), 2);
        QCOMPARE(r.charts[0].left.max, 60.0);
        const QString pdf = pdfOf(r, "chart.pdf");
        const QImage img = pdfPageImage(pdf, 1, 60);
        QVERIFY(!img.isNull());
        // The 110 mm chart sits at the top of the page, inside this box; no red may appear, since
        // the red series is hidden.
        const QRectF chartBox(0.05, 0.03, 0.9, 0.37);
        QVERIFY2(pixelsLike(img, Qt::blue, chartBox) > 50, "blue curve missing");
        QVERIFY2(pixelsLike(img, QColor(0, 128, 0), chartBox) > 50, "temperature curve missing");
        QCOMPARE(pixelsLike(img, Qt::red, chartBox), 0);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains("Prüfling 01A"));
        QVERIFY(text.contains("°C"));
    }

    void chartBoxWithoutAreaDrawsNothing()
    {
        // Built by hand instead of through the engine, to give the renderer an item rect with a
        // negative width.
        PreparedReport r;
        r.styles.append(PreparedStyle());
        PreparedChart chart;
        chart.title = "Diagramm";
        PreparedSeries series;
        series.color = Qt::blue;
        series.x = std::make_shared<std::vector<double>>(std::vector<double>{0, 1, 2});
        series.y = std::make_shared<std::vector<double>>(std::vector<double>{1, 3, 2});
        chart.series.append(series);
        r.charts.append(chart);
        PreparedItem item;
        item.kind = PreparedItem::Kind::Chart;
        item.ref = 0;
        // Found by fuzzing with a width of -6336 mm: played back mirrored, the chart crashed.
        item.rect = QRectF(105, 19, -90, 49.4);
        r.pages.append(PreparedPage());
        r.pages[0].items.append(item);
        QImage img(420, 594, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&img);
        renderReportPage(painter, r, 0, QRectF(0, 0, 420, 594));
        painter.end();
        // Nothing of the blue series may reach the image.
        QCOMPARE(pixelsLike(img, Qt::blue, QRectF(0, 0, 1, 1)), 0);
    }

    // A report saved and loaded back must give the same PDF text; findText returns a 0-based page,
    // so "Nr. 50" is expected on the last page.
    void savedPreparedReportShowsTheSame()
    {
        ctx.addDataset(records(50));
        ReportEngine engine(ctx);
        const PreparedReport r = engine.prepare(parsed(listing));
        QString error;
        const QString file = dir.filePath("bericht.fp3");
        QVERIFY2(r.save(file, error), qPrintable(error));
        PreparedReport back;
        QVERIFY2(back.load(file, error), qPrintable(error));
        QCOMPARE(pdfText(pdfOf(back, "back.pdf")), pdfText(pdfOf(r, "orig.pdf")));
        QCOMPARE(back.findText("Nr. 50", 0), back.pageCount() - 1);

        // A few bytes that do not make up a whole saved report; load must refuse them and give a
        // text.
        QFile bad(dir.filePath("kaputt.fp3"));
        bad.open(QIODevice::WriteOnly);
        bad.write(QByteArray::fromHex("4b52455000000001ffffffff"));
        bad.close();
        QVERIFY(!back.load(bad.fileName(), error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(back.pageCount(), r.pageCount()); // a failed load leaves the report shown
    }

    // Damaged saved reports are refused with a text, without asking for the memory their
    // counts claim and without values the page drawing cannot take.
    void damagedPreparedReportsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Prepares a real report from five records, applies one damage, saves it through the
        // normal writer and returns the bytes, so the damaged value reaches load exactly as save
        // wrote it.
        auto saved = [this](const std::function<void(PreparedReport&)>& damage) {
            ctx.addDataset(records(5));
            PreparedReport r = ReportEngine(ctx).prepare(parsed(listing));
            damage(r);
            QString error;
            const QString file = dir.filePath("damaged.fp3");
            r.save(file, error);
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        QTest::newRow("style count") << QByteArray::fromHex("4b52455000000001fffffff0000000");
        QByteArray column;
        {
            // One chart with one series whose x column claims four billion values.
            QDataStream s(&column, QIODevice::WriteOnly);
            s.setVersion(QDataStream::Qt_6_0);
            // Written by hand in the order the loader reads, so that one column's count can exceed
            // the data that follows: only two values come after it.
            s << quint32(0x4B524550) << quint32(1) << quint32(0) << quint32(0) << quint32(0)
              << quint32(1) << QString("Diagramm") << false;
            for (int axis = 0; axis < 3; ++axis)
                s << QString() << qQNaN() << qQNaN() << QString() << false;
            s << quint32(1) << QString("i D") << QColor(Qt::blue) << false << false
              << quint32(0xfffffff0) << 1.0 << 2.0;
        }
        QTest::newRow("column count") << column;
        QByteArray colour;
        {
            // A style whose text colour is of a kind Qt does not know.
            QDataStream s(&colour, QIODevice::WriteOnly);
            s.setVersion(QDataStream::Qt_6_0);
            s << quint32(0x4B524550) << quint32(1) << quint32(1) << QString("Arial") << 10.0
              << false << false << false << qint8(115) << quint16(0xffff) << quint16(0)
              << quint16(0) << quint16(0) << quint16(0);
        }
        QTest::newRow("colour kind") << colour;
        // A NaN page width, a 1e300 item width and an infinite font size are written through save;
        // load must refuse each of them.
        QTest::newRow("page width") << saved([](PreparedReport& r) { r.pages[0].width = qQNaN(); });
        QTest::newRow("item size")
            << saved([](PreparedReport& r) { r.pages[0].items[0].rect.setWidth(1e300); });
        QTest::newRow("font size")
            << saved([](PreparedReport& r) { r.styles[0].fontSize = qInf(); });
    }
    // Each row must fail, name the file in its error text and leave the fresh report empty.
    void damagedPreparedReportsAreRefused()
    {
        QFETCH(QByteArray, content);
        QFile f(dir.filePath("kaputt.fp3"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        PreparedReport back;
        QString error;
        QVERIFY(!back.load(f.fileName(), error));
        QVERIFY2(error.contains("kaputt.fp3"), qPrintable(error));
        QCOMPARE(back.pageCount(), 0);
    }

    void emptyTemplateGivesOneBlankPage()
    {
        // Even an empty template yields one blank page, both in the report and in the PDF.
        ReportEngine engine(ctx);
        const PreparedReport r = engine.prepare(ReportTemplate());
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(pdfPageCount(pdfOf(r, "empty.pdf")), 1);
    }
};

QTEST_MAIN(TstReportPdf)
#include "tst_report_pdf.moc"
