// Loads arbitrary bytes as the configuration file and as a dropped-in update file, merges,
// reads and writes through the store, and checks that a flushed file loads back unchanged.
#include "vxlib_ini.h"
#include "vxlib_notify.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace
{

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const bool quiet = [] {
        notify().messageBox = [](BoxKind, const QString&) {};
        notify().showNoticeDialog = [](const QString&) {};
        return true;
    }();
    (void)quiet;
    const QString config = dir.filePath("Config");
    QDir(config).removeRecursively();
    QDir().mkpath(config);
    const QString ini = config + "/TESMARIN.INI";

    // First two bytes: length of the configuration part; the rest is the update file.
    const QByteArray all(reinterpret_cast<const char*>(data), int(size));
    const int split = size >= 2 ? (uint8_t(all[0]) | (uint8_t(all[1]) << 8)) : 0;
    const QByteArray body = all.mid(2);
    const QByteArray image = body.left(split);
    const QByteArray update = body.mid(split);
    writeFile(ini, image);
    if (!update.isEmpty())
        writeFile(config + "/UPDATE.INI", update);

    clearRegistry();
    iniSetFilePath(ini);
    IniOpen();
    for (const QString& line : iniImageLines()) {
        if (line.startsWith('[') && line.endsWith(']')) {
            const QString section = line.mid(1, line.size() - 2);
            for (const auto& e : iniSectionEntries(section)) {
                IniReadInteger(section, e.first, 1);
                IniReadFloat(section, e.first, 2.5);
                IniReadBool(section, e.first, true);
                QString v = IniReadExpanded(section, e.first, "$APPPATH");
                SetVariable("PATH." + e.first.left(8), v.left(64));
                ExpandPathMacros(v);
            }
        }
    }
    IniWriteString("Programm", "Fuzz", QString::fromLatin1(update.left(40)));
    IniClose();
    if (QFile::exists(config + "/UPDATE.INI"))
        std::abort(); // the update file must be archived and removed

    // One load and flush normalises the file; a second round must change nothing but the
    // value written.
    iniSetFilePath(ini);
    IniWriteString("Programm", "FuzzRound", "a");
    IniClose();
    const QByteArray first = readFile(ini);
    iniSetFilePath(ini);
    IniWriteString("Programm", "FuzzRound", "b");
    IniClose();
    const QList<QByteArray> before = first.split('\n');
    const QList<QByteArray> after = readFile(ini).split('\n');
    if (before.size() != after.size())
        std::abort();
    for (int i = 0; i < before.size(); ++i) {
        if (before[i] != after[i] && !(before[i] == "FuzzRound=a\r" && after[i] == "FuzzRound=b\r"))
            std::abort();
    }
    return 0;
}
