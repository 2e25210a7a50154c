/*
 * A tool dialog that edits one vertical axis of a KelmChart. prepare copies the axis settings into
 * the fields and the two-thumb slider with m_busy set, so the field handlers ignore those changes;
 * afterwards any edit restarts a 500 ms timer whose run calls apply, which writes the fields back
 * to the chart, calls the callback and replots. Slider and bound fields mirror each other, and a
 * manual change of either switches automatic scaling off. The window is shown modally through
 * ShowAxisSetup or openForClick.
 */
#include "ufosetupax.h"

#include "chartlayout.h"
#include "formatspinbox.h"
#include "kelmchart.h"
#include "rangeslider.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>

TFoSetupAx::TFoSetupAx(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FoSetupAx"));
    // Fixed size, matching the Width and Height that placementFor uses to keep the window inside
    // the work area.
    setFixedSize(Width, Height);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(3);

    grid->addWidget(new QLabel(QStringLiteral("Format")), 0, 0, 1, 2);
    EdForm = new QLineEdit;
    EdForm->setObjectName(QStringLiteral("EdForm"));
    grid->addWidget(EdForm, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Skalenwert")), 2, 0, 1, 2);

    EDSkalenwerte = new RangeSlider;
    EDSkalenwerte->setObjectName(QStringLiteral("EDSkalenwerte"));
    grid->addWidget(EDSkalenwerte, 3, 0, 5, 1);
    EdHigh = new FormatSpinBox;
    EdHigh->setObjectName(QStringLiteral("EdHigh"));
    EdHigh->setRange(-1e9, 1e9);
    grid->addWidget(EdHigh, 3, 1);
    grid->setRowStretch(4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ticks")), 5, 1);
    EDInc = new FormatSpinBox;
    EDInc->setObjectName(QStringLiteral("EDInc"));
    EDInc->setRange(0, 1e9);
    EDInc->setFormat(QStringLiteral(",0.00"));
    grid->addWidget(EDInc, 6, 1);
    EdNull = new FormatSpinBox;
    EdNull->setObjectName(QStringLiteral("EdNull"));
    EdNull->setRange(-10000, 50000);
    grid->addWidget(EdNull, 7, 1, Qt::AlignBottom);

    Checkauto = new QCheckBox(QStringLiteral("automatisch"));
    Checkauto->setObjectName(QStringLiteral("Checkauto"));
    grid->addWidget(Checkauto, 8, 0, 1, 2);
    BitBtn2 = new QPushButton(QStringLiteral("   zurück"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    grid->addWidget(BitBtn2, 9, 0, 1, 2);

    // The timer repeats, so each run stops it explicitly, and restartTimer's stop and start make
    // the half second count from the last edit.
    changeTimer.setInterval(500);
    changeTimer.setSingleShot(false);
    connect(&changeTimer, &QTimer::timeout, this, &TFoSetupAx::changeTimerTimer);
    connect(EdForm, &QLineEdit::textChanged, this, &TFoSetupAx::EdChange);
    connect(EDInc, &QDoubleSpinBox::valueChanged, this, &TFoSetupAx::EdChange);
    connect(Checkauto, &QCheckBox::toggled, this, &TFoSetupAx::EdChange);
    connect(EDSkalenwerte, &RangeSlider::valuesChanged, this, &TFoSetupAx::EDSkalenWerteChange);
    connect(EdHigh, &QDoubleSpinBox::valueChanged, this, &TFoSetupAx::EdHighNullChange);
    connect(EdNull, &QDoubleSpinBox::valueChanged, this, &TFoSetupAx::EdHighNullChange);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
}

QPoint TFoSetupAx::placementFor(KelmChart* chart, QCPAxis* axis, const QPoint& click) const
{
    QScreen* screen = QGuiApplication::screenAt(click);
    // The screen at the click comes first, then the chart's screen, then the primary one; with
    // none at all a 1920x1080 area is assumed.
    if (!screen)
        screen = chart ? chart->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // The right-hand axis is told apart by comparing with the chart's yAxis2.
    const bool right = chart && axis == chart->yAxis2;
    return ChartLayout::axisWindowPosition(click, right, QSize(Width, Height), work);
}

void TFoSetupAx::prepare(KelmChart* chart, QCPAxis* axis, int left, int top,
                         std::function<void()> callback)
{
    m_skip = true;
    m_busy = true;
    const AxisSide side = chart->sideOf(axis);
    AxisSettings s = chart->axisSettings(side);
    EdForm->setText(s.format);
    EdNull->setFormat(s.format);
    EdHigh->setFormat(s.format);
    EdNull->setValue(s.minimum);
    EdHigh->setValue(s.maximum);
    // The slider covers 0 to twice the maximum: maximum 40 and minimum 10 give range 0..80 with
    // thumbs at 40 and 10.
    EDSkalenwerte->setRange(0, int(std::lround(s.maximum * 2)));
    // Upper thumb set before the lower, since moveThumb never lets the lower thumb pass the
    // current upper one.
    EDSkalenwerte->setUpperValue(int(std::lround(s.maximum)));
    EDSkalenwerte->setLowerValue(int(std::lround(s.minimum)));
    // A zero increment is replaced by the chart's automatic one, and that value is stored in the
    // chart as well.
    if (s.increment == 0) {
        s.increment = chart->automaticIncrement(side);
        chart->setAxisSettings(side, s);
    }
    EDInc->setValue(s.increment);
    Checkauto->setChecked(s.automatic);
    setWindowTitle(s.title);
    m_busy = false;
    move(left, top);
    m_chart = chart;
    m_axis = axis;
    m_callback = std::move(callback);
    m_skip = false;
}

void TFoSetupAx::ShowAxisSetup(KelmChart* chart, QCPAxis* axis, int left, int top,
                               std::function<void()> callback)
{
    prepare(chart, axis, left, top, std::move(callback));
    exec();
    // Stopped once exec returns, so no edit is applied after closing; hideEvent has already
    // applied a pending one.
    changeTimer.stop();
}

bool TFoSetupAx::openForClick(KelmChart* chart, QCPAxis* axis, QMouseEvent* event)
{
    if (!KelmChart::isVerticalAxisClick(chart, axis, event))
        return false;
    const QPoint at = placementFor(chart, axis, event->globalPosition().toPoint());
    ShowAxisSetup(chart, axis, at.x(), at.y());
    return true;
}

void TFoSetupAx::restartTimer()
{
    changeTimer.stop();
    changeTimer.start();
}

void TFoSetupAx::EdChange()
{
    restartTimer();
}

void TFoSetupAx::EDSkalenWerteChange()
{
    if (m_busy)
        return;
    // Dragging the slider copies its thumbs into the bound fields; m_busy keeps their valueChanged
    // from coming back through EdHighNullChange.
    m_busy = true;
    Checkauto->setChecked(false);
    EdNull->setValue(EDSkalenwerte->lowerValue());
    EdHigh->setValue(EDSkalenwerte->upperValue());
    restartTimer();
    m_busy = false;
}

void TFoSetupAx::EdHighNullChange()
{
    if (m_busy)
        return;
    m_busy = true;
    Checkauto->setChecked(false);
    const int low = int(std::lround(EdNull->value()));
    const int high = int(std::lround(EdHigh->value()));
    // Bounds typed outside the slider widen its range first: maximum 120 on a 0..80 slider makes
    // it 0..120 before the thumbs move.
    if (low < EDSkalenwerte->minimum())
        EDSkalenwerte->setRange(low, EDSkalenwerte->maximum());
    if (high > EDSkalenwerte->maximum())
        EDSkalenwerte->setRange(EDSkalenwerte->minimum(), high);
    EDSkalenwerte->setUpperValue(high);
    EDSkalenwerte->setLowerValue(low);
    restartTimer();
    m_busy = false;
}

void TFoSetupAx::changeTimerTimer()
{
    changeTimer.stop();
    if (m_skip) {
        m_skip = false;
        return;
    }
    // A run after the window has been hidden does nothing.
    if (!isVisible())
        return;
    apply();
    QApplication::processEvents();
}

void TFoSetupAx::hideEvent(QHideEvent* event)
{
    // An edit still waiting for its half second is applied when the window closes, not lost.
    if (changeTimer.isActive()) {
        changeTimer.stop();
        if (!m_skip)
            apply();
    }
    QDialog::hideEvent(event);
}

void TFoSetupAx::apply()
{
    if (!m_chart || !m_axis)
        return;
    const AxisSide side = m_chart->sideOf(m_axis);
    AxisSettings s = m_chart->axisSettings(side);
    s.format = EdForm->text();
    s.increment = EDInc->value();
    s.automatic = Checkauto->isChecked();
    if (s.automatic) {
        m_chart->setAxisSettings(side, s);
        // The computed range is shown, not taken as the operator's entry: otherwise the
        // field handlers would switch "automatisch" off again and fix the range.
        m_busy = true;
        const AxisSettings now = m_chart->axisSettings(side);
        EdNull->setValue(now.minimum);
        EdHigh->setValue(now.maximum);
        m_busy = false;
    } else {
        // The bounds are sorted, so reversed entries still give an ordered range: lower field 50
        // and upper 10 give 10..50.
        s.minimum = std::min(EdNull->value(), EdHigh->value());
        s.maximum = std::max(EdNull->value(), EdHigh->value());
        m_chart->setAxisSettings(side, s);
    }
    // The callback runs after the settings are stored and before the replot.
    if (m_callback)
        m_callback();
    m_chart->replot();
}
