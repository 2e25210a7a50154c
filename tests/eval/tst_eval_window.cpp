// The evaluation windows offscreen against a real database whose records were written through
// the stored procedure: what the charts hold (points, visibility, ranges, titles), the axis
// window, the detail, all-curves and raw data windows, exports and the close routine.
#include "charteditor.h"
#include "dberror.h"
#include "evalfixture.h"
#include "evalprogram.h"
#include "foauswertung_alles.h"
#include "foauswertung_gross.h"
#include "formatspinbox.h"
#include "headerpanel.h"
#include "kelmchart.h"
#include "kelmconfiguration.h"
#include "measurementrow.h"
#include "orderexport.h"
#include "orderpicker.h"
#include "rangeslider.h"
#include "rawdataexport.h"
#include "rawdatamodel.h"
#include "serieslistbox.h"
#include "testdatabase.h"
#include "udmkelm.h"
#include "uforohdatenansicht.h"
#include "ufosetupax.h"
#include "vxinit.h"
#include "devicesummarywindow.h"
#include "vxlib_fr4.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <memory>

namespace
{

// Result of reading one chart series: the number of points and the (key, value) of the first and
// last point. Both points stay (0, 0) when the series is empty.
struct Points {
    int count = 0;
    QPointF first, last;
};

// Reads the series' data container directly. The last point is taken from constEnd() - 1 only when
// count > 0, so an empty series never dereferences before its begin. For E-VOLL's 07B i D curve
// this gives count 30, first key hours(1), last key hours(30).
Points pointsOf(const KelmChart* chart, int series)
{
    Points p;
    const auto data = chart->series(series)->data();
    p.count = data->size();
    if (p.count > 0) {
        p.first = QPointF(data->constBegin()->key, data->constBegin()->value);
        p.last = QPointF((data->constEnd() - 1)->key, (data->constEnd() - 1)->value);
    }
    return p;
}

// Returns the whole file as Latin-1 text, or an empty string when it cannot be opened, so a
// missing export compares as empty instead of stopping the slot.
QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

// Qt Test runs the private slots in declaration order against one database, one data module and
// one EvalProgram. Later slots therefore rely on earlier state, such as the E-VOLL order and ticks
// left in list boxes, and the last slot closes the program for good.
class TestEvalWindow : public QObject
{
    Q_OBJECT
private:
    // Becomes the working directory in initTestCase; the CSV and XLS exports of
    // rawDataGridAndDelete are written into it.
    QTemporaryDir m_app;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDMKELM> m_dm;
    std::unique_ptr<EvalProgram> m_eval;
    // Text of every message box, collected by the notify hook instead of showing a dialog. Slots
    // clear it before they count boxes.
    QStringList m_boxes;
    // Log of system notices: "+text" when one is shown, "-" when it is cleared. A last entry of
    // "-" means no notice was left standing.
    QStringList m_notices;
    // Key of the E-VOLL order with its 30 records; reloadShowsNewRecords appends records to it.
    int m_fullWave = 0;

    TFOKELMAuswertung& win() { return m_eval->window; }
    // Inserts the order through the fixture and, only for a positive key and a positive count, its
    // records. A record error is only warned about, so callers check the returned key or the drawn
    // point counts.
    int order(const OrderDraft& draft, int records)
    {
        const int key = EvalFixture::insertOrder(m_db->path(), draft);
        if (key > 0 && records > 0) {
            const QString error = EvalFixture::insertRecords(m_db->path(), key, records);
            if (!error.isEmpty())
                qWarning() << error;
        }
        return key;
    }
    // Picks the order by its number, then processes pending events so the window's handling of the
    // selection has finished before the slot asserts.
    void choose(const QString& messnr)
    {
        win().LookupAuftrag->choose(messnr);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_app.isValid());
        QVERIFY(QDir::setCurrent(m_app.path()));
        // Writable char arrays because VXInit takes char*. argc is 2, so the trailing nullptr is
        // not counted.
        char name[] = "tst_eval_window";
        char arg[] = "test";
        char* argv[] = {name, arg, nullptr};
        QVERIFY(VXInit(2, argv));
        // The notify hooks replace every dialog and notice with a log entry, so no slot ever
        // blocks on a window.
        notify().messageBox = [this](BoxKind, const QString& t) { m_boxes << t; };
        notify().showSystemNotice = [this](const QString& t) { m_notices << "+" + t; };
        notify().clearSystemNotice = [this] { m_notices << "-"; };
        // Yes by default; reportButtonsAndDeviceSummary swaps in a declining hook and restores
        // this one.
        notify().askYesNo = [](const QString&, const QString&) { return true; };
        m_db = std::make_unique<TestDatabase>();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        // The database path goes into the ini before LoadConfiguration and before the data module
        // is created, so both open the test database.
        IniWriteString("Path", "KELM412DB", m_db->path());
        LoadConfiguration();
        OrderDraft full;
        full.messnr = "E-VOLL";
        // The default draft with 30 records; most later slots choose this order.
        m_fullWave = order(full, 30);
        QVERIFY(m_fullWave > 0);
        m_dm = std::make_unique<TDMKELM>(KelmProgram::Evaluation);
        QVERIFY(m_dm->connected());
        // As the program starts: the windows behind the main window follow its first paint.
        m_eval = std::make_unique<EvalProgram>(*m_dm, EvalProgram::OtherWindows::AfterFirstPaint);
        // With AfterFirstPaint the other windows do not exist right after construction. qWaitFor
        // then polls, up to its default timeout, until show() has led to the first paint and all
        // four have been created.
        QVERIFY(!m_eval->all && !m_eval->raw);
        m_eval->show();
        QVERIFY(QTest::qWaitFor([this] { return m_eval->all && m_eval->detail && m_eval->raw &&
                                                m_eval->axisWindow; }));
        QCoreApplication::processEvents();
    }

    void startsWithoutOrder()
    {
        // Before any order is chosen only BitBtn1 is usable; BitBtn2 to BitBtn7 need a chosen
        // order.
        QVERIFY(win().BitBtn1->isEnabled());
        for (QPushButton* b : {win().BitBtn2, win().BitBtn3, win().BitBtn4, win().BitBtn5,
                               win().BitBtn6, win().BitBtn7})
            QVERIFY(!b->isEnabled());
        QCOMPARE(win().KopfdatenPanel->fieldText("U_AUFDRUCK"), QString());
        QCOMPARE(win().LookupAuftrag->currentText(), QString());
        QCOMPARE(win().LookupAuftrag->maxVisibleItems(), 20);
        QCOMPARE(win().windowTitle(), customerHeader() + " " + productInfoLine());
        // The export directory is read, written back and created.
        QCOMPARE(win().exportDirectory(), AppPath() + "/Export");
        QVERIFY(QFileInfo(win().exportDirectory()).isDir());
        IniOpen();
        // The export path is expected under key Pfad_Datenexport in section PATH, with the same
        // value the window reports.
        QVERIFY(iniSectionEntries("PATH").contains({"Pfad_Datenexport", AppPath() + "/Export"}));
        IniClose();
    }

    void orderIsDrawn()
    {
        // Choosing an order enables the six buttons, sets the AktAuftrag variable and fills the
        // header panel from the order.
        choose("E-VOLL");
        for (QPushButton* b : {win().BitBtn2, win().BitBtn3, win().BitBtn4, win().BitBtn5,
                               win().BitBtn6, win().BitBtn7})
            QVERIFY(b->isEnabled());
        QCOMPARE(getVariable("AktAuftrag").toString(), QStringLiteral("E-VOLL"));
        QCOMPARE(win().KopfdatenPanel->fieldText("U_AUFDRUCK"), QStringLiteral("1875 V"));
        // The expected text takes the decimal separator from the configuration, so the comparison
        // holds with either a point or a comma.
        QCOMPARE(win().KopfdatenPanel->fieldText("I_RM_MAX"), "250" + QString(decimalSeparator()) + "0 mA");
        QVERIFY(win().KopfdatenPanel->fieldTicked("SPANNUNGSRAMPE"));

        KelmChart* c = win().positionChart("07B");
        QCOMPARE(c->title(), QStringLiteral("Prüfling 07B"));
        QVERIFY(c->isVisible());
        // Series 0 holds one point per record: the key is the record's hour and the value is the i
        // D current of position 7, side B.
        const Points d = pointsOf(c, 0);
        QCOMPARE(d.count, 30);
        QCOMPARE(d.first, QPointF(EvalFixture::hours(1), EvalFixture::drm(7, true, 1)));
        QCOMPARE(d.last, QPointF(EvalFixture::hours(30), EvalFixture::drm(7, true, 30)));
        QCOMPARE(pointsOf(c, 1).last.y(), EvalFixture::rrm(7, true, 30));
        QCOMPARE(pointsOf(c, 2).first.y(), EvalFixture::temperature(7, 1));
        QCOMPARE(c->seriesColumn(2), QStringLiteral("T_07"));
        // Fixed ranges from the header: I_RM_MAX 250, T_C 125, U_S 1500 (ties to even).
        QCOMPARE(c->yAxis->range(), QCPRange(0, 300));
        QCOMPARE(c->yAxis2->range(), QCPRange(0, 140));
        QCOMPARE(win().SpannungChart()->yAxis->range(), QCPRange(0, 3100));
        QCOMPARE(c->xAxis->range().upper, EvalFixture::hours(30));
        // The voltage chart's last point carries the header's U_S of 1500. That chart is drawn as
        // stairs, while position charts draw lines.
        QCOMPARE(pointsOf(win().SpannungChart(), 0).last.y(), 1500.0);
        QVERIFY(win().SpannungChart()->seriesStairs(0));
        QVERIFY(!c->seriesStairs(0));
        // Side A and B charts differ in their current columns, share the temperature.
        QCOMPARE(pointsOf(win().positionChart("07A"), 0).first.y(), EvalFixture::drm(7, false, 1));
        QCOMPARE(pointsOf(win().positionChart("07A"), 2).first.y(), EvalFixture::temperature(7, 1));
        // All 20 position charts have been laid out with a non-zero width, not only the visible
        // one.
        for (int i = 0; i < 20; ++i)
            QVERIFY(win().positionCharts()[size_t(i)]->geometry().width() > 0);
    }

    void clearingThePickerKeepsTheCharts()
    {
        choose("E-VOLL");
        // Index 0 is the empty entry. The buttons fall back to the no-order state, while the
        // header and the charts keep the last order's data.
        win().LookupAuftrag->setCurrentIndex(0);
        QCOMPARE(win().LookupAuftrag->currentText(), QString());
        QVERIFY(!win().BitBtn5->isEnabled());
        QVERIFY(win().BitBtn1->isEnabled());
        QCOMPARE(win().KopfdatenPanel->fieldText("U_AUFDRUCK"), QStringLiteral("1875 V"));
        QCOMPARE(pointsOf(win().positionChart("01A"), 0).count, 30);
    }

    // One row per generator name, with whether series 0 (i D) and series 1 (i R) are expected to
    // be active for it.
    void generatorSwitchesCurves_data()
    {
        QTest::addColumn<QString>("generator");
        QTest::addColumn<bool>("drm");
        QTest::addColumn<bool>("rrm");
        QTest::newRow("0 aus") << "aus" << false << false;
        QTest::newRow("1 Vollwelle") << "Vollwelle" << true << true;
        QTest::newRow("2 pos. Halbwelle") << "pos. Halbwelle" << true << false;
        QTest::newRow("3 neg. Halbwelle") << "neg. Halbwelle" << false << true;
        QTest::newRow("4 pos. DC ungeglättet") << "pos. DC ungeglättet" << true << false;
        QTest::newRow("5 neg. DC ungeglättet") << "neg. DC ungeglättet" << false << true;
        QTest::newRow("6 pos. DC geglättet") << "pos. DC geglättet" << true << false;
        QTest::newRow("7 neg. DC geglättet") << "neg. DC geglättet" << false << true;
    }
    void generatorSwitchesCurves()
    {
        QFETCH(QString, generator);
        QFETCH(bool, drm);
        QFETCH(bool, rrm);
        OrderDraft draft;
        // The order number is "G-" plus up to 12 characters of the generator, giving each data row
        // its own order.
        draft.messnr = "G-" + generator.left(12);
        draft.generator = generator;
        QVERIFY(order(draft, 3) > 0);
        choose(draft.messnr);
        // In every position chart the current curves follow the generator, and the temperature
        // curve (series 2) stays active in all rows.
        for (KelmChart* c : win().positionCharts()) {
            QCOMPARE(c->seriesActive(0), drm);
            QCOMPARE(c->seriesActive(1), rrm);
            QVERIFY(c->seriesActive(2));
            // A switched-off curve is not held in memory.
            QCOMPARE(pointsOf(c, 0).count, drm ? 3 : 0);
        }
        // The first entry of the template list box mirrors whether i D is active.
        QCOMPARE(win().PrueflingchartListBox->item(0)->checkState(),
                 drm ? Qt::Checked : Qt::Unchecked);
    }

    void templateSwitchReachesAllCharts()
    {
        choose("E-VOLL");
        QListWidgetItem* temp = win().PrueflingchartListBox->item(2);
        QCOMPARE(temp->text(), QStringLiteral("Temp"));
        // Unticking the template's Temp entry switches series 2 off in every position chart at
        // once.
        temp->setCheckState(Qt::Unchecked);
        for (KelmChart* c : win().positionCharts())
            QVERIFY(!c->seriesActive(2));
        // Another order sets i D and i R by its generator; Temp stays off.
        OrderDraft pos;
        pos.messnr = "T-POS";
        pos.generator = "pos. Halbwelle";
        QVERIFY(order(pos, 5) > 0);
        choose("T-POS");
        // T-POS activates i D and deactivates i R because of its generator, but it does not touch
        // the Temp tick set by hand.
        for (KelmChart* c : win().positionCharts()) {
            QVERIFY(c->seriesActive(0));
            QVERIFY(!c->seriesActive(1));
            QVERIFY(!c->seriesActive(2));
        }
        // Switched on again, the curve reads the rows already loaded.
        win().PrueflingchartListBox->item(2)->setCheckState(Qt::Checked);
        // The five T-POS records appear in chart 10B's temperature curve without choosing the
        // order again.
        QCOMPARE(pointsOf(win().positionChart("10B"), 2).count, 5);
        // The voltage list switches only the voltage chart.
        win().Spannungchartlistbox->item(1)->setCheckState(Qt::Unchecked);
        QVERIFY(!win().SpannungChart()->seriesActive(1));
        win().Spannungchartlistbox->item(1)->setCheckState(Qt::Checked);
    }

    // Zero, one and 100000 records. The empty case checks that nothing divides or indexes into an
    // empty result.
    void recordShapes_data()
    {
        QTest::addColumn<QString>("messnr");
        QTest::addColumn<int>("records");
        QTest::newRow("none") << "R-0" << 0;
        QTest::newRow("one") << "R-1" << 1;
        QTest::newRow("100000") << "R-100000" << 100000;
    }
    void recordShapes()
    {
        QFETCH(QString, messnr);
        QFETCH(int, records);
        OrderDraft draft;
        draft.messnr = messnr;
        QVERIFY(order(draft, records) > 0);
        choose(messnr);
        // No message box for any record count, including zero records.
        QVERIFY(m_boxes.isEmpty());
        for (KelmChart* c : win().positionCharts())
            QCOMPARE(pointsOf(c, 0).count, records);
        // With one record the last point equals the first: hours(1) and the temperature of
        // position 5 for record 1.
        if (records > 0) {
            const Points t = pointsOf(win().positionChart("05A"), 2);
            QCOMPARE(t.last, QPointF(EvalFixture::hours(records), EvalFixture::temperature(5, records)));
        }
        // The raw data model holds one row per record, the same count as the charts.
        QCOMPARE(m_eval->raw->model()->rowCount(), records);
        // The fixed axes stand whatever the records hold.
        QCOMPARE(win().Chart1a()->yAxis->range(), QCPRange(0, 300));
        // Replotting must finish both with an empty series and with 100000 points.
        win().positionChart("03A")->replot();
    }

    void nullsGapsAndNegativeValues()
    {
        OrderDraft draft;
        draft.messnr = "R-GAPS";
        const int key = order(draft, 0);
        // Stores one record directly through the data module. Only the time, one current column
        // and one temperature are set. Records are 600 s apart and ZEIT_STD is satz / 6, so satz 9
        // lies at 1.5 h.
        const auto row = [&](int satz, double drm) {
            MeasurementRow r;
            r.auftragKey = key;
            r.satzNr = satz;
            r.zeitpunkt = QDateTime(QDate(2026, 3, 2), QTime(8, 0)).addSecs(satz * 600);
            r.set("ZEIT_STD", satz / 6.0);
            r.set("I_DRM_02A", drm); // other columns stay NULL
            r.set("T_02", 120);
            m_dm->storeMeasurementRecord(r);
        };
        row(1, 1.5);
        // NaN is stored as a missing current for record 5.
        row(5, std::nan(""));
        row(9, -3.25); // a switched-off device reports a negative current
        choose("R-GAPS");
        KelmChart* c = win().positionChart("02A");
        const auto data = c->series(0)->data();
        // All three records are drawn, including the NaN one, so the line breaks there instead of
        // joining its neighbours.
        QCOMPARE(data->size(), 3);
        QVERIFY(std::isnan((data->constBegin() + 1)->value)); // drawn as a gap
        QCOMPARE((data->constBegin() + 2)->value, -3.25);
        QCOMPARE(pointsOf(c, 1).count, 3); // all NULL: nothing drawn, nothing crashes
        c->replot();
        // A cell of the second record, the NaN record, is shown as empty text in the raw grid.
        QCOMPARE(m_eval->raw->model()->data(m_eval->raw->model()->index(1, 6)).toString(),
                 QString());
    }

    void databaseErrorIsShownAndSurvived()
    {
        m_boxes.clear();
        // With the database closed, the next selection fails to read. The failure must produce
        // exactly one non-empty message box and leave the window usable.
        m_dm->closeDatabase();
        choose("E-VOLL");
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(!m_boxes.first().isEmpty());
        m_dm->DataModuleCreate();
        QVERIFY(m_dm->connected());
        m_boxes.clear();
        // Resetting to the empty entry first makes the next choice of E-VOLL a real change, so the
        // order is read again.
        win().LookupAuftrag->setCurrentIndex(0);
        choose("E-VOLL");
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(pointsOf(win().positionChart("01A"), 0).count, 30);
    }

    void reloadShowsNewRecords()
    {
        choose("E-VOLL");
        // Five records are added behind the window's back. The charts keep 30 points until BitBtn4
        // reads the order again, after which the position and voltage charts both show 35.
        QVERIFY(EvalFixture::insertRecords(m_db->path(), m_fullWave, 5, 31).isEmpty());
        QCOMPARE(pointsOf(win().positionChart("01A"), 0).count, 30);
        win().BitBtn4->click();
        QCOMPARE(pointsOf(win().positionChart("01A"), 0).count, 35);
        QCOMPARE(pointsOf(win().SpannungChart(), 1).count, 35);
    }

    void axisWindowAppliesHalfASecondLater()
    {
        choose("E-VOLL");
        KelmChart* c = win().positionChart("07B");
        TFoSetupAx* ax = m_eval->axisWindow;
        // Prepares the window for the left axis of chart 07B at position 10, 10. The title is the
        // axis unit and the slider starts at the axis's upper bound of 300.
        ax->prepare(c, c->yAxis, 10, 10);
        ax->show();
        QCOMPARE(ax->windowTitle(), QStringLiteral("mA"));
        QCOMPARE(ax->EDSkalenwerte->maximum(), 600);
        QCOMPARE(ax->EDSkalenwerte->upperValue(), 300);
        QVERIFY(ax->EDInc->value() > 0); // the chart's own increment, written into the axis
        ax->Checkauto->setChecked(true);
        // A short wait so the automatic tick settles before the simulated drag.
        QTest::qWait(50);
        // The slider writes the new bound into EdHigh at once and clears the automatic tick. The
        // chart keeps 300 until the delayed apply, which QTRY waits for, up to 2 s.
        ax->EDSkalenwerte->setUpperValue(150); // as a drag does
        QCOMPARE(ax->EdHigh->value(), 150.0);
        QVERIFY(!ax->Checkauto->isChecked());
        QCOMPARE(c->yAxis->range().upper, 300.0);
        QTRY_COMPARE_WITH_TIMEOUT(c->yAxis->range().upper, 150.0, 2000);
        // An upper bound above the slider extends it.
        ax->EdHigh->setValue(900);
        QCOMPARE(ax->EDSkalenwerte->maximum(), 900);
        QCOMPARE(ax->EDSkalenwerte->upperValue(), 900);
        // Closed within half a second: the last edit is applied on closing, not lost.
        ax->BitBtn2->click();
        QVERIFY(!ax->isVisible());
        QCOMPARE(c->yAxis->range().upper, 900.0);
        // After the axis window closes, the edited left axis is copied to all position charts. The
        // voltage chart keeps its own range.
        win().axisWindowClosed(c, c->yAxis);
        for (KelmChart* p : win().positionCharts())
            QCOMPARE(p->yAxis->range(), QCPRange(0, 900));
        QCOMPARE(win().SpannungChart()->yAxis->range(), QCPRange(0, 3100));
    }

    void axisWindowAutomaticAndLimits()
    {
        choose("E-VOLL");
        KelmChart* v = win().SpannungChart();
        const QCPRange positionRange = win().Chart1a()->yAxis->range();
        TFoSetupAx* ax = m_eval->axisWindow;
        ax->prepare(v, v->yAxis, 10, 10);
        ax->show();
        ax->Checkauto->setChecked(true);
        // 700 ms is longer than the half-second delay, so the automatic range has been applied.
        QTest::qWait(700);
        // The computed range is shown and stays automatic.
        QVERIFY(ax->Checkauto->isChecked());
        // In automatic mode the voltage axis ends at 1500, the voltage seen as the series' last
        // value in orderIsDrawn. The window shows this value while the tick stays set.
        QCOMPARE(ax->EdHigh->value(), 1500.0);
        QCOMPARE(v->yAxis->range().upper, 1500.0);
        QTest::qWait(700);
        QVERIFY(v->axisSettings(AxisSide::Left).automatic);
        ax->hide();
        win().axisWindowClosed(v, v->yAxis);
        // Closing the window on the voltage axis leaves the position charts' left axes as they
        // were.
        QCOMPARE(win().Chart1a()->yAxis->range(), positionRange); // voltage axis stays its own

        // A stored manual minimum of -20000 is shown as -10000, the lowest value the window's
        // EdNull field takes. ScaleAxes then runs with that stored value.
        AxisSettings s = v->axisSettings(AxisSide::Left);
        s.automatic = false;
        s.minimum = -20000;
        v->setAxisSettings(AxisSide::Left, s);
        ax->prepare(v, v->yAxis, 10, 10);
        QCOMPARE(ax->EdNull->value(), -10000.0);
        win().ScaleAxes();
    }

    void chartEditorEditsTheTemplate()
    {
        choose("E-VOLL");
        ChartEditor* e = win().ChartEditor1;
        // The editor works on Chart1a as a template. axisChoice 1 selects the right axis, which
        // the loop below checks as yAxis2.
        e->load(win().Chart1a());
        e->axisChoice->setCurrentIndex(1);
        e->axisMaximum->setValue(400);
        e->seriesTable->item(0, 0)->setCheckState(Qt::Unchecked);
        // Applying the template copies the right axis maximum of 400 and the unticked i D series
        // to every position chart. The list box follows the template.
        win().ApplyTemplateToCharts();
        win().ChartEditor1Close();
        for (KelmChart* c : win().positionCharts()) {
            QCOMPARE(c->yAxis2->range().upper, 400.0);
            QVERIFY(!c->seriesActive(0));
        }
        QVERIFY(win().PrueflingchartListBox->item(0)->checkState() == Qt::Unchecked);
        // Restores the i D tick so later slots start with i D shown.
        win().PrueflingchartListBox->item(0)->setCheckState(Qt::Checked);
    }

    // Two elements per position give 20 picker entries (01A, 01B, ...). One element gives 10
    // entries with side A only (01A, 02A, ...), even when the clicked chart is a side-B chart.
    void detailHandOver_data()
    {
        QTest::addColumn<int>("elements");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("pickerCount");
        QTest::addColumn<QString>("secondEntry");
        QTest::newRow("two elements, 07B") << 2 << "07B" << 20 << "01B";
        QTest::newRow("two elements, 01A") << 2 << "01A" << 20 << "01B";
        QTest::newRow("one element, 07A") << 1 << "07A" << 10 << "02A";
        QTest::newRow("one element, side-B chart") << 1 << "03B" << 10 << "02A";
    }
    void detailHandOver()
    {
        QFETCH(int, elements);
        QFETCH(QString, label);
        QFETCH(int, pickerCount);
        QFETCH(QString, secondEntry);
        OrderDraft draft;
        draft.messnr = QStringLiteral("D-%1").arg(elements);
        draft.elements = elements;
        draft.generator = "neg. Halbwelle";
        // D-1 and D-2 are inserted only once, because two data rows share each order.
        if (win().LookupAuftrag->findText(draft.messnr) < 0)
            order(draft, 12);
        choose(draft.messnr);
        KelmChart* clicked = win().positionChart(label);
        TFOKELMDetail* d = m_eval->detail;
        d->prepare(clicked);
        d->show();
        QCOMPARE(d->windowTitle(), "Detailansicht " + label);
        QCOMPARE(d->Detailchart->title(), "Prüfling " + label);
        QCOMPARE(d->Pruefling->count(), pickerCount);
        QCOMPARE(d->Pruefling->itemText(1), secondEntry);
        QCOMPARE(d->Detailchart->seriesColumn(0), "I_DRM_" + label);
        QCOMPARE(d->Detailchart->seriesColumn(2), "T_" + label.left(2));
        // The detail chart takes the generator rule: with negative half-waves only, i D is off and
        // i R is on.
        QVERIFY(!d->Detailchart->seriesActive(0)); // negative half-waves only
        QVERIFY(d->Detailchart->seriesActive(1));
        QCOMPARE(pointsOf(d->Detailchart, 1).last.y(), EvalFixture::rrm(label.left(2).toInt(), label.endsWith('B'), 12));
        // The detail chart starts with the clicked chart's left axis range. The edit below must
        // not flow back to it.
        QCOMPARE(d->Detailchart->yAxis->range(), clicked->yAxis->range());
        QCOMPARE(d->Kopfdaten->fieldText("MESSNR"), draft.messnr);
        // The operator switches i D on and changes the axis: the main window keeps its own.
        d->ChartListBox1->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(pointsOf(d->Detailchart, 0).count, 12);
        AxisSettings s = d->Detailchart->axisSettings(AxisSide::Left);
        s.maximum = 77;
        d->Detailchart->setAxisSettings(AxisSide::Left, s);
        QVERIFY(clicked->yAxis->range().upper != 77);
        if (elements == 2) {
            // Choosing another position in the detail picker rebinds the title and the series
            // columns to that position.
            d->Pruefling->setCurrentText("09A");
            QCOMPARE(d->windowTitle(), QStringLiteral("Detailansicht 09A"));
            QCOMPARE(d->Detailchart->seriesColumn(1), QStringLiteral("I_RRM_09A"));
        }
        d->hide();
        // cleanUp disables the detail chart and drops its source chart, so it no longer refers to
        // a main-window chart.
        d->cleanUp();
        QVERIFY(!d->Detailchart->chartEnabled());
        QVERIFY(d->Detailchart->source() == nullptr);
        // A double click on the voltage chart opens nothing.
        win().chartDblClick(win().SpannungChart());
        QVERIFY(!d->isVisible());
    }

    void allCurvesWindow()
    {
        OrderDraft single;
        single.messnr = "A-1";
        single.elements = 1;
        single.generator = "pos. Halbwelle";
        single.iRmMax = 250;
        order(single, 4);
        choose("A-1");
        TFOKELMAlle* a = m_eval->all;
        // Item 2 is unticked before prepare. Button4Click then ticks every enabled device again.
        a->Kanaele->item(2)->setCheckState(Qt::Unchecked); // " 3A"
        a->prepare(win().Chart1a()->axisSettings(AxisSide::Bottom));
        a->show();
        QCOMPARE(a->windowTitle(), QStringLiteral("KELM412 Alle Kurven"));
        QVERIFY(!a->sideB());
        QCOMPARE(a->Achart->yAxis->range(), QCPRange(-2, 300));
        QCOMPARE(a->Achart->yAxis2->range(), QCPRange(0, 140));
        QCOMPARE(a->Kurven->item(0)->text(), QStringLiteral("i R"));
        QCOMPARE(a->Kurven->item(0)->checkState(), Qt::Unchecked); // no negative half-waves
        QCOMPARE(a->Kurven->item(1)->checkState(), Qt::Checked);
        // A single-element order disables and unticks the side-B entries 10 to 19.
        for (int i = 10; i < 20; ++i) {
            QCOMPARE(a->Kanaele->item(i)->checkState(), Qt::Unchecked);
            QVERIFY(!(a->Kanaele->item(i)->flags() & Qt::ItemIsEnabled));
        }
        a->Button4Click();
        QCOMPARE(a->Kanaele->item(2)->checkState(), Qt::Checked);
        QCOMPARE(a->Kanaele->item(12)->checkState(), Qt::Unchecked);
        // Five series per position at index 5 × (position − 1) + offset. The checks show offset 0
        // as IDRM side A, 1 as IRRM side A, 2 as IDRM side B and 4 as the temperature; position 7
        // starts at 30.
        QVERIFY(a->Achart->seriesActive(5 * 6 + 0));  // IDRM7a
        QVERIFY(!a->Achart->seriesActive(5 * 6 + 1)); // IRRM7a: i R unticked
        QVERIFY(!a->Achart->seriesActive(5 * 6 + 2)); // IDRM7b: no side B
        QVERIFY(a->Achart->seriesActive(5 * 6 + 4));
        QCOMPARE(pointsOf(a->Achart, 5 * 6 + 0).last.y(), EvalFixture::drm(7, false, 4));
        // Ticking i R by hand overrides the generator default and draws the reverse curves.
        a->Kurven->item(0)->setCheckState(Qt::Checked); // ticked by hand: reverse curves drawn
        QVERIFY(a->Achart->seriesActive(5 * 6 + 1));
        a->Kanaele->item(2)->setCheckState(Qt::Unchecked);
        // The temperature of position 3 (index 5 × 2 + 4 = 14) follows device 3A, the only element
        // at that position.
        QVERIFY(!a->Achart->seriesActive(5 * 2 + 4)); // temperature of position 3 follows 3A
        // Button3Click unticks everything, so none of the 50 series (10 positions × 5) stays
        // active.
        a->Button3Click();
        for (int i = 0; i < 50; ++i)
            QVERIFY(!a->Achart->seriesActive(i));
        // Accepting the window disables its chart.
        a->accept();
        QVERIFY(!a->Achart->chartEnabled());
        // Unticked devices stay unticked for the next opening, also of another order.
        a->Kanaele->item(2)->setCheckState(Qt::Unchecked);
        a->Button4Click();
        a->Kanaele->item(2)->setCheckState(Qt::Unchecked);
        choose("E-VOLL");
        a->prepare(win().Chart1a()->axisSettings(AxisSide::Bottom));
        a->show();
        QVERIFY(a->sideB());
        QCOMPARE(a->Kanaele->item(2)->checkState(), Qt::Unchecked);
        QCOMPARE(a->Kanaele->item(12)->checkState(), Qt::Checked);
        QVERIFY(a->Achart->seriesActive(5 * 2 + 4)); // 3B keeps position 3's temperature
        a->accept();
    }

    void rawDataGridAndDelete()
    {
        OrderDraft draft;
        draft.messnr = "W 1/2";
        const int key = order(draft, 3);
        choose("W 1/2");
        TFoRohdatenansicht* r = m_eval->raw;
        RawDataModel* m = r->model();
        QCOMPARE(m->rowCount(), 3);
        // The grid shows 59 fields: three leading fields, then per position the temperature and
        // four currents. The same list drives the CSV export.
        QCOMPARE(RawDataModel::shownNames().size(), 59);
        QCOMPARE(RawDataModel::shownNames().mid(0, 3), QStringList({"ZEIT_STD", "EREIGNIS", "T_SOLL"}));
        QCOMPARE(RawDataModel::shownNames().mid(9, 6),
                 QStringList({"T_01", "I_DRM_01A", "I_RRM_01A", "I_DRM_01B", "I_RRM_01B", "T_02"}));
        QCOMPARE(RawDataModel::shownNames(), OrderExport::rawDataFields()); // grid and CSV agree
        // Model columns 0 and 3 are hidden. Model column 2 is ZEIT_STD and model column 4 is
        // EREIGNIS.
        QVERIFY(r->Rohdatengrid->isColumnHidden(0) && r->Rohdatengrid->isColumnHidden(3));
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("ZEIT_STD"));
        // No event text is cut, "Fehler Hochspannungs-Messmodul" included.
        QCOMPARE(m->headerData(4, Qt::Horizontal).toString(), QStringLiteral("EREIGNIS"));
        // Every event text, measured in the grid's own font, must fit in the EREIGNIS column.
        for (const QString& text : eventTextTable())
            QVERIFY2(r->Rohdatengrid->columnWidth(4) >
                         r->Rohdatengrid->fontMetrics().horizontalAdvance(text),
                     qPrintable(text));
        // The proposed file name keeps the order number as it is, slash included, below the Data
        // folder.
        QVERIFY(RawDataExport::proposedFileName("W 1/2", ".xls").endsWith("/Data/W 1/2.xls"));

        r->show();
        // last() then prior() moves from row 2 to row 1, so the second record is deleted.
        r->last();
        QCOMPARE(r->currentRow(), 2);
        r->prior();
        QCOMPARE(r->currentRow(), 1);
        // Deleting removes the record from the grid, the charts and the database. Records 1 and 3
        // remain.
        r->deleteCurrent();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(pointsOf(win().positionChart("01A"), 0).count, 2);
        QVERIFY(m_dm->readOrderColumns(key).rowCount() == 2);
        QCOMPARE(m_dm->readOrderColumns(key).satzNr, (std::vector<int>{1, 3}));

        // CSV: header, empty line, one line per record, 59 fields, CR LF.
        const QString csv = m_app.path() + "/w.csv";
        QVERIFY(r->exportTo(csv, false));
        const QStringList lines = fileText(csv).split("\r\n");
        // The two records start at lines[2]; every data line and the header have 59 fields.
        QCOMPARE(lines.size(), 5); // two records and the empty tail after the last CR LF
        QCOMPARE(lines[0].split(';').size(), 59);
        QCOMPARE(lines[1], QString());
        QCOMPARE(lines[2].split(';').size(), 59);
        // The export shows a notice while it writes and clears it at the end.
        QCOMPARE(m_notices.last(), QStringLiteral("-"));

        // XLS read back by xlrd.
        const QString xls = m_app.path() + "/w.xls";
        QVERIFY(r->exportTo(xls, true));
        QProcess py;
        // Debian's interpreter, which has xlrd, before any other on the path.
        py.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", {"-c", "import sys,xlrd\ns=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                   "print(s.nrows, s.ncols, s.cell_value(0,0), s.cell_value(2,9), s.cell_value(2,10))",
                             xls});
        QVERIFY(py.waitForFinished(30000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
                 QStringLiteral("3 59 ZEIT_STD %1 %2")
                     .arg(EvalFixture::temperature(1, 3), 0, 'f', 1)
                     .arg(EvalFixture::drm(1, false, 3), 0, 'f', 1));

        // A file that cannot be written: a message, no file, no notice left standing.
        m_boxes.clear();
        // The directory does not exist, so the export fails with one message naming the path,
        // writes no file and clears its notice.
        QVERIFY(!r->exportTo(m_app.path() + "/nowhere/x.csv", false));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().contains("nowhere/x.csv"));
        QVERIFY(!QFile::exists(m_app.path() + "/nowhere/x.csv"));
        QCOMPARE(m_notices.last(), QStringLiteral("-"));

        // Deleting the rest leaves an empty table; the exports write the header only.
        r->deleteCurrent();
        r->deleteCurrent();
        QCOMPARE(m->rowCount(), 0);
        // Deleting from an empty table does nothing and shows nothing.
        r->deleteCurrent(); // nothing left: nothing happens
        QVERIFY(r->exportTo(csv, false));
        // Only the header line and the empty line are written, giving two CR LF.
        QCOMPARE(fileText(csv).count("\r\n"), 2);
        QVERIFY(r->exportTo(xls, true));
        r->hide();
    }

    void zoomReadOutAndAutoRefresh()
    {
        choose("E-VOLL");
        KelmChart* c = win().positionChart("07B");
        c->replot(QCustomPlot::rpImmediateRefresh);
        const QCPRange full = c->xAxis->range();
        // The 11th point of the i D curve. Its pixel position is fed to the chart's read-out.
        const auto at = c->series(0)->data()->constBegin() + 10;
        const QPoint p(int(c->xAxis->coordToPixel(at->key)), int(c->yAxis->coordToPixel(at->value)));
        const QString text = c->readOut(p);
        QVERIFY2(text.contains("i D 07B") && text.contains(" h"), qPrintable(text));
        // One wheel step over the plot zooms the time axis only. resetTimeAxis restores exactly
        // the full range taken before.
        QWheelEvent wheel(QPointF(p), c->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(c, &wheel);
        QVERIFY(c->timeAxisZoomed());
        QVERIFY(c->xAxis->range().size() < full.size());
        QCOMPARE(c->yAxis->range(), QCPRange(0, 300)); // only the time axis zooms
        c->resetTimeAxis();
        QCOMPARE(c->xAxis->range(), full);

        // Auto-refresh is refused for a finished order and accepted for an order whose status is
        // "Versuch läuft".
        win().setAutoRefresh(true); // a finished order: nothing to follow
        QVERIFY(!win().autoRefresh());
        OrderDraft running;
        running.messnr = "L-RUN";
        running.status = QStringLiteral("Versuch läuft");
        order(running, 2);
        choose("L-RUN");
        win().setAutoRefresh(true);
        QVERIFY(win().autoRefresh());
        win().setAutoRefresh(false);
        QVERIFY(!win().autoRefresh());
    }

    void reportButtonsAndDeviceSummary()
    {
        QStringList previews, questions;
        ReportWindows w;
        // Each preview is logged as the report's messages joined by ";", then "|" plus each item's
        // text. An empty message list makes every entry start with "|".
        w.preview = [&previews](TVxFr4&, PreparedReport& r, const QString&) {
            QString text = r.messages.join(";");
            for (const auto& page : r.pages)
                for (const auto& item : page.items)
                    text += "|" + item.text;
            previews << text;
        };
        // Design calls succeed without showing any window.
        w.design = [](TVxFr4&, ReportTemplate&, const QString&) { return true; };
        TVxFr4::setWindows(w);
        // Declines every question and logs its text, so the design of a missing template can be
        // checked as refused.
        notify().askYesNo = [&questions](const QString& t, const QString&) {
            questions << t;
            return false;
        };
        // Writes a minimal report template with a single text item. KELMEVAL is replaced by
        // ProgramName() and the text is XML-escaped.
        const auto writeTemplate = [](const QString& name, const QString& text) {
            QDir().mkpath(standardPath("Reportspath"));
            QFile f(standardPath("Reportspath") + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(("<kelmreport><page><band kind='reportTitle' height='20'><text width='190' "
                     "height='20'>" +
                     QString(text).replace("KELMEVAL", ProgramName()).toHtmlEscaped() +
                     "</text></band></page></kelmreport>")
                        .toUtf8());
        };
        writeTemplate("Uebersicht_ab.fr3",
                      "[PrintAuftrag.\"MESSNR\"] [KELMEVAL.IMax] [KELMEVAL.TMax] [KELMEVAL.UMax]");
        writeTemplate("Detail.fr3", "[KELMEVAL.Title] [KELMEVAL.SerieIRRM] [KELMEVAL.IMax]");
        writeTemplate("Alle.fr3", "[IIF(KELMEVAL.Kanal3Aaktiv, 'ja', 'nein')] "
                                  "[IIF(KELMEVAL.Kanal4Aaktiv, 'ja', 'nein')] [KELMEVAL.TMax]");
        // Expected axis values are rounded to whole numbers, so 300 becomes "300".
        const auto number = [](double v) { return QString::number(v, 'f', 0); };

        choose("E-VOLL");
        win().BitBtn2->click();
        QCOMPARE(previews.size(), 1);
        // The overview report prints the order number and the upper bounds of Chart1a's two axes
        // and of the voltage axis.
        QCOMPARE(previews[0], QStringLiteral("|E-VOLL %1 %2 %3")
                                  .arg(number(win().Chart1a()->yAxis->range().upper),
                                       number(win().Chart1a()->yAxis2->range().upper),
                                       number(win().SpannungChart()->yAxis->range().upper)));

        TFOKELMDetail* d = m_eval->detail;
        d->prepare(win().positionChart("07B"));
        d->BitBtn2->click();
        QCOMPARE(previews.size(), 2);
        QCOMPARE(previews[1], "|Prüfling 07B I_RRM_07B " +
                                  number(d->Detailchart->yAxis->range().upper));
        d->cleanUp();

        TFOKELMAlle* a = m_eval->all;
        a->prepare(win().Chart1a()->axisSettings(AxisSide::Bottom));
        a->Button4Click();
        a->Kanaele->item(2)->setCheckState(Qt::Unchecked); // " 3A"
        a->BitBtn2->click();
        QCOMPARE(previews.size(), 3);
        // With 3A unticked and 4A ticked the Alle report prints "nein ja", then the right axis
        // maximum.
        QCOMPARE(previews[2], "|nein ja " + number(a->Achart->yAxis2->range().upper));
        // Designing a missing template asks first; declined, nothing else happens.
        QFile::remove(standardPath("Reportspath") + "/Alle.fr3");
        a->BitBtn3->click();
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].contains("Alle.fr3"), qPrintable(questions[0]));
        // With the template gone, BitBtn2 adds no preview.
        a->BitBtn2->click(); // a missing template leaves the preview without effect
        QCOMPARE(previews.size(), 3);
        // Restores the accepting hook for the last slot.
        notify().askYesNo = [](const QString&, const QString&) { return true; };

        // The summary from the main window's context menu: a double-clicked device opens in the
        // detail window; from there the summary switches the shown device.
        QString detailShown, switched;
        // showDeviceSummary runs a modal window, so this timer fires inside that window's loop.
        // Choosing 09B opens the detail window. A nested timer records its label and opens the
        // detail window's own summary, where a further timer chooses 04A. The label is read again
        // after that switch, then the detail window is accepted.
        QTimer::singleShot(0, this, [&] {
            auto* summary = qobject_cast<DeviceSummaryWindow*>(QApplication::activeModalWidget());
            if (!summary)
                return;
            QTimer::singleShot(0, this, [&] {
                detailShown = d->label();
                QTimer::singleShot(0, this, [&] {
                    auto* inner =
                        qobject_cast<DeviceSummaryWindow*>(QApplication::activeModalWidget());
                    if (inner)
                        emit inner->deviceChosen("04A");
                });
                d->showDeviceSummary();
                switched = d->label();
                d->accept();
            });
            emit summary->deviceChosen("09B");
        });
        win().showDeviceSummary();
        QCOMPARE(detailShown, QStringLiteral("09B"));
        QCOMPARE(switched, QStringLiteral("04A"));
        QVERIFY(!d->isVisible());
    }

    void endKeyClosesFromAnyControl()
    {
        // Last: it closes the program's database and sets AppClosing for good.
        win().activateWindow();
        // End in the order picker closes the program: AppClosing is set, the database is closed
        // and the window is hidden.
        QTest::keyClick(win().LookupAuftrag, Qt::Key_End);
        QVERIFY(AppClosing());
        QVERIFY(!m_dm->connected());
        QVERIFY(!win().isVisible());
        // Late events touch nothing.
        win().LookupAuftragSelectionChange();
        win().BitBtn4Click();
        win().RefreshAllCharts();
    }
};

QTEST_MAIN(TestEvalWindow)
#include "tst_eval_window.moc"
