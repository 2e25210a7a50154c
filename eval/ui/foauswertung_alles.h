#pragma once
// The all-curves window: the curves of every device of the current order in one chart, with
// check lists choosing devices and kinds of curve.
#include <QDialog>
#include <QPointer>
#include <array>

class ChartEditor;
class EvalOrder;
class HeaderPanel;
class KelmChart;
class QCPAxis;
class QListWidget;
class QMenu;
class QPushButton;
class TFoSetupAx;
struct AxisSettings;

class TFOKELMAlle : public QDialog
{
    Q_OBJECT
public:
    TFOKELMAlle(EvalOrder& order, TFoSetupAx* axisWindow, ChartEditor* editor,
                QWidget* parent = nullptr);

    // The main window's preparation: side-B flag and axes, then the modal show; the chart
    // is disabled again afterwards, also after an error.
    void ShowPrepared(const AxisSettings& templateBottomAxis);
    void setAxisWindow(TFoSetupAx* axisWindow) { m_axisWindow = axisWindow; }
    void prepare(const AxisSettings& templateBottomAxis);

    void FormShow();
    void ApplyCurveSelection();
    void Button4Click(); // "Alle &ein"
    void Button3Click(); // "Alle &aus"
    void BitBtn2Click();
    void BitBtn3Click();
    void Bearbeiten1Click();
    void AchartClickAxis(KelmChart* chart, QCPAxis* axis, QMouseEvent* event);
    bool sideB() const { return m_sideB; }

    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    HeaderPanel* KopfdatenPanel;
    QListWidget* Kurven;
    QListWidget* Kanaele;
    QPushButton* Button4;
    QPushButton* Button3;
    KelmChart* Achart;
    QMenu* PopupMenu1;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // Ticks of "Kanaele" and "Kurven" for the report variables.
    void reportTicks(std::array<bool, 20>& devices, std::array<bool, 3>& curves) const;

    EvalOrder& m_order;
    QPointer<TFoSetupAx> m_axisWindow;
    QPointer<ChartEditor> m_editor;
    bool m_sideB = false;
    bool m_applying = false;
};
