#include "linecommands.h"

#include "strandconfig.h"
#include "tauftragskopf.h"
#include "vxlib_str.h"

#include <cmath>
#include <limits>

qint64 RoundHalfEven(double value)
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
QString Num(qint64 v)
{
    return QString::number(v);
}

QString Tenths(double value)
{
    return Num(RoundHalfEven(value * 10));
}

QString Flag(bool on)
{
    return QString(BoolDigit(on));
}
} // namespace

QString StatusCommand()
{
    return QStringLiteral("Z;");
}

QString ClockCommand(const QDateTime& localNow)
{
    return "T" + StampText(localNow) + ";";
}

QString RecordCommand(int number)
{
    return "D" + Num(number) + ";";
}

QString ParameterCommand(const StrandConfig& c, bool coolOnStop)
{
    const qint64 rest = coolOnStop ? qint64(c.RestTemperature) * 10 : 0;
    return "P" + Num(rest) + "," + Num(c.TMaxOffset) + "," + Num(c.TSetRange) + "," +
           Num(c.TSetConstantAfterS) + "," + Num(c.TMinDeviation) + "," +
           Num(qint64(c.TCheckDeviationMin) * 60) + ";";
}

QString ManualCommand(const ManualSettings& m, const StrandConfig& c, bool switchOffJedec,
                      bool coolOnStop)
{
    QStringList f;
    f << Tenths(m.SetTemperature) << Num(RoundHalfEven(m.SetVoltage))
      << Num(RoundHalfEven(m.MaxCurrent) * 10) << Num(RoundHalfEven(m.MaxCurrentTotal))
      << Num(m.Generator) << (m.TemperatureInSteps ? Tenths(c.TemperatureStep) : "0")
      << (m.TemperatureInSteps ? Tenths(c.FirstStepOffset) : "0") << Flag(m.VoltageWhenTemperature)
      << (m.VoltageRamp ? Num(RoundHalfEven(m.RampValue)) : "0") << Flag(m.RegulateDutTemperature)
      << (switchOffJedec ? Tenths(c.JedecTemperature) : "0")
      << Num(coolOnStop ? qint64(c.RestTemperature) * 10 : 0);
    return "C" + f.join(",") + ",;";
}

QString StartCommand(const TAuftragskopf& h, const StrandConfig& c, bool coolOnStop)
{
    const qint64 firstPhaseEnd =
        std::max<qint64>(0, qint64(h.DAUER_GESAMT_STD) * 3600 - qint64(h.DAUER_1_STD) * 3600);
    QStringList f;
    f << Num(h.AUFTRAGKEY) << Tenths(h.T_C) << Num(RoundHalfEven(h.U_S)) << Tenths(h.I_RM_MAX)
      << Num(RoundHalfEven(h.I_RM_SUM_MAX)) << Num(h.GeneratorIndex) << Num(firstPhaseEnd)
      << Num(qint64(h.SPEICHERFREQ_1_MIN) * 60) << Num(RoundHalfEven(h.RESTLAUFZEIT * 3600))
      << Num(qint64(h.SPEICHERFREQ_GESAMT_MIN) * 60) << Num(h.ANZAHLDATENSAETZE)
      << (h.TEMP_IN_STUFEN ? Tenths(c.TemperatureStep) : "0")
      << (h.TEMP_IN_STUFEN ? Tenths(c.FirstStepOffset) : "70") << Flag(h.SPANNUNG_WENN_TEMP)
      << (h.SPANNUNGSRAMPE ? Num(RoundHalfEven(h.SPANNUNGSRAMPE_V_S)) : "0")
      << Flag(h.TEMP_KORREKTUR) << (h.ABSCHALTEN_JEDEC ? Tenths(h.ABSCHALT_TEMP) : "0")
      << Num(coolOnStop ? qint64(c.RestTemperature) * 10 : 0);
    QString mask;
    for (int i = 0; i < 10; ++i)
        mask += Flag(h.DeviceUsedA[i]);
    for (int i = 0; i < 10; ++i)
        mask += Flag(c.ModuleStation && h.DeviceUsedB[i]);
    return "S" + f.join(",") + "," + mask;
}

QString ContinueCommand()
{
    return QStringLiteral("F;");
}

QString SignOffCommand()
{
    return QStringLiteral("M;");
}

QString StopNowCommand()
{
    return QStringLiteral("A0;");
}

QString StopAfterJedecCommand(const StrandConfig& c)
{
    return "A" + Tenths(c.JedecTemperature) + ";";
}
