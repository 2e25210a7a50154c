/*
 * Builds the chart descriptions the evaluation windows draw from. Each position chart plots one
 * device label's forward and reverse currents on the left axis and its position's temperature on
 * the right, all against ZEIT_STD hours. Column names are derived from the label: I_DRM_ or I_RRM_
 * plus the label, and T_ plus its first two characters. Labels therefore keep the form two digits
 * plus side, such as "07B". Further helpers translate between labels, layout indexes, component
 * names and chart titles.
 */
#include "chartsetup.h"

namespace
{

// Zero-padded to two digits: 7 gives "07".
QString pos2(int p)
{
    return QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'));
}

AxisDescription timeAxis()
{
    AxisDescription a;
    a.title = QStringLiteral("h");
    a.format = QStringLiteral("###0.0");
    a.dottedGrid = true;
    a.labelsTurned = true;
    return a;
}

AxisDescription currentAxis()
{
    AxisDescription a;
    a.title = QStringLiteral("mA");
    a.format = QStringLiteral("#,##0");
    a.dottedGrid = true;
    return a;
}

AxisDescription temperatureAxis()
{
    AxisDescription a;
    a.title = QStringLiteral("°C");
    a.format = QStringLiteral("#,##0");
    return a;
}

} // namespace

const QStringList& ChartSetup::positionLabels()
{
    // Built once, on the first call. The loop order gives 01A-05A, then 01B-05B, then 06A-10A,
    // then 06B-10B, so index 7 is "03B".
    static const QStringList labels = [] {
        QStringList l;
        for (int half : {0, 5})
            for (const char* side : {"A", "B"})
                for (int p = 1; p <= 5; ++p)
                    l << pos2(half + p) + QLatin1String(side);
        return l;
    }();
    return labels;
}

int ChartSetup::layoutIndex(const QString& label)
{
    // Upper-casing first lets "03b" also find index 7. isDeviceLabel adds its own case check to
    // refuse such input.
    return positionLabels().indexOf(label.toUpper());
}

QString ChartSetup::positionChartName(const QString& label)
{
    // "10B" gives p 10 and side "b", hence "chart10b". The leading zero is lost in toInt, so "01A"
    // becomes "Chart1a", the only name with a capital letter.
    const int p = label.left(2).toInt();
    const QString side = label.mid(2, 1).toLower();
    return (label == QLatin1String("01A") ? QStringLiteral("Chart") : QStringLiteral("chart")) +
           QString::number(p) + side;
}

QString ChartSetup::currentColumn(bool reverse, const QString& label)
{
    return (reverse ? QStringLiteral("I_RRM_") : QStringLiteral("I_DRM_")) + label;
}

QString ChartSetup::temperatureColumn(const QString& label)
{
    return QStringLiteral("T_") + label.left(2);
}

ChartDescription ChartSetup::positionChart(const QString& label)
{
    ChartDescription c;
    c.name = positionChartName(label);
    c.label = label;
    c.title = QStringLiteral("Prüfling ") + label;
    c.series = {{QStringLiteral("i D"), currentColumn(false, label), AxisSide::Left, Qt::blue},
                {QStringLiteral("i R"), currentColumn(true, label), AxisSide::Left, Qt::red},
                {QStringLiteral("Temp"), temperatureColumn(label), AxisSide::Right,
                 temperatureColour()}};
    c.left = currentAxis();
    c.right = temperatureAxis();
    c.bottom = timeAxis();
    return c;
}

ChartDescription ChartSetup::detailChart(const QString& label)
{
    // The detail chart is a position chart under another component name, with its time labels left
    // upright.
    ChartDescription c = positionChart(label);
    c.name = QStringLiteral("Detailchart");
    c.bottom.labelsTurned = false;
    return c;
}

ChartDescription ChartSetup::voltageChart()
{
    ChartDescription c;
    c.name = QStringLiteral("SpannungChart");
    c.title = QStringLiteral("Spannung");
    // The fifth member sets stairs, which only the two voltage series here use.
    c.series = {{QStringLiteral("u D"), QStringLiteral("U_DRM"), AxisSide::Left, Qt::blue, true},
                {QStringLiteral("u R"), QStringLiteral("U_RRM"), AxisSide::Left, Qt::red, true}};
    c.left.title = QStringLiteral("V");
    c.left.format = QStringLiteral("#,##0");
    c.right.visible = false;
    c.bottom.title = QStringLiteral("h");
    c.bottom.titleVisible = false;
    c.bottom.format = QStringLiteral("###0.0");
    return c;
}

ChartDescription ChartSetup::allCurvesChart()
{
    ChartDescription c;
    c.name = QStringLiteral("Achart");
    // Fifty series, five per position, at index 5 * (p - 1) + k in the order I_DRM A, I_RRM A,
    // I_DRM B, I_RRM B, temperature. This is the order CurveSelection's flags use.
    for (int p = 1; p <= 10; ++p) {
        const QString n = QString::number(p);
        const QString pp = pos2(p);
        c.series.push_back({"IDRM" + n + "a", "I_DRM_" + pp + "A", AxisSide::Left, Qt::blue});
        c.series.push_back({"IRRM" + n + "a", "I_RRM_" + pp + "A", AxisSide::Left, Qt::red});
        c.series.push_back({"IDRM" + n + "b", "I_DRM_" + pp + "B", AxisSide::Left, Qt::blue});
        c.series.push_back({"IRRM" + n + "b", "I_RRM_" + pp + "B", AxisSide::Left, Qt::red});
        c.series.push_back({"Temp" + n, "T_" + pp, AxisSide::Right, temperatureColour()});
    }
    c.left = currentAxis();
    c.right = temperatureAxis();
    c.bottom = timeAxis();
    c.bottom.format = QStringLiteral("###0");
    c.bottom.labelsTurned = false;
    return c;
}

QString ChartSetup::labelOfTitle(const QString& title)
{
    // Example: "Prüfling 03B" has "03B" as its last three characters. Any text after the first
    // line break is ignored.
    const QString first = title.section(QLatin1Char('\n'), 0, 0);
    return first.right(3);
}

bool ChartSetup::isDeviceLabel(const QString& label)
{
    // The label must be both listed and already upper-case, so "03b" is refused even though
    // layoutIndex finds it.
    return layoutIndex(label) >= 0 && label == label.toUpper();
}

QStringList ChartSetup::pickerLabels(int anzElemente)
{
    QStringList l;
    // Below two elements only the ten A labels result. With two or more, each B label follows its
    // A label.
    for (int p = 1; p <= 10; ++p) {
        l << pos2(p) + QLatin1Char('A');
        if (anzElemente >= 2)
            l << pos2(p) + QLatin1Char('B');
    }
    return l;
}

QStringList ChartSetup::allCurvesDeviceEntries()
{
    QStringList l;
    for (QChar side : {QLatin1Char('A'), QLatin1Char('B')})
        for (int p = 1; p <= 10; ++p)
            l << QStringLiteral("%1").arg(p, 2) + side;
    return l;
}
