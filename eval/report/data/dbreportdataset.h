#pragma once
// A dataset of the data module as a report dataset: rows as the dataset holds them (filter
// included); the report may open it and closes it again when it was closed before.
#include "reportdataset.h"

class Dataset;

class DbReportDataset : public ReportDataset
{
public:
    explicit DbReportDataset(Dataset& dataset) : m_dataset(dataset) {}
    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;
    bool isOpen() const override;
    bool open(QString& error) override;
    void close() override;

private:
    Dataset& m_dataset;
};
