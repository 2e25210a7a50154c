#pragma once
// A vertical slider with two thumbs: the lower thumb holds the lower bound, the upper thumb
// the upper bound; integer positions, no tick marks.
#include <QWidget>

class RangeSlider : public QWidget
{
    Q_OBJECT
public:
    explicit RangeSlider(QWidget* parent = nullptr);

    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int lowerValue() const { return m_lower; }
    int upperValue() const { return m_upper; }
    void setRange(int minimum, int maximum);
    // Values are kept inside the range and in order.
    void setLowerValue(int value);
    void setUpperValue(int value);

    QSize sizeHint() const override { return QSize(28, 150); }
    // Centre of a thumb in widget coordinates (for tests and the mouse).
    QPoint thumbCentre(bool upper) const;
    int valueAt(int y) const;

signals:
    // After every change of a thumb, by the operator or by a setter.
    void valuesChanged(int lower, int upper);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int yOf(int value) const;
    void moveThumb(bool upper, int value);

    int m_min = 0;
    int m_max = 100;
    int m_lower = 0;
    int m_upper = 100;
    int m_dragging = -1; // -1 none, 0 lower, 1 upper
    bool m_focusUpper = true;
};
