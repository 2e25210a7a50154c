#pragma once
// The keys of one strand's configuration section, read once at window creation and held for
// the lifetime of the process.
#include <QString>

struct StrandConfig {
    QString Identifier; // section name, value of AUFTRAEGE.STRANG
    int left = 1;
    int top = 251;
    int statusFrequency = 5000;   // ms between status polls
    bool moduleStation = true;    // "Modulmessplatz"
    double setTemperature = 20.0; // °C ("Solltemp" / 10)
    double setVoltage = 0;        // V ("Sollspannung" / 10)
    double maxCurrent = 0;        // mA per device
    double maxCurrentTotal = 0;   // mA for the strand
    double jedecTemperature = 50; // °C ("ABschalttemp_JEDEC" / 10)
    double firstStepOffset = 10;  // °C, absolute value / 10
    double temperatureStep = 2;   // °C, absolute value / 10
    int tMaxOffset = 50;
    int tSetRange = 10;
    int tSetConstantAfterS = 30;
    int tMinDeviation = 20;
    int tCheckDeviationMin = 360;
    int generator = 0; // preselected generator configuration after the "GenKonfig" rule
    int timeoutMs = 5000;
    int restTemperature = 20; // whole °C
    QString host;
    QString port = "1209";
    int serialNumber = 5190;

    // Reads the strand's section in the order the window creation reads it; missing keys are
    // written back with their defaults.
    static StrandConfig load(const QString& identifier);
    // "127.0.0." followed by the identifier's last character.
    static QString defaultHost(const QString& identifier);
    // Only the low 8 bits count; a module station accepts 0 and 1 only.
    static int generatorRule(int stored, bool moduleStation);
    // "Port" as a number; a text that is no port from 1 to 65535 gives the default 1209.
    quint16 portNumber() const;
};
