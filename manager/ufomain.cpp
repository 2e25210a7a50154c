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
QIcon GlyphIcon(Glyph glyph)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    p.setPen(QPen(ink, 1));
    switch (glyph) {
    case Glyph::Strand: // a monitor on its stand
        p.setBrush(QColor(90, 140, 200));
        p.drawRect(QRectF(1.5, 1.5, 13, 9));
        p.drawLine(QPointF(8, 11), QPointF(8, 13.5));
        p.drawLine(QPointF(4.5, 14.5), QPointF(11.5, 14.5));
        break;
    case Glyph::Editor: // a sheet with lines of text
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 0.5, 11, 15));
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
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

TFoMain::TFoMain(TDMKELM& dm, TFoVorgabenMessreihe* editor, QWidget* parent)
    : QWidget(parent), dm_(dm), editor_(editor)
{
    setObjectName("FoMain");
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    FormCreate();
}

QToolButton* TFoMain::AddButton(const QString& caption, const QIcon& icon)
{
    auto* b = new QToolButton(bar_);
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
    bar_->layout()->addWidget(b);
    return b;
}

void TFoMain::FormCreate()
{
    launcher_.ReadConfiguration();
    setWindowTitle(CustomerHeader() + QChar(' ') + ProductInfoLine());

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    bar_ = new QWidget(this);
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(1);
    outer->addWidget(bar_);

    const QIcon strandIcon = GlyphIcon(Glyph::Strand);
    for (int n = 1; n <= Launcher::StrandCount; ++n) {
        QToolButton* b = AddButton(launcher_.StrandName(n), strandIcon);
        b->setObjectName(QStringLiteral("ToolButton%1").arg(n + 3));
        b->setCheckable(true); // pressed look while the strand program runs
        b->setEnabled(launcher_.StrandActive(n));
        connect(b, &QToolButton::clicked, this, [this, n] {
            launcher_.ToggleStrand(n);
            ShowRunning();
        });
        strandButtons_[n - 1] = b;
    }
    editorButton_ = AddButton(QStringLiteral(" &Vorgaben Messreihe"),
                              GlyphIcon(Glyph::Editor));
    editorButton_->setObjectName("ToolButton3");
    connect(editorButton_, &QToolButton::clicked, this, &TFoMain::ToolButton3Click);
    evaluationButton_ = AddButton(QStringLiteral("  &Auswertung"),
                                  GlyphIcon(Glyph::Evaluation));
    evaluationButton_->setObjectName("ToolButton2");
    evaluationButton_->setCheckable(true);
    connect(evaluationButton_, &QToolButton::clicked, this, [this] {
        launcher_.ToggleEvaluation();
        ShowRunning();
    });
    row->addSpacing(71);
    endButton_ =
        AddButton(QStringLiteral(" &Ende"), GlyphIcon(Glyph::End));
    endButton_->setObjectName("ToolButton1");
    connect(endButton_, &QToolButton::clicked, this, &QWidget::close);
    row->addStretch(1);

    connect(&launcher_, &Launcher::RunningChanged, this, &TFoMain::ShowRunning);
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
    const QRect screen =
        (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->geometry();
    const int height = bar_->sizeHint().height();
    setFixedSize(screen.width(), height);
    move(screen.left(), screen.top());
}

bool TFoMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_End) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFoMain::ShowRunning()
{
    for (int n = 1; n <= Launcher::StrandCount; ++n)
        strandButtons_[n - 1]->setChecked(launcher_.StrandRunning(n));
    evaluationButton_->setChecked(launcher_.EvaluationRunning());
}

void TFoMain::ToolButton3Click()
{
    // Without a database the refresh fails and the editor is not shown.
    try {
        if (!dm_.Connected())
            throw DbError(ManagerText(ManagerTextId::NoDatabaseConnection));
        dm_.Auftraege.refresh();
    } catch (const DbError& e) {
        ShowMessageBox(BoxKind::Error, ManagerText(ManagerTextId::OrdersNotRead).arg(e.text()));
        return;
    }
    if (!editor_ && editorFactory_)
        editor_ = editorFactory_();
    if (editor_)
        editor_->exec();
}

void TFoMain::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
        return;
    }
    closed_ = true;
    SetAppClosing(true);
    launcher_.CloseChildren();
    for (Dataset* ds : {&dm_.Auftraege, &dm_.Messdaten, &dm_.PrintAuftrag, &dm_.PrintMessdaten})
        ds->close();
    editorButton_->setEnabled(false);
    event->accept();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
