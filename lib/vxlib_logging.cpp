/*
 * Keeps an in-memory queue of log entries and writes them to one file per day, named after the
 * program and its first argument, with a masked snapshot of the configuration beside it. WriteLog
 * builds the single TVXLogFile held in the function-local LogState on first use and registers
 * logShutdown as a post routine. add queues entries; a main-thread timer, logFlush or shutdown
 * drain the queue through flush. flush opens a new day's file whenever an entry's stamp falls on
 * another day, so each entry lands in the file of its own day.
 */
#include "vxlib_logging.h"

#include "cp1252.h"
#include "vxinit.h"
#include "vxlib_ini.h"
#include "vxlib_str.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QRecursiveMutex>
#include <QThread>
#include <QTimer>
#include <memory>

namespace
{

// The stamp is taken when the entry is queued, so an entry raised just before midnight and written
// after it still goes to that day's file.
struct TLogItem {
    QDateTime stamp;
    QString category; // exactly 10 characters
    QString message;
};

QString timeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("hh:mm:ss:zzz"));
}
QString dayText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyMMdd"));
}

// Control characters and anything above 128 except the euro sign, the micro sign and the
// German umlauts become blanks, so a log line stays one plain line in any viewer. One byte per
// UTF-16 unit (each half of a surrogate pair becomes a blank), so the columns stay in place.
QByteArray sanitizedLine(const QString& line)
{
    // Starts as all blanks, so every unit not kept below stays a blank and the byte count always
    // equals line.size().
    QByteArray out(line.size(), ' ');
    for (int i = 0; i < line.size(); ++i) {
        const int b = cp1252Byte(line.at(i));
        // Bytes 32 to 128 pass; the cases below add the few higher bytes the comment above allows,
        // and any other byte, such as 200, stays a blank.
        bool keep = b >= 32 && b <= 128;
        switch (b) {
        case 0xB5:
        case 0xC4:
        case 0xD6:
        case 0xDC:
        case 0xDF:
        case 0xE4:
        case 0xF6:
        case 0xFC:
            keep = true;
            break;
        default:
            break;
        }
        if (keep)
            out[i] = char(b);
    }
    return out;
}

class TVXLogFile;

// Process-wide settings and the one log; interval is read when a log is built, clock at every
// stamp, and postRoutine makes the registration in WriteLog happen once.
struct LogState {
    std::unique_ptr<TVXLogFile> log;
    bool everOpened = false;
    std::function<QDateTime()> clock;
    int interval = 60000;
    bool postRoutine = false;
    ~LogState();
};

LogState& state()
{
    // Function-local static: built on first use and destroyed at process end, when its destructor
    // does the late shutdown.
    static LogState s;
    return s;
}

QDateTime now()
{
    const LogState& s = state();
    return s.clock ? s.clock() : QDateTime::currentDateTime();
}

class TVXLogFile
{
public:
    TVXLogFile()
    {
        // For example, program "prog" with argument " 3 " gives "prog_3", and the file becomes
        // "prog_3_" plus yyMMdd plus ".Log".
        m_logName = ProgramName();
        const QStringList args = programArguments();
        if (!args.isEmpty())
            m_logName += QChar('_') + args.first().trimmed();
        m_logName = m_logName.left(255);
        m_dateText = dayText(now());
        QCoreApplication* app = QCoreApplication::instance();
        // A timer is created only on the application's thread, where its event loop runs; a log
        // built on another thread is written only by logFlush or shutdown.
        if (app && QThread::currentThread() == app->thread()) {
            m_timer = std::make_unique<QTimer>();
            m_timer->setInterval(state().interval);
            QObject::connect(m_timer.get(), &QTimer::timeout, [this] { flushByTimer(); });
        }
        open();
        if (m_timer)
            m_timer->start();
    }

    void add(const QString& category, const QString& message)
    {
        // Before the first successful open and after shutdown, entries are dropped.
        if (!m_open)
            return;
        const QString m = message.trimmed();
        QMutexLocker lock(&m_mutex);
        // A message equal to the last one still queued is dropped, so a repeat within one flush
        // interval is written once; after a flush has emptied the queue the same text is accepted
        // again.
        if (!m_queue.isEmpty() && m_queue.last().message == m)
            return;
        // PadRight pads or cuts the category to 10 characters so the message column stays aligned.
        m_queue.append(TLogItem{now(), PadRight(category, 10), m});
    }

    // Returns false when a write failed; the unwritten entries stay queued.
    bool flush()
    {
        // Before any file was opened there is nothing to append to; m_flushing stops a timer flush
        // that processEvents below starts from running inside this one. Both return true so the
        // timer keeps going.
        if (!state().everOpened || m_flushing)
            return true;
        m_flushing = true;
        // Recursive, because processEvents below can run code that calls WriteLog on this same
        // thread while the lock is held.
        QMutexLocker lock(&m_mutex);
        bool ok = true;
        while (!m_queue.isEmpty()) {
            // An entry leaves the queue only after its line is written, so after a failure it
            // stays at the head for the next flush.
            const TLogItem item = m_queue.first();
            const QString day = dayText(item.stamp);
            if (day != m_dateText) {
                writeSystem(QStringLiteral("Closed Logfile "));
                m_file.close();
                m_open = false;
                m_dateText = day;
                if (!open()) {
                    // When no later open can succeed (late exit or closing application) the queue
                    // is discarded, since nothing could ever write it; otherwise it is kept for a
                    // retry.
                    if (m_noReopen || AppClosing())
                        m_queue.clear();
                    ok = false;
                    break;
                }
            }
            // For example "08:15:02:123;INFO      ;text", with the category already 10 wide.
            const QString line =
                timeText(item.stamp) + QChar(';') + item.category + QChar(';') + item.message;
            if (!writeLine(sanitizedLine(line))) {
                ok = false;
                break;
            }
            m_queue.removeFirst();
            QCoreApplication* app = QCoreApplication::instance();
            // Keeps the user interface responsive during a long flush, but not during shutdown or
            // off the application's thread.
            if (app && !m_shuttingDown && QThread::currentThread() == app->thread())
                QCoreApplication::processEvents();
        }
        m_file.flush();
        m_flushing = false;
        return ok;
    }

    // lateExit: run by a static destructor, when the start-up values and the configuration
    // store may already be gone, so no new day's file is opened.
    void shutdown(bool lateExit = false)
    {
        // m_open goes false first so entries added during the final flush are rejected.
        m_shuttingDown = true;
        m_noReopen = lateExit;
        m_open = false;
        if (m_timer)
            m_timer->stop();
        flush();
        if (m_file.isOpen()) {
            writeSystem(QStringLiteral("Closed Logfile "));
            m_file.close();
        }
        m_timer.reset();
    }

    void setInterval(int ms)
    {
        if (m_timer)
            m_timer->setInterval(ms);
    }

    QString filePath() const { return m_filePath; }

private:
    bool open()
    {
        if (m_noReopen || AppClosing())
            return false;
        // An empty directory means no log file and no snapshot at all.
        const QString dir = standardPath(QStringLiteral("CommonAppPath"));
        if (dir.isEmpty())
            return false;
        m_filePath =
            dir + QChar('/') + m_logName + QChar('_') + m_dateText + QStringLiteral(".Log");
        // A new file gets a "Create Logfile" line and is then reopened below in append mode.
        if (!QFile::exists(m_filePath)) {
            QFile f(m_filePath);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write(systemLine(QStringLiteral("Create Logfile ")));
            f.close();
        }
        const QString snapshot =
            dir + QChar('/') + m_logName + QStringLiteral("_Tesmarin_") + m_dateText + ".ini";
        // The snapshot is written once per log name and day, with password values masked, in
        // CP1252 with CRLF; IniOpen and IniClose bracket the read of the image.
        if (!QFile::exists(snapshot)) {
            IniOpen();
            const QStringList lines = maskedConfigLines(iniImageLines());
            IniClose();
            QFile f(snapshot);
            // If the snapshot cannot be created, the log file is not opened either and open
            // reports failure.
            if (!f.open(QIODevice::WriteOnly))
                return false;
            for (const QString& l : lines)
                f.write(toCp1252(l) + "\r\n");
            f.close();
        }
        m_file.setFileName(m_filePath);
        // Append keeps the lines of an earlier run on the same day.
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::Append))
            return false;
        writeSystem(QStringLiteral("Open Logfile "));
        m_file.flush();
        m_open = true;
        // everOpened stays true after later closes, so flush keeps draining across a day change.
        state().everOpened = true;
        return true;
    }

    QByteArray systemLine(const QString& what) const
    {
        // Same layout as entries: "LOG" padded to 10, then the action and the file path.
        return toCp1252(timeText(now()) + QStringLiteral(";LOG       ;") + what + m_filePath +
                        QChar(';')) +
               "\r\n";
    }

    void writeSystem(const QString& what)
    {
        if (m_file.isOpen())
            m_file.write(systemLine(what));
    }

    bool writeLine(const QByteArray& line)
    {
        if (!m_file.isOpen())
            return false;
        const QByteArray bytes = line + "\r\n";
        // A short write counts as a failure.
        return m_file.write(bytes) == bytes.size();
    }

    void flushByTimer()
    {
        // Stopped for the length of the flush so a slow flush does not collect further timeouts.
        m_timer->stop();
        const bool ok = flush();
        // After a failed write the timer stays off; the final flush retries.
        if (ok && !AppClosing())
            m_timer->start();
    }

    QString m_logName;
    QString m_dateText;
    QString m_filePath;
    QFile m_file;
    bool m_open = false;
    bool m_flushing = false;
    bool m_shuttingDown = false;
    bool m_noReopen = false;
    QRecursiveMutex m_mutex;
    QList<TLogItem> m_queue;
    std::unique_ptr<QTimer> m_timer;
};

LogState::~LogState()
{
    // Fallback for a process that ends without its application object running the post
    // routine.
    if (log) {
        // With lateExit, entries of a day whose file is not open yet are discarded instead of
        // opening a new file.
        log->shutdown(true);
        log.reset();
    }
}

} // namespace

void WriteLog(const QString& category, const QString& message)
{
    // With debug mode off nothing is queued and no log is ever created.
    if (!DebugMode())
        return;
    LogState& s = state();
    if (!s.log) {
        s.log = std::make_unique<TVXLogFile>();
        // Registered only if an application object exists now; otherwise the LogState destructor
        // is the only shutdown.
        if (!s.postRoutine && QCoreApplication::instance()) {
            s.postRoutine = true;
            qAddPostRoutine(logShutdown);
        }
    }
    s.log->add(category, message);
}

void logFlush()
{
    if (state().log)
        state().log->flush();
}

void logShutdown()
{
    LogState& s = state();
    if (!s.log)
        return;
    s.log->shutdown();
    // After the reset the next WriteLog builds a fresh log and opens its file again.
    s.log.reset();
}

QString logFilePath()
{
    return state().log ? state().log->filePath() : QString();
}

void setLogClock(std::function<QDateTime()> clock)
{
    state().clock = std::move(clock);
}

void setLogFlushInterval(int ms)
{
    state().interval = ms;
    // A log without a timer keeps the value only for logs built later.
    if (state().log)
        state().log->setInterval(ms);
}
