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
    QByteArray out(line.size(), ' ');
    for (int i = 0; i < line.size(); ++i) {
        const int b = Cp1252Byte(line.at(i));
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
        logName_ = ProgramName();
        const QStringList args = ProgramArguments();
        if (!args.isEmpty())
            logName_ += QChar('_') + args.first().trimmed();
        logName_ = logName_.left(255);
        dateText_ = dayText(now());
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            timer_ = std::make_unique<QTimer>();
            timer_->setInterval(state().interval);
            QObject::connect(timer_.get(), &QTimer::timeout, [this] { flushByTimer(); });
        }
        open();
        if (timer_)
            timer_->start();
    }

    void add(const QString& category, const QString& message)
    {
        if (!open_)
            return;
        const QString m = message.trimmed();
        QMutexLocker lock(&mutex_);
        if (!queue_.isEmpty() && queue_.last().message == m)
            return;
        queue_.append(TLogItem{now(), PadRight(category, 10), m});
    }

    // Returns false when a write failed; the unwritten entries stay queued.
    bool flush()
    {
        if (!state().everOpened || flushing_)
            return true;
        flushing_ = true;
        QMutexLocker lock(&mutex_);
        bool ok = true;
        while (!queue_.isEmpty()) {
            const TLogItem item = queue_.first();
            const QString day = dayText(item.stamp);
            if (day != dateText_) {
                writeSystem(QStringLiteral("Closed Logfile "));
                file_.close();
                open_ = false;
                dateText_ = day;
                if (!open()) {
                    if (noReopen_ || AppClosing())
                        queue_.clear();
                    ok = false;
                    break;
                }
            }
            const QString line =
                timeText(item.stamp) + QChar(';') + item.category + QChar(';') + item.message;
            if (!writeLine(sanitizedLine(line))) {
                ok = false;
                break;
            }
            queue_.removeFirst();
            QCoreApplication* app = QCoreApplication::instance();
            if (app && !shuttingDown_ && QThread::currentThread() == app->thread())
                QCoreApplication::processEvents();
        }
        file_.flush();
        flushing_ = false;
        return ok;
    }

    // lateExit: run by a static destructor, when the start-up values and the configuration
    // store may already be gone, so no new day's file is opened.
    void shutdown(bool lateExit = false)
    {
        shuttingDown_ = true;
        noReopen_ = lateExit;
        open_ = false;
        if (timer_)
            timer_->stop();
        flush();
        if (file_.isOpen()) {
            writeSystem(QStringLiteral("Closed Logfile "));
            file_.close();
        }
        timer_.reset();
    }

    void setInterval(int ms)
    {
        if (timer_)
            timer_->setInterval(ms);
    }

    QString filePath() const { return filePath_; }

private:
    bool open()
    {
        if (noReopen_ || AppClosing())
            return false;
        const QString dir = StandardPath(QStringLiteral("CommonAppPath"));
        if (dir.isEmpty())
            return false;
        filePath_ = dir + QChar('/') + logName_ + QChar('_') + dateText_ + QStringLiteral(".Log");
        if (!QFile::exists(filePath_)) {
            QFile f(filePath_);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write(systemLine(QStringLiteral("Create Logfile ")));
            f.close();
        }
        const QString snapshot =
            dir + QChar('/') + logName_ + QStringLiteral("_Tesmarin_") + dateText_ + ".ini";
        if (!QFile::exists(snapshot)) {
            IniOpen();
            const QStringList lines = maskedConfigLines(IniImageLines());
            IniClose();
            QFile f(snapshot);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            for (const QString& l : lines)
                f.write(ToCp1252(l) + "\r\n");
            f.close();
        }
        file_.setFileName(filePath_);
        if (!file_.open(QIODevice::ReadWrite | QIODevice::Append))
            return false;
        writeSystem(QStringLiteral("Open Logfile "));
        file_.flush();
        open_ = true;
        state().everOpened = true;
        return true;
    }

    QByteArray systemLine(const QString& what) const
    {
        return ToCp1252(timeText(now()) + QStringLiteral(";LOG       ;") + what + filePath_ +
                        QChar(';')) +
               "\r\n";
    }

    void writeSystem(const QString& what)
    {
        if (file_.isOpen())
            file_.write(systemLine(what));
    }

    bool writeLine(const QByteArray& line)
    {
        if (!file_.isOpen())
            return false;
        const QByteArray bytes = line + "\r\n";
        return file_.write(bytes) == bytes.size();
    }

    void flushByTimer()
    {
        timer_->stop();
        const bool ok = flush();
        // After a failed write the timer stays off; the final flush retries.
        if (ok && !AppClosing())
            timer_->start();
    }

    QString logName_;
    QString dateText_;
    QString filePath_;
    QFile file_;
    bool open_ = false;
    bool flushing_ = false;
    bool shuttingDown_ = false;
    bool noReopen_ = false;
    QRecursiveMutex mutex_;
    QList<TLogItem> queue_;
    std::unique_ptr<QTimer> timer_;
};

LogState::~LogState()
{
    // Fallback for a process that ends without its application object running the post
    // routine.
    if (log) {
        log->shutdown(true);
        log.reset();
    }
}

} // namespace

void WriteLog(const QString& category, const QString& message)
{
    if (!DebugMode())
        return;
    LogState& s = state();
    if (!s.log) {
        s.log = std::make_unique<TVXLogFile>();
        if (!s.postRoutine && QCoreApplication::instance()) {
            s.postRoutine = true;
            qAddPostRoutine(LogShutdown);
        }
    }
    s.log->add(category, message);
}

void LogFlush()
{
    if (state().log)
        state().log->flush();
}

void LogShutdown()
{
    LogState& s = state();
    if (!s.log)
        return;
    s.log->shutdown();
    s.log.reset();
}

QString LogFilePath()
{
    return state().log ? state().log->filePath() : QString();
}

void SetLogClock(std::function<QDateTime()> clock)
{
    state().clock = std::move(clock);
}

void SetLogFlushInterval(int ms)
{
    state().interval = ms;
    if (state().log)
        state().log->setInterval(ms);
}
