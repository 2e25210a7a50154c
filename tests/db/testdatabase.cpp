/*
 * Creates databases from the schema by running the createdb script, and runs SQL through isql-fb.
 * Both first prepare the Firebird environment. A TestDatabase creates its file in its own
 * temporary directory on construction. ok() is true only when the script exited normally with code
 * 0 within 60 s; otherwise error() holds the script's merged output.
 */
#include "testdatabase.h"

#include "cp1252.h"
#include "firebirdenvironment.h"

#include <QProcess>
#include <QTemporaryFile>

QString createDatabase(const QString& database)
{
    prepareFirebirdEnvironment();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(KELM_SOURCE_DIR "/scripts/createdb"), {database});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("createdb failed: ") + QString::fromLocal8Bit(p.readAll());
    return QString();
}

TestDatabase::TestDatabase()
{
    m_error = createDatabase(path());
    m_ok = m_error.isEmpty();
}

QString TestDatabase::isql(const QString& sql) const
{
    return runIsql(path(), sql);
}

QString runIsql(const QString& database, const QString& sql)
{
    prepareFirebirdEnvironment();
    // The temporary script is removed when `script` goes out of scope, after isql has finished
    // with it.
    QTemporaryFile script;
    if (!script.open())
        return QStringLiteral("no script file");
    script.write(toCp1252(sql));
    script.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // "-ch WIN1252" tells isql how the script is encoded, matching toCp1252 above and fromCp1252
    // on the output.
    p.start(QStringLiteral("isql-fb"),
            {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1252"),
             QStringLiteral("-u"), QStringLiteral("SYSDBA"), QStringLiteral("-i"),
             script.fileName(), database});
    // The output is returned whatever the exit status, so callers look in it for the text they
    // expect.
    p.waitForFinished(60000);
    const QByteArray out = p.readAll();
    return fromCp1252(out);
}
