#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

// Queues an entry while "DebugModus" is on; written by the one-minute flush and at exit.
void WriteLog(const QString& category, const QString& message);
void LogFlush();
void LogShutdown(); // final flush and "Closed Logfile"; also run at process end
QString LogFilePath();
// Tests replace the clock to cross midnight without waiting.
void SetLogClock(std::function<QDateTime()> clock);
// The flush runs every minute; tests shorten it. Takes effect for a log created afterwards
// and for the running one.
void SetLogFlushInterval(int ms);
