#pragma once
// The charts of the evaluation program as data: the twenty position charts, the voltage chart,
// the detail chart and the all-curves chart are descriptions built here, not classes.
#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

enum class AxisSide { Left, Right, Bottom };

struct SeriesDescription {
    QString title;
    QString yColumn; // numeric column of MESSDATEN; X is always ZEIT_STD
    AxisSide axis = AxisSide::Left;
    QColor colour;
    bool stairs = false;
};

struct AxisDescription {
    QString title;
    bool titleVisible = true;
    QString format;
    bool dottedGrid = false;
    bool labelsTurned = false; // labels turned 90 degrees
    bool visible = true;
};

struct ChartDescription {
    QString name; // component name, e.g. "chart7b"
    QString label; // device label of a position chart, empty otherwise
    QString title;
    bool legend = false;
    std::vector<SeriesDescription> series;
    AxisDescription left, right, bottom;
};

class ChartSetup
{
public:
    static QColor temperatureColour() { return QColor(64, 0, 0); }
    static QString xColumn() { return QStringLiteral("ZEIT_STD"); }

    // "01A" ... "10B" in the order the main window lays them out: 01A-05A, 01B-05B, 06A-10A,
    // 06B-10B (row by row, five per row).
    static const QStringList& positionLabels();
    // Index of a label in positionLabels(), -1 for anything else.
    static int layoutIndex(const QString& label);
    // Component name of a position chart: "Chart1a" for the template, else "chart<p><s>".
    static QString positionChartName(const QString& label);

    static ChartDescription positionChart(const QString& label);
    static ChartDescription voltageChart();
    static ChartDescription detailChart(const QString& label);
    static ChartDescription allCurvesChart();

    static QString currentColumn(bool reverse, const QString& label);
    static QString temperatureColumn(const QString& label);
    // Device label taken from a chart title: the last three characters of its first line.
    static QString labelOfTitle(const QString& title);
    static bool isDeviceLabel(const QString& label);
    // Devices the detail window offers: ten side-A labels below two elements per position,
    // else all twenty interleaved by position (01A, 01B, 02A ...).
    static QStringList pickerLabels(int anzElemente);
    // Entries of the all-curves device list: " 1A" ... "10A", " 1B" ... "10B".
    static QStringList allCurvesDeviceEntries();
};
