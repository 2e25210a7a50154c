#pragma once
// The list of a chart's series, each with a check mark that switches the series on or off.
// After every switch it reports refreshed(), so the main window can copy the template.
#include <QListWidget>
#include <QPointer>

class KelmChart;

class SeriesListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit SeriesListBox(QWidget* parent = nullptr);

    void setChart(KelmChart* chart); // nullptr detaches
    KelmChart* chart() const { return m_chart; }
    // Check marks read again from the chart's series.
    void syncFromChart();

signals:
    void refreshed();

private:
    void onItemChanged(QListWidgetItem* item);

    QPointer<KelmChart> m_chart;
    bool m_syncing = false;
};
