#pragma once
// The evaluation main window: order picker and header, twenty position charts and the voltage
// chart of the chosen order, series lists, chart editor, axis window, and the buttons that
// open the other windows, the reports and the export.
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>

class ChartEditor;
class EvalOrder;
class HeaderPanel;
class KelmChart;
class OrderPicker;
class QCPAxis;
class QMenu;
class QAction;
class QPushButton;
class SeriesListBox;
class TFoRohdatenansicht;
class TFoSetupAx;
class TFOKELMAlle;
class TFOKELMDetail;

class TFOKELMAuswertung : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFOKELMAuswertung(EvalOrder& order, QWidget* parent = nullptr);
    ~TFOKELMAuswertung() override;

    // The secondary windows, made by the program after this one.
    void setWindows(TFOKELMAlle* all, TFOKELMDetail* detail, TFoRohdatenansicht* raw,
                    TFoSetupAx* axis);

    EvalOrder& order() const { return m_order; }
    QString exportDirectory() const { return m_exportDirectory; }
    KelmChart* Chart1a() const { return m_charts[0]; }
    KelmChart* SpannungChart() const { return m_voltage; }
    // Position chart by device label ("07B").
    KelmChart* positionChart(const QString& label) const;
    const std::array<KelmChart*, 20>& positionCharts() const { return m_charts; }

    void LookupAuftragSelectionChange();
    void LoadOrder();
    void ScaleAxes();
    void SetupPositionChart(KelmChart* chart, bool visible, const QString& label, int top,
                            int left, int width, int height);
    void RefreshAllCharts();
    void ApplyTemplateToCharts();
    void CloseEvaluation();
    void chartDblClick(KelmChart* chart);
    void chartClickAxis(KelmChart* chart, QCPAxis* axis, QMouseEvent* event);
    // The axis window's work for a clicked axis once it has been placed and closed.
    void axisWindowClosed(KelmChart* chart, QCPAxis* axis);
    void Bearbeiten1Click();
    // "Prüflingsübersicht": the device summary of the order; a chosen device opens in the
    // detail window.
    void showDeviceSummary();
    void ChartEditor1Close();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click(); // "Excelexport"
    void setAutoRefresh(bool on);
    bool autoRefresh() const { return m_autoRefresh.isActive(); }

    QPushButton* BitBtn1;
    QPushButton* BitBtn6;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn5;
    QPushButton* BitBtn7;
    QPushButton* BitBtn4;
    OrderPicker* LookupAuftrag;
    HeaderPanel* KopfdatenPanel;
    SeriesListBox* Spannungchartlistbox;
    SeriesListBox* PrueflingchartListBox;
    QWidget* ChartPanel;
    QMenu* PopupMenu1;
    ChartEditor* ChartEditor1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void layoutCharts();
    // Geometry only, when the chart area changes size.
    void placeCharts();
    void openDetail(KelmChart* chart);
    void showPopup(QWidget* source, const QPoint& globalPos);
    void connectChart(KelmChart* chart);
    void reportError(const QString& text);

    EvalOrder& m_order;
    std::array<KelmChart*, 20> m_charts{};
    KelmChart* m_voltage = nullptr;
    QPointer<TFOKELMAlle> m_all;
    QPointer<TFOKELMDetail> m_detail;
    QPointer<TFoRohdatenansicht> m_raw;
    QPointer<TFoSetupAx> m_axisWindow;
    QWidget* m_popupSource = nullptr;
    QAction* m_autoRefreshAction = nullptr;
    QAction* m_summaryAction = nullptr;
    QTimer m_autoRefresh;
    QString m_exportDirectory;
    bool m_firstActivation = true;
    bool m_pickerAttached = true;
    bool m_loading = false; // the window reads the records itself and draws afterwards
};
