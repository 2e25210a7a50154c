/*
 * Carries out the operator's actions on the status window. Each action first checks that the
 * controller is online, sends the parameter command P once, checks run state and order, and only
 * then sends its command through the station. The manual settings live here in m_settings and are
 * announced by settingsChanged. Database errors are caught and passed to the station instead of
 * escaping.
 */
#include "runcontrol.h"

#include "orderstore.h"
#include "strandstation.h"
#include "udmkelm.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"

#include <exception>

// Until an order is picked, the manual settings start from the strand configuration.
RunControl::RunControl(StrandStation& station, QObject* parent)
    : QObject(parent), m_station(station)
{
    const StrandConfig& c = station.config();
    m_settings.generator = c.generator;
    m_settings.setTemperature = c.setTemperature;
    m_settings.setVoltage = c.setVoltage;
    m_settings.maxCurrent = c.maxCurrent;
    m_settings.maxCurrentTotal = c.maxCurrentTotal;
}

QStringList RunControl::RefreshOrderList()
{
    OrderStore* store = m_station.store();
    if (!store)
        return {};
    // A database failure is reported to the station and yields an empty list, the same as a
    // missing store does.
    try {
        return store->orderNumbers();
    } catch (const std::exception& e) {
        m_station.databaseFailed(QString::fromStdString(e.what()));
        return {};
    }
}

bool RunControl::findPickedOrder(TAuftragskopf& h)
{
    OrderStore* store = m_station.store();
    try {
        return store && store->FindOrderByNumber(m_station.pickerText(), h);
    } catch (const std::exception& e) {
        m_station.databaseFailed(QString::fromStdString(e.what()));
        return false;
    }
}

void RunControl::OnOrderSelected()
{
    TAuftragskopf& h = m_station.header();
    // Only runs while no order is loaded; the order named by the picker's text is read into the
    // station's header.
    if (h.AUFTRAGKEY != 0 || !findPickedOrder(h))
        return;
    const bool module = m_station.config().moduleStation;
    QString rejection;
    // The first matching reason wins. A station that is not a module station refuses orders of two
    // or more elements before the status is looked at, and an unreleased order (status 0) skips
    // the strand check and is refused as not released.
    if (!module && h.ANZ_ELEMENTE >= 2)
        rejection = QStringLiteral(
            "Der gewählte Auftrag kann nur<BR>auf einem Modulmessplatz ausgeführt werden");
    else if (module && h.GeneratorIndex > 1)
        rejection = QStringLiteral(
            "Der gewählte Auftrag kann nicht<BR>auf einem Modulmessplatz ausgeführt werden");
    else if (h.StatusIndex != 0 && !h.STRANG.trimmed().isEmpty() &&
             h.STRANG.trimmed() != m_station.config().Identifier)
        rejection = "Auftrag ist für " + h.STRANG + " vorgesehen";
    else if (h.StatusIndex == 7 || h.StatusIndex == 8)
        rejection = QStringLiteral("Auftrag beendet ");
    else if (h.StatusIndex == 0)
        rejection = QStringLiteral("Auftrag nicht freigeben ");
    if (rejection.isEmpty()) {
        StrandStation::RecomputeOrderValues(h);
        CopyOrderToSettings();
        return;
    }
    m_station.ShowErrorPanel(rejection);
    m_station.setPickerText(QString());
    m_station.ShowOrder(0);
}

// The JEDEC switch-off and cooling flags go to the station rather than into m_settings; the signal
// lets the controls show the new values.
void RunControl::CopyOrderToSettings()
{
    const TAuftragskopf& h = m_station.header();
    m_settings.generator = h.GeneratorIndex;
    m_settings.setTemperature = h.T_C;
    m_settings.setVoltage = h.U_S;
    m_settings.maxCurrent = h.I_RM_MAX;
    m_settings.maxCurrentTotal = h.I_RM_SUM_MAX;
    m_station.setSwitchOffJedec(h.ABSCHALTEN_JEDEC);
    m_settings.temperatureInSteps = h.TEMP_IN_STUFEN;
    m_settings.regulateDutTemperature = h.TEMP_KORREKTUR;
    m_settings.voltageWhenTemperature = h.SPANNUNG_WENN_TEMP;
    m_settings.voltageRamp = h.SPANNUNGSRAMPE;
    m_settings.rampValue = h.SPANNUNGSRAMPE_V_S;
    m_station.setCoolOnStop(h.KUEHLEN_AM_ENDE);
    emit settingsChanged();
}

void RunControl::SendParameters()
{
    // The flag is cleared only by the two check-box handlers, so P goes out once until one of them
    // changes a value.
    if (!m_station.checkOnline() || m_parametersSent)
        return;
    m_parametersSent = true;
    m_station.SendCommand(parameterCommand(m_station.config(), m_station.coolOnStop()));
}

void RunControl::coolOnStopClicked(bool checked)
{
    m_station.setCoolOnStop(checked);
    m_parametersSent = false;
    SendParameters();
}

void RunControl::switchOffJedecClicked(bool checked)
{
    m_station.setSwitchOffJedec(checked);
    m_parametersSent = false;
    SendParameters();
}

void RunControl::StartOrder()
{
    if (!m_station.checkOnline())
        return;
    SendParameters();
    TAuftragskopf& h = m_station.header();
    if (m_station.RunState() != 0) {
        m_station.ShowErrorPanel("Auftrag " + h.MESSNR + " noch in Bearbeitung");
        return;
    }
    if (!findPickedOrder(h)) {
        m_station.ShowErrorPanel(QStringLiteral("Auftrag nicht gefunden"));
        return;
    }
    StrandStation::RecomputeOrderValues(h);
    // An order that has not run yet starts with its whole run time.
    if (h.StatusIndex < 2)
        h.RESTLAUFZEIT = h.DAUER_GESAMT_STD;
    // A 1000 h order with status 0 or 1 starts with RESTLAUFZEIT 1000, which the start command
    // sends as 3600000 seconds.
    m_station.SendCommand(startCommand(h, m_station.config(), m_station.coolOnStop()));
}

void RunControl::ContinueOrder()
{
    if (!m_station.checkOnline())
        return;
    SendParameters();
    const int r = m_station.RunState();
    // Continues only with an order number shown and run state 2 to 5; states 0, 1 and 6 get the
    // still-in-progress message.
    if (!m_station.orderNumberField().isEmpty() && r > 1 && r != 6) {
        CopyOrderToSettings();
        m_station.SendCommand(continueCommand());
        return;
    }
    m_station.ShowErrorPanel("Auftrag " + m_station.orderNumberField() + " noch in Bearbeitung");
}

void RunControl::SignOffOrder()
{
    if (!m_station.checkOnline())
        return;
    SendParameters();
    if (m_station.orderNumberField().isEmpty()) {
        m_station.ShowErrorPanel(QStringLiteral("Kein Auftrag in Bearbeitung"));
        return;
    }
    // Ends the order only when every record the controller holds is in the database.
    if (m_station.fetchRemainingRecords())
        m_station.SendCommand(signOffCommand());
}

void RunControl::StopNow()
{
    if (!m_station.checkOnline())
        return;
    SendParameters();
    m_station.SendCommand(stopNowCommand());
    // Stopping now clears the JEDEC switch-off and stopping after JEDEC sets it; the signal brings
    // the controls up to date.
    m_station.setSwitchOffJedec(false);
    emit settingsChanged();
}

void RunControl::StopAfterJedec()
{
    if (!m_station.checkOnline())
        return;
    SendParameters();
    m_station.SendCommand(stopAfterJedecCommand(m_station.config()));
    m_station.setSwitchOffJedec(true);
    emit settingsChanged();
}

void RunControl::OnGeneratorChanged(int index)
{
    // On a module station a configuration such as 3 is refused: the setting falls back to 0 and
    // the signal resets the controls.
    if (m_station.config().moduleStation && index > 1) {
        ShowNotice("Generatorkonfiguration \"" + generatorConfigNames().value(index) +
                   "\"<br>wird auf einem Modulmessplatz nicht unterstützt");
        m_settings.generator = 0;
        emit settingsChanged();
        return;
    }
    m_settings.generator = index;
}

void RunControl::ApplyManualSettings()
{
    if (!m_station.checkOnline())
        return;
    SendParameters();
    const int r = m_station.RunState();
    // Refused while the run state is 1 to 3 or while an order is loaded.
    if ((r >= 1 && r <= 3) || m_station.header().AUFTRAGKEY > 0) {
        m_station.ShowErrorPanel("Auftrag " + m_station.orderNumberField() +
                                 "<BR>muss zuerst beendet werden");
        return;
    }
    const StrandConfig& c = m_station.config();
    m_station.SendCommand(
        manualCommand(m_settings, c, m_station.switchOffJedec(), m_station.coolOnStop()));
    // After sending, the picker is cleared and the settings are kept under the strand's
    // identifier, with temperature and voltage written multiplied by 10.
    m_station.setPickerText(QString());
    const QString& s = c.Identifier;
    IniWriteInteger(s, "GenKonfig", m_settings.generator);
    IniWriteFloat(s, "Solltemp", 1, m_settings.setTemperature * 10);
    IniWriteFloat(s, "Sollspannung", 0, m_settings.setVoltage * 10);
    IniWriteFloat(s, "MaxStrom", 0, m_settings.maxCurrent);
    IniWriteFloat(s, "MaxStromGesamt", 0, m_settings.maxCurrentTotal);
    IniClose();
}
