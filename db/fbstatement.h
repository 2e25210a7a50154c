#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

class FbDatabase;
class FbTransaction;
namespace Firebird
{
class IMessageMetadata;
class IResultSet;
class IStatement;
} // namespace Firebird

// Description of one parameter or result column.
struct FbColumn {
    QString name;
    unsigned type = 0; // SQL_* without the nullable bit
    int subType = 0;
    int scale = 0;
    unsigned length = 0; // bytes
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// A prepared statement with named parameters (":NAME", case-insensitive; a name may occur
// more than once). Values are bound, never pasted into the text. A value that does not fit
// its parameter's type is refused with DbError before anything reaches the database.
// Prepared on first use and again after the database reconnects.
class FbStatement
{
public:
    FbStatement(FbDatabase& db, const QString& sql = QString());
    ~FbStatement();
    FbStatement(const FbStatement&) = delete;
    FbStatement& operator=(const FbStatement&) = delete;

    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    void prepare(); // throws DbError
    bool prepared() const;

    const QStringList& paramNames() const; // distinct, upper-case
    bool hasParam(const QString& name) const;
    void setParam(const QString& name, const QVariant& value); // unknown names: DbError
    QVariant param(const QString& name) const;
    void clearParams();

    // Statements without a cursor (DML, EXECUTE PROCEDURE, ... RETURNING).
    void execute(FbTransaction& tra);
    // Starts the transaction when needed, executes and commits; on failure rolls back and
    // throws, so nothing half-done stays behind.
    void executeCommitted(FbTransaction& tra);

    // Cursor: open, fetch rows until false, close (also done by the destructor).
    void open(FbTransaction& tra);
    bool fetch();
    void close();

    const QVector<FbColumn>& columns() const { return m_outCols; }
    int columnIndex(const QString& name) const; // -1 when absent
    QVariant value(int column) const;           // of the fetched row or the execute output
    void readRow(QVector<QVariant>& row) const;

    // Direct reads of the fetched row for bulk readers, without a QVariant per value.
    bool isNull(int column) const;
    double doubleValue(int column) const; // numeric columns; NaN for NULL
    qint64 intValue(int column) const;    // exact columns without scale; 0 for NULL
    // TIMESTAMP as its wall-clock reading taken as UTC, in milliseconds since the epoch: no
    // time-zone lookup. 0 for NULL.
    qint64 wallClockMsecs(int column) const;
    QString textValue(int column) const; // empty for NULL

private:
    void parse() const;
    void ensurePrepared();
    void bindInput();
    void release();

    FbDatabase& m_db;
    QString m_sql;
    // Parsed from m_sql when first needed: programs set up dozens of long statements at
    // start-up and use few of them.
    mutable bool m_parsed = false;
    mutable QByteArray m_preparedSql;
    mutable QStringList m_names;          // distinct names
    mutable QVector<QString> m_positions; // name of each '?'
    QHash<QString, QVariant> m_values;
    Firebird::IStatement* m_stmt = nullptr;
    Firebird::IMessageMetadata* m_inMeta = nullptr;
    Firebird::IMessageMetadata* m_outMeta = nullptr;
    Firebird::IResultSet* m_cursor = nullptr;
    quint64 m_generation = 0;
    QVector<FbColumn> m_inCols, m_outCols;
    std::vector<unsigned char> m_inBuf, m_outBuf;
    bool m_hasOutput = false;
};
