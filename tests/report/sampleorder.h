#pragma once
// A plausible order for report tests and benchmarks: header row and measurement records of a
// full-wave test with twenty devices, heated to 125 °C, 1280 V, slowly drifting currents.
#include "columnsreportdataset.h"
#include "reportcontext.h"

std::shared_ptr<OrderColumns> sampleRecords(int records);
std::shared_ptr<TableReportDataset> sampleOrderRow(int elements);
// Both datasets and the variables the main window sets, as the wrapper hands them over.
void fillSampleContext(ReportContext& ctx, int records, int elements);
