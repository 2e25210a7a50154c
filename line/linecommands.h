#pragma once
// Texts of the commands the strand program sends to its plant controller. Values held as
// floating-point numbers are rounded half to even before they are written.
#include <QDateTime>
#include <QString>

struct StrandConfig;
struct TAuftragskopf;

// Nearest integer, halves to the even neighbour; NaN gives 0, values beyond 64 bits saturate.
qint64 roundHalfEven(double value);

// The controls of the manual-settings group as the command C needs them.
struct ManualSettings {
    int generator = 0;
    double setTemperature = 0; // °C
    double setVoltage = 0;     // V
    double maxCurrent = 0;     // mA per device
    double maxCurrentTotal = 0;
    bool temperatureInSteps = false; // "Temperatur in Stufen anfahren"
    bool voltageWhenTemperature = false;
    bool voltageRamp = false;
    double rampValue = 10; // V/s
    bool regulateDutTemperature = false;
};

QString statusCommand();
QString clockCommand(const QDateTime& localNow);
QString recordCommand(int number);
QString parameterCommand(const StrandConfig& config, bool coolOnStop);
QString manualCommand(const ManualSettings& m, const StrandConfig& config, bool switchOffJedec,
                      bool coolOnStop);
QString startCommand(const TAuftragskopf& header, const StrandConfig& config, bool coolOnStop);
QString continueCommand();
QString signOffCommand();
QString stopNowCommand();
QString stopAfterJedecCommand(const StrandConfig& config);

// The rest temperature (0.1 °C) that a P, C or S command carries; -1 for any other command.
int restTemperatureOf(const QString& command);
