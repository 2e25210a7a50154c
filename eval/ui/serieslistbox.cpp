/*
 * Mirrors a chart's series as checkable, coloured, selected items; syncFromChart rebuilds them,
 * and toggling a check writes the state back to the chart by row and emits refreshed.
 */
#include "serieslistbox.h"

#include "kelmchart.h"

SeriesListBox::SeriesListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::MultiSelection);
    setFrameShape(QFrame::StyledPanel);
    connect(this, &QListWidget::itemChanged, this, &SeriesListBox::onItemChanged);
}

void SeriesListBox::setChart(KelmChart* chart)
{
    m_chart = chart;
    syncFromChart();
}

void SeriesListBox::syncFromChart()
{
    // Setting check states emits itemChanged; the flag stops onItemChanged from writing those back
    // to the chart.
    m_syncing = true;
    clear();
    if (m_chart) {
        for (int i = 0; i < m_chart->seriesCount(); ++i) {
            auto* item = new QListWidgetItem(m_chart->seriesTitle(i), this);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(m_chart->seriesActive(i) ? Qt::Checked : Qt::Unchecked);
            item->setForeground(m_chart->seriesColour(i));
            item->setSelected(true);
        }
    }
    m_syncing = false;
}

void SeriesListBox::onItemChanged(QListWidgetItem* item)
{
    if (m_syncing || !m_chart)
        return;
    // The row equals the series index because items are added in series order.
    m_chart->setSeriesActive(row(item), item->checkState() == Qt::Checked);
    emit refreshed();
}
