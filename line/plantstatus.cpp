#include "plantstatus.h"

#include "eventtexts.h"
#include "replyfields.h"
#include "vxlib_str.h"

QDateTime StampOfDigits(const QString& text)
{
    const QString t = text.trimmed();
    const QString timePart = t.right(6);
    const QString datePart = t.left(qMax(0, t.size() - 6));
    // DateOfStamp and TimeOfStamp give 31.12.2099 and midnight for the null forms.
    return QDateTime(DateOfStamp(datePart), TimeOfStamp(timePart));
}

PlantStatus PlantStatus::Decode(const QString& payload, const QStringList& errorTable)
{
    const ReplyFields f(payload);
    PlantStatus s;
    const QString stamp = f.Text(1);
    s.PlantClock = StampOfDigits(stamp);
    const int len = stamp.size();
    auto at = [&](int pos) { return pos >= 1 && pos <= len ? QString(stamp[pos - 1]) : QString(); };
    s.ClockText = at(len - 5) + at(len - 4) + ":" + at(len - 3) + at(len - 2);
    auto ranged = [](int v, int max) { return v >= 0 && v <= max ? v : 0; };
    s.PlantState = ranged(f.Int(2), 3);
    s.ErrorNumber = f.Int(3);
    s.ErrorText = ErrorTextOf(s.ErrorNumber, errorTable);
    s.ReportedGenerator = ranged(f.Int(4), 7);
    s.RunState = ranged(f.Int(5), 6);
    s.OrderKey = f.Int(6);
    s.StoredCount = f.Int(7);
    s.RemainingHours = f.Int(8) / 3600.0;
    s.RestTemperature = f.Int(10);
    for (int i = 0; i < 10; ++i) {
        s.Regulator[i] = f.Int(11 + i);
        s.Measured[i] = f.Int(21 + i);
        s.IdrmA[i] = f.Int(31 + i);
        s.IdrmB[i] = f.Int(41 + i);
        s.IrrmA[i] = f.Int(51 + i);
        s.IrrmB[i] = f.Int(61 + i);
    }
    s.Sum1 = f.Int(71);
    s.Sum2 = f.Int(72);
    s.Udrm = f.Int(73);
    s.Urrm = f.Int(74);
    return s;
}
