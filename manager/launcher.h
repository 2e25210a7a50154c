#pragma once
// The launcher's logic without widgets: the program settings it reads, starting and
// hard-terminating the strand programs and the evaluation program, the running flags
// (cleared only by the end report) and what happens to the children when it closes.
#include <QObject>
#include <QString>
#include <QStringList>

class ChildProcess;

class Launcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int StrandCount = 4;

    struct Command {
        QString program;
        QStringList arguments;
        QString workDir;
    };

    explicit Launcher(QObject* parent = nullptr);

    // Reads the four keys of section "Programm" and clears the evaluation flag.
    void ReadConfiguration();

    QString EvaluationProgram() const { return evaluationProgram_; }
    QString EvaluationProgramDir() const { return evaluationProgramDir_; }
    QString StrandProgram() const { return strandProgram_; }
    QString StrandProgramDir() const { return strandProgramDir_; }

    // Strands are numbered 1 to 4.
    QString StrandName(int n) const;
    bool StrandActive(int n) const;
    bool StrandRunning(int n) const;
    bool EvaluationRunning() const { return evaluationRunning_; }
    bool AnyRunning() const;

    Command StrandCommand(int n) const;
    Command EvaluationCommand() const;

    // Starts the child when its flag is clear, else terminates it hard without a question.
    void ToggleStrand(int n);
    void ToggleEvaluation();

    // Closing: asks whether the running children end with the launcher; on No they are
    // released and keep running after it.
    void CloseChildren();
    void TerminateAll();
    void ReleaseAll();

    qint64 StrandProcessId(int n) const;
    qint64 EvaluationProcessId() const;

    // A program name without a directory is looked for next to our own executable; a
    // Windows name ("kelmline.exe") finds its Linux sibling ("kelmline").
    static QString ResolveProgram(const QString& name);

signals:
    void RunningChanged();

private:
    void SetStrandRunning(int n, bool on);
    static QString WorkDirOr(const QString& dir);

    QString evaluationProgram_, evaluationProgramDir_, strandProgram_, strandProgramDir_;
    bool evaluationRunning_ = false;
    ChildProcess* strands_[StrandCount] = {};
    ChildProcess* evaluation_ = nullptr;
};
