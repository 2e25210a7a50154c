/*
 * Gives file operations that first expand $-path macros: a delete that retries in three rising
 * steps and shows a notice after each failure, a chunked copy, and a timed wait that keeps events
 * flowing. The attribute word built in the anonymous helper only appears in those delete notices.
 */
#include "vxlib_fil.h"

#include "vxlib_ini.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace
{

// The attribute word operators know from Windows: read-only 1, hidden 2, directory 16,
// archive 32.
quint16 attributeBits(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return 0;
    // A writable, visible plain file gives 0x20; a read-only one gives 0x21.
    quint16 bits = 0;
    if (!fi.isWritable())
        bits |= 0x01;
    if (fi.isHidden())
        bits |= 0x02;
    if (fi.isDir())
        bits |= 0x10;
    else
        bits |= 0x20;
    return bits;
}

} // namespace

bool DeleteFileRetry(const QString& path)
{
    QString p = path;
    // Tokens such as $Datapath are replaced from the registered PATH entries; the notices below
    // show the expanded path.
    ExpandPathMacros(p);
    if (QFile::remove(p))
        return true;

    ShowNoticeDialog(p + QStringLiteral("<BR>konnte nicht gelöscht werden:(V1)<BR>Attributs: ") +
                     BitsText(attributeBits(p)));
    // Owner read and write are added before the second try, and the bits are taken afterwards, so
    // the second notice shows the changed state.
    QFile::setPermissions(p,
                          QFile::permissions(p) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    const quint16 after = attributeBits(p);
    if (QFile::remove(p))
        return true;

    ShowNoticeDialog(p + QStringLiteral("<BR>konnte nicht gelöscht werden(V2):<BR>Attributs: ") +
                     BitsText(after));
    // The last step tries the trash first and falls back to a plain remove.
    if (QFile::moveToTrash(p) || QFile::remove(p))
        return true;

    ShowNoticeDialog(p + QStringLiteral("<BR>konnte nicht gelöscht werden(V3)"));
    return false;
}

bool CopyFileExpand(const QString& source, const QString& target)
{
    QString from = source;
    QString to = target;
    ExpandPathMacros(from);
    ExpandPathMacros(to);
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(to);
    // The target is truncated, so an existing file is overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char buf[64 * 1024];
    // Copies in 64 KiB chunks; a read of 0 ends the copy, and a failed read or short write returns
    // false at once.
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buf, n) != n)
            return false;
    }
    return out.flush();
}

void WaitMs(int ms)
{
    if (ms <= 0)
        return;
    QElapsedTimer timer;
    timer.start();
    // Without an application object the loop only sleeps in 1 ms steps.
    const bool withEvents = QCoreApplication::instance() != nullptr;
    for (;;) {
        const qint64 left = ms - timer.elapsed();
        if (left <= 0)
            break;
        // Events get at most the time left: with ms 50 and 20 elapsed, that is 30 ms.
        if (withEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(left));
        // A short sleep between rounds keeps the wait from burning a core.
        if (ms - timer.elapsed() > 0)
            QThread::msleep(1);
    }
}
