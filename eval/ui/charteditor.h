#pragma once
// A chart property editor shared by all chart windows: title, legend, per series visibility,
// colour and line width, per axis range, automatic scaling, increment, label format, title
// and grid. Every change reaches the chart at once; the caller acts when it closes.
#include <QDialog>
#include <QPointer>

class FormatSpinBox;
class KelmChart;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

class ChartEditor : public QDialog
{
    Q_OBJECT
public:
    explicit ChartEditor(QWidget* parent = nullptr);

    // Loads the chart into the editor without showing it (tests drive the fields).
    void load(KelmChart* chart);
    // Loads the chart and shows the editor modally.
    void edit(KelmChart* chart);
    KelmChart* chart() const { return m_chart; }

    QLineEdit* title;
    QCheckBox* legend;
    QTableWidget* seriesTable;
    QComboBox* axisChoice;
    QLineEdit* axisTitle;
    FormatSpinBox* axisMinimum;
    FormatSpinBox* axisMaximum;
    QCheckBox* axisAutomatic;
    FormatSpinBox* axisIncrement;
    QLineEdit* axisFormat;
    QCheckBox* axisGrid;

private:
    void loadAxis();
    void applyAxis();
    void chooseColour(int row);

    QPointer<KelmChart> m_chart;
    bool m_loading = false;
};
