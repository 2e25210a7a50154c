/*
 * Builds and runs the launcher bar. FormCreate reads the launcher configuration and fills the bar
 * with one checkable button per strand program, then the order editor, evaluation and end buttons.
 * Each strand or evaluation click toggles the program in Launcher, and showRunning then re-reads
 * which programs run; it also runs on Launcher::runningChanged. Each time the bar is shown it is
 * stretched across the top of its screen. The editor button reads the orders first and opens the
 * editor modally only if that succeeds, while the first close stops the child programs and
 * datasets and then quits the application.
 */
#include "ufomain.h"

#include "dberror.h"
#include "managertexts.h"
#include "udmkelm.h"
#include "ufoauftraege.h"
#include "vxinit.h"
#include "vxlib_notify.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

namespace
{

enum class Glyph { Strand, Editor, Evaluation, End };

// Small button glyphs drawn here: the style's stock icons are decoded from several image
// files each, which cost more than the rest of the bar at start-up.
QIcon glyphIcon(Glyph glyph)
{
    // Filled transparent, so everything outside the drawn shape stays see-through on the button.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    p.setPen(QPen(ink, 1));
    switch (glyph) {
    // Half-pixel coordinates put the 1-pixel pen on pixel centres, so antialiased lines stay sharp
    // instead of smearing over two pixels.
    case Glyph::Strand: // a monitor on its stand
        p.setBrush(QColor(90, 140, 200));
        p.drawRect(QRectF(1.5, 1.5, 13, 9));
        p.drawLine(QPointF(8, 11), QPointF(8, 13.5));
        p.drawLine(QPointF(4.5, 14.5), QPointF(11.5, 14.5));
        break;
    case Glyph::Editor: // a sheet with lines of text
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 0.5, 11, 15));
        // Draws three text lines, at y 4, 7 and 10.
        for (int y = 4; y <= 12; y += 3)
            p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
        break;
    case Glyph::Evaluation: // a chart with a rising curve
        p.drawLine(QPointF(1.5, 0.5), QPointF(1.5, 14.5));
        p.drawLine(QPointF(1.5, 14.5), QPointF(15.5, 14.5));
        p.setPen(QPen(QColor(200, 40, 40), 1.5));
        p.drawPolyline(QPolygonF({{3, 12}, {6, 8}, {9, 10}, {14, 3}}));
        break;
    case Glyph::End: // a red cross
        p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    }
    // The painter must be finished before the image is turned into a pixmap.
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

TFoMain::TFoMain(TDMKELM& dm, TFoVorgabenMessreihe* editor, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_editor(editor)
{
    setObjectName("FoMain");
    // CustomizeWindowHint with only WindowTitleHint keeps a title bar without close, minimize or
    // maximize buttons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    FormCreate();
}

QToolButton* TFoMain::addButton(const QString& caption, const QIcon& icon)
{
    // The button goes into m_bar's layout, so m_bar and its layout must exist before the first
    // call; FormCreate creates them first.
    auto* b = new QToolButton(m_bar);
    b->setText(caption); // "&" marks the accelerator
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFixedSize(154, 38);
    b->setAutoRaise(true);
    QFont f = b->font();
    f.setBold(true);
    f.setPointSize(8); // the longest caption fits the fixed width
    b->setFont(f);
    m_bar->layout()->addWidget(b);
    return b;
}

void TFoMain::FormCreate()
{
    m_launcher.readConfiguration();
    setWindowTitle(customerHeader() + QChar(' ') + productInfoLine());

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_bar = new QWidget(this);
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(1);
    outer->addWidget(m_bar);

    const QIcon strandIcon = glyphIcon(Glyph::Strand);
    for (int n = 1; n <= Launcher::StrandCount; ++n) {
        QToolButton* b = addButton(m_launcher.strandName(n), strandIcon);
        // Numbered from ToolButton4 on, since ToolButton1 to 3 are the end, evaluation and editor
        // buttons.
        b->setObjectName(QStringLiteral("ToolButton%1").arg(n + 3));
        b->setCheckable(true); // pressed look while the strand program runs
        // A strand that is not active in the configuration keeps a disabled button.
        b->setEnabled(m_launcher.strandActive(n));
        connect(b, &QToolButton::clicked, this, [this, n] {
            m_launcher.toggleStrand(n);
            // A click flips the checked state by itself, so showRunning sets it back to what the
            // launcher reports.
            showRunning();
        });
        m_strandButtons[n - 1] = b;
    }
    m_editorButton = addButton(QStringLiteral(" &Vorgaben Messreihe"),
                              glyphIcon(Glyph::Editor));
    m_editorButton->setObjectName("ToolButton3");
    connect(m_editorButton, &QToolButton::clicked, this, &TFoMain::ToolButton3Click);
    m_evaluationButton = addButton(QStringLiteral("  &Auswertung"),
                                  glyphIcon(Glyph::Evaluation));
    m_evaluationButton->setObjectName("ToolButton2");
    m_evaluationButton->setCheckable(true);
    connect(m_evaluationButton, &QToolButton::clicked, this, [this] {
        m_launcher.toggleEvaluation();
        showRunning();
    });
    // A fixed gap sets the end button apart from the program buttons; the stretch after it keeps
    // all buttons packed to the left.
    row->addSpacing(71);
    m_endButton =
        addButton(QStringLiteral(" &Ende"), glyphIcon(Glyph::End));
    m_endButton->setObjectName("ToolButton1");
    connect(m_endButton, &QToolButton::clicked, this, &QWidget::close);
    row->addStretch(1);

    connect(&m_launcher, &Launcher::runningChanged, this, &TFoMain::showRunning);
    // The window sees key presses before its controls (the End key).
    qApp->installEventFilter(this);
}

void TFoMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TFoMain::FormShow()
{
    // Falls back to the primary screen while the widget is on none; the bar then takes that
    // screen's full width at its top left corner and the height its buttons need.
    const QRect screen =
        (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->geometry();
    const int height = m_bar->sizeHint().height();
    setFixedSize(screen.width(), height);
    move(screen.left(), screen.top());
}

bool TFoMain::eventFilter(QObject* watched, QEvent* event)
{
    // As a filter on the whole application this sees key presses for every object, so it acts only
    // when the target belongs to this window; End pressed in other windows passes on.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_End) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFoMain::showRunning()
{
    for (int n = 1; n <= Launcher::StrandCount; ++n)
        m_strandButtons[n - 1]->setChecked(m_launcher.strandRunning(n));
    m_evaluationButton->setChecked(m_launcher.EvaluationRunning());
}

void TFoMain::ToolButton3Click()
{
    // Without a database the refresh fails and the editor is not shown.
    try {
        // A missing connection is raised as a DbError so it takes the same message path as a
        // failed refresh.
        if (!m_dm.connected())
            throw DbError(managerText(ManagerTextId::NoDatabaseConnection));
        m_dm.refreshOrders();
    } catch (const DbError& e) {
        showMessageBox(BoxKind::Error, managerText(ManagerTextId::OrdersNotRead).arg(e.text()));
        return;
    }
    // The editor is built once, on the first successful click, and kept for later clicks.
    if (!m_editor && m_editorFactory)
        m_editor = m_editorFactory();
    if (m_editor)
        m_editor->exec();
}

void TFoMain::closeEvent(QCloseEvent* event)
{
    // A second close event, after shutdown has begun, is accepted without running the shutdown
    // again.
    if (m_closed) {
        event->accept();
        return;
    }
    m_closed = true;
    setAppClosing(true);
    m_launcher.closeChildren();
    m_dm.closeDatasets();
    m_editorButton->setEnabled(false);
    event->accept();
    // Queued so that quit runs only after this close event has been handled.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
