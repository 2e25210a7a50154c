/*
 * Makes sure the Firebird client finds an engine directory. An existing FIREBIRD variable wins;
 * otherwise a "firebird" directory beside the executable, or under the current directory when no
 * QCoreApplication exists, is filled from a system Firebird 3.0 installation and FIREBIRD is set
 * to it. Filling copies the character-set files and message file, links the plugins directory and
 * writes firebird.conf.
 */
#include "firebirdenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{

QString systemFirebirdDir()
{
    // The first known install path that has a plugins subdirectory wins; empty when none has one.
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/firebird/3.0",
                            "/usr/lib/aarch64-linux-gnu/firebird/3.0", "/usr/lib/firebird/3.0"}) {
        if (QFileInfo::exists(QString::fromLatin1(dir) + "/plugins"))
            return QString::fromLatin1(dir);
    }
    return QString();
}

bool prepare(const QString& dir)
{
    const QString sys = systemFirebirdDir();
    // False when no system installation exists or the directory cannot be made; failed copies or a
    // failed link are not reported.
    if (sys.isEmpty() || !QDir().mkpath(dir + "/intl"))
        return false;
    // The engine ignores a symlinked character-set library, so intl holds real copies.
    for (const char* name : {"intl/libfbintl.so", "intl/fbintl.conf", "firebird.msg"}) {
        const QString target = dir + "/" + QLatin1String(name);
        // Files already present are kept, but firebird.conf is written again on every run of
        // prepare.
        if (!QFileInfo::exists(target))
            QFile::copy(QFileInfo(sys + "/" + QLatin1String(name)).canonicalFilePath(), target);
    }
    if (!QFileInfo(dir + "/plugins").exists())
        QFile::link(sys + "/plugins", dir + "/plugins");
    // QSaveFile writes to a temporary file and renames it on commit, so a half-written
    // configuration never replaces the old one.
    QSaveFile conf(dir + "/firebird.conf");
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    conf.write("# Every process and tool on one database file must run the engine in the same "
               "mode.\nServerMode = SuperClassic\n");
    return conf.commit();
}

} // namespace

QString prepareFirebirdEnvironment()
{
    const QByteArray set = qgetenv("FIREBIRD");
    if (!set.isEmpty())
        return QString::fromLocal8Bit(set);
    QString base =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString dir = base + "/firebird";
    // Preparation runs only when one of the two marker files is missing, and FIREBIRD is set to
    // the directory whatever prepare returns.
    if (!QFileInfo::exists(dir + "/firebird.conf") ||
        !QFileInfo::exists(dir + "/intl/libfbintl.so"))
        prepare(dir);
    qputenv("FIREBIRD", QFile::encodeName(dir));
    return dir;
}
