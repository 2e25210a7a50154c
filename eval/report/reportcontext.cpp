/*
 * Holds what a report expression can look up while a report is prepared: datasets by name,
 * variables, each dataset's current row, page and line counters, and a fixed clock. Parsed
 * expressions and parse errors are cached by their text, and numeric columns by lower-cased
 * dataset and field. The column cache is cleared whenever a dataset is replaced, opened or closed.
 * resolve turns a dotted name into a value from these sources in a fixed order, and column hands
 * out a field's numeric column.
 */
#include "reportcontext.h"

#include "reportformat.h"

// The time is taken once, so Date, Time and Now give the same value throughout one context.
ReportContext::ReportContext() : m_now(QDateTime::currentDateTime()) {}

void ReportContext::addDataset(std::shared_ptr<ReportDataset> ds)
{
    // A dataset with the same name, ignoring case, is replaced in place, and the cached columns
    // are dropped because they may have come from the old one.
    for (auto& existing : m_datasets)
        if (existing->userName().compare(ds->userName(), Qt::CaseInsensitive) == 0) {
            existing = std::move(ds);
            m_columns.clear();
            return;
        }
    m_datasets.append(std::move(ds));
}

ReportDataset* ReportContext::dataset(const QString& userName) const
{
    for (const auto& ds : m_datasets)
        if (ds->userName().compare(userName, Qt::CaseInsensitive) == 0)
            return ds.get();
    return nullptr;
}

bool ReportContext::ensureOpen(ReportDataset& ds, QString& error)
{
    if (ds.isOpen())
        return true;
    m_columns.clear();
    return ds.open(error);
}

// Only datasets marked closeAfterUse are closed; cached columns are dropped in every case.
void ReportContext::closeUsedDatasets()
{
    for (const auto& ds : m_datasets)
        if (ds->closeAfterUse() && ds->isOpen())
            ds->close();
    m_columns.clear();
}

int ReportContext::variableIndex(const QString& name) const
{
    for (int i = 0; i < m_variables.size(); ++i)
        if (m_variables[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ReportContext::setVariable(const QString& name, const QString& value)
{
    const int i = variableIndex(name);
    // An existing entry also takes on the new spelling of the name.
    if (i >= 0)
        m_variables[i] = {name, value};
    else
        m_variables.append({name, value});
}

void ReportContext::setRow(const QString& userName, int row)
{
    // Keys are lower-cased so lookups ignore case; a dataset with no row set reads row 0.
    m_rows.insert(userName.toLower(), row);
}

int ReportContext::row(const QString& userName) const
{
    return m_rows.value(userName.toLower(), 0);
}

QString ReportContext::totalPagesMarker()
{
    // Returned for TotalPages while the count is still unknown, that is while m_totalPages is not
    // above 0.
    return QStringLiteral("\uE000TotalPages\uE000");
}

const ReportExpression* ReportContext::parsed(const QString& text, QString& error)
{
    auto it = m_cache.constFind(text);
    if (it != m_cache.constEnd())
        return &*it;
    // Failed parses are remembered too, so the same bad text gives the same message without being
    // parsed again.
    auto bad = m_parseErrors.constFind(text);
    if (bad != m_parseErrors.constEnd()) {
        error = *bad;
        return nullptr;
    }
    ReportExpression e;
    if (!e.parse(text, error)) {
        error = QStringLiteral("Ausdruck „%1“: %2").arg(text, error);
        m_parseErrors.insert(text, error);
        return nullptr;
    }
    return &*m_cache.insert(text, e);
}

QVariant ReportContext::evaluate(const QString& expression, QString& error)
{
    error.clear();
    const ReportExpression* e = parsed(expression, error);
    if (!e)
        return {};
    QVariant v = e->evaluate(*this, error);
    // Parse errors already begin with the expression prefix, so only evaluation errors get it
    // added here, and no message names the expression twice.
    if (!error.isEmpty() && !error.startsWith(QStringLiteral("Ausdruck „")))
        error = QStringLiteral("Ausdruck „%1“: %2").arg(expression, error);
    return v;
}

QString ReportContext::expandText(const QString& text, const QString& format, QStringList* errors)
{
    if (!text.contains('['))
        return text;
    const QVector<TextPiece> pieces = splitExpressionText(text);
    // The format applies only when the text splits into a single piece; literal text next to an
    // expression gives two pieces, and then the format is ignored.
    const bool lone = pieces.size() == 1;
    QString out;
    for (const TextPiece& p : pieces) {
        if (!p.isExpression) {
            out += p.text;
            continue;
        }
        QString error;
        const QVariant v = evaluate(p.text, error);
        if (!error.isEmpty()) {
            // A failed expression shows its error inline, and each distinct error is added to
            // errors only once.
            out += QStringLiteral("[Fehler: %1]").arg(error);
            if (errors && !errors->contains(error))
                errors->append(error);
            continue;
        }
        out += reportDisplayText(v, lone ? format : QString());
    }
    return out;
}

QString ReportContext::fieldNameOf(const QString& text, QStringList* errors)
{
    // Example: Messung."Temp" has no bracket, so it stays as it is, then loses everything up to
    // the last dot and its quotes, giving Temp.
    QString name = expandText(text, QString(), errors).trimmed();
    // A dataset prefix and quotes may come with the name.
    const int dot = name.lastIndexOf('.');
    if (dot >= 0)
        name = name.mid(dot + 1);
    name.remove('"');
    return name.trimmed();
}

bool ReportContext::resolve(const QStringList& parts, QVariant& value, QString& error)
{
    // The built-in names ignore case and work with or without '#': page, totalpages, line, date,
    // time, now. Date carries midnight of today; Time carries the current time on 1899-12-30.
    if (parts.size() == 1) {
        const QString n = parts[0].toLower();
        if (n == "page#" || n == "page") {
            value = double(m_page);
            return true;
        }
        if (n == "totalpages#" || n == "totalpages") {
            value =
                m_totalPages > 0 ? QVariant(double(m_totalPages)) : QVariant(totalPagesMarker());
            return true;
        }
        if (n == "line#" || n == "line") {
            value = double(m_line);
            return true;
        }
        if (n == "date") {
            value = QDateTime(m_now.date(), QTime(0, 0));
            return true;
        }
        if (n == "time") {
            value = QDateTime(QDate(1899, 12, 30), m_now.time());
            return true;
        }
        if (n == "now") {
            value = m_now;
            return true;
        }
    }
    // A two-part name whose first part is not a dataset falls through to the variables, joined
    // with a dot.
    if (parts.size() == 2) {
        if (ReportDataset* ds = dataset(parts[0])) {
            // A closed dataset knows its fields only once open.
            if (!ensureOpen(*ds, error))
                return false;
            const int field = ds->fieldIndex(parts[1]);
            if (field < 0) {
                error =
                    QStringLiteral("Datenfeld „%1.%2“ gibt es nicht").arg(ds->userName(), parts[1]);
                return false;
            }
            const int row = this->row(ds->userName());
            // A row past the last one gives an empty QVariant, not an error.
            value = row < ds->rowCount() ? ds->value(row, field) : QVariant();
            return true;
        }
    }
    const QString name = parts.join('.');
    const int i = variableIndex(name);
    if (i < 0 || name.startsWith(' ')) {
        error = QStringLiteral("unbekannte Variable „%1“").arg(name);
        return false;
    }
    const QString text = m_variables[i].value;
    // A variable's value is itself an expression and is evaluated here; a blank value gives an
    // empty string.
    if (text.trimmed().isEmpty()) {
        value = QString();
        return true;
    }
    // Nesting is cut off after 17 levels and reported as a self-reference, which is where a
    // variable that refers to itself ends up.
    if (m_depth > 16) {
        error = QStringLiteral("Variable „%1“ verweist auf sich selbst").arg(name);
        return false;
    }
    ++m_depth;
    const ReportExpression* e = parsed(text, error);
    if (e)
        value = e->evaluate(*this, error);
    --m_depth;
    if (!error.isEmpty()) {
        error = QStringLiteral("Variable „%1“: %2").arg(name, error);
        return false;
    }
    return true;
}

bool ReportContext::column(const QStringList& parts, ReportColumn& column, QString& error)
{
    ReportDataset* ds = parts.size() == 2 ? dataset(parts[0]) : nullptr;
    if (!ds) {
        error = QStringLiteral("Datensatz „%1“ gibt es nicht").arg(parts.value(0));
        return false;
    }
    if (!ensureOpen(*ds, error))
        return false;
    const int field = ds->fieldIndex(parts[1]);
    if (field < 0) {
        error = QStringLiteral("Datenfeld „%1.%2“ gibt es nicht").arg(ds->userName(), parts[1]);
        return false;
    }
    // The key ignores case, so Data.Temp and data.temp share one cached column.
    const QString key = (ds->userName() + '.' + parts[1]).toLower();
    auto it = m_columns.constFind(key);
    if (it == m_columns.constEnd())
        it = m_columns.insert(key, ds->numericColumn(field));
    column = *it;
    return true;
}
