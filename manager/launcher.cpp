/*
 * Runs four strand programs and one evaluation program, each through a ChildProcess that the
 * constructor creates once and keeps for the launcher's lifetime. readConfiguration loads the
 * program names and directories. strandCommand and evaluationCommand turn these into a program
 * path, its arguments and a working directory. toggleStrand and toggleEvaluation then start or
 * hard-terminate the child. Strand running flags live in the shared kelmStraenge() records and the
 * evaluation flag in a member. A flag is set only after a successful start and cleared only by the
 * child's ended signal; each change emits runningChanged. closeChildren decides at shutdown
 * whether children are terminated or released.
 */
#include "launcher.h"

#include "childprocess.h"
#include "managertexts.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_ini.h"
#include "vxlib_notify.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

Launcher::Launcher(QObject* parent) : QObject(parent)
{
    // Each lambda captures its own index i, so an end report clears the flag of strand i + 1,
    // matching the 1-based numbering used everywhere else.
    for (int i = 0; i < StrandCount; ++i) {
        m_strands[i] = new ChildProcess(this);
        connect(m_strands[i], &ChildProcess::ended, this,
                [this, i](int) { setStrandRunning(i + 1, false); });
    }
    m_evaluation = new ChildProcess(this);
    // The evaluation flag is a plain member, so this handler clears it and emits runningChanged
    // itself instead of going through setStrandRunning.
    connect(m_evaluation, &ChildProcess::ended, this, [this](int) {
        m_evaluationRunning = false;
        emit runningChanged();
    });
}

void Launcher::readConfiguration()
{
    IniOpen();
    m_evaluationRunning = false;
    m_evaluationProgram = IniReadString("Programm", "Auswerteprogramm", "kelmeval");
    m_evaluationProgramDir = IniReadString("Programm", "AuswerteprogrammPfad", "");
    m_strandProgram = IniReadString("Programm", "Erfassungsprogramm", "kelmline");
    m_strandProgramDir = IniReadString("Programm", "ErfassungsProgrammPfad", "");
    IniClose();
}

QString Launcher::strandName(int n) const
{
    // Out-of-range numbers are rejected before kelmStraenge() is indexed, giving an empty name
    // here and false in the two checks below.
    return n >= 1 && n <= StrandCount ? kelmStraenge()[n - 1].Name : QString();
}

bool Launcher::strandActive(int n) const
{
    return n >= 1 && n <= StrandCount && kelmStraenge()[n - 1].Active;
}

bool Launcher::strandRunning(int n) const
{
    return n >= 1 && n <= StrandCount && kelmStraenge()[n - 1].Running;
}

// Has no range check of its own; its callers are the constructor's end handlers and toggleStrand
// after its check, both of which pass 1 to StrandCount.
void Launcher::setStrandRunning(int n, bool on)
{
    kelmStraenge()[n - 1].Running = on;
    emit runningChanged();
}

bool Launcher::anyRunning() const
{
    if (m_evaluationRunning)
        return true;
    for (int n = 1; n <= StrandCount; ++n)
        if (strandRunning(n))
            return true;
    return false;
}

// An empty configured directory falls back to AppPath(), so a child never inherits whatever
// directory is current.
QString Launcher::workDirOr(const QString& dir)
{
    return dir.isEmpty() ? AppPath() : dir;
}

// An empty name is returned unchanged, and ChildProcess::start refuses it. A name containing '/'
// is resolved against the current directory. A bare name is looked for next to this executable. If
// nothing is found, the direct path is still returned, so the start fails there.
QString Launcher::resolveProgram(const QString& name)
{
    if (name.isEmpty())
        return name;
    if (name.contains('/'))
        return QDir::current().absoluteFilePath(name);
    const QDir own(QCoreApplication::applicationDirPath());
    const QString direct = own.absoluteFilePath(name);
    if (QFileInfo(direct).isFile())
        return direct;
    if (name.endsWith(".exe", Qt::CaseInsensitive)) {
        // For example, "KelmLine.exe" has 12 characters; left(8) gives "KelmLine" and toLower
        // gives "kelmline".
        const QString linuxName = own.absoluteFilePath(name.left(name.size() - 4).toLower());
        if (QFileInfo(linuxName).isFile())
            return linuxName;
    }
    return direct;
}

Launcher::Command Launcher::strandCommand(int n) const
{
    Command c;
    c.program = resolveProgram(m_strandProgram);
    // A name without identifier characters leaves the command line without argument.
    const QString id = kelmStraenge()[n - 1].Identifier;
    // An empty identifier leaves the argument list empty instead of passing an empty argument.
    if (!id.isEmpty())
        c.arguments = QStringList{id};
    c.workDir = workDirOr(m_strandProgramDir);
    return c;
}

Launcher::Command Launcher::evaluationCommand() const
{
    Command c;
    // The setting is a command line; a name that exists as it stands is taken whole.
    const QString whole = resolveProgram(m_evaluationProgram);
    if (QFileInfo(whole).isFile()) {
        c.program = whole;
    } else {
        // For example, "kelmeval -x" is not a file as a whole, so it splits into ["kelmeval",
        // "-x"]. The first part is resolved and "-x" becomes the argument. An empty setting yields
        // no parts and an empty program, which start refuses.
        QStringList parts = QProcess::splitCommand(m_evaluationProgram);
        if (!parts.isEmpty())
            c.program = resolveProgram(parts.takeFirst());
        c.arguments = parts;
    }
    c.workDir = workDirOr(m_evaluationProgramDir);
    return c;
}

void Launcher::toggleStrand(int n)
{
    if (n < 1 || n > StrandCount)
        return;
    if (strandRunning(n)) {
        m_strands[n - 1]->terminate(); // the flag falls with the end report
        return;
    }
    const Command c = strandCommand(n);
    // The flag is set only when start reports success, so a failed launch leaves the strand shown
    // as stopped.
    if (m_strands[n - 1]->start(c.program, c.arguments, c.workDir))
        setStrandRunning(n, true);
}

void Launcher::toggleEvaluation()
{
    if (m_evaluationRunning) {
        m_evaluation->terminate();
        return;
    }
    const Command c = evaluationCommand();
    if (m_evaluation->start(c.program, c.arguments, c.workDir)) {
        m_evaluationRunning = true;
        emit runningChanged();
    }
}

void Launcher::closeChildren()
{
    // Nothing is asked when no child runs.
    if (!anyRunning())
        return;
    // Yes ends every running child; No releases them all so they keep running after the launcher.
    if (AskYesNo(managerText(ManagerTextId::EndChildProgramsQuestion)))
        terminateAll();
    else
        releaseAll();
}

void Launcher::terminateAll()
{
    // terminate only kills. The flags stay set until the ended signals arrive.
    if (m_evaluationRunning)
        m_evaluation->terminate();
    for (int n = 1; n <= StrandCount; ++n)
        if (strandRunning(n))
            m_strands[n - 1]->terminate();
}

void Launcher::releaseAll()
{
    // Released children no longer report their end, because release disconnects them, so their
    // flags are not cleared afterwards.
    m_evaluation->release();
    for (auto* s : m_strands)
        s->release();
}

qint64 Launcher::strandProcessId(int n) const
{
    // Returns 0 for an out-of-range number, and also when the ChildProcess holds no process.
    return n >= 1 && n <= StrandCount ? m_strands[n - 1]->processId() : 0;
}

qint64 Launcher::evaluationProcessId() const
{
    return m_evaluation->processId();
}
