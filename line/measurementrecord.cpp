#include "measurementrecord.h"

#include "eventtexts.h"
#include "plantstatus.h"
#include "replyfields.h"

namespace
{
constexpr int RecordFields = 58;
}

MeasurementRecord MeasurementRecord::Decode(const QString& payload, int totalHours,
                                            bool moduleStation, const QStringList& eventTable)
{
    const ReplyFields f(payload);
    MeasurementRecord r;
    r.Number = f.Int(1);
    r.Stamp = StampOfDigits(f.Text(2));
    r.EventCode = f.Int(3);
    r.EventText = EventTextOf(r.EventCode, moduleStation, eventTable).left(80);
    r.RemainingSeconds = f.Int(4);
    r.ElapsedHours = totalHours - r.RemainingSeconds / 3600.0;
    for (int i = 0; i < 10; ++i) {
        r.T[i] = f.Int(5 + i) / 10.0;
        r.IdrmA[i] = f.Int(15 + i) / 10.0;
        r.IdrmB[i] = f.Int(25 + i) / 10.0;
        r.IrrmA[i] = f.Int(35 + i) / 10.0;
        r.IrrmB[i] = f.Int(45 + i) / 10.0;
    }
    r.IdrmSum = f.Int(55);
    r.IrrmSum = f.Int(56);
    r.Udrm = f.Int(57);
    r.Urrm = f.Int(58);
    return r;
}

bool MeasurementRecord::IsComplete(const QString& payload)
{
    const ReplyFields f(payload);
    if (f.Count() != RecordFields)
        return false;
    for (int n = 1; n <= RecordFields; ++n) {
        if (n == 2)
            continue;
        if (!f.IsWellFormedInteger(n))
            return false;
    }
    const QString stamp = f.Text(2).trimmed();
    if (stamp.isEmpty())
        return false;
    for (QChar c : stamp)
        if (c < '0' || c > '9')
            return false;
    return f.Int(1) >= 1;
}
