/*
 * Main evaluation window: a button bar, an order picker with its header panel, two series list
 * boxes, a voltage chart and a panel of 20 position charts placed by ChartLayout. Choosing an
 * order loads it through EvalOrder, fixes the axis ranges, lays out and refreshes the charts, then
 * copies the series and axis settings of the template chart (Chart1a) to the other position
 * charts. The window filters events application-wide to catch the End key and resizes of the chart
 * panel. It can refresh every 30 s while a run is in progress, and on close it detaches all charts
 * from their data. Most handlers return at once when AppClosing() is set.
 */
#include "foauswertung.h"

#include "axisscale.h"
#include "chartlayout.h"
#include "charteditor.h"
#include "chartsetup.h"
#include "dberror.h"
#include "devicesummarywindow.h"
#include "evalorder.h"
#include "excelexport.h"
#include "foauswertung_alles.h"
#include "foauswertung_gross.h"
#include "headerpanel.h"
#include "kelmchart.h"
#include "orderpicker.h"
#include "reportbar.h"
#include "reportbuttons.h"
#include "serieslistbox.h"
#include "udmkelm.h"
#include "uforohdatenansicht.h"
#include "ufosetupax.h"
#include "vxinit.h"
#include "vxlib_fil.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace
{

QPushButton* button(const char* name, const QString& caption, bool enabled)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    b->setEnabled(enabled);
    b->setAutoDefault(false);
    return b;
}

// RAII, so the override cursor is restored even when a DbError leaves the scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// 30 000 ms gives one auto-refresh tick every 30 seconds.
constexpr int kAutoRefreshMs = 30000;

} // namespace

TFOKELMAuswertung::TFOKELMAuswertung(EvalOrder& order, QWidget* parent)
    : QMainWindow(parent), m_order(order)
{
    setObjectName(QStringLiteral("FOKELMAuswertung"));
    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* top = new QWidget;
    // The top strip is fixed at 170 px; ChartPanel, added with stretch 1, takes the remaining
    // height.
    top->setFixedHeight(170);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(2, 2, 2, 2);
    topLayout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    BitBtn1 = button("BitBtn1", QStringLiteral("&Schließen"), true);
    BitBtn6 = button("BitBtn6", QStringLiteral("Alle in einem Chart"), false);
    BitBtn2 = button("BitBtn2", QStringLiteral("&Report anzeigen"), false);
    BitBtn3 = button("BitBtn3", QStringLiteral("Report &bearbeiten"), false);
    BitBtn5 = button("BitBtn5", QStringLiteral("Rohdaten"), false);
    BitBtn7 = button("BitBtn7", QStringLiteral("Excelexport"), false);
    BitBtn4 = button("BitBtn4", QStringLiteral("aktualisieren"), false);
    for (QPushButton* b : {BitBtn1, BitBtn6, BitBtn2, BitBtn3, BitBtn5, BitBtn7, BitBtn4})
        bar->addWidget(b);
    bar->addStretch();
    topLayout->addLayout(bar);

    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    LookupAuftrag = new OrderPicker;
    KopfdatenPanel = new HeaderPanel(LookupAuftrag);
    row->addWidget(KopfdatenPanel);
    auto* lists = new QWidget;
    lists->setFixedWidth(80);
    auto* listLayout = new QVBoxLayout(lists);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    Spannungchartlistbox = new SeriesListBox;
    Spannungchartlistbox->setObjectName(QStringLiteral("Spannungchartlistbox"));
    PrueflingchartListBox = new SeriesListBox;
    PrueflingchartListBox->setObjectName(QStringLiteral("PrueflingchartListBox"));
    listLayout->addWidget(Spannungchartlistbox, 2);
    listLayout->addWidget(PrueflingchartListBox, 3);
    row->addWidget(lists);
    m_voltage = new KelmChart(ChartSetup::voltageChart());
    row->addWidget(m_voltage, 1);
    topLayout->addLayout(row, 1);
    outer->addWidget(top);

    ChartPanel = new QWidget;
    ChartPanel->setObjectName(QStringLiteral("ChartPanel"));
    // ChartPanel has no layout. Its resize events reach eventFilter(), which repositions the 20
    // charts by hand.
    ChartPanel->installEventFilter(this);
    outer->addWidget(ChartPanel, 1);
    setCentralWidget(central);

    const QStringList& labels = ChartSetup::positionLabels();
    // positionLabels() must hold at least 20 entries. Chart i is built with labels[i] and placed
    // in the panel by setGeometry().
    for (int i = 0; i < 20; ++i) {
        m_charts[size_t(i)] = new KelmChart(ChartSetup::positionChart(labels[i]), ChartPanel);
        connectChart(m_charts[size_t(i)]);
    }
    connectChart(m_voltage);
    // All 21 charts read the same column source of the order; CloseEvaluation() sets it back to
    // null.
    for (KelmChart* c : m_charts)
        c->setSource(&m_order.columns());
    m_voltage->setSource(&m_order.columns());

    ChartEditor1 = new ChartEditor(this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("Charteditor"), this, &TFOKELMAuswertung::Bearbeiten1Click);
    m_summaryAction = PopupMenu1->addAction(QStringLiteral("Prüflingsübersicht"), this,
                                            &TFOKELMAuswertung::showDeviceSummary);
    // m_popupSource is set by showPopup(). A list box is not a KelmChart, so the cast yields null
    // and nothing is reset.
    PopupMenu1->addAction(QStringLiteral("Zeitachse zurücksetzen"), this, [this] {
        if (auto* chart = qobject_cast<KelmChart*>(m_popupSource))
            chart->resetTimeAxis();
    });
    PopupMenu1->addAction(QStringLiteral("Zeitachse aller Charts zurücksetzen"), this, [this] {
        for (KelmChart* c : m_charts)
            c->resetTimeAxis();
        m_voltage->resetTimeAxis();
    });
    PopupMenu1->addSeparator();
    m_autoRefreshAction = PopupMenu1->addAction(
        QStringLiteral("Automatisch aktualisieren, solange der Versuch läuft"));
    m_autoRefreshAction->setCheckable(true);
    connect(m_autoRefreshAction, &QAction::toggled, this, &TFOKELMAuswertung::setAutoRefresh);
    m_autoRefresh.setInterval(kAutoRefreshMs);
    // The header is read before the refresh, so the refresh still runs on the tick where the
    // status has already left 2; the timer stops only after that last refresh. A missing order or
    // a DbError skips the tick but keeps the timer running.
    connect(&m_autoRefresh, &QTimer::timeout, this, [this] {
        if (AppClosing() || !m_order.hasOrder())
            return;
        TAuftragskopf now;
        try {
            if (!m_order.dataModule().FindOrderByNumber(m_order.header().MESSNR, now))
                return;
        } catch (const DbError&) {
            return; // the next tick tries again
        }
        BitBtn4Click();
        // The records of the run's end are in; nothing more will come.
        if (now.StatusIndex != 2)
            m_autoRefresh.stop();
    });
    // The casts give the braced list one element type, QWidget*, so the loop can take both list
    // boxes.
    for (QWidget* w : {static_cast<QWidget*>(Spannungchartlistbox),
                       static_cast<QWidget*>(PrueflingchartListBox)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& p) { showPopup(w, w->mapToGlobal(p)); });
    }

    connect(BitBtn1, &QPushButton::clicked, this, &TFOKELMAuswertung::CloseEvaluation);
    connect(BitBtn2, &QPushButton::clicked, this, &TFOKELMAuswertung::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFOKELMAuswertung::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFOKELMAuswertung::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFOKELMAuswertung::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TFOKELMAuswertung::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TFOKELMAuswertung::BitBtn7Click);
    // The picker asks for order numbers when it fills. A DbError is shown to the user and gives an
    // empty list instead of leaving the picker's call.
    LookupAuftrag->setSource([this] {
        try {
            return m_order.orderNumbers();
        } catch (const DbError& e) {
            reportError(e.text());
            return QStringList();
        }
    });
    connect(LookupAuftrag, &QComboBox::currentTextChanged, this,
            &TFOKELMAuswertung::LookupAuftragSelectionChange);
    connect(Spannungchartlistbox, &SeriesListBox::refreshed, this,
            &TFOKELMAuswertung::ApplyTemplateToCharts);
    connect(PrueflingchartListBox, &SeriesListBox::refreshed, this,
            &TFOKELMAuswertung::ApplyTemplateToCharts);
    // A record deleted or reloaded in the raw data window reaches the charts.
    connect(&m_order, &EvalOrder::recordRemoved, this, &TFOKELMAuswertung::RefreshAllCharts);
    // recordsChanged during LoadOrder() or reload() is ignored through m_loading; those callers
    // refresh once themselves. recordRemoved always refreshes.
    connect(&m_order, &EvalOrder::recordsChanged, this, [this] {
        if (!m_loading)
            RefreshAllCharts();
    });
    // The filter sees key presses of every widget in the application; the destructor removes it
    // again.
    qApp->installEventFilter(this);
    resize(1400, 900);
    FormCreate();
}

TFOKELMAuswertung::~TFOKELMAuswertung()
{
    qApp->removeEventFilter(this);
}

// Any of these pointers may be null, and each handler that uses one checks it first. The detail
// window gets the export directory through a callback, so it reads the current value at each call.
void TFOKELMAuswertung::setWindows(TFOKELMAlle* all, TFOKELMDetail* detail,
                                   TFoRohdatenansicht* raw, TFoSetupAx* axis)
{
    m_all = all;
    m_detail = detail;
    if (detail)
        detail->setExportDirectorySource([this] { return m_exportDirectory; });
    m_raw = raw;
    m_axisWindow = axis;
}

void TFOKELMAuswertung::FormCreate()
{
    setWindowTitle(customerHeader() + QLatin1Char(' ') + productInfoLine());
    IniOpen();
    // Reads key Pfad_Datenexport of section PATH, with AppPath() + "/Export" as the default. A
    // path beginning with two slashes is not created.
    m_exportDirectory =
        IniReadPath("PATH", "Pfad_Datenexport", AppPath() + QStringLiteral("/Export"), false);
    IniClose();
    if (!m_exportDirectory.isEmpty() && !m_exportDirectory.startsWith(QLatin1String("//")))
        QDir().mkpath(m_exportDirectory);
    LookupAuftrag->refill();
    // Lets FormActivate() do its one-time work on whichever comes first, the timer queued in
    // showEvent() or an activation change.
    m_firstActivation = true;
}

void TFOKELMAuswertung::FormActivate()
{
    if (!m_firstActivation || AppClosing())
        return;
    // The list boxes get their charts only here, so they show nothing until the window has been
    // shown.
    Spannungchartlistbox->setChart(m_voltage);
    PrueflingchartListBox->setChart(Chart1a());
    m_firstActivation = false;
    showMaximized();
}

KelmChart* TFOKELMAuswertung::positionChart(const QString& label) const
{
    const int i = ChartSetup::layoutIndex(label);
    // layoutIndex() gives a negative index for an unknown label, which maps to nullptr.
    return i < 0 ? nullptr : m_charts[size_t(i)];
}

void TFOKELMAuswertung::connectChart(KelmChart* chart)
{
    connect(chart, &KelmChart::chartDoubleClicked, this, &TFOKELMAuswertung::chartDblClick);
    connect(chart, &KelmChart::axisClicked, this, &TFOKELMAuswertung::chartClickAxis);
    connect(chart, &QWidget::customContextMenuRequested, this,
            [this, chart](const QPoint& p) { showPopup(chart, chart->mapToGlobal(p)); });
}

void TFOKELMAuswertung::showPopup(QWidget* source, const QPoint& globalPos)
{
    if (AppClosing())
        return;
    // Remembered so the menu actions know which chart or list box opened the menu. The actions
    // that need an order are enabled only when one is loaded.
    m_popupSource = source;
    m_autoRefreshAction->setEnabled(m_order.hasOrder());
    m_summaryAction->setEnabled(m_order.hasOrder());
    PopupMenu1->exec(globalPos);
}

void TFOKELMAuswertung::reportError(const QString& text)
{
    showMessageBox(BoxKind::Error, text);
}

void TFOKELMAuswertung::LookupAuftragSelectionChange()
{
    if (AppClosing())
        return;
    const QString number = LookupAuftrag->currentText();
    const bool chosen = !number.isEmpty();
    // BitBtn1 (close) is not in this list and stays enabled with no order chosen.
    for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7})
        b->setEnabled(chosen);
    if (!chosen)
        return;
    try {
        LoadOrder();
    } catch (const DbError& e) {
        reportError(e.text());
        return;
    }
    KopfdatenPanel->showHeader(&m_order.header());
    ScaleAxes();
    // Lets pending events run, for example an End key press that sets AppClosing(), hence the
    // check right after.
    QCoreApplication::processEvents();
    if (AppClosing())
        return;
    // Layout comes before the refresh because SetupPositionChart() leaves the data reading to
    // RefreshAllCharts(). The template is spread last, so it sees the charts already set up.
    layoutCharts();
    RefreshAllCharts();
    ApplyTemplateToCharts();
    SetVariable(QStringLiteral("AktAuftrag"), number);
    // Restarts auto-refresh for the new order; setAutoRefresh() starts it only if that order is
    // running.
    if (m_autoRefreshAction->isChecked())
        setAutoRefresh(true);
}

void TFOKELMAuswertung::LoadOrder()
{
    WaitCursor wait;
    // The rollback resets m_loading even when LoadOrder() throws, so later recordsChanged signals
    // refresh again.
    const QScopedValueRollback<bool> loading(m_loading, true);
    m_order.LoadOrder(LookupAuftrag->currentText());
}

void TFOKELMAuswertung::ScaleAxes()
{
    const AxisRanges r = AxisScale::ScaleAxes(m_order.header());
    // Turns automatic scaling off and sets a fixed range. Current goes on the template's left
    // axis, temperature on its right axis and voltage on the voltage chart's left axis.
    const auto fix = [](KelmChart* chart, AxisSide side, double min, double max) {
        AxisSettings s = chart->axisSettings(side);
        s.automatic = false;
        s.minimum = min;
        s.maximum = max;
        chart->setAxisSettings(side, s);
    };
    fix(Chart1a(), AxisSide::Left, r.currentMin, r.currentMax);
    fix(Chart1a(), AxisSide::Right, r.temperatureMin, r.temperatureMax);
    fix(m_voltage, AxisSide::Left, r.voltageMin, r.voltageMax);
}

void TFOKELMAuswertung::layoutCharts()
{
    const QStringList& labels = ChartSetup::positionLabels();
    // Full setup of every position chart. placeCharts() below only moves them when the panel is
    // resized.
    for (int i = 0; i < 20; ++i) {
        const QRect g = ChartLayout::positionChartRect(i, ChartPanel->contentsRect().size());
        SetupPositionChart(m_charts[size_t(i)], true, labels[i], g.top(), g.left(), g.width(),
                           g.height());
    }
}

void TFOKELMAuswertung::placeCharts()
{
    for (int i = 0; i < 20; ++i)
        m_charts[size_t(i)]->setGeometry(
            ChartLayout::positionChartRect(i, ChartPanel->contentsRect().size()));
}

void TFOKELMAuswertung::SetupPositionChart(KelmChart* chart, bool visible, const QString& label,
                                           int top, int left, int width, int height)
{
    // A hidden chart is also disabled, and its series and columns are left as they were.
    if (!visible) {
        chart->setChartEnabled(false);
        chart->hide();
        return;
    }
    const TAuftragskopf& h = m_order.header();
    // Held still while it is set up; RefreshAllCharts reads the data afterwards.
    chart->setChartEnabled(false);
    // Every chart but the template copies the template's settings first; the label-specific
    // columns and title are then set on top.
    if (chart != Chart1a())
        chart->copyChartSettings(*Chart1a());
    // The half-wave flags of the header switch series 0 and 1 only when an order is loaded.
    if (m_order.hasOrder()) {
        chart->setSeriesActive(0, h.PositiveHalfWave);
        chart->setSeriesActive(1, h.NegativeHalfWave);
    }
    chart->setSeriesColumn(0, ChartSetup::currentColumn(false, label));
    chart->setSeriesColumn(1, ChartSetup::currentColumn(true, label));
    chart->setSeriesColumn(2, ChartSetup::temperatureColumn(label));
    chart->setTitle(QStringLiteral("Prüfling ") + label);
    chart->setGeometry(left, top, width, height);
    chart->setChartEnabled(true, false);
    chart->show();
}

void TFOKELMAuswertung::RefreshAllCharts()
{
    if (AppClosing())
        return;
    // Refreshes the voltage chart, then all position charts, then lets the list boxes mirror the
    // new series state.
    m_voltage->refreshData();
    for (KelmChart* c : m_charts)
        c->refreshData();
    Spannungchartlistbox->syncFromChart();
    PrueflingchartListBox->syncFromChart();
}

void TFOKELMAuswertung::ApplyTemplateToCharts()
{
    if (AppClosing())
        return;
    const KelmChart* t = Chart1a();
    for (KelmChart* c : m_charts) {
        // Series 0–2 are addressed below, so charts with two or fewer series are skipped. The
        // template is in m_charts too and receives its own values.
        if (c->seriesCount() <= 2)
            continue;
        for (int i = 0; i < 3; ++i) {
            c->setSeriesActive(i, t->seriesActive(i));
            c->setSeriesColour(i, t->seriesColour(i));
            c->setSeriesWidth(i, t->seriesWidth(i));
        }
        for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom})
            c->setAxisSettings(side, t->axisSettings(side));
        for (int i = 0; i < 3; ++i)
            c->setSeriesStairs(i, false);
    }
}

void TFOKELMAuswertung::chartDblClick(KelmChart* chart)
{
    if (AppClosing() || !chart)
        return;
    // The voltage chart names no device: a double click there does nothing.
    if (chart == m_voltage || !m_detail)
        return;
    openDetail(chart);
}

void TFOKELMAuswertung::chartClickAxis(KelmChart* chart, QCPAxis* axis, QMouseEvent* event)
{
    if (!AppClosing() && m_axisWindow && m_axisWindow->openForClick(chart, axis, event))
        axisWindowClosed(chart, axis);
}

void TFOKELMAuswertung::axisWindowClosed(KelmChart* chart, QCPAxis* axis)
{
    // Settings changed on the voltage chart stay local. Those of a position chart go to the
    // template's left or right axis and from there to every position chart.
    if (AppClosing() || chart == m_voltage)
        return;
    const AxisSide side = chart->sideOf(axis);
    const AxisSide target = side == AxisSide::Right ? AxisSide::Right : AxisSide::Left;
    Chart1a()->setAxisSettings(target, chart->axisSettings(side));
    ApplyTemplateToCharts();
}

void TFOKELMAuswertung::Bearbeiten1Click()
{
    if (AppClosing())
        return;
    // The editor works on the voltage chart when the menu came from that chart or its list box,
    // and otherwise on the template. Template edits are spread to all position charts after the
    // modal editor closes, and every chart is then refreshed.
    const bool voltage =
        m_popupSource == m_voltage || m_popupSource == Spannungchartlistbox;
    ChartEditor1->edit(voltage ? m_voltage : Chart1a());
    if (!voltage)
        ApplyTemplateToCharts();
    ChartEditor1Close();
}

void TFOKELMAuswertung::showDeviceSummary()
{
    if (AppClosing() || !m_order.hasOrder())
        return;
    DeviceSummaryWindow summary(this);
    summary.setOrder(m_order.header(), m_order.columns(), m_exportDirectory);
    QString chosen;
    // A chosen device records its label and closes the summary; a summary closed without a choice
    // leaves chosen empty.
    connect(&summary, &DeviceSummaryWindow::deviceChosen, &summary,
            [&summary, &chosen](const QString& label) {
                chosen = label;
                summary.accept();
            });
    summary.exec();
    // Opened after the summary has gone, so only one modal window is up at a time.
    if (chosen.isEmpty() || !m_detail || AppClosing())
        return;
    if (KelmChart* chart = positionChart(chosen))
        openDetail(chart);
}

void TFOKELMAuswertung::ChartEditor1Close()
{
    RefreshAllCharts();
}

void TFOKELMAuswertung::BitBtn2Click()
{
    if (AppClosing() || !m_order.hasOrder())
        return;
    // The report gets the template's maxima and the upper bound of the voltage chart's left axis.
    ReportButtons::overviewPreview(m_order.dataModule(), m_order.header(),
                                   ReportBar::maxima(Chart1a()),
                                   m_voltage->axis(AxisSide::Left)->range().upper);
}

void TFOKELMAuswertung::BitBtn3Click()
{
    if (AppClosing() || !m_order.hasOrder())
        return;
    ReportButtons::overviewDesign(m_order.dataModule(), m_order.header(),
                                  ReportBar::maxima(Chart1a()),
                                  m_voltage->axis(AxisSide::Left)->range().upper);
}

void TFOKELMAuswertung::BitBtn4Click()
{
    if (AppClosing() || !m_order.hasOrder())
        return;
    // On a DbError the error is shown and the charts are not refreshed.
    try {
        WaitCursor wait;
        const QScopedValueRollback<bool> loading(m_loading, true);
        m_order.reload();
    } catch (const DbError& e) {
        reportError(e.text());
        return;
    }
    RefreshAllCharts();
}

void TFOKELMAuswertung::BitBtn5Click()
{
    if (AppClosing() || !m_raw)
        return;
    m_raw->setCurrentRow(0);
    m_raw->exec();
}

void TFOKELMAuswertung::BitBtn6Click()
{
    if (AppClosing() || !m_all)
        return;
    m_all->ShowPrepared(Chart1a()->axisSettings(AxisSide::Bottom));
}

void TFOKELMAuswertung::openDetail(KelmChart* chart)
{
    m_detail->HandOver(chart);
}

void TFOKELMAuswertung::BitBtn7Click()
{
    ExcelExport::run(this, m_order.header(), m_order.columns(), m_exportDirectory);
}

void TFOKELMAuswertung::setAutoRefresh(bool on)
{
    // Starts only while the order is running. Otherwise the timer stops, and the menu action keeps
    // its check mark.
    if (on && m_order.running() && !AppClosing())
        m_autoRefresh.start();
    else
        m_autoRefresh.stop();
}

void TFOKELMAuswertung::CloseEvaluation()
{
    if (AppClosing())
        return;
    // Set first, so every handler reached during the teardown below returns early.
    setAppClosing(true);
    m_autoRefresh.stop();
    m_order.closeDatabase();
    // Each chart is disabled, all of its series are switched off and its data source is detached.
    // The voltage chart and the list boxes follow.
    for (KelmChart* c : m_charts) {
        c->setChartEnabled(false);
        for (int i = 0; i < c->seriesCount(); ++i)
            c->setSeriesActive(i, false);
        c->setSource(nullptr);
    }
    for (int i = 0; i < m_voltage->seriesCount(); ++i)
        m_voltage->setSeriesActive(i, false);
    m_voltage->setSource(nullptr);
    Spannungchartlistbox->setChart(nullptr);
    PrueflingchartListBox->setChart(nullptr);
    // Pending events are processed before the window closes, while the charts are already
    // detached.
    QCoreApplication::processEvents();
    WaitMs(200);
    close();
}

bool TFOKELMAuswertung::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes of the chart panel reposition the charts; during closing they are ignored.
    if (watched == ChartPanel && event->type() == QEvent::Resize && !AppClosing())
        placeCharts();
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_End) {
        auto* w = qobject_cast<QWidget*>(watched);
        // End is taken only from widgets whose top-level window is this one, and the key press is
        // consumed. Other windows keep the key.
        if (w && w->window() == this) {
            CloseEvaluation();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFOKELMAuswertung::showEvent(QShowEvent* event)
{
    // Queued so the one-time setup in FormActivate() also runs when no activation event ever
    // arrives; its flag keeps it from running twice.
    QMainWindow::showEvent(event);
    // Without a window manager no activation may ever come.
    QTimer::singleShot(0, this, &TFOKELMAuswertung::FormActivate);
}

void TFOKELMAuswertung::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QMainWindow::changeEvent(event);
}

void TFOKELMAuswertung::closeEvent(QCloseEvent* event)
{
    // Disconnecting the picker stops a text change during teardown from loading an order.
    if (m_pickerAttached) {
        disconnect(LookupAuftrag, &QComboBox::currentTextChanged, this,
                   &TFOKELMAuswertung::LookupAuftragSelectionChange);
        m_pickerAttached = false;
    }
    m_autoRefresh.stop();
    event->accept();
}
