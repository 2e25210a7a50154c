#pragma once
// Modal yes/no questions and notices that hold the operator until acknowledged. While one is
// open it is the process's current input dialog, which the message window keeps in front.
#include <QDialog>

class QLabel;
class QPushButton;

class TFoEingabe : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { YesNo, NoYes, Notice };

    TFoEingabe(Kind kind, const QString& title, const QString& text, QWidget* parent = nullptr);
    ~TFoEingabe() override;

    // Default answer Yes / default answer No; an empty title means "Frage".
    static bool AskYesNo(const QString& text, const QString& title = QString());
    static bool AskNoYes(const QString& text, const QString& title = QString());
    static void ShowNoticeDialog(const QString& text);

    static TFoEingabe* current();
    static void raiseCurrent();

    QLabel* Label1() const { return m_label; }
    QPushButton* ESCBtn() const { return m_escBtn; }
    QPushButton* OKBtn() const { return m_okBtn; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool run(Kind kind, const QString& title, const QString& text);
    void layOut();

    QLabel* m_label;
    QPushButton* m_escBtn;
    QPushButton* m_okBtn;
    bool m_laidOut = false;
};
