#pragma once
// The detail window: the curves of one device of the current order in one large chart, opened
// by a double click on a position chart of the main window.
#include <QDialog>
#include <QPointer>
#include <functional>

class ChartEditor;
class EvalOrder;
class HeaderPanel;
class KelmChart;
class QCPAxis;
class QComboBox;
class QMenu;
class QPushButton;
class SeriesListBox;
class TFoSetupAx;

class TFOKELMDetail : public QDialog
{
    Q_OBJECT
public:
    TFOKELMDetail(EvalOrder& order, TFoSetupAx* axisWindow, ChartEditor* editor,
                  QWidget* parent = nullptr);

    // The hand-over from a double click on a position chart: prepares, shows modally and
    // cleans up, also when something fails on the way.
    void HandOver(KelmChart* clicked);
    // Steps before the modal show, and the clean-up after it (tests call them one by one).
    void setAxisWindow(TFoSetupAx* axisWindow) { m_axisWindow = axisWindow; }
    void prepare(KelmChart* clicked);
    void cleanUp();

    void PrueflingChange();
    void FormShow();
    void BitBtn2Click();
    void BitBtn3Click();
    void Bearbeiten1Click();
    // "Prüflingsübersicht" of the context menu; a chosen device is shown here.
    void showDeviceSummary();
    void setExportDirectorySource(std::function<QString()> source)
    {
        m_exportDirectory = std::move(source);
    }
    void DetailchartClickAxis(KelmChart* chart, QCPAxis* axis, QMouseEvent* event);
    // Device whose curves are shown.
    QString label() const { return m_label; }

    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QComboBox* Pruefling;
    HeaderPanel* Kopfdaten;
    SeriesListBox* ChartListBox1;
    KelmChart* Detailchart;
    QMenu* PopupMenu1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDevice(const QString& label);

    EvalOrder& m_order;
    QPointer<TFoSetupAx> m_axisWindow;
    QPointer<ChartEditor> m_editor;
    QString m_label;
    std::function<QString()> m_exportDirectory;
};
