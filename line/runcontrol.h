#pragma once
// What the operator does on a strand, without widgets: picking, starting, continuing, signing
// off and stopping an order, and driving the strand by hand. The window forwards its clicks
// here and shows the settings this object holds.
#include "linecommands.h"

#include <QObject>
#include <QStringList>

class StrandStation;

class RunControl : public QObject
{
    Q_OBJECT
public:
    explicit RunControl(StrandStation& station, QObject* parent = nullptr);

    // The manual-settings group; "Kühlen bei STOP" and "Abschalten n. JEDEC" live in the
    // station, which also sends them with S and P.
    const ManualSettings& settings() const { return m_settings; }
    void setSettings(const ManualSettings& settings) { m_settings = settings; }
    bool ParametersSent() const { return m_parametersSent; }

    // The order numbers for the picker, read again from the database; empty without one.
    QStringList RefreshOrderList();
    void OnOrderSelected();
    void CopyOrderToSettings();
    void SendParameters();
    // Operator clicks on the two stop check boxes.
    void coolOnStopClicked(bool checked);
    void switchOffJedecClicked(bool checked);
    void StartOrder();
    void ContinueOrder();
    void SignOffOrder();
    void StopNow();
    void StopAfterJedec();

    void OnGeneratorChanged(int index);
    void ApplyManualSettings();

signals:
    // The settings or a stop check box were changed by program; the window shows them again.
    void settingsChanged();

private:
    // The order named in the picker, into h; false when there is none (database errors logged).
    bool findPickedOrder(TAuftragskopf& h);

    StrandStation& m_station;
    ManualSettings m_settings;
    bool m_parametersSent = false;
};
