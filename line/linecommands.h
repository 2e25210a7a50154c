#pragma once
// Texts of the commands the strand program sends to its plant controller. Values held as
// floating-point numbers are rounded half to even before they are written.
#include <QDateTime>
#include <QString>

struct StrandConfig;
struct TAuftragskopf;

// Nearest integer, halves to the even neighbour; NaN gives 0, values beyond 64 bits saturate.
qint64 RoundHalfEven(double value);

// The controls of the manual-settings group as the command C needs them.
struct ManualSettings {
    int Generator = 0;
    double SetTemperature = 0; // °C
    double SetVoltage = 0;     // V
    double MaxCurrent = 0;     // mA per device
    double MaxCurrentTotal = 0;
    bool TemperatureInSteps = false; // "Temperatur in Stufen anfahren"
    bool VoltageWhenTemperature = false;
    bool VoltageRamp = false;
    double RampValue = 10; // V/s
    bool RegulateDutTemperature = false;
};

QString StatusCommand();
QString ClockCommand(const QDateTime& localNow);
QString RecordCommand(int number);
QString ParameterCommand(const StrandConfig& config, bool coolOnStop);
QString ManualCommand(const ManualSettings& m, const StrandConfig& config, bool switchOffJedec,
                      bool coolOnStop);
QString StartCommand(const TAuftragskopf& header, const StrandConfig& config, bool coolOnStop);
QString ContinueCommand();
QString SignOffCommand();
QString StopNowCommand();
QString StopAfterJedecCommand(const StrandConfig& config);
