#pragma once
// The plant status window of a strand program: a narrow tool window, one per strand, stacked
// on one screen at the configured positions. It shows what the strand station reports and
// hands the operator's clicks to the station and its run control.
#include "anlagenstatuscontrols.h"

#include <QTimer>
#include <QWidget>

class OrderStore;
class RunControl;
class StrandStation;
struct PlantStatus;
struct StationChange;

class TFoAnlagenstatus : public QWidget
{
    Q_OBJECT
public:
    explicit TFoAnlagenstatus(QWidget* parent = nullptr);
    ~TFoAnlagenstatus() override;

    // Window creation with the program's arguments; false when there is no strand
    // identifier, and the program ends without a word.
    bool FormCreate(const QStringList& arguments);
    // The data module arrives after the window.
    void setStore(OrderStore* store);
    StrandStation* station() const { return m_station; }
    RunControl* control() const { return m_control; }
    const AnlagenstatusControls& controls() const { return m_ui; }
    QString captionText() const;

    void ShowErrorPanel(const QString& message);
    // Draws what the station reports changed, each part once.
    void showChange(const StationChange& change);

signals:
    // The buttons and fields were enabled anew (for observers such as tests).
    void enablingRefreshed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClose();
    void bind();
    void RefreshStatusLabel(const StationChange& change);
    void RefreshEnabling(const StationChange& change);
    void showLiveValues(const PlantStatus& status);
    void refreshOrderDisplay(const StationChange& change);
    void refreshSettingsControls();
    void takeSettingsFromControls();
    void RefreshOrderList();

    AnlagenstatusControls m_ui;
    StrandStation* m_station = nullptr;
    RunControl* m_control = nullptr;
    QTimer m_errorPanelTimer;
    bool m_closed = false;
};
