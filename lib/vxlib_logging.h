#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

// Queues an entry while "DebugModus" is on; written by the one-minute flush and at exit.
void WriteLog(const QString& category, const QString& message);
void logFlush();
void logShutdown(); // final flush and "Closed Logfile"; also run at process end
QString logFilePath();
// Tests replace the clock to cross midnight without waiting.
void setLogClock(std::function<QDateTime()> clock);
// The flush runs every minute; tests shorten it. Takes effect for a log created afterwards
// and for the running one.
void setLogFlushInterval(int ms);
