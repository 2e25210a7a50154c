/*
 * Reads one strand's section of the ini file, named by the identifier, between IniOpen and
 * IniClose, with a default passed to each read. Stored tenths become °C and V. The host falls back
 * to a loopback address, the generator index goes through generatorRule, and the port stays text
 * until portNumber checks it.
 */
#include "strandconfig.h"

#include "vxlib_ini.h"

#include <cmath>

QString StrandConfig::defaultHost(const QString& identifier)
{
    return QStringLiteral("127.0.0.") + identifier.right(1);
}

int StrandConfig::generatorRule(int stored, bool moduleStation)
{
    // Stored 0x103 gives index 3 on a plain station and 0 on a module station; 0x108 gives 8 and
    // therefore 0.
    const int index = stored & 0xFF;
    if (index > 7)
        return 0;
    if (moduleStation && index > 1)
        return 0;
    return index;
}

quint16 StrandConfig::portNumber() const
{
    bool ok = false;
    const uint number = port.trimmed().toUInt(&ok);
    // " 80 " gives 80; "0", "70000" or "abc" give 1209.
    return ok && number >= 1 && number <= 65535 ? quint16(number) : quint16(1209);
}

StrandConfig StrandConfig::load(const QString& identifier)
{
    StrandConfig c;
    const QString& s = identifier;
    c.Identifier = identifier;
    IniOpen();
    c.left = IniReadInteger(s, "left", 1);
    c.top = IniReadInteger(s, "top", 251);
    c.statusFrequency = IniReadInteger(s, "StatusFrequenz", 5000);
    c.moduleStation = IniReadBool(s, "Modulmessplatz", true);
    c.setTemperature = IniReadFloat(s, "Solltemp", 200) / 10.0;
    c.setVoltage = IniReadFloat(s, "Sollspannung", 0) / 10.0;
    c.maxCurrent = IniReadFloat(s, "Maxstrom", 0);
    c.maxCurrentTotal = IniReadFloat(s, "MaxstromGesamt", 0);
    c.jedecTemperature = IniReadFloat(s, "ABschalttemp_JEDEC", 500) / 10.0;
    // fabs makes the stored sign irrelevant: -100 and 100 both give 10.0 °C.
    c.firstStepOffset = std::fabs(IniReadFloat(s, "TempOffset_Stufe1", -100)) / 10.0;
    c.temperatureStep = std::fabs(IniReadFloat(s, "Temp_Stufe", 20)) / 10.0;
    c.tMaxOffset = IniReadInteger(s, "TMax_Offset", 50);
    c.tSetRange = IniReadInteger(s, "TSoll_Range", 10);
    c.tSetConstantAfterS = IniReadInteger(s, "TSoll_Konstantnach_s", 30);
    c.tMinDeviation = IniReadInteger(s, "T_MinAbweichung", 20);
    c.tCheckDeviationMin = IniReadInteger(s, "T_KontrolleAbweichung_m", 360);
    c.generator = generatorRule(IniReadInteger(s, "GenKonfig", 0), c.moduleStation);
    c.timeoutMs = IniReadInteger(s, "Timeout", 5000);
    // Integer division drops the last digit: 205 gives 20 °C.
    c.restTemperature = IniReadInteger(s, "Ruhetemp", 200) / 10;
    c.host = IniReadString(s, "IPAdresse", defaultHost(identifier));
    c.port = IniReadString(s, "Port", "1209");
    c.serialNumber = IniReadInteger(s, "Ser.Nr.", 5190);
    IniClose();
    return c;
}
