#include "ufoanlagenstatus.h"

#include "strandconfig.h"
#include "strandstation.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_ini.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

TFoAnlagenstatus::TFoAnlagenstatus(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("FoAnlagenstatus");
    resize(1264, 202);
    setMinimumWidth(240);
    setMaximumSize(1280, 240);
    // The window sees every key before its controls.
    qApp->installEventFilter(this);
}

TFoAnlagenstatus::~TFoAnlagenstatus()
{
    qApp->removeEventFilter(this);
}

bool TFoAnlagenstatus::FormCreate(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        closed_ = true;
        close();
        return false;
    }
    const StrandConfig config = StrandConfig::Load(arguments.first());
    move(config.Left, config.Top);
    station_ = new StrandStation(config, this);
    station_->SetTextTables(EventTexts(), ErrorTexts());
    IniOpen();
    station_->Connect();
    setWindowTitle(CaptionText());
    station_->StartSupervision();
    IniClose();
    return true;
}

QString TFoAnlagenstatus::CaptionText() const
{
    const StrandConfig& c = station_->Config();
    return ProductInfoLine() +
           (c.ModuleStation ? QStringLiteral("   ModulMessplatz ")
                            : QStringLiteral("   ScheibenMessplatz ")) +
           c.Identifier + " (Sn:" + QString::number(c.SerialNumber) + "  IP:" + c.Host + ")";
}

void TFoAnlagenstatus::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TFoAnlagenstatus::FormClose()
{
    if (closed_ || !station_)
        return;
    closed_ = true;
    const QString section = station_->Config().Identifier;
    IniWriteInteger(section, "left", x());
    IniWriteInteger(section, "top", y());
    IniClose();
    station_->Shutdown();
}

bool TFoAnlagenstatus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_End) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
