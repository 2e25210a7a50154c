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
    void SetStore(OrderStore* store);
    StrandStation* Station() const { return station_; }
    RunControl* Control() const { return control_; }
    const AnlagenstatusControls& Controls() const { return ui_; }
    QString CaptionText() const;

    void ShowErrorPanel(const QString& message);
    void RefreshStatusLabel();
    void RefreshEnabling();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClose();
    void Bind();
    void ShowLiveValues(const PlantStatus& status);
    void RefreshOrderDisplay();
    void RefreshSettingsControls();
    void TakeSettingsFromControls();
    void RefreshOrderList();

    AnlagenstatusControls ui_;
    StrandStation* station_ = nullptr;
    RunControl* control_ = nullptr;
    QTimer errorPanelTimer_;
    bool closed_ = false;
};
