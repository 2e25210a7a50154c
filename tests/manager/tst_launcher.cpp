// The launcher with the real strand and evaluation programs as children: command lines,
// enabling by "Aktiv", start and hard termination, end reports, the close question and
// children that outlive the launcher.
#include "launcher.h"
#include "udmkelm.h"
#include "ufomain.h"
#include "vxinit.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace
{

bool Alive(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    // A zombie has ended; it only waits for its parent.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    const int close = s.lastIndexOf(')');
    return close > 0 && s.mid(close + 2, 1) != "Z";
}

QString CommandLineOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll()).replace(QChar('\0'), QChar(' ')).trimmed();
}

QString WorkDirOf(qint64 pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(pid));
}

// Helper mode: starts strand 1, answers No to the close question and ends, printing the
// child's process id, so the test can see the child outlive its launcher.
int KeepChildAndExit()
{
    LoadConfiguration();
    Launcher launcher;
    launcher.ReadConfiguration();
    launcher.ToggleStrand(1);
    if (!launcher.StrandRunning(1))
        return 2;
    std::printf("%lld\n", launcher.StrandProcessId(1));
    std::fflush(stdout);
    Notify().askYesNo = [](const QString&, const QString&) { return false; };
    launcher.CloseChildren();
    return 0;
}

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT
public:
    QString appPath;

private:
    int questions_ = 0;
    bool answer_ = true;

private slots:
    void initTestCase()
    {
        QCOMPARE(QDir::currentPath(), appPath);
        Notify().askYesNo = [this](const QString& text, const QString&) {
            ++questions_;
            [&] {
                QCOMPARE(text, QStringLiteral("Alle Erfassungs/Auswerteprogramme beenden ?"));
            }();
            return answer_;
        };
    }

    void init() { questions_ = 0; }

    void commandLines()
    {
        Launcher l;
        l.ReadConfiguration();
        const QString bin = QCoreApplication::applicationDirPath();
        for (int n = 1; n <= 3; ++n) {
            const Launcher::Command c = l.StrandCommand(n);
            QCOMPARE(c.program, bin + "/kelmline");
            QCOMPARE(c.workDir, appPath);
        }
        QCOMPARE(l.StrandCommand(1).arguments, QStringList{"DRUX10_1"});
        QCOMPARE(l.StrandCommand(2).arguments, QStringList{"STRANG_2"});
        QCOMPARE(l.EvaluationCommand().program, bin + "/kelmeval");
        QVERIFY(l.EvaluationCommand().arguments.isEmpty());
        // A Windows name finds its Linux sibling next to our executable.
        QCOMPARE(Launcher::ResolveProgram("KELMEVAL.EXE"), bin + "/kelmeval");
        QCOMPARE(Launcher::ResolveProgram("kelmline.exe"), bin + "/kelmline");
    }

    void buttonsFollowActive()
    {
        TDMKELM dm(KelmProgram::Administration);
        TFoMain w(dm, nullptr);
        QCOMPARE(w.StrandButton(1)->text(), QStringLiteral("DRUX10_&1"));
        QCOMPARE(w.StrandButton(2)->text(), QStringLiteral("Strang_&2"));
        QVERIFY(w.StrandButton(1)->isEnabled());
        QVERIFY(w.StrandButton(3)->isEnabled());
        QVERIFY(!w.StrandButton(4)->isEnabled());
        QCOMPARE(w.EditorButton()->text(), QStringLiteral(" &Vorgaben Messreihe"));
        QCOMPARE(w.EvaluationButton()->text(), QStringLiteral("  &Auswertung"));
        QCOMPARE(w.EndButton()->text(), QStringLiteral(" &Ende"));

        // Without a database the editor is not shown; the failed refresh is reported.
        QStringList boxes;
        Notify().messageBox = [&](BoxKind, const QString& text) { boxes << text; };
        w.EditorButton()->click();
        Notify().messageBox = nullptr;
        QCOMPARE(boxes, QStringList{"Aufträge konnten nicht gelesen werden: keine Verbindung "
                                    "zur Datenbank"});
    }

    void startThenTerminate()
    {
        Launcher l;
        l.ReadConfiguration();
        QSignalSpy changes(&l, &Launcher::RunningChanged);
        l.ToggleStrand(3);
        QVERIFY(l.StrandRunning(3));
        const qint64 pid = l.StrandProcessId(3);
        QVERIFY(Alive(pid));
        QTRY_VERIFY(CommandLineOf(pid).endsWith("kelmline DRUX10_3"));
        QCOMPARE(WorkDirOf(pid), appPath);
        // A session of its own: a hang-up aimed at the launcher's group leaves it alone.
        QCOMPARE(qint64(::getsid(pid_t(pid))), pid);

        l.ToggleStrand(3);           // second press terminates, without a question
        QVERIFY(l.StrandRunning(3)); // until the end is reported
        QTRY_VERIFY(!l.StrandRunning(3));
        QVERIFY(!Alive(pid));
        QCOMPARE(questions_, 0);
        QVERIFY(changes.count() >= 2);
    }

    void childEndingByItselfClearsFlag()
    {
        Launcher l;
        l.ReadConfiguration();
        l.ToggleStrand(1);
        QVERIFY(l.StrandRunning(1));
        ::kill(pid_t(l.StrandProcessId(1)), SIGTERM);
        QTRY_VERIFY(!l.StrandRunning(1));
        l.ToggleStrand(1); // and it can be started again
        QVERIFY(l.StrandRunning(1));
        l.TerminateAll();
        QTRY_VERIFY(!l.AnyRunning());
    }

    void failedStartLeavesFlagClear()
    {
        IniWriteString("Programm", "Auswerteprogramm", "gibtesnicht");
        IniWriteString("Programm", "ErfassungsProgrammPfad", "/gibt/es/nicht");
        Launcher l;
        l.ReadConfiguration();
        IniWriteString("Programm", "Auswerteprogramm", "kelmeval");
        IniWriteString("Programm", "ErfassungsProgrammPfad", "");
        l.ToggleEvaluation();
        QVERIFY(!l.EvaluationRunning());
        l.ToggleStrand(1);
        QVERIFY(!l.StrandRunning(1));
        l.ToggleEvaluation(); // the next press tries again
        QVERIFY(!l.EvaluationRunning());
    }

    void closeQuestion()
    {
        Launcher l;
        l.ReadConfiguration();
        l.CloseChildren();
        QCOMPARE(questions_, 0); // nothing runs, nothing asked

        l.ToggleStrand(1);
        l.ToggleEvaluation();
        QVERIFY(l.StrandRunning(1) && l.EvaluationRunning());
        const qint64 strand = l.StrandProcessId(1), eval = l.EvaluationProcessId();
        answer_ = true;
        l.CloseChildren();
        QCOMPARE(questions_, 1);
        QTRY_VERIFY(!l.AnyRunning());
        QVERIFY(!Alive(strand));
        QVERIFY(!Alive(eval));
    }

    void evaluationSingleInstance()
    {
        // One evaluation program already runs outside the launcher.
        QProcess outside;
        outside.setWorkingDirectory(appPath);
        outside.start(QCoreApplication::applicationDirPath() + "/kelmeval", {});
        QVERIFY(outside.waitForStarted());
        // It holds its lock once the lock file names it.
        QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (runtime.isEmpty())
            runtime = "/tmp";
        auto lockOwner = [&] {
            QFile f(runtime + "/KELMEVAL.lock");
            return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(lockOwner(), outside.processId(), 15000);

        Launcher l;
        l.ReadConfiguration();
        l.ToggleEvaluation();
        QVERIFY(l.EvaluationRunning());
        // The copy refuses to run a second time, and its end clears the flag.
        QTRY_VERIFY_WITH_TIMEOUT(!l.EvaluationRunning(), 15000);
        QCOMPARE(outside.state(), QProcess::Running);
        outside.kill();
        outside.waitForFinished();
    }

    void endKeyCloses()
    {
        TDMKELM dm(KelmProgram::Administration);
        TFoMain w(dm, nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The "&" of a caption is the button's accelerator: Alt+1 starts strand 1.
        QTest::keyClick(&w, Qt::Key_1, Qt::AltModifier);
        QTRY_VERIFY(w.Control().StrandRunning(1)); // the button animates its click
        QVERIFY(w.StrandButton(1)->isChecked());
        const qint64 pid = w.Control().StrandProcessId(1);
        answer_ = true;
        QTest::keyClick(w.StrandButton(1), Qt::Key_End);
        QVERIFY(!w.isVisible());
        QCOMPARE(questions_, 1);
        QTRY_VERIFY(!Alive(pid));
        QVERIFY(AppClosing());
        SetAppClosing(false);
    }

    void programStartsAndShowsLauncher()
    {
        QTemporaryDir plant;
        QProcess p;
        p.setWorkingDirectory(plant.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KELM_EXIT_WHEN_SHOWN", "1");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // An argument lifts the single-instance rule, so a running demo does not interfere.
        p.start(QCoreApplication::applicationDirPath() + "/kelmmanager", {"probe"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QFile ini(plant.path() + "/Config/TESMARIN.INI");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(text.contains("Erfassungsprogramm=kelmline"));
        QVERIFY(text.contains("Auswerteprogramm=kelmeval"));
        QVERIFY(text.contains("Strang4=DRUX10_&1"));
    }

    void childOutlivesLauncherAfterNo()
    {
        QProcess helper;
        helper.setWorkingDirectory(appPath);
        helper.start(QCoreApplication::applicationFilePath(), {"--keep-child"});
        QVERIFY(helper.waitForFinished(20000));
        QCOMPARE(helper.exitCode(), 0);
        const qint64 pid = helper.readAllStandardOutput().trimmed().toLongLong();
        QVERIFY(pid > 0);
        QTest::qWait(500);
        QVERIFY2(Alive(pid), "the strand program ended with its launcher");
        QVERIFY(CommandLineOf(pid).endsWith("kelmline DRUX10_1"));
        ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY(!Alive(pid));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Children report on stderr instead of opening boxes nobody could close; this process
    // keeps its own handlers (the switch is read once, at the first message).
    qunsetenv("KELM_NOTIFY_STDERR");
    ClearSystemNotice();
    qputenv("KELM_NOTIFY_STDERR", "1");
    const bool helper = argc > 1 && qstrcmp(argv[1], "--keep-child") == 0;
    QTemporaryDir dir;
    QString appPath;
    if (!helper) {
        appPath = QDir(dir.path()).canonicalPath();
        QDir::setCurrent(appPath);
        QDir().mkpath(appPath + "/Config");
        QFile f(appPath + "/Config/TESMARIN.INI");
        f.open(QIODevice::WriteOnly);
        f.write("[PROGRAMM]\r\nStrang1=DRUX10_&1\r\nStrang2=Strang_&2\r\nStrang3=DRUX10_&3\r\n"
                "Strang4=DRUX10_&4\r\n[DRUX10_4]\r\nAktiv=false\r\n");
        f.close();
    }
    if (!VXInit(argc, argv, ProgramKind::Administration))
        return 1;
    if (helper)
        return KeepChildAndExit();
    LoadConfiguration();
    TestLauncher t;
    t.appPath = appPath;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_launcher.moc"
