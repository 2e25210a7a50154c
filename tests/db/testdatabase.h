#pragma once
#include <QString>
#include <QTemporaryDir>

// A fresh database from the real schema in a temporary directory, made by scripts/createdb.
class TestDatabase
{
public:
    TestDatabase();
    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }
    QString path() const { return m_dir.path() + "/test.fdb"; }
    QString dir() const { return m_dir.path(); }
    // Runs SQL through isql-fb against the database; returns its output (WIN1252 decoded).
    QString isql(const QString& sql) const;

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_error;
};

// Runs SQL through isql-fb (from a file: isql drops non-ASCII bytes read from a pipe).
QString runIsql(const QString& database, const QString& sql);

// Runs scripts/createdb for a database path; "" on success, else its output.
QString createDatabase(const QString& database);
