#include "childprocess.h"

#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

ChildProcess::ChildProcess(QObject* parent) : QObject(parent) {}

ChildProcess::~ChildProcess()
{
    // A child still watched here ends with us; released children are no longer ours.
    if (process_) {
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(2000);
        delete process_;
    }
}

bool ChildProcess::Start(const QString& program, const QStringList& arguments,
                         const QString& workDir)
{
    if (IsRunning())
        return false;
    if (process_)
        process_->deleteLater(); // may be inside its own end report
    process_ = nullptr;
    if (program.isEmpty())
        return false;
    if (!workDir.isEmpty() && !QFileInfo(workDir).isDir())
        return false;

    auto* p = new QProcess;
    p->setProgram(program);
    p->setArguments(arguments);
    p->setWorkingDirectory(workDir);
    // No handles of ours reach the child: it must not die on a closed pipe once we are gone.
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // A session of its own, so a hang-up or Ctrl+C aimed at the launcher leaves it alone.
    p->setChildProcessModifier([] { ::setsid(); });
#endif
    connect(p, &QProcess::finished, this, [this, p](int exitCode, QProcess::ExitStatus) {
        if (p != process_)
            return;
        emit Ended(exitCode);
    });
    p->start();
    if (!p->waitForStarted(10000)) {
        delete p;
        return false;
    }
    process_ = p;
    return true;
}

void ChildProcess::Terminate()
{
    if (process_ && process_->state() != QProcess::NotRunning)
        process_->kill();
}

void ChildProcess::Release()
{
    if (!process_)
        return;
    // Deliberately left alive: destroying a running QProcess would kill its child.
    process_->disconnect(this);
    process_ = nullptr;
}

bool ChildProcess::IsRunning() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

qint64 ChildProcess::ProcessId() const
{
    return process_ ? process_->processId() : 0;
}
