#pragma once
// Expressions inside report texts: variables by full name (KELMEVAL.IMax), dataset fields
// (PrintAuftrag."MESSNR"), numbers, 'quoted' strings, arithmetic, comparison, and/or/not,
// string concatenation with +, and the functions IIF, FormatFloat, FormatDateTime, Round,
// Min, Max (over a dataset column or of two values), Abs, Trunc, Str, UpperCase, LowerCase,
// Trim, Length, Copy, Pos. Errors come back as text; nothing throws.
#include "reportdataset.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// Resolves the names an expression uses; parts are the dot-separated pieces of a name.
class ExpressionScope
{
public:
    virtual ~ExpressionScope() = default;
    virtual bool resolve(const QStringList& parts, QVariant& value, QString& error) = 0;
    virtual bool column(const QStringList& parts, ReportColumn& column, QString& error) = 0;
};

class ReportExpression
{
public:
    struct Node;

    ReportExpression();
    ~ReportExpression();
    ReportExpression(const ReportExpression&);
    ReportExpression& operator=(const ReportExpression&);

    bool parse(const QString& text, QString& error);
    bool isValid() const { return bool(m_root); }
    QString text() const { return m_text; }
    // Invalid QVariant and a text in error when the evaluation fails.
    QVariant evaluate(ExpressionScope& scope, QString& error) const;
    // Names the expression uses (dotted), for checks and the designer.
    QStringList names() const;

private:
    std::shared_ptr<const Node> m_root;
    QString m_text;
};

// A text with embedded [expressions]: the pieces of literal text and expression source.
struct TextPiece {
    bool isExpression = false;
    QString text;
};
QVector<TextPiece> splitExpressionText(const QString& text);
