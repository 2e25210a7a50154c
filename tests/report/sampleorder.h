#pragma once
// A plausible order for report tests and benchmarks: header row and measurement records of a
// full-wave test with twenty devices, heated to 125 °C, 1280 V, slowly drifting currents;
// device 05A crosses its i D limit at 600 h, 08B is switched off from 800 h.
#include "columnsreportdataset.h"
#include "reportcontext.h"
#include "tauftragskopf.h"

std::shared_ptr<OrderColumns> sampleRecords(int records);
std::shared_ptr<TableReportDataset> sampleOrderRow(int elements);
TAuftragskopf sampleOrderHeader(int elements);
// The three datasets (order, records, device summary) and the variables the main window sets, as the wrapper hands them over.
void fillSampleContext(ReportContext& ctx, int records, int elements);
