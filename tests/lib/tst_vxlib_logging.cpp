/*
 * Tests the logging library by running the common start-up once, with the working directory set to
 * a temporary plant folder, and replacing the log clock with m_now so that every time stamp is
 * fixed. The test slots run in declared order and share one log: later slots read lines, files and
 * days that earlier slots left behind. For example, repeatsOncePerFlush counts from the end of
 * lineFormat's file, and dayChange moves m_now to the next day, which the later slots keep using.
 * Each check reads the written files back through logLines or fileBytes.
 */
#include "cp1252.h"
#include "vxinit.h"
#include "vxlib_ini.h"
#include "vxlib_logging.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Returns an empty list when the file is missing or empty. Otherwise it decodes the file as CP1252
// and splits it on CRLF. The last CRLF leaves an empty tail that is dropped, so "a\r\nb\r\n" gives
// ["a","b"].
QStringList logLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return {};
    QStringList lines = fromCp1252(bytes).split("\r\n");
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A missing file and an empty file both give an empty array.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstVxlibLogging : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_oldCwd;
    QDateTime m_now;
    QString m_logDir;

    // The day is in yymmdd form, so 5 March 2026 gives "260305".
    QString logFile(const QString& day) const
    {
        return m_logDir + "/TST_VXLIB_LOGGING_S1_" + day + ".Log";
    }
    QString snapshot(const QString& day) const
    {
        return m_logDir + "/TST_VXLIB_LOGGING_S1_Tesmarin_" + day + ".ini";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath("plant/app")));
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_dir.filePath("plant/app"));
        QByteArray name = QCoreApplication::applicationFilePath().toLocal8Bit();
        // The blanks around S1 do not appear in the expected file names, so the argument is
        // expected to be trimmed.
        char arg[] = " S1 ";
        char* argv[] = {name.data(), arg, nullptr};
        QVERIFY(VXInit(2, argv));
        m_logDir = standardPath("CommonAppPath");
        // The common path is expected beside the working directory, under its parent plant folder.
        QCOMPARE(m_logDir, m_dir.filePath("plant/Gemeinsame Dateien/TST_VXLIB_LOGGING"));
        m_now = QDateTime(QDate(2026, 3, 5), QTime(10, 11, 12, 345));
        // The lambda captures this, so assigning m_now in a later slot moves the log's clock.
        setLogClock([this] { return m_now; });
    }
    void cleanupTestCase()
    {
        logShutdown();
        QDir::setCurrent(m_oldCwd);
    }

    void debugOffWritesNothing()
    {
        setDebugMode(false);
        WriteLog("Info", "nothing");
        logFlush();
        QVERIFY(logFilePath().isEmpty());
        // With debug off, not even the configuration snapshot is written.
        QVERIFY(QDir(m_logDir).entryList(QDir::Files).isEmpty());
    }

    void lineFormat()
    {
        setDebugMode(true);
        WriteLog("Info", "  hello  ");
        WriteLog("VeryLongCategoryName", "cut");
        WriteLog("ErrInfo", "a\r\nb");
        WriteLog("", QString::fromUtf8("äöüÄÖÜßµ€ é©\t|"));
        WriteLog(QString::fromUtf8("Ca😀tegory+"), QString::fromUtf8("x😀y"));
        // The path is known before the flush, and the file already holds its Create and Open
        // lines.
        QCOMPARE(logFilePath(), logFile("260305"));
        // Queued only: nothing but the file's own lines until the flush.
        QCOMPARE(logLines(logFile("260305")).size(), 2);
        logFlush();
        const QString path = logFile("260305");
        // Messages are trimmed, and categories are padded or cut to 10 characters. CRLF becomes
        // two blanks, and é, © and the tab each become one blank. Each half of an emoji's
        // surrogate pair becomes a blank, so "Ca😀tegory+" gives "Ca  tegory".
        const QStringList expected = {
            "10:11:12:345;LOG       ;Create Logfile " + path + ";",
            "10:11:12:345;LOG       ;Open Logfile " + path + ";",
            "10:11:12:345;Info      ;hello",
            "10:11:12:345;VeryLongCa;cut",
            "10:11:12:345;ErrInfo   ;a  b",
            "10:11:12:345;          ;" + QString::fromUtf8("äöüÄÖÜßµ€    |"),
            "10:11:12:345;Ca  tegory;x  y",
        };
        QCOMPARE(logLines(path), expected);
        for (const QString& l : logLines(path))
            QCOMPARE(l.indexOf(';', 13), 23);
        QVERIFY(!fileBytes(path).replace("\r\n", "").contains('\n'));
        const QString snap = fromCp1252(fileBytes(snapshot("260305")));
        QVERIFY(snap.startsWith("[PATH]\r\n"));
        QVERIFY(snap.contains("Localized_Boolean=true\r\n"));
    }

    void repeatsOncePerFlush()
    {
        const QString path = logFile("260305");
        const int before = logLines(path).size();
        // Within one flush, runs of the same message collapse to one line, while the alternating
        // a/b entries all stay.
        for (const char* m : {"same", "same", "same", "a", "b", "a", "b"})
            WriteLog("Info", m);
        logFlush();
        WriteLog("Info", "b"); // the next flush interval starts afresh
        WriteLog("Info", "same");
        logFlush();
        QStringList messages;
        for (const QString& l : logLines(path).mid(before))
            messages << l.mid(24);
        QCOMPARE(messages, QStringList({"same", "a", "b", "a", "b", "b", "same"}));
    }

    void dayChange()
    {
        m_now = QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59, 500));
        WriteLog("Info", "late");
        m_now = QDateTime(QDate(2026, 3, 6), QTime(0, 0, 1, 7));
        WriteLog("Info", "early");
        // The new day's file appears only when the queue is flushed.
        QVERIFY(!QFile::exists(logFile("260306")));
        IniWriteString("Path", "KELM412DB_Passwort", "geheim");
        IniClose();
        logFlush();
        const QStringList old = logLines(logFile("260305"));
        QCOMPARE(old.at(old.size() - 2), QString("23:59:59:500;Info      ;late"));
        // The old file is closed with the time of the entry that started the new day.
        QCOMPARE(old.last(), "00:00:01:007;LOG       ;Closed Logfile " + logFile("260305") + ";");
        const QStringList fresh = logLines(logFile("260306"));
        QCOMPARE(fresh.size(), 3);
        QVERIFY(fresh[0].contains("Create Logfile"));
        QVERIFY(fresh[1].contains("Open Logfile"));
        QCOMPARE(fresh[2], QString("00:00:01:007;Info      ;early"));
        // The new day's snapshot holds the configuration, but not the database password.
        const QString snap = fromCp1252(fileBytes(snapshot("260306")));
        QVERIFY(snap.contains("\r\nKELM412DB_Passwort=********\r\n"));
        QVERIFY(!snap.contains("geheim"));
        QCOMPARE(logFilePath(), logFile("260306"));
    }

    void secondStartSameDayAppends()
    {
        const QByteArray snap = fileBytes(snapshot("260306"));
        logShutdown();
        // Shutting down writes a Closed line to the current day's file.
        QVERIFY(logLines(logFile("260306")).last().contains(";LOG       ;Closed Logfile "));
        IniWriteString("Programm", "Changed", "1");
        IniClose();
        WriteLog("Info", "again");
        logFlush();
        const QStringList lines = logLines(logFile("260306"));
        // Writing after the shutdown reopens the same day's file: it gets a second Open line but
        // no second Create line.
        QCOMPARE(lines.filter("Create Logfile").size(), 1);
        QCOMPARE(lines.filter("Open Logfile").size(), 2);
        QCOMPARE(lines.last(), QString("00:00:01:007;Info      ;again"));
        // The snapshot is not rewritten on the reopen, even though the configuration changed.
        QCOMPARE(fileBytes(snapshot("260306")), snap);
    }

    void timerFlushes()
    {
        setLogFlushInterval(50);
        WriteLog("Info", "tick");
        // QTRY_VERIFY polls until the timer flush has written the line.
        QTRY_VERIFY(logLines(logFile("260306")).last().endsWith(";tick"));
        // The long interval is restored, so later slots flush only when they call logFlush.
        setLogFlushInterval(60000);
    }

    void closingDropsNewDayEntries()
    {
        m_now = QDateTime(QDate(2026, 3, 7), QTime(8, 0));
        WriteLog("Info", "lost");
        setAppClosing(true);
        // While the application is closing, the flush neither creates the new day's file nor puts
        // the entry into the old one.
        logFlush();
        setAppClosing(false);
        QVERIFY(!QFile::exists(logFile("260307")));
        QVERIFY(!logLines(logFile("260306")).filter("lost").size());
    }
};

QTEST_GUILESS_MAIN(TstVxlibLogging)
#include "tst_vxlib_logging.moc"
