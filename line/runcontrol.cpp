#include "runcontrol.h"

#include "orderstore.h"
#include "strandstation.h"
#include "udmkelm.h"
#include "vxlib_ini.h"
#include "vxlib_logging.h"
#include "vxlib_notify.h"

#include <exception>

RunControl::RunControl(StrandStation& station, QObject* parent) : QObject(parent), station_(station)
{
    const StrandConfig& c = station.Config();
    settings_.Generator = c.Generator;
    settings_.SetTemperature = c.SetTemperature;
    settings_.SetVoltage = c.SetVoltage;
    settings_.MaxCurrent = c.MaxCurrent;
    settings_.MaxCurrentTotal = c.MaxCurrentTotal;
}

QStringList RunControl::RefreshOrderList()
{
    OrderStore* store = station_.Store();
    if (!store)
        return {};
    try {
        return store->OrderNumbers();
    } catch (const std::exception& e) {
        WriteLog("DB", QString::fromStdString(e.what()));
        return {};
    }
}

bool RunControl::FindPickedOrder(TAuftragskopf& h)
{
    OrderStore* store = station_.Store();
    try {
        return store && store->FindOrderByNumber(station_.PickerText(), h);
    } catch (const std::exception& e) {
        WriteLog("DB", QString::fromStdString(e.what()));
        return false;
    }
}

void RunControl::OnOrderSelected()
{
    TAuftragskopf& h = station_.Header();
    if (h.AUFTRAGKEY != 0 || !FindPickedOrder(h))
        return;
    const bool module = station_.Config().ModuleStation;
    QString rejection;
    if (!module && h.ANZ_ELEMENTE >= 2)
        rejection = QStringLiteral(
            "Der gewählte Auftrag kann nur<BR>auf einem Modulmessplatz ausgeführt werden");
    else if (module && h.GeneratorIndex > 1)
        rejection = QStringLiteral(
            "Der gewählte Auftrag kann nicht<BR>auf einem Modulmessplatz ausgeführt werden");
    else if (h.StatusIndex != 0 && !h.STRANG.trimmed().isEmpty() &&
             h.STRANG.trimmed() != station_.Config().Identifier)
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
    station_.ShowErrorPanel(rejection);
    station_.SetPickerText(QString());
    station_.ShowOrder(0);
}

void RunControl::CopyOrderToSettings()
{
    const TAuftragskopf& h = station_.Header();
    settings_.Generator = h.GeneratorIndex;
    settings_.SetTemperature = h.T_C;
    settings_.SetVoltage = h.U_S;
    settings_.MaxCurrent = h.I_RM_MAX;
    settings_.MaxCurrentTotal = h.I_RM_SUM_MAX;
    station_.SetSwitchOffJedec(h.ABSCHALTEN_JEDEC);
    settings_.TemperatureInSteps = h.TEMP_IN_STUFEN;
    settings_.RegulateDutTemperature = h.TEMP_KORREKTUR;
    settings_.VoltageWhenTemperature = h.SPANNUNG_WENN_TEMP;
    settings_.VoltageRamp = h.SPANNUNGSRAMPE;
    settings_.RampValue = h.SPANNUNGSRAMPE_V_S;
    station_.SetCoolOnStop(h.KUEHLEN_AM_ENDE);
    emit settingsChanged();
}

void RunControl::SendParameters()
{
    if (!station_.CheckOnline() || parametersSent_)
        return;
    parametersSent_ = true;
    station_.SendCommand(ParameterCommand(station_.Config(), station_.CoolOnStop()));
}

void RunControl::CoolOnStopClicked(bool checked)
{
    station_.SetCoolOnStop(checked);
    parametersSent_ = false;
    SendParameters();
}

void RunControl::SwitchOffJedecClicked(bool checked)
{
    station_.SetSwitchOffJedec(checked);
    parametersSent_ = false;
    SendParameters();
}

void RunControl::StartOrder()
{
    if (!station_.CheckOnline())
        return;
    SendParameters();
    TAuftragskopf& h = station_.Header();
    if (station_.RunState() != 0) {
        station_.ShowErrorPanel("Auftrag " + h.MESSNR + " noch in Bearbeitung");
        return;
    }
    if (!FindPickedOrder(h)) {
        station_.ShowErrorPanel(QStringLiteral("Auftrag nicht gefunden"));
        return;
    }
    StrandStation::RecomputeOrderValues(h);
    // An order that has not run yet starts with its whole run time.
    if (h.StatusIndex < 2)
        h.RESTLAUFZEIT = h.DAUER_GESAMT_STD;
    station_.SendCommand(StartCommand(h, station_.Config(), station_.CoolOnStop()));
}

void RunControl::ContinueOrder()
{
    if (!station_.CheckOnline())
        return;
    SendParameters();
    const int r = station_.RunState();
    if (!station_.OrderNumberField().isEmpty() && r > 1 && r != 6) {
        CopyOrderToSettings();
        station_.SendCommand(ContinueCommand());
        return;
    }
    station_.ShowErrorPanel("Auftrag " + station_.OrderNumberField() + " noch in Bearbeitung");
}

void RunControl::SignOffOrder()
{
    if (!station_.CheckOnline())
        return;
    SendParameters();
    if (station_.OrderNumberField().isEmpty()) {
        station_.ShowErrorPanel(QStringLiteral("Kein Auftrag in Bearbeitung"));
        return;
    }
    // Ends the order only when every record the controller holds is in the database.
    if (station_.FetchRemainingRecords())
        station_.SendCommand(SignOffCommand());
}

void RunControl::StopNow()
{
    if (!station_.CheckOnline())
        return;
    SendParameters();
    station_.SendCommand(StopNowCommand());
    station_.SetSwitchOffJedec(false);
    emit settingsChanged();
}

void RunControl::StopAfterJedec()
{
    if (!station_.CheckOnline())
        return;
    SendParameters();
    station_.SendCommand(StopAfterJedecCommand(station_.Config()));
    station_.SetSwitchOffJedec(true);
    emit settingsChanged();
}

void RunControl::OnGeneratorChanged(int index)
{
    if (station_.Config().ModuleStation && index > 1) {
        ShowNotice("Generatorkonfiguration \"" + GeneratorConfigNames().value(index) +
                   "\"<br>wird auf einem Modulmessplatz nicht unterstützt");
        settings_.Generator = 0;
        emit settingsChanged();
        return;
    }
    settings_.Generator = index;
}

void RunControl::ApplyManualSettings()
{
    if (!station_.CheckOnline())
        return;
    SendParameters();
    const int r = station_.RunState();
    if ((r >= 1 && r <= 3) || station_.Header().AUFTRAGKEY > 0) {
        station_.ShowErrorPanel("Auftrag " + station_.OrderNumberField() +
                                "<BR>muss zuerst beendet werden");
        return;
    }
    const StrandConfig& c = station_.Config();
    station_.SendCommand(
        ManualCommand(settings_, c, station_.SwitchOffJedec(), station_.CoolOnStop()));
    station_.SetPickerText(QString());
    const QString& s = c.Identifier;
    IniWriteInteger(s, "GenKonfig", settings_.Generator);
    IniWriteFloat(s, "Solltemp", 1, settings_.SetTemperature * 10);
    IniWriteFloat(s, "Sollspannung", 0, settings_.SetVoltage * 10);
    IniWriteFloat(s, "MaxStrom", 0, settings_.MaxCurrent);
    IniWriteFloat(s, "MaxStromGesamt", 0, settings_.MaxCurrentTotal);
    IniClose();
}
