/*
 * Turns a D reply payload into a MeasurementRecord by fixed field positions. isComplete separately
 * judges whether a payload is whole enough to store.
 */
#include "measurementrecord.h"

#include "eventtexts.h"
#include "plantstatus.h"
#include "replyfields.h"

namespace
{
// Record number, stamp, event code and remaining seconds, then five blocks of ten values and four
// totals: 4 + 50 + 4.
constexpr int RecordFields = 58;
}

MeasurementRecord MeasurementRecord::decode(const QString& payload, int totalHours,
                                            bool moduleStation, const QStringList& eventTable)
{
    const ReplyFields f(payload);
    MeasurementRecord r;
    r.number = f.integer(1);
    r.stamp = stampOfDigits(f.text(2));
    r.eventCode = f.integer(3);
    r.eventText = EventTextOf(r.eventCode, moduleStation, eventTable).left(80);
    r.remainingSeconds = f.integer(4);
    // A 1000 h order with 7200 s remaining gives 998 elapsed hours; the blocks of ten arrive in
    // tenths, so 1234 reads as 123.4.
    r.elapsedHours = totalHours - r.remainingSeconds / 3600.0;
    for (int i = 0; i < 10; ++i) {
        r.T[i] = f.integer(5 + i) / 10.0;
        r.idrmA[i] = f.integer(15 + i) / 10.0;
        r.idrmB[i] = f.integer(25 + i) / 10.0;
        r.irrmA[i] = f.integer(35 + i) / 10.0;
        r.irrmB[i] = f.integer(45 + i) / 10.0;
    }
    r.idrmSum = f.integer(55);
    r.irrmSum = f.integer(56);
    r.udrm = f.integer(57);
    r.urrm = f.integer(58);
    return r;
}

bool MeasurementRecord::isComplete(const QString& payload)
{
    const ReplyFields f(payload);
    if (f.count() != RecordFields)
        return false;
    for (int n = 1; n <= RecordFields; ++n) {
        // The stamp is checked on its own as a digit run, because a yyyymmddhhnnss stamp has
        // fourteen digits, too many for toInt.
        if (n == 2)
            continue;
        if (!f.isWellFormedInteger(n))
            return false;
    }
    const QString stamp = f.text(2).trimmed();
    if (stamp.isEmpty())
        return false;
    for (QChar c : stamp)
        if (c < '0' || c > '9')
            return false;
    return f.integer(1) >= 1;
}
