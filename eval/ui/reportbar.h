#pragma once
// The top bar of the detail and all-curves windows: "&Zurück" and the two report buttons.
#include "reportbuttons.h"

#include <QWidget>

class KelmChart;

class QHBoxLayout;
class QPushButton;

class ReportBar : public QWidget
{
    Q_OBJECT
public:
    explicit ReportBar(QWidget* parent = nullptr);
    QPushButton* back;   // BitBtn1
    QPushButton* show;   // BitBtn2
    QPushButton* design; // BitBtn3
    QHBoxLayout* row;    // further controls go after the buttons

    // Centres a window on its screen's work area.
    static void centre(QWidget* window);
    // The maxima of a chart's axes as drawn now, for the report variables.
    static ChartMaxima maxima(const KelmChart* chart);
};
