#pragma once
// The launcher: a bar across the top of the screen with one button per strand program,
// the order editor, the evaluation program and "Ende". Process control lives in Launcher.
#include <QWidget>
#include <functional>

#include "launcher.h"

class QToolButton;
class TDMKELM;
class TFoVorgabenMessreihe;

class TFoMain : public QWidget
{
    Q_OBJECT
public:
    TFoMain(TDMKELM& dm, TFoVorgabenMessreihe* editor, QWidget* parent = nullptr);

    Launcher& Control() { return launcher_; }
    void SetEditor(TFoVorgabenMessreihe* editor) { editor_ = editor; }
    // Builds the order editor when it is first opened, so the bar appears without waiting.
    void SetEditorFactory(std::function<TFoVorgabenMessreihe*()> factory)
    {
        editorFactory_ = std::move(factory);
    }
    QToolButton* StrandButton(int n) const { return strandButtons_[n - 1]; }
    QToolButton* EditorButton() const { return editorButton_; }
    QToolButton* EvaluationButton() const { return evaluationButton_; }
    QToolButton* EndButton() const { return endButton_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void ToolButton3Click();
    void ShowRunning();
    QToolButton* AddButton(const QString& caption, const QIcon& icon);

    TDMKELM& dm_;
    TFoVorgabenMessreihe* editor_;
    std::function<TFoVorgabenMessreihe*()> editorFactory_;
    Launcher launcher_;
    QWidget* bar_ = nullptr;
    QToolButton* strandButtons_[Launcher::StrandCount] = {};
    QToolButton* editorButton_ = nullptr;
    QToolButton* evaluationButton_ = nullptr;
    QToolButton* endButton_ = nullptr;
    bool closed_ = false;
};
