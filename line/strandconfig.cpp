#include "strandconfig.h"

#include "vxlib_ini.h"

#include <cmath>

QString StrandConfig::defaultHost(const QString& identifier)
{
    return QStringLiteral("127.0.0.") + identifier.right(1);
}

int StrandConfig::generatorRule(int stored, bool moduleStation)
{
    const int index = stored & 0xFF;
    if (index > 7)
        return 0;
    if (moduleStation && index > 1)
        return 0;
    return index;
}

StrandConfig StrandConfig::load(const QString& identifier)
{
    StrandConfig c;
    const QString& s = identifier;
    c.Identifier = identifier;
    IniOpen();
    c.Left = IniReadInteger(s, "left", 1);
    c.Top = IniReadInteger(s, "top", 251);
    c.StatusFrequency = IniReadInteger(s, "StatusFrequenz", 5000);
    c.ModuleStation = IniReadBool(s, "Modulmessplatz", true);
    c.SetTemperature = IniReadFloat(s, "Solltemp", 200) / 10.0;
    c.SetVoltage = IniReadFloat(s, "Sollspannung", 0) / 10.0;
    c.MaxCurrent = IniReadFloat(s, "Maxstrom", 0);
    c.MaxCurrentTotal = IniReadFloat(s, "MaxstromGesamt", 0);
    c.JedecTemperature = IniReadFloat(s, "ABschalttemp_JEDEC", 500) / 10.0;
    c.FirstStepOffset = std::fabs(IniReadFloat(s, "TempOffset_Stufe1", -100)) / 10.0;
    c.TemperatureStep = std::fabs(IniReadFloat(s, "Temp_Stufe", 20)) / 10.0;
    c.TMaxOffset = IniReadInteger(s, "TMax_Offset", 50);
    c.TSetRange = IniReadInteger(s, "TSoll_Range", 10);
    c.TSetConstantAfterS = IniReadInteger(s, "TSoll_Konstantnach_s", 30);
    c.TMinDeviation = IniReadInteger(s, "T_MinAbweichung", 20);
    c.TCheckDeviationMin = IniReadInteger(s, "T_KontrolleAbweichung_m", 360);
    c.Generator = generatorRule(IniReadInteger(s, "GenKonfig", 0), c.ModuleStation);
    c.TimeoutMs = IniReadInteger(s, "Timeout", 5000);
    c.RestTemperature = IniReadInteger(s, "Ruhetemp", 200) / 10;
    c.Host = IniReadString(s, "IPAdresse", defaultHost(identifier));
    c.Port = IniReadString(s, "Port", "1209");
    c.SerialNumber = IniReadInteger(s, "Ser.Nr.", 5190);
    IniClose();
    return c;
}
