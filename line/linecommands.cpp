/*
 * Builds each command as a letter, comma-separated decimal fields and a closing ";". Values the
 * controller takes in tenths are multiplied by 10 and rounded half to even, minutes and hours
 * become seconds, and switches go out as single flag digits. restTemperatureOf reads one field of
 * these texts back.
 */
#include "linecommands.h"

#include "strandconfig.h"
#include "tauftragskopf.h"
#include "vxlib_str.h"

#include <cmath>
#include <limits>

// Clamping before the cast keeps it defined; 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3,
// which is odd, so it gives -2.
qint64 roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    const double lower = std::floor(value);
    const double diff = value - lower;
    double result = lower;
    if (diff > 0.5)
        result = lower + 1;
    else if (diff == 0.5)
        result = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    return static_cast<qint64>(result);
}

namespace
{
QString num(qint64 v)
{
    return QString::number(v);
}

QString tenths(double value)
{
    return num(roundHalfEven(value * 10));
}

QString flag(bool on)
{
    return QString(BoolDigit(on));
}
} // namespace

QString statusCommand()
{
    return QStringLiteral("Z;");
}

QString clockCommand(const QDateTime& localNow)
{
    return "T" + StampText(localNow) + ";";
}

QString recordCommand(int number)
{
    return "D" + num(number) + ";";
}

QString parameterCommand(const StrandConfig& c, bool coolOnStop)
{
    // The rest temperature is sent only when cooling on stop is on, otherwise 0; the deviation
    // check time goes from minutes to seconds.
    const qint64 rest = coolOnStop ? qint64(c.restTemperature) * 10 : 0;
    return "P" + num(rest) + "," + num(c.tMaxOffset) + "," + num(c.tSetRange) + "," +
           num(c.tSetConstantAfterS) + "," + num(c.tMinDeviation) + "," +
           num(qint64(c.tCheckDeviationMin) * 60) + ";";
}

QString manualCommand(const ManualSettings& m, const StrandConfig& c, bool switchOffJedec,
                      bool coolOnStop)
{
    QStringList f;
    // The per-device current is rounded before the ×10, so 2.6 mA goes out as 30; with temperature
    // steps off both step fields are 0.
    f << tenths(m.setTemperature) << num(roundHalfEven(m.setVoltage))
      << num(roundHalfEven(m.maxCurrent) * 10) << num(roundHalfEven(m.maxCurrentTotal))
      << num(m.generator) << (m.temperatureInSteps ? tenths(c.temperatureStep) : "0")
      << (m.temperatureInSteps ? tenths(c.firstStepOffset) : "0") << flag(m.voltageWhenTemperature)
      << (m.voltageRamp ? num(roundHalfEven(m.rampValue)) : "0") << flag(m.regulateDutTemperature)
      << (switchOffJedec ? tenths(c.jedecTemperature) : "0")
      << num(coolOnStop ? qint64(c.restTemperature) * 10 : 0);
    // The trailing "," leaves an empty field, so the rest temperature is the twelfth of thirteen
    // parts, as restTemperatureOf expects.
    return "C" + f.join(",") + ",;";
}

QString startCommand(const TAuftragskopf& h, const StrandConfig& c, bool coolOnStop)
{
    // The total run time minus the first phase, in seconds: 1000 h total and a 168 h first phase
    // give 832 × 3600 = 2995200, and it is never below 0.
    const qint64 firstPhaseEnd =
        std::max<qint64>(0, qint64(h.DAUER_GESAMT_STD) * 3600 - qint64(h.DAUER_1_STD) * 3600);
    QStringList f;
    // Unlike C, turning temperature steps off sends the first-step offset as 70, not 0.
    f << num(h.AUFTRAGKEY) << tenths(h.T_C) << num(roundHalfEven(h.U_S)) << tenths(h.I_RM_MAX)
      << num(roundHalfEven(h.I_RM_SUM_MAX)) << num(h.GeneratorIndex) << num(firstPhaseEnd)
      << num(qint64(h.SPEICHERFREQ_1_MIN) * 60) << num(roundHalfEven(h.RESTLAUFZEIT * 3600))
      << num(qint64(h.SPEICHERFREQ_GESAMT_MIN) * 60) << num(h.ANZAHLDATENSAETZE)
      << (h.TEMP_IN_STUFEN ? tenths(c.temperatureStep) : "0")
      << (h.TEMP_IN_STUFEN ? tenths(c.firstStepOffset) : "70") << flag(h.SPANNUNG_WENN_TEMP)
      << (h.SPANNUNGSRAMPE ? num(roundHalfEven(h.SPANNUNGSRAMPE_V_S)) : "0")
      << flag(h.TEMP_KORREKTUR) << (h.ABSCHALTEN_JEDEC ? tenths(h.ABSCHALT_TEMP) : "0")
      << num(coolOnStop ? qint64(c.restTemperature) * 10 : 0);
    // Twenty flag digits follow as one more field, side a then side b; side b is all zeros unless
    // the station is a module station.
    QString mask;
    for (int i = 0; i < 10; ++i)
        mask += flag(h.DeviceUsedA[i]);
    for (int i = 0; i < 10; ++i)
        mask += flag(c.moduleStation && h.DeviceUsedB[i]);
    return "S" + f.join(",") + "," + mask;
}

QString continueCommand()
{
    return QStringLiteral("F;");
}

QString signOffCommand()
{
    return QStringLiteral("M;");
}

QString stopNowCommand()
{
    return QStringLiteral("A0;");
}

QString stopAfterJedecCommand(const StrandConfig& c)
{
    return "A" + tenths(c.jedecTemperature) + ";";
}

int restTemperatureOf(const QString& command)
{
    // Its field: first of P, twelfth of C, eighteenth of S.
    const int field = command.startsWith('P')   ? 0
                      : command.startsWith('C') ? 11
                      : command.startsWith('S') ? 17
                                                : -1;
    if (field < 0)
        return -1;
    // The letter and a closing ";" are dropped before splitting, so "P700,5,..." yields 700; an
    // empty or non-numeric field fails toInt and gives -1.
    QString payload = command.mid(1);
    if (payload.endsWith(';'))
        payload.chop(1);
    bool ok = false;
    const int value = payload.split(',').value(field).toInt(&ok);
    return ok ? value : -1;
}
