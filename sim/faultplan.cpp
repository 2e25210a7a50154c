/*
 * Reads a fault plan from text and applies single faults to a Controller. parse splits the plan at
 * commas and turns each entry into a Fault with a controller number, kind, value and millisecond
 * times. apply carries out one fault: hood, silent, delay, split and drift are switched on when
 * begin is true and back off when it is false, while the other kinds act only at begin.
 */
#include "faultplan.h"

#include "controller.h"

#include <QRegularExpression>

QStringList FaultPlan::kinds()
{
    // The kinds parse accepts; an entry with any other kind fails the whole plan.
    return {QStringLiteral("hood"),     QStringLiteral("sum"),     QStringLiteral("device"),
            QStringLiteral("overheat"), QStringLiteral("drift"),   QStringLiteral("drop"),
            QStringLiteral("silent"),   QStringLiteral("delay"),   QStringLiteral("split"),
            QStringLiteral("stale"),    QStringLiteral("garbage"), QStringLiteral("unknown"),
            QStringLiteral("error"),    QStringLiteral("restart")};
}

qint64 FaultPlan::parseDuration(const QString& text, bool* ok)
{
    // A number with an optional fraction and unit; without a unit it counts as seconds, so "1.5m"
    // gives 1.5 × 60000 = 90000 ms and "2" gives 2000 ms.
    static const QRegularExpression re(QStringLiteral("^(\\d+(?:\\.\\d+)?)(ms|s|m|h)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    *ok = m.hasMatch();
    if (!*ok)
        return 0;
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    double factor = 1000;
    if (unit == QLatin1String("ms"))
        factor = 1;
    else if (unit == QLatin1String("m"))
        factor = 60000;
    else if (unit == QLatin1String("h"))
        factor = 3600000;
    // Some thirty thousand years at most: a longer time is a typing error, and it would not
    // fit the millisecond count.
    const double ms = v * factor;
    if (!(ms <= 1e15)) {
        *ok = false;
        return 0;
    }
    return qint64(ms);
}

bool FaultPlan::parse(const QString& plan, QVector<Fault>* faults, QString* error)
{
    // Example: "2:device=3br@10s+5s" gives controller 2, kind "device", value "3br", time 10000 ms
    // and duration 5000 ms; without "N:" the controller is 0. A value cannot hold "@", and since
    // the plan is split at commas no entry can hold ",".
    static const QRegularExpression re(
        QStringLiteral("^(?:(\\d+):)?([a-z]+)(?:=([^@]*))?@([^+]+)(?:\\+(.+))?$"));
    for (const QString& part : plan.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = re.match(part.trimmed());
        if (!m.hasMatch()) {
            *error =
                QStringLiteral("Fehler \"%1\": erwartet [N:]art[=wert]@zeit[+dauer]").arg(part);
            // Entries read before a failing one stay appended to faults.
            return false;
        }
        Fault f;
        f.controller = m.captured(1).isEmpty() ? 0 : m.captured(1).toInt();
        f.kind = m.captured(2);
        f.value = m.captured(3);
        if (!kinds().contains(f.kind)) {
            *error = QStringLiteral("Fehler \"%1\": unbekannte Art, bekannt sind %2")
                         .arg(part, kinds().join(QStringLiteral(", ")));
            return false;
        }
        bool ok = false;
        f.atMs = parseDuration(m.captured(4), &ok);
        if (ok && !m.captured(5).isEmpty())
            f.durationMs = parseDuration(m.captured(5), &ok);
        if (!ok) {
            *error = QStringLiteral("Fehler \"%1\": Zeit nicht lesbar").arg(part);
            return false;
        }
        // A hood fault with a negative duration is given 60 seconds.
        if (f.kind == QLatin1String("hood") && f.durationMs < 0)
            f.durationMs = 60000;
        faults->append(f);
    }
    return true;
}

void FaultPlan::apply(Controller& c, const Fault& f, bool begin)
{
    const QString& k = f.kind;
    if (k == QLatin1String("hood")) {
        begin ? c.openHood() : c.closeHood();
    } else if (k == QLatin1String("silent")) {
        c.setSilent(begin);
    } else if (k == QLatin1String("delay")) {
        // Defaults when no value is given: 3000 ms reply delay here, 300 s clock drift below.
        c.setReplyDelay(begin ? (f.value.isEmpty() ? 3000 : f.value.toInt()) : 0);
    } else if (k == QLatin1String("split")) {
        c.setSplitReplies(begin);
    } else if (k == QLatin1String("drift")) {
        c.setClockDrift(begin ? (f.value.isEmpty() ? 300 : f.value.toLongLong()) : 0);
    } else if (!begin) {
        return;
    } else if (k == QLatin1String("sum")) {
        c.exceedSumCurrent();
    } else if (k == QLatin1String("device")) {
        // "3b" = position 3 side B; a trailing "r" picks the reverse current.
        static const QRegularExpression re(QStringLiteral("^(\\d+)([ab]?)(r?)$"));
        const QRegularExpressionMatch m = re.match(f.value.toLower());
        if (!m.hasMatch()) {
            // Without a readable value the positions are tried from 1 upward until one call
            // returns true.
            for (int p = 1; p <= PlantModel::Positions; ++p) {
                if (c.exceedDeviceLimit(p))
                    return;
            }
            return;
        }
        c.exceedDeviceLimit(m.captured(1).toInt(), m.captured(2) == QLatin1String("b"),
                            !m.captured(3).isEmpty());
    } else if (k == QLatin1String("overheat")) {
        // A trailing "m" selects the measured variant, and an empty value means position 1.
        const bool measured = f.value.endsWith(QLatin1Char('m'));
        const int position =
            f.value.isEmpty() ? 1 : QString(f.value).remove(QLatin1Char('m')).toInt();
        c.overheat(position, measured);
    } else if (k == QLatin1String("drop")) {
        c.dropConnection();
    } else if (k == QLatin1String("stale")) {
        // Defaults when no value is given: "xy#" as stale prefix, 64 random bytes, error payload
        // "E8" and no down time for restart.
        c.setStalePrefix(f.value.isEmpty() ? QByteArray("xy#") : f.value.toLatin1());
    } else if (k == QLatin1String("garbage")) {
        c.sendGarbage(f.value.isEmpty() ? 64 : f.value.toInt());
    } else if (k == QLatin1String("unknown")) {
        c.forceReply("?");
    } else if (k == QLatin1String("error")) {
        c.forceReply("E" + (f.value.isEmpty() ? QByteArray("8") : f.value.toLatin1()));
    } else if (k == QLatin1String("restart")) {
        c.restart(f.value.isEmpty() ? 0 : f.value.toInt());
    }
}
