#include "limitevent.h"

#include <QRegularExpression>

QString LimitEvent::kindText() const
{
    switch (kind) {
    case ForwardCurrent:
        return QStringLiteral("i D");
    case ReverseCurrent:
        return QStringLiteral("i R");
    case RegulatorTemperature:
        return QStringLiteral("TR");
    case SensorTemperature:
        return QStringLiteral("TE");
    case None:
        break;
    }
    return QString();
}

LimitEvent LimitEvent::parse(const QString& eventText)
{
    static const QString prefix = QStringLiteral("Grenzwertverletzung ");
    if (!eventText.startsWith(prefix))
        return {};
    // Numbers are written without leading zeros; anything else is not the strand program's.
    static const QRegularExpression form(
        QStringLiteral("^Grenzwertverletzung (TR|TE|Idrm|Irrm)\\[([1-9][0-9]?)([ab]?)\\]$"));
    const QRegularExpressionMatch m = form.match(eventText);
    if (!m.hasMatch())
        return {};
    const QString what = m.captured(1);
    const int n = m.captured(2).toInt();
    const QString side = m.captured(3);
    if (n > 10)
        return {};
    LimitEvent e;
    e.position = n;
    if (what == QLatin1String("TR") || what == QLatin1String("TE")) {
        if (!side.isEmpty())
            return {};
        e.kind = what == QLatin1String("TR") ? RegulatorTemperature : SensorTemperature;
        return e;
    }
    if (side.isEmpty()) {
        // Disc station: one element per position, the forward current's text only.
        if (what != QLatin1String("Idrm"))
            return {};
        e.kind = ForwardCurrent;
        return e;
    }
    e.sideB = side == QLatin1String("b");
    e.kind = what == QLatin1String("Idrm") ? ForwardCurrent : ReverseCurrent;
    // The controller's code for a reverse current of side B carries no position: its text
    // reads "Irrm[1b]" whichever device it was.
    if (e.kind == ReverseCurrent && e.sideB)
        return {};
    return e;
}
