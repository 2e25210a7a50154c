/*
 * Implements the message window as a frameless tool widget that never takes focus, and the static
 * calls that reach the process's single MsgController. controller() creates that controller on
 * first use, with ini settings and a factory that builds this window when the first message needs
 * it; a post routine deletes it again. The controller decides what shows and when. The widget only
 * moves, fills, shows and paints itself, as a banded header with the kind's title, a symbol on the
 * left and the centred text, and it reports clicks and closing back.
 */
#include "vxlib_msg.h"

#include "msgcontroller.h"
#include "vxlib_eingabe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace
{

// Owned here; deleteController frees it, and with it the window, as the application object ends.
MsgController* g_controller = nullptr;

void deleteController()
{
    delete g_controller;
    // Reset, so a later controller() call builds a fresh controller.
    g_controller = nullptr;
}

void drawErrorSymbol(QPainter& p, const QRectF& r)
{
    // A red disc with a white cross, centred in the upper part of the 48 x 64 picture.
    const QRectF disc(r.left() + 2, r.top() + 10, 44, 44);
    p.setPen(QPen(QColor(128, 0, 0), 2));
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(disc);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    // Each arm of the cross starts 13 px inside the 44 px disc's box, so it spans 18 px in each
    // direction.
    const qreal m = 13;
    p.drawLine(QPointF(disc.left() + m, disc.top() + m),
               QPointF(disc.right() - m, disc.bottom() - m));
    p.drawLine(QPointF(disc.right() - m, disc.top() + m),
               QPointF(disc.left() + m, disc.bottom() - m));
}

void drawNoticeSymbol(QPainter& p, const QRectF& r)
{
    // A blue disc with a white "i".
    const QRectF disc(r.left() + 2, r.top() + 10, 44, 44);
    p.setPen(QPen(QColor(0, 0, 120), 2));
    p.setBrush(QColor(30, 90, 200));
    p.drawEllipse(disc);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal cx = disc.center().x();
    p.drawEllipse(QPointF(cx, disc.top() + 11), 3.5, 3.5);
    // The dot sits 11 px below the disc's top, and the 7 x 18 stem starts 18 px below it.
    p.drawRoundedRect(QRectF(cx - 3.5, disc.top() + 18, 7, 18), 2, 2);
}

} // namespace

TFoMsg::TFoMsg(MsgController* controller)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_controller(controller), m_msgLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("TFoMsg"));
    setWindowTitle(QStringLiteral("Meldung"));
    // Shown without activation, so typing goes on in the input dialog while a message appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_msgLabel->setObjectName(QStringLiteral("MsgLabel"));
    // The label fills the area right of the picture column and below the header, less 6 px on the
    // right: 739 - 106 - 6 = 627 wide, 171 - 26 = 145 high.
    m_msgLabel->setGeometry(kPictureWidth, kHeaderHeight, kClientWidth - kPictureWidth - 6,
                            kClientHeight - kHeaderHeight);
    m_msgLabel->setAlignment(Qt::AlignCenter);
    m_msgLabel->setWordWrap(true);
    // Plain text, so a "<" in a message shows as written; the controller has already turned "<BR>"
    // into line breaks.
    m_msgLabel->setTextFormat(Qt::PlainText);
    m_msgLabel->setFocusPolicy(Qt::NoFocus);
    // Without the rounded face, fontconfig would pick any font for it rather than Arial.
    const QString rounded = QStringLiteral("Arial Rounded MT Bold");
    // Bold 24 px; the rounded face is used only where the font database has it.
    QFont font(QFontDatabase::hasFamily(rounded) ? rounded : QStringLiteral("Arial"));
    font.setPixelSize(24);
    font.setBold(true);
    m_msgLabel->setFont(font);
}

MsgController& TFoMsg::controller()
{
    if (!g_controller) {
        // Settings are read once here; the factory runs later, when the first message asks for a
        // view.
        g_controller =
            new MsgController([](MsgController* c) { return new TFoMsg(c); }, MsgSettings::read());
        // After each message, the controller raises the open input dialog above this window
        // through this call.
        g_controller->setRaiseInputDialog(&TFoEingabe::raiseCurrent);
        // Before the application object goes, while the window can still be destroyed.
        qAddPostRoutine(&deleteController);
    }
    return *g_controller;
}

void TFoMsg::startMessagePart()
{
    // Only forces creation, so the settings are read during start-up rather than at the first
    // message.
    controller();
}

void TFoMsg::ShowError(const QString& text, int kind, bool keep)
{
    controller().ShowError(text, kind, keep);
}

void TFoMsg::ShowNotice(const QString& text, bool keepOnTop, int kind)
{
    controller().ShowNotice(text, keepOnTop, kind);
}

void TFoMsg::ShowSystemNotice(const QString& text)
{
    controller().ShowSystemNotice(text);
}

void TFoMsg::ClearSystemNotice()
{
    // Nothing to clear before the first message.
    if (g_controller)
        g_controller->ClearSystemNotice();
}

QSize TFoMsg::windowSize() const
{
    // Frame size, so place centres the whole window including any frame.
    return frameGeometry().size();
}

QPoint TFoMsg::windowPos() const
{
    // pos() is the frame's top-left, the same point that move() in moveWindow sets.
    return pos();
}

QRect TFoMsg::screenRect() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

void TFoMsg::moveWindow(const QPoint& topLeft)
{
    move(topLeft);
}

void TFoMsg::setContent(MsgKind kind, const QString& text)
{
    m_kind = kind;
    m_msgLabel->setText(text);
    QPalette pal = m_msgLabel->palette();
    pal.setColor(QPalette::WindowText, msgStyleOf(kind).textColour);
    m_msgLabel->setPalette(pal);
    // Repaints the header and symbol for the new kind.
    update();
}

void TFoMsg::showFront()
{
    // show() runs only when the window is hidden, but raise() runs every time, so a repeated
    // message comes back in front.
    if (!isVisible())
        show();
    raise();
}

void TFoMsg::hideWindow()
{
    hide();
}

void TFoMsg::closeWindow()
{
    close();
}

bool TFoMsg::isShown() const
{
    return isVisible();
}

void TFoMsg::setStayOnTop()
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, true); // hides the window
    // Shown again only if it was visible before, so a hidden window stays hidden.
    if (shown)
        show();
}

void TFoMsg::paintEvent(QPaintEvent*)
{
    const MsgStyle style = msgStyleOf(m_kind);
    QPainter p(this);
    const QVector<QColor> bands = gradientBands(style.gradientStart, style.gradientEnd, 15);
    for (int i = 0; i < bands.size(); ++i) {
        // Integer split of 26 px into 15 bands gives bands 1 or 2 px tall with no gap: band 0
        // covers 0 to 1, band 14 covers 24 to 26.
        const int top = kHeaderHeight * i / bands.size();
        const int bottom = kHeaderHeight * (i + 1) / bands.size();
        p.fillRect(0, top, width(), bottom - top, bands.at(i));
    }
    QFont headerFont(QStringLiteral("Arial"));
    headerFont.setPixelSize(19);
    p.setFont(headerFont);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, width(), kHeaderHeight), Qt::AlignCenter, style.header);

    p.setRenderHint(QPainter::Antialiasing);
    // The 48 x 64 picture is centred in the 106 px column and in the area below the header: x = 53
    // - 24 = 29, y = 26 + 72.5 - 32 = 66.5.
    const QRectF picture(kPictureWidth / 2.0 - 24,
                         kHeaderHeight + (height() - kHeaderHeight) / 2.0 - 32, 48, 64);
    if (style.picture == 0)
        drawErrorSymbol(p, picture);
    else
        drawNoticeSymbol(p, picture);
}

void TFoMsg::mousePressEvent(QMouseEvent* event)
{
    // Accepted here so the press goes no further; the controller hides the window and clears
    // m_running.
    event->accept();
    m_controller->clicked();
}

void TFoMsg::closeEvent(QCloseEvent* event)
{
    // The controller stops its hide timer, for example when tick closes the window at program end.
    m_controller->closed();
    QWidget::closeEvent(event);
}
