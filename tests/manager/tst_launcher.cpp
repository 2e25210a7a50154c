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

bool alive(qint64 pid)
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

QString commandLineOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll()).replace(QChar('\0'), QChar(' ')).trimmed();
}

QString workDirOf(qint64 pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(pid));
}

// Helper mode: starts strand 1, answers No to the close question and ends, printing the
// child's process id, so the test can see the child outlive its launcher.
int keepChildAndExit()
{
    LoadConfiguration();
    Launcher launcher;
    launcher.readConfiguration();
    launcher.toggleStrand(1);
    if (!launcher.strandRunning(1))
        return 2;
    std::printf("%lld\n", launcher.strandProcessId(1));
    std::fflush(stdout);
    notify().askYesNo = [](const QString&, const QString&) { return false; };
    launcher.closeChildren();
    return 0;
}

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT
public:
    QString appPath;

private:
    int m_questions = 0;
    bool m_answer = true;

private slots:
    void initTestCase()
    {
        QCOMPARE(QDir::currentPath(), appPath);
        notify().askYesNo = [this](const QString& text, const QString&) {
            ++m_questions;
            [&] {
                QCOMPARE(text, QStringLiteral("Alle Erfassungs/Auswerteprogramme beenden ?"));
            }();
            return m_answer;
        };
    }

    void init() { m_questions = 0; }

    void commandLines()
    {
        Launcher l;
        l.readConfiguration();
        const QString bin = QCoreApplication::applicationDirPath();
        for (int n = 1; n <= 3; ++n) {
            const Launcher::Command c = l.strandCommand(n);
            QCOMPARE(c.program, bin + "/kelmline");
            QCOMPARE(c.workDir, appPath);
        }
        QCOMPARE(l.strandCommand(1).arguments, QStringList{"DRUX10_1"});
        QCOMPARE(l.strandCommand(2).arguments, QStringList{"STRANG_2"});
        QCOMPARE(l.evaluationCommand().program, bin + "/kelmeval");
        QVERIFY(l.evaluationCommand().arguments.isEmpty());
        // A Windows name finds its Linux sibling next to our executable.
        QCOMPARE(Launcher::resolveProgram("KELMEVAL.EXE"), bin + "/kelmeval");
        QCOMPARE(Launcher::resolveProgram("kelmline.exe"), bin + "/kelmline");
    }

    void buttonsFollowActive()
    {
        TDMKELM dm(KelmProgram::Administration);
        TFoMain w(dm, nullptr);
        QCOMPARE(w.strandButton(1)->text(), QStringLiteral("DRUX10_&1"));
        QCOMPARE(w.strandButton(2)->text(), QStringLiteral("Strang_&2"));
        QVERIFY(w.strandButton(1)->isEnabled());
        QVERIFY(w.strandButton(3)->isEnabled());
        QVERIFY(!w.strandButton(4)->isEnabled());
        QCOMPARE(w.editorButton()->text(), QStringLiteral(" &Vorgaben Messreihe"));
        QCOMPARE(w.evaluationButton()->text(), QStringLiteral("  &Auswertung"));
        QCOMPARE(w.endButton()->text(), QStringLiteral(" &Ende"));

        // Without a database the editor is not shown; the failed refresh is reported.
        QStringList boxes;
        notify().messageBox = [&](BoxKind, const QString& text) { boxes << text; };
        w.editorButton()->click();
        notify().messageBox = nullptr;
        QCOMPARE(boxes, QStringList{"Aufträge konnten nicht gelesen werden: keine Verbindung "
                                    "zur Datenbank"});
    }

    void startThenTerminate()
    {
        Launcher l;
        l.readConfiguration();
        QSignalSpy changes(&l, &Launcher::runningChanged);
        l.toggleStrand(3);
        QVERIFY(l.strandRunning(3));
        const qint64 pid = l.strandProcessId(3);
        QVERIFY(alive(pid));
        QTRY_VERIFY(commandLineOf(pid).endsWith("kelmline DRUX10_3"));
        QCOMPARE(workDirOf(pid), appPath);
        // A session of its own: a hang-up aimed at the launcher's group leaves it alone.
        QCOMPARE(qint64(::getsid(pid_t(pid))), pid);

        l.toggleStrand(3);           // second press terminates, without a question
        QVERIFY(l.strandRunning(3)); // until the end is reported
        QTRY_VERIFY(!l.strandRunning(3));
        QVERIFY(!alive(pid));
        QCOMPARE(m_questions, 0);
        QVERIFY(changes.count() >= 2);
    }

    void childEndingByItselfClearsFlag()
    {
        Launcher l;
        l.readConfiguration();
        l.toggleStrand(1);
        QVERIFY(l.strandRunning(1));
        ::kill(pid_t(l.strandProcessId(1)), SIGTERM);
        QTRY_VERIFY(!l.strandRunning(1));
        l.toggleStrand(1); // and it can be started again
        QVERIFY(l.strandRunning(1));
        l.terminateAll();
        QTRY_VERIFY(!l.anyRunning());
    }

    void failedStartLeavesFlagClear()
    {
        IniWriteString("Programm", "Auswerteprogramm", "gibtesnicht");
        IniWriteString("Programm", "ErfassungsProgrammPfad", "/gibt/es/nicht");
        Launcher l;
        l.readConfiguration();
        IniWriteString("Programm", "Auswerteprogramm", "kelmeval");
        IniWriteString("Programm", "ErfassungsProgrammPfad", "");
        l.toggleEvaluation();
        QVERIFY(!l.EvaluationRunning());
        l.toggleStrand(1);
        QVERIFY(!l.strandRunning(1));
        l.toggleEvaluation(); // the next press tries again
        QVERIFY(!l.EvaluationRunning());
    }

    void closeQuestion()
    {
        Launcher l;
        l.readConfiguration();
        l.closeChildren();
        QCOMPARE(m_questions, 0); // nothing runs, nothing asked

        l.toggleStrand(1);
        l.toggleEvaluation();
        QVERIFY(l.strandRunning(1) && l.EvaluationRunning());
        const qint64 strand = l.strandProcessId(1), eval = l.evaluationProcessId();
        m_answer = true;
        l.closeChildren();
        QCOMPARE(m_questions, 1);
        QTRY_VERIFY(!l.anyRunning());
        QVERIFY(!alive(strand));
        QVERIFY(!alive(eval));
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
        l.readConfiguration();
        l.toggleEvaluation();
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
        QTRY_VERIFY(w.control().strandRunning(1)); // the button animates its click
        QVERIFY(w.strandButton(1)->isChecked());
        const qint64 pid = w.control().strandProcessId(1);
        m_answer = true;
        QTest::keyClick(w.strandButton(1), Qt::Key_End);
        QVERIFY(!w.isVisible());
        QCOMPARE(m_questions, 1);
        QTRY_VERIFY(!alive(pid));
        QVERIFY(AppClosing());
        setAppClosing(false);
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
        QVERIFY2(alive(pid), "the strand program ended with its launcher");
        QVERIFY(commandLineOf(pid).endsWith("kelmline DRUX10_1"));
        ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY(!alive(pid));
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
        return keepChildAndExit();
    LoadConfiguration();
    TestLauncher t;
    t.appPath = appPath;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_launcher.moc"
