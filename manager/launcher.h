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
    void readConfiguration();

    QString EvaluationProgram() const { return m_evaluationProgram; }
    QString EvaluationProgramDir() const { return m_evaluationProgramDir; }
    QString StrandProgram() const { return m_strandProgram; }
    QString StrandProgramDir() const { return m_strandProgramDir; }

    // Strands are numbered 1 to 4.
    QString strandName(int n) const;
    bool strandActive(int n) const;
    bool strandRunning(int n) const;
    bool EvaluationRunning() const { return m_evaluationRunning; }
    bool anyRunning() const;

    Command strandCommand(int n) const;
    Command evaluationCommand() const;

    // Starts the child when its flag is clear, else terminates it hard without a question.
    void toggleStrand(int n);
    void toggleEvaluation();

    // Closing: asks whether the running children end with the launcher; on No they are
    // released and keep running after it.
    void closeChildren();
    void terminateAll();
    void releaseAll();

    qint64 strandProcessId(int n) const;
    qint64 evaluationProcessId() const;

    // A program name without a directory is looked for next to our own executable; a
    // Windows name ("kelmline.exe") finds its Linux sibling ("kelmline").
    static QString resolveProgram(const QString& name);

signals:
    void runningChanged();

private:
    void setStrandRunning(int n, bool on);
    static QString workDirOr(const QString& dir);

    QString m_evaluationProgram, m_evaluationProgramDir, m_strandProgram, m_strandProgramDir;
    bool m_evaluationRunning = false;
    ChildProcess* m_strands[StrandCount] = {};
    ChildProcess* m_evaluation = nullptr;
};
