/*
 * Writes a file under a hidden temporary name in the target's directory and renames it over the
 * target on commit. begin() must come before any write, then either commit() or cancelWriting().
 * While writing, the QFile's own file name holds the temporary path. Once the file is committed or
 * discarded that name is emptied, which is how cancelWriting(), also run by the destructor, knows
 * there is nothing left to remove.
 */
#include "replacingfile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

ReplacingFile::ReplacingFile(const QString& target) : m_target(target) {}

QString ReplacingFile::failureText(const QString& fileName, const QString& detail)
{
    return QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(fileName, detail);
}

ReplacingFile::~ReplacingFile()
{
    cancelWriting();
}

bool ReplacingFile::begin()
{
    const QFileInfo info(m_target);
    if (info.isDir()) {
        setErrorString(QStringLiteral("Is a directory"));
        return false;
    }
    // Up to 8 random names are tried, because NewOnly makes open fail on a name that already
    // exists. Only an OpenError in a directory that exists is worth another try; any other failure
    // ends the loop.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A target "/d/a.xls" gives "/d/.a.xls." followed by 8 hex digits and ".tmp".
        setFileName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                    QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                  QChar('0')));
        // NewOnly: never write into a file someone else made; permissions as for any new file.
        // Unbuffered: the writers buffer themselves.
        if (open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        if (error() != QFileDevice::OpenError || !QFileInfo(info.absolutePath()).isDir())
            break;
    }
    // An empty name marks that no temporary file exists, so cancelWriting() does nothing.
    setFileName(QString());
    return false;
}

bool ReplacingFile::commit()
{
    if (!isOpen())
        return false;
    flush();
    // The error state is read before close(), so a failed write removes the temporary file instead
    // of renaming it over the target.
    const bool ok = error() == QFileDevice::NoError;
    close();
    if (!ok) {
        remove();
        return false;
    }
    const QString temporary = fileName();
    // rename(2) replaces the target in one step.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(m_target).constData()) != 0) {
        // errno is turned into text before remove(), which could change it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        remove();
        setErrorString(reason);
        return false;
    }
    setFileName(QString());
    return true;
}

void ReplacingFile::cancelWriting()
{
    if (fileName().isEmpty())
        return;
    close();
    remove();
    setFileName(QString());
}
