/*
 * Shows the curves of one device of the order in a larger chart, reached from a clicked position
 * chart. HandOver fills the device picker for the order's element count, takes the clicked chart's
 * data source and axis settings, and runs the dialog modally. A guard object deactivates and
 * unbinds the chart when exec ends. Choosing a device, in the picker or in the device summary,
 * goes through showDevice, which rebinds the three series to that device's columns and keeps its
 * label for the reports.
 */
#include "foauswertung_gross.h"

#include "charteditor.h"
#include "chartsetup.h"
#include "devicesummarywindow.h"
#include "evalorder.h"
#include "headerpanel.h"
#include "kelmchart.h"
#include "reportbar.h"
#include "reportbuttons.h"
#include "serieslistbox.h"
#include "ufosetupax.h"
#include "vxinit.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFOKELMDetail::TFOKELMDetail(EvalOrder& order, TFoSetupAx* axisWindow, ChartEditor* editor,
                             QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_order(order), m_axisWindow(axisWindow), m_editor(editor)
{
    setObjectName(QStringLiteral("FOKELMDetail"));
    resize(1620, 790);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* topBar = new ReportBar;
    QHBoxLayout* bar = topBar->row;
    BitBtn1 = topBar->back;
    BitBtn2 = topBar->show;
    BitBtn3 = topBar->design;
    bar->addSpacing(20);
    auto* pickerLabel = new QLabel(QStringLiteral("Prüfling"));
    bar->addWidget(pickerLabel);
    Pruefling = new QComboBox;
    Pruefling->setObjectName(QStringLiteral("Pruefling"));
    Pruefling->setEditable(false); // only device labels name existing columns
    // Until prepare refills it, the picker lists the labels containing A before those containing
    // B.
    Pruefling->addItems(ChartSetup::pickerLabels(2).filter(QStringLiteral("A")) +
                        ChartSetup::pickerLabels(2).filter(QStringLiteral("B")));
    pickerLabel->setBuddy(Pruefling);
    bar->addWidget(Pruefling);
    bar->addStretch();
    layout->addWidget(topBar);
    Kopfdaten = new HeaderPanel;
    Kopfdaten->setObjectName(QStringLiteral("Kopfdaten"));
    layout->addWidget(Kopfdaten);

    auto* body = new QHBoxLayout;
    ChartListBox1 = new SeriesListBox;
    ChartListBox1->setObjectName(QStringLiteral("ChartListBox1"));
    ChartListBox1->setFixedWidth(80);
    body->addWidget(ChartListBox1, 0, Qt::AlignTop);
    Detailchart = new KelmChart(ChartSetup::detailChart(QStringLiteral("01A")));
    body->addWidget(Detailchart, 1);
    layout->addLayout(body, 1);
    ChartListBox1->setChart(Detailchart);

    PopupMenu1 = Detailchart->addChartMenu(this, [this] { Bearbeiten1Click(); });
    // actions().value(1) is null when there is no second entry, and insertAction then appends;
    // with at least one entry already in the menu the new action ends at index 1, which the
    // connect below relies on.
    PopupMenu1->insertAction(PopupMenu1->actions().value(1),
                             new QAction(QStringLiteral("Prüflingsübersicht"), PopupMenu1));
    connect(PopupMenu1->actions().at(1), &QAction::triggered, this,
            &TFOKELMDetail::showDeviceSummary);
    connect(Detailchart, &KelmChart::axisClicked, this, &TFOKELMDetail::DetailchartClickAxis);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &TFOKELMDetail::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFOKELMDetail::BitBtn3Click);
    connect(Pruefling, &QComboBox::currentTextChanged, this, &TFOKELMDetail::PrueflingChange);

    // Hidden, it reads nothing.
    for (int i = 0; i < Detailchart->seriesCount(); ++i)
        Detailchart->setSeriesActive(i, false);
    Detailchart->setChartEnabled(false);
}

void TFOKELMDetail::prepare(KelmChart* clicked)
{
    // The device label is read back from the clicked chart's title.
    const QString label = ChartSetup::labelOfTitle(clicked->title());
    {
        // The blocker keeps clear() and the refill from firing PrueflingChange with empty or
        // passing text; index -1 afterwards makes the next setCurrentIndex change the text and so
        // fire it.
        const QSignalBlocker block(Pruefling);
        Pruefling->clear();
        Pruefling->addItems(ChartSetup::pickerLabels(m_order.header().ANZ_ELEMENTE));
        Pruefling->setCurrentIndex(-1);
    }
    const int at = Pruefling->findText(label);
    if (at >= 0)
        Pruefling->setCurrentIndex(at); // runs PrueflingChange
    else
        showDevice(label); // a side-B chart of a single-element order: shown, not offered
    // Source and axis settings are set after the device is chosen, so the clicked chart's axes are
    // the last ones applied.
    Detailchart->setSource(clicked->source());
    // All three series go on here; FormShow, run from showEvent during exec, then narrows the two
    // current series to the order's half waves.
    for (int i = 0; i < 3; ++i)
        Detailchart->setSeriesActive(i, true);
    Detailchart->setChartEnabled(true);
    for (AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Bottom})
        Detailchart->setAxisSettings(side, clicked->axisSettings(side));
}

void TFOKELMDetail::cleanUp()
{
    for (int i = 0; i < Detailchart->seriesCount(); ++i)
        Detailchart->setSeriesActive(i, false);
    Detailchart->setSource(nullptr);
    Detailchart->setChartEnabled(false);
}

void TFOKELMDetail::HandOver(KelmChart* clicked)
{
    if (AppClosing() || !clicked)
        return;
    // The destructor runs after exec returns and also if prepare or exec throws, leaving the chart
    // inactive and unbound between showings.
    struct CleanUp {
        TFOKELMDetail* w;
        ~CleanUp() { w->cleanUp(); }
    } cleanUp{this};
    prepare(clicked);
    ReportBar::centre(this);
    exec();
}

void TFOKELMDetail::PrueflingChange()
{
    if (AppClosing())
        return;
    showDevice(Pruefling->currentText());
}

void TFOKELMDetail::showDevice(const QString& label)
{
    // Anything that is not a device label, such as empty picker text, is ignored.
    if (!ChartSetup::isDeviceLabel(label))
        return;
    // The report buttons print m_label, so they name the device last shown.
    m_label = label;
    setWindowTitle(QStringLiteral("Detailansicht ") + label);
    Detailchart->setTitle(QStringLiteral("Prüfling ") + label);
    // Series 0 and 1 take the device's two current columns, selected by the flag, and series 2 its
    // temperature column.
    Detailchart->setSeriesColumn(0, ChartSetup::currentColumn(false, label));
    Detailchart->setSeriesColumn(1, ChartSetup::currentColumn(true, label));
    Detailchart->setSeriesColumn(2, ChartSetup::temperatureColumn(label));
    Detailchart->rescaleAutomatic(AxisSide::Bottom);
}

void TFOKELMDetail::FormShow()
{
    const TAuftragskopf& h = m_order.header();
    Kopfdaten->showHeader(m_order.hasOrder() ? &h : nullptr);
    Detailchart->setSeriesActive(0, h.PositiveHalfWave);
    Detailchart->setSeriesActive(1, h.NegativeHalfWave);
    Detailchart->setSeriesActive(2, true);
    Detailchart->setChartEnabled(true, false);
    Detailchart->refreshData();
    ChartListBox1->syncFromChart();
    Pruefling->setFocus();
}

void TFOKELMDetail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!AppClosing())
        FormShow();
}

void TFOKELMDetail::BitBtn2Click()
{
    if (AppClosing() || !m_order.hasOrder())
        return;
    ReportButtons::detailPreview(m_order.dataModule(), m_order.header(), m_label,
                                 ReportBar::maxima(Detailchart));
}

void TFOKELMDetail::BitBtn3Click()
{
    if (AppClosing() || !m_order.hasOrder())
        return;
    ReportButtons::detailDesign(m_order.dataModule(), m_order.header(), m_label,
                                ReportBar::maxima(Detailchart));
}

void TFOKELMDetail::Bearbeiten1Click()
{
    if (AppClosing() || !m_editor)
        return;
    m_editor->edit(Detailchart);
    // The editor may change the chart's series, so the list box is synced afterwards.
    ChartListBox1->syncFromChart();
}

void TFOKELMDetail::showDeviceSummary()
{
    if (AppClosing() || !m_order.hasOrder())
        return;
    DeviceSummaryWindow summary(this);
    summary.setOrder(m_order.header(), m_order.columns(),
                     m_exportDirectory ? m_exportDirectory() : QString());
    QString chosen;
    // The lambda holds references to summary and chosen; both live until this function ends, after
    // the modal exec.
    connect(&summary, &DeviceSummaryWindow::deviceChosen, &summary,
            [&summary, &chosen](const QString& label) {
                chosen = label;
                summary.accept();
            });
    summary.exec();
    // chosen stays empty when the summary closes without a device being picked.
    if (chosen.isEmpty() || AppClosing())
        return;
    // A label the picker does not offer is shown directly, as in prepare.
    const int at = Pruefling->findText(chosen);
    if (at >= 0)
        Pruefling->setCurrentIndex(at);
    else
        showDevice(chosen);
}

void TFOKELMDetail::DetailchartClickAxis(KelmChart* chart, QCPAxis* axis, QMouseEvent* event)
{
    // Does nothing once the axis window is gone, since m_axisWindow is a guarded pointer.
    if (!AppClosing() && m_axisWindow)
        m_axisWindow->openForClick(chart, axis, event);
}
