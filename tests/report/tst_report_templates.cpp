// Template files: a round trip keeps every setting; broken files give a German text that names
// the file and what is wrong.
#include "templatexml.h"

#include <QTemporaryDir>
#include <QtTest>

class TstReportTemplates : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Writes the bytes into the temporary directory under that name and returns the path. Open and
    // write results are not checked. Empty content leaves an empty file.
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

private slots:
    // Builds a one-band template that sets page, text, chart and picture fields away from their
    // defaults, so that save followed by load must carry each one.
    void roundTripKeepsEverything()
    {
        ReportTemplate t;
        t.title = "Übersicht";
        ReportPageDef& p = t.pages[0];
        p.landscape = true;
        p.marginLeft = 15;
        ReportBand band;
        band.kind = ReportBandKind::MasterData;
        band.dataset = "PrintMessdaten";
        band.height = 6.5;
        ReportObject text;
        text.name = "Memo1";
        // The text holds <, >, &, both quote kinds and an umlaut, so saving must escape the XML
        // specials and loading must give back the exact string.
        text.text = "Wert <[PrintMessdaten.\"I_DRM_01A\"]> & 'ü'";
        text.left = 1.25;
        text.fontSize = 8;
        text.bold = true;
        // Two alignment flags combined must come back as the same combined value.
        text.align = Qt::AlignRight | Qt::AlignVCenter;
        text.frameLines = 1 | 8;
        text.format = ",0.0 mA";
        text.fillColor = QColor(10, 20, 30);
        text.stretch = true;
        band.objects.append(text);
        ReportObject chart;
        chart.kind = ReportObjectKind::Chart;
        chart.chart.dataset = "PrintMessdaten";
        chart.chart.left.maxExpr = "[KELMEVAL.IMax]";
        chart.chart.left.grid = true;
        ChartSeriesDef s;
        s.title = "i D";
        s.xExpr = "ZEIT_STD";
        s.yExpr = "[KELMEVAL.SerieIDRM]";
        s.visibleExpr = "[KELMEVAL.Kanal3Baktiv]";
        s.color = Qt::red;
        s.rightAxis = true;
        chart.chart.series.append(s);
        band.objects.append(chart);
        ReportObject pic;
        pic.kind = ReportObjectKind::Picture;
        // The explicit length makes the array keep the bytes after the embedded zero byte. The
        // picture must come back byte for byte.
        pic.picture = QByteArray("\x89PNG\r\n\x1a\n binary \0 bytes", 22);
        band.objects.append(pic);
        p.bands.append(band);

        QString error;
        const QString path = dir.filePath("Detail.fr3");
        QVERIFY2(TemplateXml::save(path, t, error), qPrintable(error));
        ReportTemplate back;
        QVERIFY2(TemplateXml::load(path, back, error), qPrintable(error));
        // Comparing serialized forms covers every field at once. The checks below name the
        // individual field when it fails.
        QCOMPARE(TemplateXml::serialize(back), TemplateXml::serialize(t));
        const ReportObject& o = back.pages[0].bands[0].objects[0];
        QCOMPARE(o.text, text.text);
        QCOMPARE(o.align, text.align);
        QCOMPARE(o.fillColor, text.fillColor);
        QCOMPARE(back.pages[0].bands[0].objects[1].chart.series[0].visibleExpr, s.visibleExpr);
        QCOMPARE(back.pages[0].bands[0].objects[2].picture, pic.picture);
        QVERIFY(back.pages[0].landscape);
        // A landscape page reports its long side as its width, 297.
        QCOMPARE(back.pages[0].width(), 297.0);
    }

    void brokenFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // The band element is never closed, so the XML itself is broken. Lines are counted from 1.
        QTest::newRow("malformed")
            << QByteArray("<kelmreport><page><band kind='masterData'></page>")
            << "kein gültiges XML in Zeile 1";
        QTest::newRow("empty") << QByteArray() << "die Datei ist leer";
        // Well-formed XML whose root element is not kelmreport. The message must name that root.
        QTest::newRow("other program")
            << QByteArray("<?xml version=\"1.0\"?><TfrxReport "
                          "Version=\"4.9\"><TfrxReportPage/></TfrxReport>")
            << "keine Vorlage dieses Reportprogramms (Wurzelelement „TfrxReport“";
        // Bytes that are not XML text. The length is given so the trailing zero byte is part of
        // the file.
        QTest::newRow("binary") << QByteArray("\x01\x02\x03TPF0\x00", 9) << "kein gültiges XML";
        QTest::newRow("unknown band")
            << QByteArray("<kelmreport><page>\n<band kind='groupHeader'/></page></kelmreport>")
            << "unbekannter Bereich „groupHeader“ in Zeile 2";
        QTest::newRow("unknown object")
            << QByteArray("<kelmreport><page><band "
                          "kind='pageHeader'>\n\n<barcode/></band></page></kelmreport>")
            << "unbekanntes Objekt „barcode“ in Zeile 3";
        // An attribute that should be numeric but is a word is reported with its value and
        // attribute name.
        QTest::newRow("bad number")
            << QByteArray(
                   "<kelmreport><page><band kind='pageHeader' height='zehn'/></page></kelmreport>")
            << "ungültige Zahl „zehn“ im Attribut height";
        // Qt reads these as numbers; no page can hold them.
        QTest::newRow("not a number")
            << QByteArray("<kelmreport><page paperWidth='nan'/></kelmreport>")
            << "ungültige Zahl „nan“ im Attribut paperWidth";
        QTest::newRow("infinite position")
            << QByteArray("<kelmreport><page><band kind='pageHeader'><text "
                          "left='-inf'/></band></page></kelmreport>")
            << "ungültige Zahl „-inf“ im Attribut left";
        QTest::newRow("kilometres")
            << QByteArray("<kelmreport><page><band kind='pageHeader'><text "
                          "top='1e300'/></band></page></kelmreport>")
            << "ungültige Zahl „1e300“ im Attribut top";
        // Zero parses as a number, but a page of width 0 is rejected as a paper format.
        QTest::newRow("bad paper") << QByteArray("<kelmreport><page paperWidth='0'/></kelmreport>")
                                   << "ungültiges Papierformat";
        // An axis element whose which attribute has an unknown value.
        QTest::newRow("unknown axis")
            << QByteArray("<kelmreport><page><band kind='pageHeader'><chart><axis "
                          "which='top'/></chart></band></page></kelmreport>")
            << "unbekannte Achse „top“";
    }
    void brokenFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        // Every row writes to the same file name, so each row overwrites the previous row's
        // content.
        const QString path = write("Alle.fr3", content);
        ReportTemplate t;
        // The title is set beforehand to show that a failed load leaves the target template
        // unchanged.
        t.title = "unverändert";
        QString error;
        QVERIFY(!TemplateXml::load(path, t, error));
        // Every error starts with "Reportvorlage ", the full path and ": ", and the specific text
        // follows.
        QVERIFY2(error.startsWith("Reportvorlage " + path + ": "), qPrintable(error));
        QVERIFY2(error.contains(expected), qPrintable(error));
        QCOMPARE(t.title, QString("unverändert"));
    }

    void missingFileNamesIt()
    {
        ReportTemplate t;
        QString error;
        QVERIFY(!TemplateXml::load(dir.filePath("fehlt.fr3"), t, error));
        // A file that does not exist must be named in the error by its full path.
        QVERIFY2(error.contains(dir.filePath("fehlt.fr3")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TstReportTemplates)
#include "tst_report_templates.moc"
