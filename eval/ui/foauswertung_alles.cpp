/*
 * Shows the curves of every device of the loaded order in one chart and lets the user choose which
 * devices and which kinds of curve are drawn. ShowPrepared fixes the current and temperature axes,
 * takes the bottom axis from a template and runs the dialog modally. showEvent then fills the
 * header, binds the chart to the order's columns and resets both check lists for the order. Every
 * tick change ends in ApplyCurveSelection, which turns the ticks into per-series flags, and
 * closing disables and unbinds the chart again.
 */
#include "foauswertung_alles.h"

#include "axisscale.h"
#include "charteditor.h"
#include "chartsetup.h"
#include "curveselection.h"
#include "evalorder.h"
#include "headerpanel.h"
#include "kelmchart.h"
#include "reportbar.h"
#include "reportbuttons.h"
#include "ufosetupax.h"
#include "vxinit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace
{

// Builds a list with one checkable entry per string, every entry ticked at the start; it has no
// parent until a layout takes it.
QListWidget* checkList(const QStringList& entries)
{
    auto* list = new QListWidget;
    for (const QString& e : entries) {
        auto* item = new QListWidgetItem(e, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    list->setFixedWidth(90);
    return list;
}

// The row must exist: callers read rows 0–19 of Kanaele and 0–2 of Kurven, so those lists need at
// least that many entries.
bool ticked(const QListWidget* list, int row)
{
    return list->item(row)->checkState() == Qt::Checked;
}

} // namespace

TFOKELMAlle::TFOKELMAlle(EvalOrder& order, TFoSetupAx* axisWindow, ChartEditor* editor,
                         QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_order(order), m_axisWindow(axisWindow), m_editor(editor)
{
    setObjectName(QStringLiteral("FOKELMAlle"));
    setWindowTitle(QStringLiteral("KELM412 Alle Kurven"));
    resize(1270, 720);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* topBar = new ReportBar;
    QHBoxLayout* bar = topBar->row;
    BitBtn1 = topBar->back;
    BitBtn2 = topBar->show;
    BitBtn3 = topBar->design;
    bar->addStretch();
    layout->addWidget(topBar);
    KopfdatenPanel = new HeaderPanel;
    layout->addWidget(KopfdatenPanel);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Auswahl Kurve")));
    Kurven = checkList({QStringLiteral("i R"), QStringLiteral("i D"), QStringLiteral("Temp")});
    Kurven->setObjectName(QStringLiteral("Kurven"));
    // Tall enough for exactly the three curve kinds plus a few pixels of frame, so the device list
    // below gets the remaining height.
    Kurven->setFixedHeight(Kurven->sizeHintForRow(0) * 3 + 6);
    left->addWidget(Kurven);
    left->addWidget(new QLabel(QStringLiteral("Auswahl Prüfling")));
    Kanaele = checkList(ChartSetup::allCurvesDeviceEntries());
    Kanaele->setObjectName(QStringLiteral("Kanaele"));
    left->addWidget(Kanaele, 1);
    Button4 = new QPushButton(QStringLiteral("Alle &ein"));
    Button3 = new QPushButton(QStringLiteral("Alle &aus"));
    for (QPushButton* b : {Button4, Button3}) {
        b->setAutoDefault(false);
        left->addWidget(b);
    }
    body->addLayout(left);
    Achart = new KelmChart(ChartSetup::allCurvesChart());
    body->addWidget(Achart, 1);
    layout->addLayout(body, 1);

    PopupMenu1 = Achart->addChartMenu(this, [this] { Bearbeiten1Click(); });
    connect(Achart, &KelmChart::axisClicked, this, &TFOKELMAlle::AchartClickAxis);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &TFOKELMAlle::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFOKELMAlle::BitBtn3Click);
    connect(Button4, &QPushButton::clicked, this, &TFOKELMAlle::Button4Click);
    connect(Button3, &QPushButton::clicked, this, &TFOKELMAlle::Button3Click);
    // While m_applying is set, ticks changed in code do not each recompute the series; every batch
    // ends with one explicit ApplyCurveSelection instead.
    for (QListWidget* list : {Kurven, Kanaele})
        connect(list, &QListWidget::itemChanged, this, [this] {
            if (!m_applying)
                ApplyCurveSelection();
        });
    Achart->setChartEnabled(false);
}

void TFOKELMAlle::prepare(const AxisSettings& bottom)
{
    const TAuftragskopf& h = m_order.header();
    // More than one element per device turns on the second half of the device list, rows 10–19.
    m_sideB = h.ANZ_ELEMENTE > 1;
    const AxisRanges r = AxisScale::allCurves(h);
    // Left and right axes get the order's current and temperature ranges with automatic scaling
    // off; the bottom axis is copied whole from the given settings.
    const auto fix = [this](AxisSide side, double min, double max) {
        AxisSettings s = Achart->axisSettings(side);
        s.automatic = false;
        s.minimum = min;
        s.maximum = max;
        Achart->setAxisSettings(side, s);
    };
    fix(AxisSide::Left, r.currentMin, r.currentMax);
    fix(AxisSide::Right, r.temperatureMin, r.temperatureMax);
    Achart->setAxisSettings(AxisSide::Bottom, bottom);
}

void TFOKELMAlle::ShowPrepared(const AxisSettings& bottom)
{
    if (AppClosing())
        return;
    // The destructor runs when exec returns and also when prepare or exec throws, so the chart is
    // disabled and unbound after every showing.
    struct Disable {
        KelmChart* chart;
        ~Disable()
        {
            chart->setChartEnabled(false);
            chart->setSource(nullptr);
        }
    } disable{Achart};
    prepare(bottom);
    ReportBar::centre(this);
    exec();
}

void TFOKELMAlle::FormShow()
{
    const TAuftragskopf& h = m_order.header();
    KopfdatenPanel->showHeader(m_order.hasOrder() ? &h : nullptr);
    Achart->setSource(&m_order.columns());
    Achart->setChartEnabled(true);
    m_applying = true;
    // For a single-element order rows 10–19 lose ItemIsEnabled, so they show greyed and unticked,
    // and Button4 skips them.
    for (int i = 10; i < 20; ++i) {
        QListWidgetItem* item = Kanaele->item(i);
        item->setFlags(m_sideB ? (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable)
                               : Qt::ItemIsUserCheckable);
        item->setCheckState(m_sideB ? Qt::Checked : Qt::Unchecked);
    }
    // All three curve kinds start ticked; then i R is dropped without a negative half wave and i D
    // without a positive one, so a positive-only order shows i D and Temp.
    for (int i = 0; i < 3; ++i) {
        Kurven->item(i)->setCheckState(Qt::Checked);
        Kurven->item(i)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    if (!h.NegativeHalfWave)
        Kurven->item(0)->setCheckState(Qt::Unchecked);
    if (!h.PositiveHalfWave)
        Kurven->item(1)->setCheckState(Qt::Unchecked);
    m_applying = false;
    ApplyCurveSelection();
}

void TFOKELMAlle::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!AppClosing())
        FormShow();
}

// Every close path, the back button's accept or a reject, passes through here, so the chart stops
// drawing before the dialog goes.
void TFOKELMAlle::done(int result)
{
    Achart->setChartEnabled(false);
    QDialog::done(result);
}

// Turns 20 device ticks and 3 curve ticks into one flag for each of the 50 series; CurveSelection
// decides which series each combination switches on.
void TFOKELMAlle::ApplyCurveSelection()
{
    CurveChoice c;
    for (int i = 0; i < 20; ++i)
        c.devices[size_t(i)] = ticked(Kanaele, i);
    c.rrm = ticked(Kurven, 0);
    c.drm = ticked(Kurven, 1);
    c.temperature = ticked(Kurven, 2);
    c.sideB = m_sideB;
    const std::array<bool, 50> active = CurveSelection::ApplyCurveSelection(c);
    for (int i = 0; i < 50; ++i)
        Achart->setSeriesActive(i, active[size_t(i)]);
}

// Ticks only enabled rows, so a single-element order keeps rows 10–19 off.
void TFOKELMAlle::Button4Click()
{
    m_applying = true;
    for (int i = 0; i < 20; ++i) {
        QListWidgetItem* item = Kanaele->item(i);
        if (item->flags() & Qt::ItemIsEnabled)
            item->setCheckState(Qt::Checked);
    }
    m_applying = false;
    ApplyCurveSelection();
}

// Unticks all 20 rows, disabled ones too.
void TFOKELMAlle::Button3Click()
{
    m_applying = true;
    for (int i = 0; i < 20; ++i)
        Kanaele->item(i)->setCheckState(Qt::Unchecked);
    m_applying = false;
    ApplyCurveSelection();
}

void TFOKELMAlle::reportTicks(std::array<bool, 20>& devices, std::array<bool, 3>& curves) const
{
    for (int i = 0; i < 20; ++i)
        devices[size_t(i)] = ticked(Kanaele, i);
    for (int k = 0; k < 3; ++k)
        curves[size_t(k)] = ticked(Kurven, k);
}

// Both report buttons do nothing without a loaded order; they pass the current ticks and the
// chart's maxima, so the report gets the same device and curve choice as the chart.
void TFOKELMAlle::BitBtn2Click()
{
    if (AppClosing() || !m_order.hasOrder())
        return;
    std::array<bool, 20> devices{};
    std::array<bool, 3> curves{};
    reportTicks(devices, curves);
    ReportButtons::allCurvesPreview(m_order.dataModule(), m_order.header(),
                                    ReportBar::maxima(Achart), devices, curves);
}

void TFOKELMAlle::BitBtn3Click()
{
    if (AppClosing() || !m_order.hasOrder())
        return;
    std::array<bool, 20> devices{};
    std::array<bool, 3> curves{};
    reportTicks(devices, curves);
    ReportButtons::allCurvesDesign(m_order.dataModule(), m_order.header(),
                                   ReportBar::maxima(Achart), devices, curves);
}

// m_editor and m_axisWindow are guarded pointers that become null once that window is gone, so
// these calls then do nothing.
void TFOKELMAlle::Bearbeiten1Click()
{
    if (!AppClosing() && m_editor)
        m_editor->edit(Achart);
}

void TFOKELMAlle::AchartClickAxis(KelmChart* chart, QCPAxis* axis, QMouseEvent* event)
{
    if (!AppClosing() && m_axisWindow)
        m_axisWindow->openForClick(chart, axis, event);
}
