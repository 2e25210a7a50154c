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
    for (int i = 0; i < StrandCount; ++i) {
        strands_[i] = new ChildProcess(this);
        connect(strands_[i], &ChildProcess::Ended, this,
                [this, i](int) { SetStrandRunning(i + 1, false); });
    }
    evaluation_ = new ChildProcess(this);
    connect(evaluation_, &ChildProcess::Ended, this, [this](int) {
        evaluationRunning_ = false;
        emit RunningChanged();
    });
}

void Launcher::ReadConfiguration()
{
    IniOpen();
    evaluationRunning_ = false;
    evaluationProgram_ = IniReadString("Programm", "Auswerteprogramm", "kelmeval");
    evaluationProgramDir_ = IniReadString("Programm", "AuswerteprogrammPfad", "");
    strandProgram_ = IniReadString("Programm", "Erfassungsprogramm", "kelmline");
    strandProgramDir_ = IniReadString("Programm", "ErfassungsProgrammPfad", "");
    IniClose();
}

QString Launcher::StrandName(int n) const
{
    return n >= 1 && n <= StrandCount ? KelmStraenge()[n - 1].Name : QString();
}

bool Launcher::StrandActive(int n) const
{
    return n >= 1 && n <= StrandCount && KelmStraenge()[n - 1].Active;
}

bool Launcher::StrandRunning(int n) const
{
    return n >= 1 && n <= StrandCount && KelmStraenge()[n - 1].Running;
}

void Launcher::SetStrandRunning(int n, bool on)
{
    KelmStraenge()[n - 1].Running = on;
    emit RunningChanged();
}

bool Launcher::AnyRunning() const
{
    if (evaluationRunning_)
        return true;
    for (int n = 1; n <= StrandCount; ++n)
        if (StrandRunning(n))
            return true;
    return false;
}

QString Launcher::WorkDirOr(const QString& dir)
{
    return dir.isEmpty() ? AppPath() : dir;
}

QString Launcher::ResolveProgram(const QString& name)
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
        const QString linuxName = own.absoluteFilePath(name.left(name.size() - 4).toLower());
        if (QFileInfo(linuxName).isFile())
            return linuxName;
    }
    return direct;
}

Launcher::Command Launcher::StrandCommand(int n) const
{
    Command c;
    c.program = ResolveProgram(strandProgram_);
    // A name without identifier characters leaves the command line without argument.
    const QString id = KelmStraenge()[n - 1].Identifier;
    if (!id.isEmpty())
        c.arguments = QStringList{id};
    c.workDir = WorkDirOr(strandProgramDir_);
    return c;
}

Launcher::Command Launcher::EvaluationCommand() const
{
    Command c;
    // The setting is a command line; a name that exists as it stands is taken whole.
    const QString whole = ResolveProgram(evaluationProgram_);
    if (QFileInfo(whole).isFile()) {
        c.program = whole;
    } else {
        QStringList parts = QProcess::splitCommand(evaluationProgram_);
        if (!parts.isEmpty())
            c.program = ResolveProgram(parts.takeFirst());
        c.arguments = parts;
    }
    c.workDir = WorkDirOr(evaluationProgramDir_);
    return c;
}

void Launcher::ToggleStrand(int n)
{
    if (n < 1 || n > StrandCount)
        return;
    if (StrandRunning(n)) {
        strands_[n - 1]->Terminate(); // the flag falls with the end report
        return;
    }
    const Command c = StrandCommand(n);
    if (strands_[n - 1]->Start(c.program, c.arguments, c.workDir))
        SetStrandRunning(n, true);
}

void Launcher::ToggleEvaluation()
{
    if (evaluationRunning_) {
        evaluation_->Terminate();
        return;
    }
    const Command c = EvaluationCommand();
    if (evaluation_->Start(c.program, c.arguments, c.workDir)) {
        evaluationRunning_ = true;
        emit RunningChanged();
    }
}

void Launcher::CloseChildren()
{
    if (!AnyRunning())
        return;
    if (AskYesNo(ManagerText(ManagerTextId::EndChildProgramsQuestion)))
        TerminateAll();
    else
        ReleaseAll();
}

void Launcher::TerminateAll()
{
    if (evaluationRunning_)
        evaluation_->Terminate();
    for (int n = 1; n <= StrandCount; ++n)
        if (StrandRunning(n))
            strands_[n - 1]->Terminate();
}

void Launcher::ReleaseAll()
{
    evaluation_->Release();
    for (auto* s : strands_)
        s->Release();
}

qint64 Launcher::StrandProcessId(int n) const
{
    return n >= 1 && n <= StrandCount ? strands_[n - 1]->ProcessId() : 0;
}

qint64 Launcher::EvaluationProcessId() const
{
    return evaluation_->ProcessId();
}
