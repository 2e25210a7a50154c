#pragma once
// Everything a report's expressions can see: the report datasets by user name with their
// current rows, the report variables (the engine's categorised list), page numbers and the
// clock. Variable values are expressions themselves (strings arrive quoted).
#include "reportdataset.h"
#include "reportexpression.h"

#include <QDateTime>
#include <QHash>
#include <QVector>
#include <memory>

class ReportContext : public ExpressionScope
{
public:
    struct Variable {
        QString name; // a category header is a blank followed by the category
        QString value;
    };

    ReportContext();

    void addDataset(std::shared_ptr<ReportDataset> dataset); // replaces one of the same user name
    ReportDataset* dataset(const QString& userName) const;
    QVector<std::shared_ptr<ReportDataset>> datasets() const { return m_datasets; }
    void clearDatasets()
    {
        m_datasets.clear();
        m_rows.clear();
    }
    // Opens a dataset that is not open (open-before-use); false with a text when that fails.
    bool ensureOpen(ReportDataset& ds, QString& error);
    // Closes again the datasets marked close-after-use.
    void closeUsedDatasets();

    QVector<Variable>& variables() { return m_variables; }
    const QVector<Variable>& variables() const { return m_variables; }
    int variableIndex(const QString& name) const; // without regard to letter case, -1 if none
    void setVariable(const QString& name, const QString& value);

    void setRow(const QString& userName, int row);
    int row(const QString& userName) const;
    void setPage(int page) { m_page = page; }
    void setTotalPages(int total) { m_totalPages = total; }
    void setLine(int line) { m_line = line; }
    void setNow(const QDateTime& now) { m_now = now; }
    // Stands in for [TotalPages#] until the page count is known.
    static QString totalPagesMarker();

    // Evaluates one expression; parsed expressions are cached by their text.
    QVariant evaluate(const QString& expression, QString& error);
    // A text with [expressions]: each one replaced by its value (formatted when the text is
    // nothing but that expression and a format is given), an error by its text.
    QString expandText(const QString& text, const QString& format, QStringList* errors);
    // A text naming a field: "[KELMEVAL.SerieIDRM]" or "I_DRM_01A" or PrintMessdaten."T_01".
    QString fieldNameOf(const QString& text, QStringList* errors);

    bool resolve(const QStringList& parts, QVariant& value, QString& error) override;
    bool column(const QStringList& parts, ReportColumn& column, QString& error) override;

private:
    const ReportExpression* parsed(const QString& text, QString& error);

    QVector<std::shared_ptr<ReportDataset>> m_datasets;
    QHash<QString, int> m_rows; // lower-case user name -> current row
    QVector<Variable> m_variables;
    QHash<QString, ReportExpression> m_cache;
    QHash<QString, QString> m_parseErrors;
    QHash<QString, ReportColumn> m_columns; // "dataset.field" lower case
    int m_page = 1;
    int m_totalPages = 0;
    int m_line = 0;
    int m_depth = 0;
    QDateTime m_now;
};
