#pragma once
// What the report engine reads: a dataset known by its user name, fields by name, rows.
// Adapters bring the data module's datasets and the order's column arrays to this shape.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

using ReportColumn = std::shared_ptr<const std::vector<double>>;

class ReportDataset
{
public:
    virtual ~ReportDataset() = default;

    QString userName() const { return m_userName; }
    void setUserName(const QString& name) { m_userName = name; }
    // A dataset the report had to open is closed again after it.
    bool closeAfterUse() const { return m_closeAfterUse; }
    void setCloseAfterUse(bool on) { m_closeAfterUse = on; }

    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;
    virtual bool isOpen() const { return true; }
    // Throws nothing; false with a text when the data cannot be had.
    virtual bool open(QString& error)
    {
        Q_UNUSED(error)
        return true;
    }
    virtual void close() {}
    // A numeric column, shared without copying where the source holds one; NaN for empty or
    // non-numeric values.
    virtual ReportColumn numericColumn(int field) const;

    int fieldIndex(const QString& name) const;

private:
    QString m_userName;
    bool m_closeAfterUse = false;
};

// Rows held in memory: single header rows and tests.
class TableReportDataset : public ReportDataset
{
public:
    TableReportDataset(const QString& userName, const QStringList& fields,
                       const QVector<QVariantList>& rows = {});
    void addRow(const QVariantList& row) { m_rows.append(row); }
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override { return m_rows.value(row).value(field); }

private:
    QStringList m_fields;
    QVector<QVariantList> m_rows;
};
