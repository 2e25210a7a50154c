#include "ufoanlagenstatus.h"

#include "plantstatus.h"
#include "runcontrol.h"
#include "statusview.h"
#include "strandconfig.h"
#include "strandstation.h"
#include "udmkelm.h"
#include "vxinit.h"
#include "vxlib_ini.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace
{
void SetLive(QLineEdit* field, int tenths)
{
    const LiveValue v = StatusView::Value(tenths);
    field->setText(v.text);
    field->setEnabled(v.enabled);
}
} // namespace

TFoAnlagenstatus::TFoAnlagenstatus(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("FoAnlagenstatus");
    resize(1264, 202);
    setMinimumWidth(240);
    setMaximumSize(1280, 240);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    errorPanelTimer_.setInterval(2000);
    errorPanelTimer_.setSingleShot(true);
    connect(&errorPanelTimer_, &QTimer::timeout, this, [this] {
        if (ui_.PnFehler)
            ui_.PnFehler->hide();
    });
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
    ui_.Build(this, config.ModuleStation);
    // A disc station has no B side: its rows stay empty and grey.
    if (!config.ModuleStation) {
        for (auto row : {AnlagenstatusControls::IdB, AnlagenstatusControls::IrB})
            for (QLineEdit* field : ui_.live[row])
                field->setEnabled(false);
    }
    station_ = new StrandStation(config, this);
    station_->SetTextTables(EventTexts(), ErrorTexts());
    control_ = new RunControl(*station_, this);
    RefreshSettingsControls();
    Bind();
    RefreshOrderDisplay();
    QPalette p = ui_.LbStatus->palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    ui_.LbStatus->setPalette(p);
    IniOpen();
    station_->Connect();
    setWindowTitle(CaptionText());
    station_->StartSupervision();
    RefreshEnabling();
    IniClose();
    return true;
}

void TFoAnlagenstatus::SetStore(OrderStore* store)
{
    if (!station_)
        return;
    station_->SetStore(store);
    RefreshOrderList();
}

void TFoAnlagenstatus::Bind()
{
    StrandStation* s = station_;
    RunControl* c = control_;
    connect(s, &StrandStation::errorPanelRequested, this, &TFoAnlagenstatus::ShowErrorPanel);
    connect(s, &StrandStation::statusHintChanged, ui_.LbStatus, &QLabel::setToolTip);
    connect(s, &StrandStation::statusApplied, this, &TFoAnlagenstatus::ShowLiveValues);
    connect(s, &StrandStation::statusLabelChanged, this, &TFoAnlagenstatus::RefreshStatusLabel);
    connect(s, &StrandStation::enablingChanged, this, &TFoAnlagenstatus::RefreshEnabling);
    connect(s, &StrandStation::orderDisplayChanged, this, &TFoAnlagenstatus::RefreshOrderDisplay);
    connect(s, &StrandStation::recordStored, this, &TFoAnlagenstatus::RefreshOrderDisplay);
    connect(s, &StrandStation::coolOnStopChanged, this, [this](bool on) {
        const QSignalBlocker b(ui_.ChKuehlen_bei_Ende);
        ui_.ChKuehlen_bei_Ende->setChecked(on);
    });
    connect(s, &StrandStation::pickerTextChanged, this, [this](const QString& text) {
        const QSignalBlocker b(ui_.LookupAuftrag);
        ui_.LookupAuftrag->setEditText(text);
    });
    connect(c, &RunControl::settingsChanged, this, &TFoAnlagenstatus::RefreshSettingsControls);

    connect(ui_.LookupAuftrag, &QComboBox::editTextChanged, s, &StrandStation::SetPickerText);
    connect(ui_.LookupAuftrag, &QComboBox::textActivated, this, [s, c](const QString& text) {
        s->SetPickerText(text);
        c->OnOrderSelected();
    });
    // A number typed and confirmed counts as a selection, also when the list lacks it.
    connect(ui_.LookupAuftrag->lineEdit(), &QLineEdit::returnPressed, this, [this, s, c] {
        s->SetPickerText(ui_.LookupAuftrag->currentText());
        c->OnOrderSelected();
    });
    connect(ui_.Btn_StartAuftrag, &QPushButton::clicked, c, &RunControl::StartOrder);
    connect(ui_.Btn_Fortsetzen, &QPushButton::clicked, c, &RunControl::ContinueOrder);
    connect(ui_.Btn_Abmelden, &QPushButton::clicked, c, &RunControl::SignOffOrder);
    connect(ui_.Btn_Stop, &QPushButton::clicked, c, &RunControl::StopNow);
    connect(ui_.Btn_StopJedec, &QPushButton::clicked, c, &RunControl::StopAfterJedec);
    connect(ui_.ChKuehlen_bei_Ende, &QCheckBox::clicked, c, &RunControl::CoolOnStopClicked);
    connect(ui_.ChAbschalten_JEDEC, &QCheckBox::clicked, c, &RunControl::SwitchOffJedecClicked);
    connect(ui_.Btn_Einstellen, &QPushButton::clicked, c, &RunControl::ApplyManualSettings);
    connect(ui_.EdGenkonfig, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        control_->OnGeneratorChanged(i);
        TakeSettingsFromControls();
    });
    const auto take = [this] { TakeSettingsFromControls(); };
    connect(ui_.EdTemp, qOverload<double>(&QDoubleSpinBox::valueChanged), this, take);
    connect(ui_.EdImax, qOverload<double>(&QDoubleSpinBox::valueChanged), this, take);
    connect(ui_.EdRampe, qOverload<double>(&QDoubleSpinBox::valueChanged), this, take);
    connect(ui_.EdSpannung, qOverload<int>(&QSpinBox::valueChanged), this, take);
    connect(ui_.EdImaxGes, qOverload<int>(&QSpinBox::valueChanged), this, take);
    for (QCheckBox* box :
         {ui_.ChSpannungsrampe, ui_.ChSpannungWennTemp, ui_.ChTempInStufen, ui_.ChDutTemp})
        connect(box, &QCheckBox::toggled, this, take);
}

QString TFoAnlagenstatus::CaptionText() const
{
    const StrandConfig& c = station_->Config();
    return ProductInfoLine() +
           (c.ModuleStation ? QStringLiteral("   ModulMessplatz ")
                            : QStringLiteral("   ScheibenMessplatz ")) +
           c.Identifier + " (Sn:" + QString::number(c.SerialNumber) + "  IP:" + c.Host + ")";
}

void TFoAnlagenstatus::ShowErrorPanel(const QString& message)
{
    ui_.LbFehler->setText(message);
    ui_.PnFehler->show();
    ui_.PnFehler->raise();
    // Drawn at once, also while a command waits for its reply.
    QCoreApplication::processEvents();
    errorPanelTimer_.start();
}

void TFoAnlagenstatus::RefreshStatusLabel()
{
    const bool connected = station_->IsConnected();
    const StatusLabelLook look = StatusView::Label(
        connected, station_->PlantState(), station_->ReportedGenerator(), station_->ErrorText());
    ui_.LbStatus->setText(look.text);
    QPalette p = ui_.LbStatus->palette();
    p.setColor(QPalette::Window, QColor(look.colour.r, look.colour.g, look.colour.b));
    p.setColor(QPalette::WindowText, Qt::black);
    ui_.LbStatus->setPalette(p);
    if (!connected) {
        ui_.EdStatus->clear();
        ui_.EdRestlaufzeit->clear();
    }
    RefreshEnabling();
}

void TFoAnlagenstatus::RefreshEnabling()
{
    const bool connected = station_->IsConnected();
    const int r = station_->RunState();
    const Enabling e = StatusView::Enable(connected, r, station_->Header().AUFTRAGKEY);
    ui_.LookupAuftrag->setEnabled(e.picker);
    ui_.Btn_StartAuftrag->setEnabled(e.picker);
    ui_.Btn_Fortsetzen->setEnabled(e.resume);
    ui_.Btn_Abmelden->setEnabled(e.signOff);
    const std::initializer_list<QWidget*> manual{
        ui_.Btn_Einstellen, ui_.EdImax, ui_.EdTemp, ui_.EdSpannung, ui_.EdImaxGes, ui_.EdGenkonfig};
    for (QWidget* w : manual)
        w->setEnabled(e.manual);
    ui_.Btn_Stop->setEnabled(e.stop);
    ui_.Btn_StopJedec->setEnabled(e.stop);
    for (QWidget* w : ui_.displayFields)
        w->setEnabled(e.display);
    // Offline the field stays empty, as the status label's offline rule leaves it.
    if (connected)
        ui_.EdStatus->setText(StatusView::RunStateText(r));
}

void TFoAnlagenstatus::ShowLiveValues(const PlantStatus& s)
{
    ui_.EdUhr->setText(s.ClockText);
    const bool module = station_->Config().ModuleStation;
    for (int i = 0; i < 10; ++i) {
        SetLive(ui_.live[AnlagenstatusControls::TempRegler][i], s.Regulator[i]);
        SetLive(ui_.live[AnlagenstatusControls::TempIst][i], s.Measured[i]);
        SetLive(ui_.live[AnlagenstatusControls::IdA][i], s.IdrmA[i]);
        SetLive(ui_.live[AnlagenstatusControls::IrA][i], s.IrrmA[i]);
        if (module) {
            SetLive(ui_.live[AnlagenstatusControls::IdB][i], s.IdrmB[i]);
            SetLive(ui_.live[AnlagenstatusControls::IrB][i], s.IrrmB[i]);
        }
    }
    ui_.EdSumme1->setText(QString::number(s.Sum1));
    ui_.EdSumme2->setText(QString::number(s.Sum2));
    ui_.EdUD->setText(QString::number(s.Udrm));
    ui_.EdUR->setText(QString::number(s.Urrm));
}

void TFoAnlagenstatus::RefreshOrderDisplay()
{
    QVector<QLineEdit*> fields{ui_.EdMessNr,    ui_.EdChargenNr,    ui_.EdBediener,
                               ui_.EdStatus,    ui_.EdTestbeginn,   ui_.EdGesamtlaufzeit,
                               ui_.EdSpeichern, ui_.EdRestlaufzeit, ui_.EdDatensaetze};
    if (station_->OrderNumberField().isEmpty()) {
        for (QLineEdit* f : fields)
            f->clear();
        return;
    }
    const OrderDisplayTexts t = StatusView::Order(station_->Header(), station_->RunState());
    const QStringList texts{t.number,     t.batch,         t.operatorName, t.status, t.testStart,
                            t.totalHours, t.storeInterval, t.remaining,    t.records};
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->setText(texts[i]);
}

void TFoAnlagenstatus::RefreshSettingsControls()
{
    const ManualSettings& m = control_->Settings();
    {
        const QSignalBlocker b1(ui_.EdGenkonfig), b2(ui_.EdTemp), b3(ui_.EdSpannung),
            b4(ui_.EdImax), b5(ui_.EdImaxGes), b6(ui_.EdRampe), b7(ui_.ChSpannungsrampe),
            b8(ui_.ChSpannungWennTemp), b9(ui_.ChTempInStufen), b10(ui_.ChDutTemp),
            b11(ui_.ChKuehlen_bei_Ende), b12(ui_.ChAbschalten_JEDEC);
        ui_.EdGenkonfig->setCurrentIndex(m.Generator);
        ui_.EdTemp->setValue(m.SetTemperature);
        ui_.EdSpannung->setValue(int(RoundHalfEven(m.SetVoltage)));
        ui_.EdImax->setValue(m.MaxCurrent);
        ui_.EdImaxGes->setValue(int(RoundHalfEven(m.MaxCurrentTotal)));
        ui_.EdRampe->setValue(m.RampValue);
        ui_.ChSpannungsrampe->setChecked(m.VoltageRamp);
        ui_.ChSpannungWennTemp->setChecked(m.VoltageWhenTemperature);
        ui_.ChTempInStufen->setChecked(m.TemperatureInSteps);
        ui_.ChDutTemp->setChecked(m.RegulateDutTemperature);
        ui_.ChKuehlen_bei_Ende->setChecked(station_->CoolOnStop());
        ui_.ChAbschalten_JEDEC->setChecked(station_->SwitchOffJedec());
    }
    // The controls hold values within their ranges; what is sent is what they show.
    TakeSettingsFromControls();
}

void TFoAnlagenstatus::TakeSettingsFromControls()
{
    ManualSettings m;
    m.Generator = qMax(0, ui_.EdGenkonfig->currentIndex());
    m.SetTemperature = ui_.EdTemp->value();
    m.SetVoltage = ui_.EdSpannung->value();
    m.MaxCurrent = ui_.EdImax->value();
    m.MaxCurrentTotal = ui_.EdImaxGes->value();
    m.TemperatureInSteps = ui_.ChTempInStufen->isChecked();
    m.VoltageWhenTemperature = ui_.ChSpannungWennTemp->isChecked();
    m.VoltageRamp = ui_.ChSpannungsrampe->isChecked();
    m.RampValue = ui_.EdRampe->value();
    m.RegulateDutTemperature = ui_.ChDutTemp->isChecked();
    control_->SetSettings(m);
}

void TFoAnlagenstatus::RefreshOrderList()
{
    const QStringList numbers = control_->RefreshOrderList();
    QComboBox* box = ui_.LookupAuftrag;
    const QSignalBlocker b(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(numbers);
    box->setEditText(text);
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
    errorPanelTimer_.stop();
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
    // A click on the enabled picker reads the order list again, so orders created meanwhile
    // by the administration program appear.
    if (event->type() == QEvent::MouseButtonPress && ui_.LookupAuftrag &&
        ui_.LookupAuftrag->isEnabled() &&
        (watched == ui_.LookupAuftrag || watched == ui_.LookupAuftrag->lineEdit()))
        RefreshOrderList();
    return QWidget::eventFilter(watched, event);
}
