// The four starter templates as shipped, rendered over a sample order and read back from PDF.
// With KELM_REPORT_OUT set, the PDFs stay in that folder to be looked at.
#include "pdftext.h"
#include "qcpchartpainter.h"
#include "reportengine.h"
#include "sampleorder.h"
#include "templatexml.h"
#include "vxlib_str.h"

#include <QtTest>

class TstReportStarters : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

    // KELM_REPORT_OUT, when set, replaces the temporary directory, so the PDFs survive the run.
    // Otherwise they go with tmp.
    QString outDir() const
    {
        const QString env = qEnvironmentVariable("KELM_REPORT_OUT");
        return env.isEmpty() ? tmp.path() : env;
    }
    // Counts pixels with blue above 180 and both red and green below 120. Only a drawn blue stroke
    // adds many such pixels.
    static int bluePixels(const QImage& img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.blue() > 180 && c.red() < 120 && c.green() < 120;
            }
        return n;
    }

private slots:
    void initTestCase()
    {
        // The decimal comma makes sample values print as in "0,1000 K/W". The chart painter is
        // installed before any template is rendered.
        setDecimalSeparator(',');
        QcpChartPainter::installOnce();
    }

    void starter_data()
    {
        QTest::addColumn<QString>("file");
        // elements goes to fillSampleContext. pages is the expected PDF page count. texts lists
        // the substrings the extracted text must contain.
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("texts");
        const QStringList header{"Auftrag D1-02112026",
                                 "Chargen-Nr.: C02112026",
                                 "02.11.2026",
                                 "1.600 V",
                                 "1.280 V",
                                 "0,1000 K/W",
                                 "50,0 mA",
                                 "121,8 °C",
                                 "Beispielauftrag für den Prüfbericht",
                                 "Seite 1 von"};
        // The overview's last page lists the devices; 05A crossed a limit, 08B was switched off.
        QTest::newRow("Uebersicht_a")
            << "Uebersicht_a.fr3" << 1 << 3
            << header + QStringList{"Prüfling 10A",       "Spannung",
                                    "Datensätze: 12000",  "Letzte Messung: 999,9 h",
                                    "Prüflingsübersicht", "05A T5-A 600,00",
                                    "10A T10-A"};
        // Same header as Uebersicht_a, but with 2 elements, so B devices such as "10B" and "08B"
        // appear as well.
        QTest::newRow("Uebersicht_ab")
            << "Uebersicht_ab.fr3" << 2 << 3
            << header + QStringList{"Prüfling 10B", "Prüfling 01A", "08B T8-B 800,00", "10B T10-B"};
        QTest::newRow("Detail") << "Detail.fr3" << 2 << 1
                                << header + QStringList{"Prüfling 07B", "Temp"};
        QTest::newRow("Alle") << "Alle.fr3" << 2 << 1 << header;
    }
    void starter()
    {
        QFETCH(QString, file);
        QFETCH(int, elements);
        QFETCH(int, pages);
        QFETCH(QStringList, texts);
        ReportTemplate t;
        QString error;
        QVERIFY2(TemplateXml::load(QStringLiteral(KELM_TEMPLATES_DIR "/") + file, t, error),
                 qPrintable(error));
        ReportContext ctx;
        // 12000 records, which matches the "Datensätze: 12000" line expected from the overview.
        fillSampleContext(ctx, 12000, elements);
        const PreparedReport r = ReportEngine(ctx).prepare(t);
        // Any engine message, such as an unresolved field, fails the row and lists every message.
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.messages.join('\n')));
        const QString pdf = outDir() + "/" + QFileInfo(file).completeBaseName() + ".pdf";
        QVERIFY2(exportReportPdf(r, pdf, error), qPrintable(error));
        QCOMPARE(pdfPageCount(pdf), pages);
        // simplified() folds line breaks and runs of spaces into single spaces, so an expected
        // text still matches when extraction splits it across lines.
        const QString text = pdfText(pdf).simplified();
        for (const QString& s : texts)
            QVERIFY2(text.contains(s), qPrintable(s + "\n---\n" + text));
        // The footer of the last page must show the total, for example "Seite 3 von 3" for the
        // three-page overviews.
        QVERIFY(text.contains(QString("Seite %1 von %1").arg(pages)));
        // Only failed devices are marked.
        for (const QString& line : pdfText(pdf, pages, pages).split('\n')) {
            // The label is the first word of a line on the last page. Only labels of two digits
            // plus A or B, such as "05A", are checked, and such a line must say "ausgefallen"
            // exactly when the label is 05A or 08B.
            const QString label = line.simplified().section(' ', 0, 0);
            if (QRegularExpression("^\\d\\d[AB]$").match(label).hasMatch())
                QCOMPARE(line.contains("ausgefallen"), label == "05A" || label == "08B");
        }
        // Renders page 2, or page 1 for one-page templates, and requires more than 200 blue
        // pixels.
        QVERIFY2(bluePixels(pdfPageImage(pdf, qMin(pages, 2), 40)) > 200, "no curve drawn");
    }
};

QTEST_MAIN(TstReportStarters)
#include "tst_report_starters.moc"
