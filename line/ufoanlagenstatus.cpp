/*
 * Builds and runs the plant status window for one strand. FormCreate loads the strand
 * configuration named by the first argument, builds the controls, creates the StrandStation and
 * its RunControl, and binds them, then connects to the controller and starts supervision. Display
 * data flows one way: the station emits changed with a StationChange, and showChange sends each
 * flagged part to its refresh method. Operator input flows back through bind's connections into
 * the station and run control. Manual settings go both ways: refreshSettingsControls writes them
 * into the controls with signals blocked, and takeSettingsFromControls reads them back into the
 * run control.
 */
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
// The field's text and its enabled state come from the same StatusView conversion of the value in
// tenths, so the text and the grey look of a field always agree.
void setLive(QLineEdit* field, int tenths)
{
    const LiveValue v = StatusView::value(tenths);
    field->setText(v.text);
    field->setEnabled(v.enabled);
}
} // namespace

// With CustomizeWindowHint only the hints listed take effect: a title bar, a system menu and a
// close button, with no minimise or maximise button.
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
    // The timer is single-shot and ShowErrorPanel restarts it, so the panel hides two seconds
    // after the newest message, not the first.
    m_errorPanelTimer.setInterval(2000);
    m_errorPanelTimer.setSingleShot(true);
    connect(&m_errorPanelTimer, &QTimer::timeout, this, [this] {
        // The panel exists only once FormCreate has built the controls, so the timer checks for
        // it.
        if (m_ui.PnFehler)
            m_ui.PnFehler->hide();
    });
    // The window sees every key before its controls.
    qApp->installEventFilter(this);
}

TFoAnlagenstatus::~TFoAnlagenstatus()
{
    // Removes the application-wide filter that the constructor installed.
    qApp->removeEventFilter(this);
}

bool TFoAnlagenstatus::FormCreate(const QStringList& arguments)
{
    // Marking the window closed first makes the closeEvent's FormClose return at once, so nothing
    // is written to the ini. The false result tells the caller to end the program.
    if (arguments.isEmpty()) {
        m_closed = true;
        close();
        return false;
    }
    const StrandConfig config = StrandConfig::load(arguments.first());
    move(config.left, config.top);
    m_ui.build(this, config.moduleStation);
    // A disc station has no B side: its rows stay empty and grey.
    if (!config.moduleStation) {
        // Only module stations fill the B rows in showLiveValues, so these fields stay disabled
        // for the life of the window.
        for (auto row : {AnlagenstatusControls::IdB, AnlagenstatusControls::IrB})
            for (QLineEdit* field : m_ui.live[row])
                field->setEnabled(false);
    }
    // The run control needs the station, and refreshSettingsControls needs the run control. So the
    // station must come first, then the run control, then the settings controls.
    m_station = new StrandStation(config, this);
    m_station->setTextTables(eventTextTable(), errorTextTable());
    m_control = new RunControl(*m_station, this);
    refreshSettingsControls();
    bind();
    // Called after bind, so the order fields start out in the station's state rather than the
    // designer's.
    showChange(m_station->snapshot(StationChange::OrderDisplay));
    // A neutral grey until the first status label change sets the label's real colour.
    QPalette p = m_ui.LbStatus->palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    m_ui.LbStatus->setPalette(p);
    IniOpen();
    // The Enabling snapshot is taken after the connect attempt and after supervision starts, so
    // the buttons reflect the state that follows the attempt.
    m_station->connectToController();
    setWindowTitle(captionText());
    m_station->startSupervision();
    showChange(m_station->snapshot(StationChange::Enabling));
    IniClose();
    return true;
}

// Before FormCreate has made a station, or after it refused, the store is ignored. Otherwise the
// picker's list is reloaded from the new store.
void TFoAnlagenstatus::setStore(OrderStore* store)
{
    if (!m_station)
        return;
    m_station->setStore(store);
    RefreshOrderList();
}

void TFoAnlagenstatus::bind()
{
    StrandStation* s = m_station;
    RunControl* c = m_control;
    connect(s, &StrandStation::errorPanelRequested, this, &TFoAnlagenstatus::ShowErrorPanel);
    connect(s, &StrandStation::changed, this, &TFoAnlagenstatus::showChange);
    connect(c, &RunControl::settingsChanged, this, &TFoAnlagenstatus::refreshSettingsControls);

    // Typing only updates the station's picker text. Choosing from the list and pressing Return
    // both set the text first and then call OnOrderSelected with that text in place.
    connect(m_ui.LookupAuftrag, &QComboBox::editTextChanged, s, &StrandStation::setPickerText);
    connect(m_ui.LookupAuftrag, &QComboBox::textActivated, this, [s, c](const QString& text) {
        s->setPickerText(text);
        c->OnOrderSelected();
    });
    // A number typed and confirmed counts as a selection, also when the list lacks it.
    connect(m_ui.LookupAuftrag->lineEdit(), &QLineEdit::returnPressed, this, [this, s, c] {
        s->setPickerText(m_ui.LookupAuftrag->currentText());
        c->OnOrderSelected();
    });
    connect(m_ui.Btn_StartAuftrag, &QPushButton::clicked, c, &RunControl::StartOrder);
    connect(m_ui.Btn_Fortsetzen, &QPushButton::clicked, c, &RunControl::ContinueOrder);
    connect(m_ui.Btn_Abmelden, &QPushButton::clicked, c, &RunControl::SignOffOrder);
    connect(m_ui.Btn_Stop, &QPushButton::clicked, c, &RunControl::StopNow);
    connect(m_ui.Btn_StopJedec, &QPushButton::clicked, c, &RunControl::StopAfterJedec);
    connect(m_ui.ChKuehlen_bei_Ende, &QCheckBox::clicked, c, &RunControl::coolOnStopClicked);
    connect(m_ui.ChAbschalten_JEDEC, &QCheckBox::clicked, c, &RunControl::switchOffJedecClicked);
    connect(m_ui.Btn_Einstellen, &QPushButton::clicked, c, &RunControl::ApplyManualSettings);
    // The run control reacts to the generator change before the whole set of controls is read back
    // into its settings.
    connect(m_ui.EdGenkonfig, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        m_control->OnGeneratorChanged(i);
        takeSettingsFromControls();
    });
    const auto take = [this] { takeSettingsFromControls(); };
    connect(m_ui.EdTemp, qOverload<double>(&QDoubleSpinBox::valueChanged), this, take);
    connect(m_ui.EdImax, qOverload<double>(&QDoubleSpinBox::valueChanged), this, take);
    connect(m_ui.EdRampe, qOverload<double>(&QDoubleSpinBox::valueChanged), this, take);
    connect(m_ui.EdSpannung, qOverload<int>(&QSpinBox::valueChanged), this, take);
    connect(m_ui.EdImaxGes, qOverload<int>(&QSpinBox::valueChanged), this, take);
    // These connect to toggled, which also fires on programmatic changes. That is why
    // refreshSettingsControls blocks their signals while it writes them.
    for (QCheckBox* box :
         {m_ui.ChSpannungsrampe, m_ui.ChSpannungWennTemp, m_ui.ChTempInStufen, m_ui.ChDutTemp})
        connect(box, &QCheckBox::toggled, this, take);
}

// With Identifier "S3" and serial 17 on a module station, the caption reads productInfoLine + "
// ModulMessplatz S3 (Sn:17  IP:" + host + ")".
QString TFoAnlagenstatus::captionText() const
{
    const StrandConfig& c = m_station->config();
    return productInfoLine() +
           (c.moduleStation ? QStringLiteral("   ModulMessplatz ")
                            : QStringLiteral("   ScheibenMessplatz ")) +
           c.Identifier + " (Sn:" + QString::number(c.serialNumber) + "  IP:" + c.host + ")";
}

void TFoAnlagenstatus::ShowErrorPanel(const QString& message)
{
    m_ui.LbFehler->setText(message);
    m_ui.PnFehler->show();
    m_ui.PnFehler->raise();
    // Drawn at once, also while a command waits for its reply.
    QCoreApplication::processEvents();
    m_errorPanelTimer.start();
}

void TFoAnlagenstatus::showChange(const StationChange& c)
{
    if (c.has(StationChange::LiveValues))
        showLiveValues(c.status);
    if (c.has(StationChange::StatusHint))
        m_ui.LbStatus->setToolTip(c.statusHint);
    if (c.has(StationChange::CoolOnStop)) {
        // The blockers keep these display updates from coming back as operator input. The checkbox
        // listens to clicked and the picker to editTextChanged.
        const QSignalBlocker b(m_ui.ChKuehlen_bei_Ende);
        m_ui.ChKuehlen_bei_Ende->setChecked(c.coolOnStop);
    }
    if (c.has(StationChange::PickerText)) {
        const QSignalBlocker b(m_ui.LookupAuftrag);
        m_ui.LookupAuftrag->setEditText(c.pickerText);
    }
    if (c.has(StationChange::OrderDisplay))
        refreshOrderDisplay(c);
    if (c.has(StationChange::StatusLabel))
        RefreshStatusLabel(c);
    // The label's refresh ends with the enabling's, as one pass.
    if (c.has(StationChange::StatusLabel | StationChange::Enabling))
        RefreshEnabling(c);
}

void TFoAnlagenstatus::RefreshStatusLabel(const StationChange& c)
{
    m_ui.LbStatus->setText(c.label.text);
    QPalette p = m_ui.LbStatus->palette();
    p.setColor(QPalette::Window, QColor(c.label.colour.r, c.label.colour.g, c.label.colour.b));
    p.setColor(QPalette::WindowText, Qt::black);
    m_ui.LbStatus->setPalette(p);
    // The status and remaining-time fields stay empty offline, because RefreshEnabling only
    // refills the status field while connected.
    if (!c.connected) {
        m_ui.EdStatus->clear();
        m_ui.EdRestlaufzeit->clear();
    }
}

void TFoAnlagenstatus::RefreshEnabling(const StationChange& c)
{
    const Enabling& e = c.enabling;
    m_ui.LookupAuftrag->setEnabled(e.picker);
    // The picker and the start button share one flag, as do both stop buttons.
    m_ui.Btn_StartAuftrag->setEnabled(e.picker);
    m_ui.Btn_Fortsetzen->setEnabled(e.resume);
    m_ui.Btn_Abmelden->setEnabled(e.signOff);
    const std::initializer_list<QWidget*> manual{m_ui.Btn_Einstellen, m_ui.EdImax,
                                                 m_ui.EdTemp,         m_ui.EdSpannung,
                                                 m_ui.EdImaxGes,      m_ui.EdGenkonfig};
    for (QWidget* w : manual)
        w->setEnabled(e.manual);
    m_ui.Btn_Stop->setEnabled(e.stop);
    m_ui.Btn_StopJedec->setEnabled(e.stop);
    for (QWidget* w : m_ui.displayFields)
        w->setEnabled(e.display);
    // Offline the field stays empty, as the status label's offline rule leaves it.
    if (c.connected)
        m_ui.EdStatus->setText(c.runStateText);
    emit enablingRefreshed();
}

void TFoAnlagenstatus::showLiveValues(const PlantStatus& s)
{
    m_ui.EdUhr->setText(s.clockText);
    const bool module = m_station->config().moduleStation;
    // Ten positions per row. The B rows are written only on module stations; on disc stations they
    // stay as FormCreate left them.
    for (int i = 0; i < 10; ++i) {
        setLive(m_ui.live[AnlagenstatusControls::TempRegler][i], s.regulator[i]);
        setLive(m_ui.live[AnlagenstatusControls::TempIst][i], s.measured[i]);
        setLive(m_ui.live[AnlagenstatusControls::IdA][i], s.idrmA[i]);
        setLive(m_ui.live[AnlagenstatusControls::IrA][i], s.irrmA[i]);
        if (module) {
            setLive(m_ui.live[AnlagenstatusControls::IdB][i], s.idrmB[i]);
            setLive(m_ui.live[AnlagenstatusControls::IrB][i], s.irrmB[i]);
        }
    }
    m_ui.EdSumme1->setText(QString::number(s.sum1));
    m_ui.EdSumme2->setText(QString::number(s.sum2));
    m_ui.EdUD->setText(QString::number(s.udrm));
    m_ui.EdUR->setText(QString::number(s.urrm));
}

void TFoAnlagenstatus::refreshOrderDisplay(const StationChange& c)
{
    // The fields and texts are parallel lists of nine, matched by index, so adding a field means
    // adding its text at the same place.
    QVector<QLineEdit*> fields{m_ui.EdMessNr,    m_ui.EdChargenNr,    m_ui.EdBediener,
                               m_ui.EdStatus,    m_ui.EdTestbeginn,   m_ui.EdGesamtlaufzeit,
                               m_ui.EdSpeichern, m_ui.EdRestlaufzeit, m_ui.EdDatensaetze};
    if (!c.orderShown) {
        for (QLineEdit* f : fields)
            f->clear();
        return;
    }
    const OrderDisplayTexts& t = c.order;
    const QStringList texts{t.number,     t.batch,         t.operatorName, t.status, t.testStart,
                            t.totalHours, t.storeInterval, t.remaining,    t.records};
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->setText(texts[i]);
}

void TFoAnlagenstatus::refreshSettingsControls()
{
    const ManualSettings& m = m_control->settings();
    {
        // Blocking every control keeps each write from calling takeSettingsFromControls with a
        // half-updated set. The block ends before the single read-back below.
        const QSignalBlocker b1(m_ui.EdGenkonfig), b2(m_ui.EdTemp), b3(m_ui.EdSpannung),
            b4(m_ui.EdImax), b5(m_ui.EdImaxGes), b6(m_ui.EdRampe), b7(m_ui.ChSpannungsrampe),
            b8(m_ui.ChSpannungWennTemp), b9(m_ui.ChTempInStufen), b10(m_ui.ChDutTemp),
            b11(m_ui.ChKuehlen_bei_Ende), b12(m_ui.ChAbschalten_JEDEC);
        m_ui.EdGenkonfig->setCurrentIndex(m.generator);
        m_ui.EdTemp->setValue(m.setTemperature);
        // The voltage and the total current go into integer spin boxes rounded half to even: 2.5
        // becomes 2 and 3.5 becomes 4.
        m_ui.EdSpannung->setValue(int(roundHalfEven(m.setVoltage)));
        m_ui.EdImax->setValue(m.maxCurrent);
        m_ui.EdImaxGes->setValue(int(roundHalfEven(m.maxCurrentTotal)));
        m_ui.EdRampe->setValue(m.rampValue);
        m_ui.ChSpannungsrampe->setChecked(m.voltageRamp);
        m_ui.ChSpannungWennTemp->setChecked(m.voltageWhenTemperature);
        m_ui.ChTempInStufen->setChecked(m.temperatureInSteps);
        m_ui.ChDutTemp->setChecked(m.regulateDutTemperature);
        m_ui.ChKuehlen_bei_Ende->setChecked(m_station->coolOnStop());
        m_ui.ChAbschalten_JEDEC->setChecked(m_station->switchOffJedec());
    }
    // The controls hold values within their ranges; what is sent is what they show.
    takeSettingsFromControls();
}

void TFoAnlagenstatus::takeSettingsFromControls()
{
    ManualSettings m;
    // currentIndex is -1 while the combo box has no current item, which is taken as generator 0.
    m.generator = qMax(0, m_ui.EdGenkonfig->currentIndex());
    m.setTemperature = m_ui.EdTemp->value();
    m.setVoltage = m_ui.EdSpannung->value();
    m.maxCurrent = m_ui.EdImax->value();
    m.maxCurrentTotal = m_ui.EdImaxGes->value();
    m.temperatureInSteps = m_ui.ChTempInStufen->isChecked();
    m.voltageWhenTemperature = m_ui.ChSpannungWennTemp->isChecked();
    m.voltageRamp = m_ui.ChSpannungsrampe->isChecked();
    m.rampValue = m_ui.EdRampe->value();
    m.regulateDutTemperature = m_ui.ChDutTemp->isChecked();
    m_control->setSettings(m);
}

void TFoAnlagenstatus::RefreshOrderList()
{
    const QStringList numbers = m_control->RefreshOrderList();
    QComboBox* box = m_ui.LookupAuftrag;
    // The blocker keeps clear and addItems from sending empty or interim text to the station. The
    // text the operator typed is put back afterwards.
    const QSignalBlocker b(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(numbers);
    box->setEditText(text);
}

void TFoAnlagenstatus::closeEvent(QCloseEvent* event)
{
    FormClose();
    // The window is accepted as closed in every case; FormClose itself decides whether there is
    // anything to save.
    event->accept();
}

void TFoAnlagenstatus::FormClose()
{
    // m_closed makes saving and shutdown happen at most once, also when FormCreate refused and
    // later closed the window.
    if (m_closed || !m_station)
        return;
    m_closed = true;
    m_errorPanelTimer.stop();
    const QString section = m_station->config().Identifier;
    // The position is written under the strand's Identifier section, so each strand keeps its own
    // window place.
    IniWriteInteger(section, "left", x());
    IniWriteInteger(section, "top", y());
    IniClose();
    // Stops the station's timers and closes the controller connection after the ini is closed.
    m_station->shutdown();
}

bool TFoAnlagenstatus::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application, so it sees every key. End in any widget of this window
    // hides the window (it does not close it) and consumes the key; keys in other windows pass
    // through.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_End) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            hide();
            return true;
        }
    }
    // A click on the enabled picker reads the order list again, so orders created meanwhile
    // by the administration program appear.
    if (event->type() == QEvent::MouseButtonPress && m_ui.LookupAuftrag &&
        m_ui.LookupAuftrag->isEnabled() &&
        (watched == m_ui.LookupAuftrag || watched == m_ui.LookupAuftrag->lineEdit()))
        RefreshOrderList();
    // The mouse press is not consumed, so the combo box still opens after its list has been
    // refreshed.
    return QWidget::eventFilter(watched, event);
}
