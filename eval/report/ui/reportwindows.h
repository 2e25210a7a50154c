#pragma once
// Installs the report windows (preview; designer when present) and the QCustomPlot chart
// painter into the report wrapper. Called once by kelmeval at start.
void installReportWindows();
