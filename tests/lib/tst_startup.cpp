/*
 * Runs the built programs kelmmanager, kelmeval and vxinitprobe as child processes and checks
 * their start-up from outside. The checks cover the TESMARIN.INI they leave, refusal of a second
 * copy through lock files, start-up error messages, locale-dependent display formats, the window
 * caption, refusal of a Desktop start path, falling back to the executable's directory, and the
 * log file. init makes a new temporary tree per test. start() launches each child with offscreen
 * drawing, messages on stderr and that tree's runtime directory, and records it so cleanup can
 * kill and delete it. Results are judged only by exit codes, stderr and stdout text, and the files
 * left behind.
 */
#include "cp1252.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// KELM_BIN_DIR is a compile-time macro naming the directory of the built programs.
const QString binDir = QStringLiteral(KELM_BIN_DIR);

// The file is decoded as code page 1252. A missing or unreadable file gives an empty string, which
// waitUntilUp treats as not written yet.
QString iniText(const QString& appDir)
{
    QFile f(appDir + "/Config/TESMARIN.INI");
    return f.open(QIODevice::ReadOnly) ? fromCp1252(f.readAll()) : QString();
}

// A line starting with '[' switches collection on only for an exact, case-sensitive header: "PATH"
// matches "[PATH]" but not "[Path]". Lines before the first header are never taken. Lines are
// split only at CR LF, so a line ending in a bare LF would merge with the next one.
QStringList sectionLines(const QString& ini, const QString& section)
{
    QStringList out;
    bool in = false;
    for (const QString& l : ini.split("\r\n")) {
        if (l.startsWith('['))
            in = l == '[' + section + ']';
        else if (in && !l.isEmpty())
            out << l;
    }
    return out;
}

} // namespace

// Each case runs the real programs in a fresh directory with their own runtime directory, so
// the single-instance locks never meet those of other runs.
class TstStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Each process has this object as parent and is deleted in cleanup.
    QList<QProcess*> m_running;

    // The app directory sits in "plant" beside "plant/Gemeinsame Dateien", where the programs put
    // their common directories.
    QString appDir() const { return m_dir->filePath("plant/app"); }

    // Each extraEnv entry "NAME=value" is split at its first '=' and inserted after the defaults,
    // so it overrides them. For example, "QT_QPA_PLATFORM=xcb" replaces offscreen.
    // KELM_EXIT_WHEN_SHOWN is removed first, so an inherited value cannot make a child meant to
    // stay up quit. A program name containing '/' is used as a path; any other name is looked up
    // in binDir.
    QProcess* start(const QString& program, const QStringList& args, const QString& cwd,
                    bool exitWhenShown, const QStringList& extraEnv = {})
    {
        auto* p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KELM_NOTIFY_STDERR", "1");
        env.insert("XDG_RUNTIME_DIR", m_dir->filePath("runtime"));
        env.remove("KELM_EXIT_WHEN_SHOWN");
        if (exitWhenShown)
            env.insert("KELM_EXIT_WHEN_SHOWN", "1");
        for (const QString& e : extraEnv)
            env.insert(e.section('=', 0, 0), e.section('=', 1));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(cwd);
        p->start(program.contains('/') ? program : binDir + "/" + program, args);
        m_running << p;
        return p;
    }

    // Started and past the start-up: the configuration file has its last key.
    bool waitUntilUp(QProcess* p, const QString& app)
    {
        // The child is checked every 50 ms for up to 20 s. A child that exits early gives false at
        // once instead of waiting out the time.
        if (!p->waitForStarted(20000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (p->state() != QProcess::Running)
                return false;
            if (iniText(app).contains("Localized_Boolean="))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    // This returns only what stderr has buffered so far; the tests call it after the process has
    // finished, so the whole text is there.
    static QString errText(QProcess* p) { return QString::fromUtf8(p->readAllStandardError()); }

private slots:
    // Each test gets a new tree. Assigning a new QTemporaryDir removes the previous test's tree.
    // The runtime directory is limited to the owner's read, write and execute rights, as a runtime
    // directory is expected to be.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(appDir()));
        QVERIFY(QDir().mkdir(m_dir->filePath("runtime")));
        QFile::setPermissions(m_dir->filePath("runtime"), QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
    }
    // Children still running are killed and waited on for up to 5 s before deletion, so no program
    // outlives its test or keeps a lock into the next one.
    void cleanup()
    {
        for (QProcess* p : m_running) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
        m_running.clear();
    }

    // paths lists, in order, the keys expected at the start of [PATH]: the program's own keys
    // first, then the common ones.
    void freshDirectory_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("paths");
        const QStringList common = {
            "CommonfilePath", "CommonAppPath", "Helppath",     "Reportspath", "Scriptspath",
            "Temppath",       "Defaultspath",  "Resourcepath", "Ramdiskpath", "Archivpath"};
        QTest::newRow("manager") << "kelmmanager"
                                 << QStringList{"Datapath", "ProfilePath", "SavePath"} + common;
        QTest::newRow("eval") << "kelmeval" << QStringList{"Datapath", "Exportpath"} + common;
    }
    void freshDirectory()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, paths);
        // With exitWhenShown the program ends by itself once its window is shown, so
        // waitForFinished can expect exit code 0.
        QProcess* p = start(program, {}, appDir(), true);
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);

        const QString ini = iniText(appDir());
        const QStringList pathLines = sectionLines(ini, "PATH");
        // The standard paths come first, as directories; the database keys of the data
        // module follow them.
        QStringList keys;
        for (const QString& l : pathLines) {
            keys << l.section('=', 0, 0);
            const QString value = l.section('=', 1);
            // Only the listed standard paths must exist as directories; the database keys after
            // them are not checked.
            if (paths.contains(keys.last()))
                QVERIFY2(QDir(value).exists(), qPrintable(value));
        }
        // This compares the first paths.size() keys, so both the order and the names of the
        // leading keys must match.
        QCOMPARE(keys.mid(0, paths.size()), paths);
        QVERIFY(pathLines.contains("Datapath=" + appDir() + "/Data"));
        // For kelmmanager the value is the "Gemeinsame Dateien" directory followed by
        // "KELMMANAGER", the program name in capitals.
        QVERIFY(pathLines.contains("CommonAppPath=" + m_dir->filePath("plant/Gemeinsame Dateien/") +
                                   program.toUpper()));

        const QStringList prog = sectionLines(ini, "PROGRAMM");
        for (const char* k : {"DebugModus=false", "Default_NKStellen=4", "Fullscreen=true",
                              "CSV_Dateierweiterung=csv", "MyDatetimeFormat=DD.MM.YYYY hh:mm:ss",
                              "UseExterneProgramme=false", "KundenProgrammHeader=_", "Projekt=_",
                              "Hintdauer=5000", "Localized_Boolean=true",
                              // the message window's, read when its part starts
                              "Fehlermeldezeit=2000", "FehlerAnzeige_X=0", "FehlerAnzeige_Y=0",
                              "FehlerAnzeige_X1=0", "FehlerAnzeige_X2=0"})
            QVERIFY2(prog.contains(k), k);
        // For the two CSV separator keys only the presence of the key is checked, not its value.
        QVERIFY(!prog.filter("CSV_Kommazeichen_Wert=").isEmpty());
        QVERIFY(!prog.filter("CSV_Trennzeichen_Wert=").isEmpty());
        QCOMPARE(sectionLines(ini, "STRING_CONSTANTS"),
                 QStringList({"fail_String=fail", "Pass_String=pass", "Inaktiv_String=inaktiv",
                              "Aktiv_String=aktiv", "False_String=false", "True_String=true",
                              "Falsch_String=nein", "Wahr_String=ja", "aus_String=aus",
                              "ein_String=ein"}));

        // A second run keeps the file as it is.
        QProcess* again = start(program, {}, appDir(), true);
        QVERIFY(again->waitForFinished(30000));
        QCOMPARE(again->exitCode(), 0);
        QCOMPARE(iniText(appDir()), ini);
    }

    void secondCopyRefused_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("manager") << "kelmmanager";
        QTest::newRow("eval") << "kelmeval";
    }
    void secondCopyRefused()
    {
        QFETCH(QString, program);
        QProcess* first = start(program, {}, appDir(), false);
        QVERIFY(waitUntilUp(first, appDir()));
        // The second copy gets exitWhenShown, so if it were not refused it would end with 0
        // instead of staying up.
        QProcess* second = start(program, {}, appDir(), true);
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 1);
        QVERIFY(errText(second).contains(program.toUpper() + " läuft bereits auf diesem Rechner"));
        QCOMPARE(first->state(), QProcess::Running);

        // A lock left by a killed process does not block the next start.
        first->kill();
        QVERIFY(first->waitForFinished(10000));
        // The killed process leaves its lock file, named after the program in capitals, in the
        // runtime directory. The third start succeeding shows that an existing file alone does not
        // block.
        QVERIFY(QFile::exists(m_dir->filePath("runtime/" + program.toUpper() + ".lock")));
        QProcess* third = start(program, {}, appDir(), true);
        QVERIFY(third->waitForFinished(30000));
        QCOMPARE(third->exitCode(), 0);
        QVERIFY(!errText(third).contains("läuft bereits"));
    }

    // kelmeval and two probes all run with the argument DRUX10_1 at the same time. The probe
    // writes its AppPath line on stdout, which waitForReadyRead waits for.
    void withArgumentRunsTwice()
    {
        QProcess* a = start("kelmeval", {"DRUX10_1"}, appDir(), false);
        QVERIFY(waitUntilUp(a, appDir()));
        QProcess* b = start("vxinitprobe", {"DRUX10_1"}, appDir(), false);
        QProcess* c = start("vxinitprobe", {"DRUX10_1"}, appDir(), false);
        QVERIFY(b->waitForReadyRead(20000));
        QVERIFY(c->waitForReadyRead(20000));
        QCOMPARE(QString(c->readAllStandardOutput()).trimmed(), "AppPath=" + appDir());
        QCOMPARE(a->state(), QProcess::Running);
        QCOMPARE(b->state(), QProcess::Running);
        QCOMPARE(c->state(), QProcess::Running);
        // Without an argument the probe is refused while one of its kind holds the lock.
        QProcess* d = start("vxinitprobe", {}, appDir(), false);
        QVERIFY(d->waitForFinished(20000));
        QCOMPARE(d->exitCode(), 1);
        QVERIFY(errText(d).contains("VXINITPROBE läuft bereits auf diesem Rechner"));
    }

    // Start-up failures of the lock, the configuration file and the program settings: the
    // first two end the program before anything is created, the last one lets it go on.
    void startupFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("unreadable lock") << "lock"
                                         << "Fehler Paramcount" << false;
        QTest::newRow("configuration is a directory") << "ini"
                                                      << "Fehler in IniFile" << false;
        QTest::newRow("decimal separator code 0") << "decimal"
                                                  << "Fehler PathInit" << true;
        QTest::newRow("list separator code 70000") << "list"
                                                   << "Fehler PathInit" << true;
    }
    // A directory at the lock path makes the lock unreadable, and a directory at the configuration
    // path breaks the configuration file. The decimal and list cases write a file holding only the
    // faulty key. VXINITPROBE_QUIT=1 makes the probe end by itself. Whether the Data directory was
    // created shows whether start-up went on past the error.
    void startupFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, goesOn);
        const QString ini = appDir() + "/Config/TESMARIN.INI";
        QVERIFY(QDir().mkpath(appDir() + "/Config"));
        if (fault == "lock")
            QVERIFY(QDir().mkpath(m_dir->filePath("runtime/VXINITPROBE.lock")));
        if (fault == "ini")
            QVERIFY(QDir().mkpath(ini));
        QFile f(ini);
        if (fault == "decimal" || fault == "list") {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(fault == "decimal" ? "[PROGRAMM]\r\nCSV_Kommazeichen_Wert=0\r\n"
                                       : "[PROGRAMM]\r\nCSV_Trennzeichen_Wert=70000\r\n");
            f.close();
        }
        QProcess* p = start("vxinitprobe", {}, appDir(), false, {"VXINITPROBE_QUIT=1"});
        QVERIFY(p->waitForFinished(30000));
        const QString err = errText(p);
        QVERIFY2(err.contains("Bestaetigung: " + message), qPrintable(err));
        QCOMPARE(p->exitCode(), goesOn ? 0 : 1);
        QCOMPARE(QDir(appDir() + "/Data").exists(), goesOn);
        if (goesOn) {
            // The rest of the program settings is skipped, the product texts are read.
            const QString text = iniText(appDir());
            QVERIFY(!text.contains("CSV_Dateierweiterung="));
            QVERIFY(text.contains("Hintdauer=5000\r\n"));
            QVERIFY(text.contains("Localized_Boolean="));
        }
    }

    // Numbers and dates in the system's formats; where the system has none, German ones.
    void displayFormats_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("formats");
        QTest::newRow("C") << "C"
                           << ",|;|13.12.2026|08:05:09|1600,5|Abbrechen";
        QTest::newRow("POSIX") << "POSIX"
                               << ",|;|13.12.2026|08:05:09|1600,5|Abbrechen";
        QTest::newRow("German") << "de_DE.UTF-8"
                                << ",|;|13.12.26|08:05:09 UTC|1600,5|Abbrechen";
        QTest::newRow("US English") << "en_US.UTF-8"
                                    << ".|,|12/13/26|8:05:09 AM UTC|1600.5|Abbrechen"; // Qt's own texts stay German
    }
    // The probe, started with argument F, writes one "Formats=" line joining six values with '|':
    // decimal separator, list separator, a date, a time, a number and a button text. TZ=UTC fixes
    // the time zone shown after the time.
    void displayFormats()
    {
        QFETCH(QString, locale);
        QFETCH(QString, formats);
        QProcess* p = start("vxinitprobe", {"F"}, appDir(), false,
                            {"VXINITPROBE_QUIT=1", "VXINITPROBE_FORMATS=1", "LC_ALL=" + locale,
                             "LANG=" + locale, "TZ=UTC"});
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitCode(), 0);
        const QStringList out = QString::fromUtf8(p->readAllStandardOutput()).split('\n');
        // value(0) gives an empty string when no such line exists, so a missing line fails the
        // compare with both texts shown.
        QCOMPARE(out.filter("Formats=").value(0), "Formats=" + formats);
    }

    // On a real X server the caption is exactly the customer header, a blank and the product
    // info line: the window system integration appends nothing.
    void managerCaptionOnX()
    {
        // With -displayfd 1, Xvfb picks a free display and writes its number on stdout; ':' is
        // prefixed to form the DISPLAY value.
        QProcess xvfb;
        xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        QVERIFY(xvfb.waitForStarted(10000));
        QVERIFY(xvfb.waitForReadyRead(20000));
        const QString display = ':' + QString::fromLatin1(xvfb.readAllStandardOutput()).trimmed();
        QVERIFY(QDir().mkpath(appDir() + "/Config"));
        QFile ini(appDir() + "/Config/TESMARIN.INI");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[PROGRAMM]\r\nKundenProgrammHeader=Werk 3\r\n");
        ini.close();
        QProcess* p = start("kelmmanager", {}, appDir(), false,
                            {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});
        QString caption;
        QElapsedTimer t;
        t.start();
        // xwininfo lists every window every 200 ms, for up to 30 s or until the manager exits. The
        // caption is the text between the first pair of quotes on the first line containing "Werk
        // 3.
        while (caption.isEmpty() && t.elapsed() < 30000 && p->state() != QProcess::NotRunning) {
            QProcess info;
            info.start("xwininfo", {"-root", "-tree", "-display", display});
            QVERIFY(info.waitForFinished(10000));
            const QStringList names =
                QString::fromUtf8(info.readAllStandardOutput()).split('\n').filter("\"Werk 3");
            if (!names.isEmpty())
                caption = names.first().section('"', 1, 1);
            else
                QTest::qWait(200);
        }
        // Xvfb is stopped before the checks, so a failing check does not leave the server running.
        xvfb.kill();
        xvfb.waitForFinished(5000);
        QVERIFY2(caption.startsWith("Werk 3 ") && caption.contains(" (build "),
                 qPrintable(caption));
        QVERIFY2(caption.endsWith(')'), qPrintable(caption));
    }

    // Started from a path with a "Desktop" component, the manager exits with 1 and creates no
    // Config directory there.
    void desktopRefused()
    {
        const QString desk = m_dir->filePath("home/Desktop/plant");
        QVERIFY(QDir().mkpath(desk));
        QProcess* p = start("kelmmanager", {}, desk, false);
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitCode(), 1);
        QVERIFY(errText(p).contains("Startpfad (Desktop) nicht erlaubt"));
        QVERIFY(!QFile::exists(desk + "/Config"));
        // Only the exact spelling counts.
        const QString lower = m_dir->filePath("home/desktop/plant");
        QVERIFY(QDir().mkpath(lower));
        // With exitWhenShown the lower-case path gives a normal start and exit code 0.
        QProcess* q = start("kelmmanager", {}, lower, true);
        QVERIFY(q->waitForFinished(30000));
        QCOMPARE(q->exitCode(), 0);
    }

    void rootDirectoryMeansExecutableDirectory()
    {
        // A copy under an odd name: umlauts spelled out, blanks dropped.
        const QString bin = m_dir->filePath("plant/bin");
        QVERIFY(QDir().mkpath(bin));
        const QString exe = bin + QString::fromUtf8("/Prüf stand");
        QVERIFY(QFile::copy(binDir + "/vxinitprobe", exe));
        // The working directory is "/". The probe reports the directory of its own executable as
        // AppPath and writes its configuration there.
        QProcess* p = start(exe, {}, "/", false, {"VXINITPROBE_QUIT=1"});
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(QString(p->readAllStandardOutput()).trimmed(), "AppPath=" + bin);
        QVERIFY(QFile::exists(bin + "/Config/TESMARIN.INI"));
        // The copy named "Prüf stand" gives the common directory PRUEFSTAND: ü becomes UE, the
        // blank is dropped and letters are capitalised.
        QVERIFY(QDir(m_dir->filePath("plant/Gemeinsame Dateien/PRUEFSTAND")).exists());
    }

    void logFlushedAtProcessEndAndMacroPath()
    {
        QVERIFY(QDir().mkpath(appDir() + "/Config"));
        QFile ini(appDir() + "/Config/TESMARIN.INI");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Datapath is set with the $APPPATH macro; the file must keep the macro unexpanded while
        // the resolved directory is created.
        ini.write("[PROGRAMM]\r\nDebugModus=ja\r\n[PATH]\r\nDatapath=$APPPATH/Messdaten\r\n");
        ini.close();
        QProcess* p = start("vxinitprobe", {"S2"}, appDir(), false, {"VXINITPROBE_QUIT=1"});
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitCode(), 0);
        // The log is named <common directory>/VXINITPROBE/VXINITPROBE_<argument>_<yyMMdd>.Log,
        // using today's date in that form.
        const QString day = QDate::currentDate().toString("yyMMdd");
        QFile log(m_dir->filePath("plant/Gemeinsame Dateien/VXINITPROBE/VXINITPROBE_S2_") + day +
                  ".Log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = fromCp1252(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
        // Exactly four non-empty lines are expected. The third holds the probe's own info entry
        // and the fourth the closing line, both read only after the process ended.
        QCOMPARE(lines.size(), 4);
        // The macro resolves with the letter case kept and the directory exists.
        QVERIFY(QDir(appDir() + "/Messdaten").exists());
        QVERIFY(iniText(appDir()).contains("Datapath=$APPPATH/Messdaten\r\n"));
        QVERIFY(lines[2].endsWith(";Info      ;probe S2"));
        QVERIFY(lines[3].contains(";LOG       ;Closed Logfile "));
    }
};

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
