#pragma once
// One child program of the launcher: started in a session of its own with no inherited
// handles, watched until it ends, hard-terminated on request. A child that the operator
// chooses to keep running is released and outlives the launcher.
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

class ChildProcess : public QObject
{
    Q_OBJECT
public:
    explicit ChildProcess(QObject* parent = nullptr);
    ~ChildProcess() override;

    // Starts program with arguments in workDir; false when the program could not be started.
    bool start(const QString& program, const QStringList& arguments, const QString& workDir);
    // Hard termination; errors (the child has already ended) are ignored.
    void terminate();
    // Stops watching without terminating: the child keeps running after the launcher ends.
    void release();
    bool isRunning() const;
    qint64 processId() const;

signals:
    // Delivered on the thread that owns this object, with the child's exit code.
    void ended(int exitCode);

private:
    QProcess* m_process = nullptr;
};
