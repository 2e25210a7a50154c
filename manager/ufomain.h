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

    Launcher& control() { return m_launcher; }
    void setEditor(TFoVorgabenMessreihe* editor) { m_editor = editor; }
    // Builds the order editor when it is first opened, so the bar appears without waiting.
    void setEditorFactory(std::function<TFoVorgabenMessreihe*()> factory)
    {
        m_editorFactory = std::move(factory);
    }
    QToolButton* strandButton(int n) const { return m_strandButtons[n - 1]; }
    QToolButton* editorButton() const { return m_editorButton; }
    QToolButton* evaluationButton() const { return m_evaluationButton; }
    QToolButton* endButton() const { return m_endButton; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void ToolButton3Click();
    void showRunning();
    QToolButton* addButton(const QString& caption, const QIcon& icon);

    TDMKELM& m_dm;
    TFoVorgabenMessreihe* m_editor;
    std::function<TFoVorgabenMessreihe*()> m_editorFactory;
    Launcher m_launcher;
    QWidget* m_bar = nullptr;
    QToolButton* m_strandButtons[Launcher::StrandCount] = {};
    QToolButton* m_editorButton = nullptr;
    QToolButton* m_evaluationButton = nullptr;
    QToolButton* m_endButton = nullptr;
    bool m_closed = false;
};
