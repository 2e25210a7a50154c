/*
 * Builds the modal question and notice dialog and keeps a guarded pointer to the one that is open.
 * run creates a dialog, logs its title and text, runs it with exec and deletes it. On its first
 * show the dialog becomes current, sizes itself to its label through EingabeLayout and comes to
 * the front; done and the destructor clear that mark. raiseCurrent lets the message window push
 * the open dialog back above itself.
 */
#include "vxlib_eingabe.h"

#include "eingabelayout.h"
#include "uitext.h"
#include "vxlib_logging.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace
{

// QPointer turns null by itself when the dialog is deleted, so current() never hands out a
// dangling pointer.
QPointer<TFoEingabe> g_current;

QRect screenOf(const QWidget* w)
{
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, 1024 x 768 at the origin is used.
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TFoEingabe::TFoEingabe(Kind kind, const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_label(new QLabel(this)), m_escBtn(new QPushButton(this)), m_okBtn(new QPushButton(this))
{
    setObjectName(QStringLiteral("TFoEingabe"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    setFont(f);
    setMinimumSize(EingabeLayout::kMinimumClient);
    resize(EingabeLayout::kDesignClient);

    m_label->setObjectName(QStringLiteral("Label1"));
    // Rich text so the "<BR>" made from CR LF breaks lines; without word wrap, the label's width
    // follows its longest line, and layOut sizes the dialog from that.
    m_label->setTextFormat(Qt::RichText);
    m_label->setWordWrap(false);
    m_label->move(EingabeLayout::kLabelPos);
    m_label->setText(crLfToMarkup(text));
    m_label->adjustSize();

    m_escBtn->setObjectName(QStringLiteral("ESCBtn"));
    m_escBtn->setGeometry(EingabeLayout::kEscButton);
    m_escBtn->setText(QStringLiteral("&Nein"));
    m_escBtn->setToolTip(QStringLiteral("abbrechen"));
    m_okBtn->setObjectName(QStringLiteral("OKBtn"));
    m_okBtn->setGeometry(EingabeLayout::kOkButton);
    m_okBtn->setText(kind == Kind::Notice ? QStringLiteral("&Weiter") : QStringLiteral("&Ja"));
    m_okBtn->setToolTip(QStringLiteral("Daten übernehmen"));
    connect(m_escBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_okBtn, &QPushButton::clicked, this, &QDialog::accept);

    if (kind == Kind::Notice)
        m_escBtn->hide();
    // NoYes puts the default and the focus on Nein, the other kinds on the OK button; Notice has
    // hidden Nein, so only Weiter remains.
    QPushButton* preferred = kind == Kind::NoYes ? m_escBtn : m_okBtn;
    QPushButton* other = preferred == m_okBtn ? m_escBtn : m_okBtn;
    other->setDefault(false);
    preferred->setDefault(true);
    preferred->setFocus();

    // Centred on the screen at the design size; the text then grows it from there.
    const QRect screen = screenOf(this);
    move(screen.left() + (screen.width() - EingabeLayout::kDesignClient.width()) / 2,
         screen.top() + (screen.height() - EingabeLayout::kDesignClient.height()) / 2);
}

TFoEingabe::~TFoEingabe()
{
    if (g_current == this)
        g_current = nullptr;
}

TFoEingabe* TFoEingabe::current()
{
    return g_current.data();
}

void TFoEingabe::raiseCurrent()
{
    if (TFoEingabe* d = g_current.data()) {
        d->raise();
        d->activateWindow();
    }
}

void TFoEingabe::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show lays out and becomes current; showing again after a hide keeps size and
    // position.
    if (m_laidOut)
        return;
    m_laidOut = true;
    g_current = this;
    layOut();
    raise();
    activateWindow();
}

void TFoEingabe::layOut()
{
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // The border width on each side, taken as the difference between the frame and client
    // rectangles.
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const EingabeLayout l =
        EingabeLayout::compute(m_label->size(), frame.topLeft(), margins, screenOf(this));
    resize(l.client);
    // The buttons keep their x and only move to the computed row.
    m_escBtn->move(m_escBtn->x(), l.buttonTop);
    m_okBtn->move(m_okBtn->x(), l.buttonTop);
    move(l.framePos);
}

void TFoEingabe::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        // Enter clicks the focused visible button, else the default one, so Enter after tabbing to
        // Nein in a YesNo dialog rejects it.
        QPushButton* target = focused && focused->isVisible() ? focused
                              : m_escBtn->isDefault()         ? m_escBtn
                                                              : m_okBtn;
        target->click();
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        // In a Notice, Escape is swallowed, so the dialog ends only through Weiter or the title
        // bar's close button.
        if (m_escBtn->isVisible())
            m_escBtn->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFoEingabe::done(int result)
{
    // Cleared before the dialog ends, so raiseCurrent cannot raise a dialog that is closing.
    if (g_current == this)
        g_current = nullptr;
    QDialog::done(result);
}

bool TFoEingabe::run(Kind kind, const QString& title, const QString& text)
{
    // Questions let pending events run before the dialog is built; notices do not.
    if (kind != Kind::Notice)
        QCoreApplication::processEvents();
    auto* dialog = new TFoEingabe(kind, title, text);
    WriteLog(QStringLiteral("DLG"), title + QLatin1Char(' ') + text);
    // exec runs a local event loop until accept or reject; the parentless dialog is deleted here
    // once the events that followed have run.
    const bool yes = dialog->exec() == QDialog::Accepted;
    QCoreApplication::processEvents();
    delete dialog;
    return yes;
}

bool TFoEingabe::AskYesNo(const QString& text, const QString& title)
{
    return run(Kind::YesNo, title.isEmpty() ? QStringLiteral("Frage") : title, text);
}

bool TFoEingabe::AskNoYes(const QString& text, const QString& title)
{
    return run(Kind::NoYes, title.isEmpty() ? QStringLiteral("Frage") : title, text);
}

void TFoEingabe::ShowNoticeDialog(const QString& text)
{
    run(Kind::Notice, QStringLiteral("Hinweis"), text);
}
