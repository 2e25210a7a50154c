// The designer's document and commands, a saved template read back and rendered, and one
// offscreen run of the canvas with the mouse and keys.
#include "datatree.h"
#include "designcanvas.h"
#include "propertypanel.h"
#include "reportengine.h"
#include "templatexml.h"

#include <QTemporaryDir>
#include <QtTest>

class TstReportDesigner : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void createEditUndoRedo()
    {
        DesignDocument doc;
        doc.setTemplate(ReportTemplate(), dir.filePath("Neu.fr3"));
        QVERIFY(!doc.isModified());
        const int data = doc.addBand(ReportBandKind::MasterData, "PrintMessdaten");
        const int title = doc.addBand(ReportBandKind::ReportTitle);
        const int footer = doc.addBand(ReportBandKind::PageFooter);
        // Title above data, footer last, whatever the order they were added in.
        QCOMPARE(title, 0);
        QCOMPARE(doc.page().bands[1].kind, ReportBandKind::MasterData);
        QCOMPARE(footer, 2);
        const ObjectRef text = doc.addObject(1, ReportObjectKind::Text, QRectF(10.3, 0.4, 30.2, 5));
        QCOMPARE(doc.object(text)->left, 10.0); // on the 1 mm grid
        QCOMPARE(doc.object(text)->fontFamily, QString("Arial"));
        ReportObject edited = *doc.object(text);
        edited.text = "[PrintMessdaten.\"SATZNR\"]";
        doc.setObject(text, edited);
        doc.select({text});
        doc.moveSelection(5, 0);
        doc.resizeSelection(10, 0);
        QCOMPARE(doc.object(text)->left, 15.0);
        QCOMPARE(doc.object(text)->width, 40.0);
        // Every step back and forth again.
        const QByteArray final = TemplateXml::serialize(doc.tmpl());
        int steps = 0;
        while (doc.canUndo()) {
            doc.undo();
            ++steps;
        }
        QCOMPARE(steps, 7);
        QVERIFY(doc.page().bands.isEmpty());
        while (doc.canRedo())
            doc.redo();
        QCOMPARE(TemplateXml::serialize(doc.tmpl()), final);
        Q_UNUSED(data)
    }

    void unusableGridSwitchesSnappingOff()
    {
        for (double grid : {qQNaN(), qInf(), -1.0, 1e300}) {
            DesignDocument doc;
            doc.setTemplate(ReportTemplate(), dir.filePath("Raster.fr3"));
            doc.setGrid(grid);
            QCOMPARE(doc.grid(), 0.0);
            doc.addBand(ReportBandKind::ReportTitle);
            const ObjectRef text = doc.addObject(0, ReportObjectKind::Text, QRectF(10.3, 0.4, 30.2, 5));
            QCOMPARE(doc.object(text)->left, 10.3);
        }
    }

    void nothingGetsLost()
    {
        DesignDocument doc;
        doc.setTemplate(ReportTemplate(), dir.filePath("x.fr3"));
        doc.addBand(ReportBandKind::ReportTitle);
        const ObjectRef a = doc.addObject(0, ReportObjectKind::Rect, QRectF(0, 0, 20, 10));
        const ObjectRef b = doc.addObject(0, ReportObjectKind::Chart, QRectF(30, 0, 50, 10));
        // Dragged far off the page: stays on its band and within the printable width.
        doc.select({a});
        doc.moveSelection(500, -300);
        QCOMPARE(doc.object(a)->left, 190.0 - 20.0);
        QCOMPARE(doc.object(a)->top, 0.0);
        doc.select({a, b});
        doc.sameSizeSelection(true, true);
        QCOMPARE(doc.object(b)->width, 20.0);
        doc.alignSelection(DesignDocument::Align::Left);
        QCOMPARE(doc.object(b)->left, doc.object(a)->left);
        // Copy and paste, cut, and a band removed with its objects: all undoable.
        const QString clip = doc.copySelection();
        QCOMPARE(doc.paste(clip, 0).size(), 2);
        QCOMPARE(doc.page().bands[0].objects.size(), 4);
        QVERIFY(doc.paste("kein XML", 0).isEmpty());
        doc.removeBand(0);
        QVERIFY(doc.page().bands.isEmpty());
        QVERIFY(doc.selection().isEmpty());
        doc.undo();
        QCOMPARE(doc.page().bands[0].objects.size(), 4);
        // Pages: a second one is added after the current one; the last one cannot go.
        QCOMPARE(doc.addPage(), 1);
        QVERIFY(doc.page().bands.isEmpty());
        doc.removePage();
        QCOMPARE(doc.tmpl().pages.size(), 1);
        doc.removePage();
        QCOMPARE(doc.tmpl().pages.size(), 1);
        QCOMPARE(doc.page().bands[0].objects.size(), 4);
    }

    void savedTemplateReloadsAndRendersAtTheSamePlaces()
    {
        DesignDocument doc;
        const QString path = dir.filePath("Detail.fr3");
        doc.setTemplate(ReportTemplate(), path);
        doc.addBand(ReportBandKind::PageHeader);
        doc.addBand(ReportBandKind::MasterData, "Daten");
        const ObjectRef head = doc.addText(0, QPointF(20, 2), "Kopf [Page#]");
        const ObjectRef row = doc.addText(1, QPointF(40, 1), "Wert [Daten.\"N\"]");
        QString error;
        QVERIFY2(doc.save(error), qPrintable(error));
        QVERIFY(!doc.isModified());

        ReportTemplate back;
        QVERIFY2(TemplateXml::load(path, back, error), qPrintable(error));
        QCOMPARE(TemplateXml::serialize(back), TemplateXml::serialize(doc.tmpl()));
        ReportContext ctx;
        ctx.addDataset(std::make_shared<TableReportDataset>("Daten", QStringList{"N"},
                                                            QVector<QVariantList>{{1}, {2}}));
        const PreparedReport r = ReportEngine(ctx).prepare(back);
        QCOMPARE(r.pages[0].items.size(), 3);
        QCOMPARE(r.pages[0].items[0].rect, doc.objectRect(head));
        QCOMPARE(r.pages[0].items[0].text, QString("Kopf 1"));
        QCOMPARE(r.pages[0].items[1].rect, doc.objectRect(row));
        QCOMPARE(r.pages[0].items[2].text, QString("Wert 2"));

        // A failed save says why and keeps the document unsaved.
        ReportObject o = *doc.object(row);
        o.text = "geändert";
        doc.setObject(row, o);
        QVERIFY(!doc.saveAs(dir.filePath("fehlt/Detail.fr3"), error));
        QVERIFY(error.contains("kann nicht gespeichert werden"));
        QVERIFY(doc.isModified());
        QCOMPARE(doc.path(), path);
    }

    void expressionCheck()
    {
        QCOMPARE(PropertyPanel::checkExpressions("Seite [Page#] von [TotalPages#]"), QString());
        QVERIFY(PropertyPanel::checkExpressions("x [IIF(1, 2] y").contains("„)“ erwartet"));
    }

    void canvasWithMouseAndKeys()
    {
        DesignDocument doc;
        ReportTemplate t;
        doc.setTemplate(t, dir.filePath("c.fr3"));
        doc.addBand(ReportBandKind::ReportTitle); // 15 mm high below the 10 mm margin
        DesignCanvas canvas(doc);
        canvas.resize(canvas.sizeHint());
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        auto px = [&](double x, double y) { return canvas.toPx({x, y}).toPoint(); };

        // Draw a text box with the tool.
        canvas.setTool(ReportObjectKind::Text);
        QTest::mousePress(&canvas, Qt::LeftButton, {}, px(20, 12));
        QTest::mouseMove(&canvas, px(60, 18));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, px(60, 18));
        QCOMPARE(doc.page().bands[0].objects.size(), 1);
        const ReportObject& made = doc.page().bands[0].objects[0];
        QVERIFY(qAbs(made.left - 10) <= 1 && qAbs(made.width - 40) <= 1 &&
                qAbs(made.height - 6) <= 1);
        QVERIFY(!canvas.tool());

        // Drag it 10 mm to the right.
        QTest::mousePress(&canvas, Qt::LeftButton, {}, px(30, 14));
        QTest::mouseMove(&canvas, px(40, 14));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, px(40, 14));
        QVERIFY(qAbs(doc.page().bands[0].objects[0].left - 20) <= 1);

        // A second object from a dropped field, then a rubber band around both.
        QVERIFY(canvas.dropText(px(100, 12), "[PrintAuftrag.\"MESSNR\"]"));
        QVERIFY(!canvas.dropText(px(100, 200), "[x]")); // below the bands: nowhere to go
        QCOMPARE(doc.page().bands[0].objects.size(), 2);
        QCOMPARE(doc.page().bands[0].objects[1].text, QString("[PrintAuftrag.\"MESSNR\"]"));
        QTest::mousePress(&canvas, Qt::LeftButton, {}, px(12, 10.5));
        QTest::mouseMove(&canvas, px(180, 24));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, px(180, 24));
        QCOMPARE(doc.selection().size(), 2);

        // Arrow keys move the selection by the grid; Delete removes it; undo brings it back.
        const double before = doc.page().bands[0].objects[1].left;
        QTest::keyClick(&canvas, Qt::Key_Right);
        QCOMPARE(doc.page().bands[0].objects[1].left, before + 1);
        QTest::keyClick(&canvas, Qt::Key_Delete);
        QVERIFY(doc.page().bands[0].objects.isEmpty());
        doc.undo();
        QCOMPARE(doc.page().bands[0].objects.size(), 2);
    }

    void dataTreeDragsExpressions()
    {
        ReportContext ctx;
        ctx.addDataset(std::make_shared<TableReportDataset>("PrintAuftrag", QStringList{"MESSNR"}));
        ctx.setVariable(" KELMEVAL", "");
        ctx.setVariable("KELMEVAL.IMax", "300");
        DataTree tree;
        tree.fill(ctx);
        QTreeWidgetItem* field = tree.topLevelItem(0)->child(0)->child(0);
        QTreeWidgetItem* variable = tree.topLevelItem(1)->child(0)->child(0);
        QCOMPARE(DataTree::expressionOf(field), QString("[PrintAuftrag.\"MESSNR\"]"));
        QCOMPARE(DataTree::expressionOf(variable), QString("[KELMEVAL.IMax]"));
    }
};

QTEST_MAIN(TstReportDesigner)
#include "tst_report_designer.moc"
