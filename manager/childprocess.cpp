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
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
        delete m_process;
    }
}

bool ChildProcess::start(const QString& program, const QStringList& arguments,
                         const QString& workDir)
{
    if (isRunning())
        return false;
    if (m_process)
        m_process->deleteLater(); // may be inside its own end report
    m_process = nullptr;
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
        if (p != m_process)
            return;
        emit ended(exitCode);
    });
    p->start();
    if (!p->waitForStarted(10000)) {
        delete p;
        return false;
    }
    m_process = p;
    return true;
}

void ChildProcess::terminate()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
}

void ChildProcess::release()
{
    if (!m_process)
        return;
    // Deliberately left alive: destroying a running QProcess would kill its child.
    m_process->disconnect(this);
    m_process = nullptr;
}

bool ChildProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 ChildProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}
