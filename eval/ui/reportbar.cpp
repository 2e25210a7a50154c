/*
 * Builds a margin-free row of three buttons and offers two static helpers: centring a window on
 * its screen's work area, and reading a chart's bottom, left and right axis maxima.
 */
#include "reportbar.h"

#include "kelmchart.h"
#include "qcustomplot.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

ReportBar::ReportBar(QWidget* parent) : QWidget(parent)
{
    row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    back = new QPushButton(QStringLiteral("&Zurück"));
    back->setObjectName(QStringLiteral("BitBtn1"));
    show = new QPushButton(QStringLiteral("&Report anzeigen"));
    show->setObjectName(QStringLiteral("BitBtn2"));
    design = new QPushButton(QStringLiteral("Report &bearbeiten"));
    design->setObjectName(QStringLiteral("BitBtn3"));
    for (QPushButton* b : {back, show, design}) {
        // Not auto-default, so none of them becomes a dialog's default button that Enter presses.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
}

void ReportBar::centre(QWidget* window)
{
    // Moves the window's centre onto the work area's centre; a window without a screen stays where
    // it is.
    if (QScreen* s = window->screen())
        window->move(s->availableGeometry().center() - window->rect().center());
}

ChartMaxima ReportBar::maxima(const KelmChart* chart)
{
    // The drawn range, so an automatic axis gives what the operator sees.
    return {chart->axis(AxisSide::Bottom)->range().upper, chart->axis(AxisSide::Left)->range().upper,
            chart->axis(AxisSide::Right)->range().upper};
}
