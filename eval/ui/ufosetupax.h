#pragma once
// The axis window: edits one vertical axis of a chart (bounds, increment, label format,
// automatic scaling) and applies every change half a second after the last edit, while the
// window is still open, so the chart follows.
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

class FormatSpinBox;
class KelmChart;
class QCheckBox;
class QCPAxis;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class RangeSlider;

class TFoSetupAx : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Width = 150;
    static constexpr int Height = 280;

    explicit TFoSetupAx(QWidget* parent = nullptr);

    // Prepares the window for the axis, places it at (left, top) and shows it modally.
    void ShowAxisSetup(KelmChart* chart, QCPAxis* axis, int left, int top,
                       std::function<void()> callback = {});
    // Placement beside a click on a chart's vertical axis, kept inside the screen's work area.
    QPoint placementFor(KelmChart* chart, QCPAxis* axis, const QPoint& globalClick) const;
    // A left-button click on a vertical axis opens the window beside the click; other clicks
    // open nothing. True when the window was shown (and has closed again).
    bool openForClick(KelmChart* chart, QCPAxis* axis, QMouseEvent* event);
    // The preparation alone (steps before the modal show); used by ShowAxisSetup and tests.
    void prepare(KelmChart* chart, QCPAxis* axis, int left, int top,
                 std::function<void()> callback = {});

    void changeTimerTimer();

    QLineEdit* EdForm;
    RangeSlider* EDSkalenwerte;
    FormatSpinBox* EdHigh;
    FormatSpinBox* EDInc;
    FormatSpinBox* EdNull;
    QCheckBox* Checkauto;
    QPushButton* BitBtn2;
    QTimer changeTimer;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void apply();
    void EdChange();
    void EDSkalenWerteChange();
    void EdHighNullChange();
    void restartTimer();

    QPointer<KelmChart> m_chart;
    QCPAxis* m_axis = nullptr;
    std::function<void()> m_callback;
    bool m_busy = false; // changes the window makes itself
    bool m_skip = false; // first timer run after preparation
};
