#pragma once
// The keys of one strand's configuration section, read once at window creation and held for
// the lifetime of the process.
#include <QString>

struct StrandConfig {
    QString Identifier; // section name, value of AUFTRAEGE.STRANG
    int Left = 1;
    int Top = 251;
    int StatusFrequency = 5000;   // ms between status polls
    bool ModuleStation = true;    // "Modulmessplatz"
    double SetTemperature = 20.0; // °C ("Solltemp" / 10)
    double SetVoltage = 0;        // V ("Sollspannung" / 10)
    double MaxCurrent = 0;        // mA per device
    double MaxCurrentTotal = 0;   // mA for the strand
    double JedecTemperature = 50; // °C ("ABschalttemp_JEDEC" / 10)
    double FirstStepOffset = 10;  // °C, absolute value / 10
    double TemperatureStep = 2;   // °C, absolute value / 10
    int TMaxOffset = 50;
    int TSetRange = 10;
    int TSetConstantAfterS = 30;
    int TMinDeviation = 20;
    int TCheckDeviationMin = 360;
    int Generator = 0; // preselected generator configuration after the "GenKonfig" rule
    int TimeoutMs = 5000;
    int RestTemperature = 20; // whole °C
    QString Host;
    QString Port = "1209";
    int SerialNumber = 5190;

    // Reads the strand's section in the order the window creation reads it; missing keys are
    // written back with their defaults.
    static StrandConfig load(const QString& identifier);
    // "127.0.0." followed by the identifier's last character.
    static QString defaultHost(const QString& identifier);
    // Only the low 8 bits count; a module station accepts 0 and 1 only.
    static int generatorRule(int stored, bool moduleStation);
};
