/*
 * Decodes the controller's status reply into a PlantStatus, reading each value from a fixed
 * 1-based field. The controller's date-time digit run is split into a date part and a time part.
 */
#include "plantstatus.h"

#include "eventtexts.h"
#include "replyfields.h"
#include "vxlib_str.h"

QDateTime stampOfDigits(const QString& text)
{
    const QString t = text.trimmed();
    // Fourteen digits split into eight date and six time characters, twelve into six and six; with
    // six or fewer the date part is empty.
    const QString timePart = t.right(6);
    const QString datePart = t.left(qMax(0, t.size() - 6));
    // DateOfStamp and TimeOfStamp give 31.12.2099 and midnight for the null forms.
    return QDateTime(DateOfStamp(datePart), TimeOfStamp(timePart));
}

PlantStatus PlantStatus::decode(const QString& payload, const QStringList& errorTable)
{
    const ReplyFields f(payload);
    PlantStatus s;
    const QString stamp = f.text(1);
    s.PlantClock = stampOfDigits(stamp);
    const int len = stamp.size();
    auto at = [&](int pos) { return pos >= 1 && pos <= len ? QString(stamp[pos - 1]) : QString(); };
    // With a fourteen-digit stamp, positions 9–10 give the hour and 11–12 the minute; positions
    // outside the text add nothing, so a short stamp leaves little more than the colon.
    s.clockText = at(len - 5) + at(len - 4) + ":" + at(len - 3) + at(len - 2);
    auto ranged = [](int v, int max) { return v >= 0 && v <= max ? v : 0; };
    s.PlantState = ranged(f.integer(2), 3);
    s.errorNumber = f.integer(3);
    s.ErrorText = ErrorTextOf(s.errorNumber, errorTable);
    s.ReportedGenerator = ranged(f.integer(4), 7);
    s.RunState = ranged(f.integer(5), 6);
    s.OrderKey = f.integer(6);
    s.StoredCount = f.integer(7);
    s.RemainingHours = f.integer(8) / 3600.0;
    s.restTemperature = f.integer(10);
    for (int i = 0; i < 10; ++i) {
        s.regulator[i] = f.integer(11 + i);
        s.measured[i] = f.integer(21 + i);
        s.idrmA[i] = f.integer(31 + i);
        s.idrmB[i] = f.integer(41 + i);
        s.irrmA[i] = f.integer(51 + i);
        s.irrmB[i] = f.integer(61 + i);
    }
    s.sum1 = f.integer(71);
    s.sum2 = f.integer(72);
    s.udrm = f.integer(73);
    s.urrm = f.integer(74);
    return s;
}
