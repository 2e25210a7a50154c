/*
 * A two-thumb vertical slider over an integer range: setters, mouse and keys all go through
 * moveThumb, which clamps a value into the range and keeps it from passing the other thumb, then
 * repaints and emits valuesChanged only when a thumb really moved. yOf and valueAt convert between
 * values and pixel rows with the maximum at the top, and paintEvent uses yOf for the groove, the
 * chosen band and both thumbs.
 */
#include "rangeslider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace
{
constexpr int kThumbHeight = 10;
// Half a thumb plus one pixel, so a thumb at either end of the range stays fully inside the
// widget.
constexpr int kMargin = kThumbHeight / 2 + 1;
} // namespace

RangeSlider::RangeSlider(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void RangeSlider::setRange(int minimum, int maximum)
{
    // Reversed bounds are swapped; both thumbs are then clamped into the new range, and a signal
    // goes out only if one of them moved.
    if (maximum < minimum)
        std::swap(minimum, maximum);
    m_min = minimum;
    m_max = maximum;
    const int lower = qBound(m_min, m_lower, m_max);
    const int upper = qBound(m_min, m_upper, m_max);
    const bool changed = lower != m_lower || upper != m_upper;
    m_lower = lower;
    m_upper = upper;
    update();
    if (changed)
        emit valuesChanged(m_lower, m_upper);
}

void RangeSlider::setLowerValue(int value)
{
    moveThumb(false, value);
}

void RangeSlider::setUpperValue(int value)
{
    moveThumb(true, value);
}

void RangeSlider::moveThumb(bool upper, int value)
{
    value = qBound(m_min, value, m_max);
    // The upper thumb may not go below the lower one and the lower not above the upper, so both
    // may sit on one value.
    if (upper) {
        value = qMax(value, m_lower);
        if (value == m_upper)
            return;
        m_upper = value;
    } else {
        value = qMin(value, m_upper);
        if (value == m_lower)
            return;
        m_lower = value;
    }
    update();
    emit valuesChanged(m_lower, m_upper);
}

int RangeSlider::yOf(int value) const
{
    const int span = qMax(1, height() - 2 * kMargin);
    // An empty range puts every value at the bottom row.
    if (m_max == m_min)
        return kMargin + span;
    // Example: height 150, range 0..100 gives span 138, and value 25 gives 6 + 75*138/100 = 109;
    // the 64-bit product keeps wide ranges from overflowing.
    return kMargin + int(qint64(m_max - value) * span / (qint64(m_max) - m_min));
}

int RangeSlider::valueAt(int y) const
{
    const int span = qMax(1, height() - 2 * kMargin);
    const double f = double(qBound(0, y - kMargin, span)) / span;
    // Inverse of yOf with rounding: y 109 gives f = 103/138, 74.64 rounds to 75, value 100 - 75 =
    // 25; rows in the margins clamp to the ends.
    return m_max - int(qRound64(f * (double(m_max) - m_min)));
}

QPoint RangeSlider::thumbCentre(bool upper) const
{
    return QPoint(width() / 2, yOf(upper ? m_upper : m_lower));
}

void RangeSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const int cx = width() / 2;
    const QRect groove(cx - 2, kMargin, 4, height() - 2 * kMargin);
    p.fillRect(groove, pal.color(QPalette::Mid));
    const QRect chosen(cx - 2, yOf(m_upper), 4, yOf(m_lower) - yOf(m_upper));
    p.fillRect(chosen, pal.color(isEnabled() ? QPalette::Highlight : QPalette::Dark));
    for (bool upper : {false, true}) {
        const QRect thumb(2, yOf(upper ? m_upper : m_lower) - kThumbHeight / 2, width() - 4,
                          kThumbHeight);
        p.setPen(pal.color(QPalette::Shadow));
        p.setBrush(pal.color(QPalette::Button));
        p.drawRoundedRect(thumb, 2, 2);
        if (hasFocus() && upper == m_focusUpper)
            p.fillRect(thumb.adjusted(3, 3, -3, -3), pal.color(QPalette::Highlight));
    }
}

void RangeSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int y = event->pos().y();
    const int du = std::abs(y - yOf(m_upper));
    const int dl = std::abs(y - yOf(m_lower));
    // Thumbs on top of each other: above them the upper one, below the lower one.
    bool upper = du < dl || (du == dl && y <= yOf(m_upper));
    // Remembers which thumb the drag moves and gives that thumb the keyboard focus; the press
    // itself already jumps it to the click.
    m_dragging = upper ? 1 : 0;
    m_focusUpper = upper;
    moveThumb(upper, valueAt(y));
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging >= 0)
        moveThumb(m_dragging == 1, valueAt(event->pos().y()));
}

void RangeSlider::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = -1;
}

void RangeSlider::keyPressEvent(QKeyEvent* event)
{
    // One hundredth of the range per key press, at least 1: range 0..1000 steps by 10, range 0..50
    // by 1.
    const int step = qMax(1, (m_max - m_min) / 100);
    switch (event->key()) {
    case Qt::Key_Up:
        moveThumb(m_focusUpper, (m_focusUpper ? m_upper : m_lower) + step);
        break;
    case Qt::Key_Down:
        moveThumb(m_focusUpper, (m_focusUpper ? m_upper : m_lower) - step);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        QWidget::keyPressEvent(event);
        return;
    // Space switches which thumb the arrow keys move.
    case Qt::Key_Space:
        m_focusUpper = !m_focusUpper;
        update();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
}
