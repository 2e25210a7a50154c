// The designer's document and commands, a saved template read back and rendered, and one
// offscreen run of the canvas with the mouse and keys.
#include "datatree.h"
#include "designcanvas.h"
#include "propertypanel.h"
#include "reportdesigner.h"
#include "reportengine.h"
#include "templatexml.h"
#include "vxlib_fr4.h"

#include <QPlainTextEdit>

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
        doc.addBand(ReportBandKind::MasterData, "PrintMessdaten");
        doc.addBand(ReportBandKind::ReportTitle);
        doc.addBand(ReportBandKind::PageFooter);
        const int header = doc.addBand(ReportBandKind::PageHeader);
        // In the order the engine prints them, whatever the order they were added in.
        QCOMPARE(header, 0);
        QCOMPARE(doc.page().bands[1].kind, ReportBandKind::ReportTitle);
        QCOMPARE(doc.page().bands[2].kind, ReportBandKind::MasterData);
        QCOMPARE(doc.page().bands[3].kind, ReportBandKind::PageFooter);
        QCOMPARE(doc.page().bands[0].name, QString("Seitenkopf1"));
        const ObjectRef text = doc.addObject(2, ReportObjectKind::Text, QRectF(10.3, 0.4, 30.2, 5));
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
        QCOMPARE(steps, 8);
        QVERIFY(doc.page().bands.isEmpty());
        while (doc.canRedo())
            doc.redo();
        QCOMPARE(TemplateXml::serialize(doc.tmpl()), final);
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
        QSet<QString> names; // the engine's messages name objects: pasted copies get own names
        for (const ReportObject& o : doc.page().bands[0].objects)
            names.insert(o.name);
        QCOMPARE(names.size(), 4);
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

    void bandHeightKeepsObjectsInPlace()
    {
        DesignDocument doc;
        doc.setTemplate(ReportTemplate(), dir.filePath("h.fr3"));
        doc.addBand(ReportBandKind::ReportTitle); // 15 mm
        doc.addBand(ReportBandKind::MasterData, "PrintMessdaten");
        const ObjectRef text = doc.addObject(0, ReportObjectKind::Text, QRectF(5, 8, 30, 5));
        const ObjectRef row = doc.addObject(1, ReportObjectKind::Text, QRectF(0, 1, 30, 4));
        const QRectF rowBefore = doc.objectRect(row);
        doc.setBandHeight(0, 30.4); // snapped to the grid
        QCOMPARE(doc.page().bands[0].height, 30.0);
        QCOMPARE(doc.object(text)->top, 8.0);
        QCOMPARE(doc.objectRect(row), rowBefore.translated(0, 15));
        // Never above its lowest object; an empty band keeps a height to grab it by.
        doc.setBandHeight(0, 4);
        QCOMPARE(doc.page().bands[0].height, 13.0);
        QCOMPARE(doc.object(text)->top, 8.0);
        ReportBand typed = doc.page().bands[0]; // typed in the band's panel: the same rule
        typed.height = 3.5;
        doc.setBand(0, typed);
        QCOMPARE(doc.page().bands[0].height, 13.0);
        QCOMPARE(doc.object(text)->top, 8.0);
        doc.undo();
        doc.select({row});
        doc.deleteSelection();
        doc.setBandHeight(1, -5);
        QCOMPARE(doc.page().bands[1].height, 2.0);
        doc.undo();
        doc.undo();
        doc.undo();
        QCOMPARE(doc.page().bands[0].height, 30.0);
        doc.undo();
        QCOMPARE(doc.page().bands[0].height, 15.0);
        doc.redo();
        QCOMPARE(doc.page().bands[0].height, 30.0);
    }

    void draggingAcrossBands()
    {
        DesignDocument doc;
        doc.setTemplate(ReportTemplate(), dir.filePath("d.fr3"));
        doc.addBand(ReportBandKind::PageHeader);    // 10..25 mm on the page
        doc.addBand(ReportBandKind::ReportSummary); // 25..40 mm
        // c comes first, so a, which stays, moves up a place when c leaves.
        const ObjectRef c = doc.addObject(0, ReportObjectKind::Rect, QRectF(60, 9, 20, 5));
        const ObjectRef a = doc.addObject(0, ReportObjectKind::Text, QRectF(0, 2, 20, 5));
        doc.addObject(0, ReportObjectKind::Text, QRectF(30, 2, 20, 5));
        const ObjectRef stay = doc.addObject(1, ReportObjectKind::Text, QRectF(0, 0, 20, 5));
        const QByteArray before = TemplateXml::serialize(doc.tmpl());
        const QRectF aOnPage = doc.objectRect(a), cOnPage = doc.objectRect(c);

        // a and c are dragged down 8 mm: c's top lands on the summary, a's stays in the header.
        doc.select({c, a});
        QCOMPARE(doc.dragTarget(c, 5, 8), 1);
        QCOMPARE(doc.dragTarget(a, 5, 8), 0);
        doc.dragSelection(5, 8);
        QCOMPARE(doc.page().bands[0].objects.size(), 2);
        QCOMPARE(doc.page().bands[1].objects.size(), 2);
        // The selection follows both, in its order; b, not dragged, is untouched.
        QCOMPARE(doc.selection().size(), 2);
        const ObjectRef cNow = doc.selection()[0], aNow = doc.selection()[1];
        QCOMPARE(cNow, (ObjectRef{1, 1}));
        QCOMPARE(doc.object(cNow)->kind, ReportObjectKind::Rect);
        QCOMPARE(doc.objectRect(cNow), cOnPage.translated(5, 8)); // same place on the page
        QCOMPARE(doc.object(cNow)->top, 2.0);
        QCOMPARE(aNow, (ObjectRef{0, 0}));
        QCOMPARE(doc.objectRect(aNow), aOnPage.translated(5, 8));
        QCOMPARE(doc.object({0, 1})->left, 30.0);
        QCOMPARE(doc.object(stay)->top, 0.0);

        // Up past the first band: it stays on its band, at the top.
        doc.select({cNow});
        doc.dragSelection(0, -100);
        QCOMPARE(doc.selection()[0].band, 1);
        QCOMPARE(doc.object(doc.selection()[0])->top, 0.0);
        doc.undo();
        doc.undo();
        QCOMPARE(TemplateXml::serialize(doc.tmpl()), before);
        doc.redo();
        QCOMPARE(doc.page().bands[1].objects.size(), 2);
    }

    void hitTestingPrefersTheObjectUnderThePoint()
    {
        DesignDocument doc;
        doc.setTemplate(ReportTemplate(), dir.filePath("hit.fr3"));
        doc.addBand(ReportBandKind::ReportTitle); // from 10 mm on the page
        const ObjectRef label = doc.addObject(0, ReportObjectKind::Text, QRectF(0, 0, 31, 5));
        const ObjectRef field = doc.addObject(0, ReportObjectKind::Text, QRectF(31, 0, 40, 5));
        const ObjectRef line = doc.addObject(0, ReportObjectKind::Line, QRectF(0, 8, 100, 0));
        // Inside the label, within the field's slack: the label.
        QCOMPARE(doc.objectAt({10 + 30.2, 12}, 1), label);
        QCOMPARE(doc.objectAt({10 + 31.2, 12}, 1), field);
        // A line is hit within the slack the canvas gives for its zoom.
        QCOMPARE(doc.objectAt({50, 18 + 0.8}, 1), line);
        QVERIFY(!doc.objectAt({50, 18 + 1.5}, 1).valid());
        QCOMPARE(doc.objectAt({50, 18 + 1.5}, 2), line);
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

    void canvasDragsBandEdgeAndObjectsAcrossBands()
    {
        DesignDocument doc;
        doc.setTemplate(ReportTemplate(), dir.filePath("e.fr3"));
        doc.addBand(ReportBandKind::ReportTitle);                  // 10..25 mm on the page
        doc.addBand(ReportBandKind::MasterData, "PrintMessdaten"); // 25..31 mm
        const ObjectRef title = doc.addObject(0, ReportObjectKind::Text, QRectF(0, 0, 40, 5));
        doc.addObject(1, ReportObjectKind::Text, QRectF(50, 1, 30, 4));
        doc.select({});
        DesignCanvas canvas(doc);
        canvas.setZoom(1.5);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        auto px = [&](double x, double y) { return canvas.toPx({x, y}).toPoint(); };

        // The title's lower edge, grabbed beside its objects, pulled down 10 mm.
        QTest::mousePress(&canvas, Qt::LeftButton, {}, px(100, 25));
        QTest::mouseMove(&canvas, px(100, 30));
        QTest::mouseMove(&canvas, px(100, 35.2));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, px(100, 35.2));
        QCOMPARE(doc.page().bands[0].height, 25.0);
        QCOMPARE(doc.object(title)->top, 0.0);
        QCOMPARE(doc.bandTop(1), 35.0);
        QCOMPARE(doc.object({1, 0})->top, 1.0); // the data row moved down with its band
        QCOMPARE(doc.selectedBand(), 0);
        doc.undo();
        QCOMPARE(doc.page().bands[0].height, 15.0);

        // The title text dragged by its middle down onto the data band.
        QTest::mousePress(&canvas, Qt::LeftButton, {}, px(20, 12));
        QTest::mouseMove(&canvas, px(20, 20));
        QTest::mouseMove(&canvas, px(22, 28));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, px(22, 28));
        QVERIFY(doc.page().bands[0].objects.isEmpty());
        QCOMPARE(doc.page().bands[1].objects.size(), 2);
        const ReportObject& moved = doc.page().bands[1].objects[1];
        QVERIFY(qAbs(moved.left - 2) <= 0.5 && qAbs(moved.top - 1) <= 0.5);
        doc.undo();
        QCOMPARE(doc.page().bands[0].objects.size(), 1);
    }

    void typedTextIsSavedWithoutApplyButton()
    {
        // An operator types into the text field and saves at once (Ctrl+S): the text must be
        // in the file, not only in the field.
        const QString path = dir.filePath("getippt.fr3");
        ReportDesigner designer(TVxFr4::instance(), TVxFr4::emptyTemplate(), path);
        designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        DesignDocument& doc = designer.document();
        doc.addBand(ReportBandKind::ReportTitle);
        const ObjectRef ref = doc.addObject(0, ReportObjectKind::Text, QRectF(0, 0, 40, 5));
        QPlainTextEdit* text = nullptr;
        QTRY_VERIFY((text = designer.findChild<QPlainTextEdit*>()));
        text->setFocus();
        QTest::keyClicks(text, "Wert [KELMEVAL.IMax]");
        QCOMPARE(doc.object(ref)->text, QString()); // still being typed
        QVERIFY(designer.save());
        QCOMPARE(doc.object(ref)->text, QString("Wert [KELMEVAL.IMax]"));
        ReportTemplate back;
        QString error;
        QVERIFY2(TemplateXml::load(path, back, error), qPrintable(error));
        QCOMPARE(back.pages[0].bands[0].objects[0].text, QString("Wert [KELMEVAL.IMax]"));
        // Leaving a field unchanged adds no undo step.
        QTRY_VERIFY((text = designer.findChild<QPlainTextEdit*>()));
        text->setFocus();
        text->clearFocus();
        QVERIFY(!doc.isModified());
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
