#include "strandstation.h"

#include "eventtexts.h"
#include "linecommands.h"
#include "orderstore.h"
#include "vxlib_fil.h"
#include "vxlib_logging.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <cstdlib>
#include <exception>

namespace
{
constexpr int TickMs = 100;
constexpr int DeadConnectionMs = 5000;
constexpr int OfflinePauseMs = 2000;
// A controller that floods us without end marks must not exhaust memory; the newest text
// is what a reply can still be framed from.
constexpr int ReceiveBufferLimit = 1 << 20;

QString MessageOf(const std::exception& e)
{
    return QString::fromStdString(e.what());
}
} // namespace

StrandStation::StrandStation(const StrandConfig& config, QObject* parent)
    : QObject(parent), config_(config)
{
    clock_.start();
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, &StrandStation::OnConnected);
    connect(socket_, &QTcpSocket::disconnected, this, &StrandStation::OnDisconnected);
    connect(socket_, &QTcpSocket::readyRead, this, &StrandStation::OnSocketRead);
    connect(socket_, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { OnSocketInfo(true, socket_->errorString()); });
    connect(socket_, &QTcpSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState) { OnSocketInfo(false, QString()); });
    supervision_.setTimerType(Qt::PreciseTimer);
    supervision_.setInterval(TickMs);
    connect(&supervision_, &QTimer::timeout, this, &StrandStation::OnSupervisionTick);
    lastActivity_ = Now();
    coolOnStop_ = config_.RestTemperature > 0;
}

StrandStation::~StrandStation()
{
    supervision_.stop();
    socket_->disconnect(this);
}

void StrandStation::SetTextTables(const QStringList& eventTexts, const QStringList& errorTexts)
{
    eventTexts_ = eventTexts;
    errorTexts_ = errorTexts;
}

void StrandStation::Connect()
{
    ++connectAttempts_;
    socket_->connectToHost(config_.Host, config_.Port.trimmed().toUShort());
}

bool StrandStation::IsConnected() const
{
    return socket_->state() == QAbstractSocket::ConnectedState;
}

void StrandStation::CloseConnection()
{
    socket_->abort();
}

void StrandStation::StartSupervision()
{
    supervision_.start(TickMs);
}

void StrandStation::StopSupervision()
{
    supervision_.stop();
}

void StrandStation::Shutdown()
{
    supervision_.stop();
    replyPending_ = false;
    if (IsConnected()) {
        socket_->disconnectFromHost();
        WaitMs(500);
    }
    supervision_.stop();
}

void StrandStation::ShowErrorPanel(const QString& message)
{
    emit errorPanelRequested(message);
}

bool StrandStation::CheckOnline()
{
    if (IsConnected())
        return true;
    ShowErrorPanel(QStringLiteral("Anlage offline"));
    return false;
}

void StrandStation::SetPickerText(const QString& text)
{
    if (text == pickerText_)
        return;
    pickerText_ = text;
    emit pickerTextChanged(text);
}

// Waits for the previous reply by processing events, so replies, ticks and clicks run nested.
void StrandStation::SendCommand(const QString& text)
{
    if (!IsConnected())
        return;
    QElapsedTimer waited;
    waited.start();
    while (replyPending_ && waited.elapsed() <= config_.TimeoutMs)
        WaitForReply(100);
    if (replyPending_)
        ShowErrorPanel(QStringLiteral("Timeout"));
    if (!IsConnected() || socket_->write(text.toLatin1()) < 0) {
        replyPending_ = true;
        return;
    }
    socket_->flush();
    WriteLog("O", text);
    NoteCommandSent(text);
}

// Processes events for at most ms, ending early once the pending reply has been taken, so a
// loop of commands runs at the pace of the replies and not of the 100 ms steps.
void StrandStation::WaitForReply(int ms)
{
    QEventLoop loop;
    QTimer step;
    step.setSingleShot(true);
    connect(&step, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto taken = connect(this, &StrandStation::replyTaken, &loop, &QEventLoop::quit);
    step.start(ms);
    loop.exec();
    disconnect(taken);
}

void StrandStation::NoteCommandSent(const QString& text)
{
    lastCommand_ = text;
    awaitedLetter_ = text.isEmpty() ? QChar() : text[0];
    replyPending_ = true;
    emit commandSent(text);
}

void StrandStation::OnSocketRead()
{
    AcceptReceived(socket_->readAll());
}

void StrandStation::AcceptReceived(const QByteArray& bytes)
{
    if (!bytes.isEmpty()) {
        const QString text = QString::fromLatin1(bytes);
        WriteLog("I", text);
        receiveBuffer_ += text;
        if (receiveBuffer_.size() > ReceiveBufferLimit)
            receiveBuffer_.remove(0, receiveBuffer_.size() - ReceiveBufferLimit);
    }
    lastActivity_ = Now();
    DecodeReply();
    emit statusLabelChanged();
}

QString StrandStation::TakeReply(QString& buffer, QChar& awaitedLetter, bool& replyPending)
{
    if (buffer.startsWith(QLatin1Char('#')))
        buffer.remove(0, 1);
    int letterAt = awaitedLetter.isNull() ? -1 : buffer.indexOf(awaitedLetter);
    int endAt = buffer.indexOf(QLatin1Char('#'));
    if (letterAt < 0 || endAt < 0)
        return QString();
    if (endAt < letterAt) {
        // Stale text that ends with "#" in front of the awaited reply.
        buffer.remove(0, letterAt);
        letterAt = 0;
        endAt = buffer.indexOf(QLatin1Char('#'));
    }
    awaitedLetter = QChar();
    replyPending = false;
    if (endAt < 0)
        return QString();
    const QString reply = buffer.mid(letterAt, endAt - letterAt);
    buffer.remove(0, endAt + 1);
    return reply;
}

void StrandStation::DecodeReply()
{
    const bool wasPending = replyPending_;
    const QString reply = TakeReply(receiveBuffer_, awaitedLetter_, replyPending_);
    if (wasPending && !replyPending_)
        emit replyTaken();
    if (reply.isEmpty())
        return;
    const QChar letter = reply[0];
    const QString payload = reply.mid(1);
    if (payload.isEmpty())
        return;
    const QChar mark = payload[0];
    const bool errorMark = mark == '?' || mark == 'E' || mark == 'F';
    if (mark == '?') {
        ShowErrorPanel("Befehl " + QString(letter) + " unbekannt");
    } else if (errorMark) {
        // The error number is split at the process list separator, not at ",".
        const QString text = ErrorTextOf(IntFieldOf(payload.mid(1), 1), errorTexts_);
        ShowErrorPanel(text);
        emit statusHintChanged(text);
    }
    switch (letter.unicode()) {
    case 'A':
    case 'C':
    case 'F':
    case 'S':
        statusRequested_ = true;
        break;
    case 'M':
        statusRequested_ = true;
        if (header_.StatusIndex != 7)
            header_.StatusIndex = 8;
        try {
            WriteOrderState();
            orderChanged_ = false;
        } catch (const std::exception& e) {
            ShowMessageBox(BoxKind::Error, MessageOf(e));
        }
        break;
    case 'Z':
        if (errorMark)
            break;
        try {
            ApplyStatus(PlantStatus::Decode(payload, errorTexts_));
        } catch (...) {
            emit statusLabelChanged();
        }
        break;
    case 'D':
        if (errorMark)
            break;
        try {
            if (MeasurementRecord::IsComplete(payload)) {
                StoreRecord(MeasurementRecord::Decode(payload, header_.DAUER_GESAMT_STD,
                                                      config_.ModuleStation, eventTexts_));
            } else {
                // Storing it would put zeros in place of measured values.
                WriteLog("I", "Datensatz unvollständig: D" + payload);
                ShowErrorPanel(QStringLiteral("Datensatz unvollständig empfangen"));
                UpdateRecordsPending();
            }
        } catch (...) {
        }
        break;
    default:
        break;
    }
}

void StrandStation::OnConnected()
{
    // A reply still awaited on the lost connection will never come on this one; waiting for
    // it would only delay the first poll by "Timeout".
    replyPending_ = false;
    awaitedLetter_ = QChar();
    receiveBuffer_.clear();
    emit enablingChanged();
    lastActivity_ = Now();
    emit statusLabelChanged();
}

void StrandStation::OnDisconnected()
{
    lastActivity_ = Now();
    supervision_.stop();
    socket_->abort();
    supervision_.start(TickMs);
    emit enablingChanged();
    emit statusLabelChanged();
}

void StrandStation::OnSocketInfo(bool isError, const QString& message)
{
    lastActivity_ = Now();
    if (isError && !message.isEmpty())
        WriteLog("S", message);
    emit statusLabelChanged();
}

void StrandStation::OnSupervisionTick()
{
    supervision_.stop();
    const qint64 now = Now();
    bool failed = false;
    try {
        if (IsConnected()) {
            emit enablingChanged();
            // A failed write stays due; the poll and the fetch still run, so the live status
            // keeps coming while the database is away.
            WriteChangedOrderState();
            if (statusRequested_ || now - lastPoll_ > config_.StatusFrequency) {
                SendCommand(StatusCommand());
                lastPoll_ = now;
            }
            if (clockDrift_) {
                SendCommand(ClockCommand(QDateTime::currentDateTime()));
                clockDrift_ = false;
            }
            if (recordsPending_) {
                SendCommand(RecordCommand(header_.ANZAHLDATENSAETZE + 1));
                recordsPending_ = false;
            }
        } else if (now - lastActivity_ > DeadConnectionMs) {
            CloseConnection();
            emit statusLabelChanged();
            WaitMs(OfflinePauseMs);
            lastActivity_ = Now();
            emit statusLabelChanged();
            // Try again at the end of every offline cycle, so a controller that comes back
            // is polled and its records fetched without a restart of the program.
            if (socket_->state() == QAbstractSocket::UnconnectedState)
                Connect();
        }
    } catch (...) {
        failed = true;
    }
    supervision_.start(TickMs);
    if (!failed)
        emit enablingChanged();
}

void StrandStation::ApplyStatus(const PlantStatus& s)
{
    statusRequested_ = false;
    lastPoll_ = Now();
    emit enablingChanged();

    const qint64 seconds = s.PlantClock.secsTo(QDateTime::currentDateTime());
    clockDrift_ = std::llabs(seconds) / 60 > 2;

    plantState_ = s.PlantState;
    errorText_ = s.ErrorText;
    reportedGenerator_ = s.ReportedGenerator;

    if (s.RunState != runState_)
        orderChanged_ = true;
    runState_ = s.RunState;
    if (runState_ == 0)
        ClearOrderDisplay();
    else
        header_.StatusIndex = quint8(runState_ + 1);

    ShowOrder(s.OrderKey);
    // An order just loaded from the database carries its stored state; the controller's
    // run state is the newer one.
    if (runState_ > 0 && header_.AUFTRAGKEY != 0)
        header_.StatusIndex = quint8(runState_ + 1);

    controllerCount_ = s.StoredCount;
    if (RoundHalfEven(s.RemainingHours / 60) != RoundHalfEven(header_.RESTLAUFZEIT / 60))
        orderChanged_ = true;
    header_.RESTLAUFZEIT = s.RemainingHours;
    UpdateRecordsPending();

    const bool cool = s.RestTemperature / 10 != 0;
    if (cool != coolOnStop_) {
        coolOnStop_ = cool;
        emit coolOnStopChanged(cool);
    }
    emit statusApplied(s);
    emit statusLabelChanged();
}

void StrandStation::ClearOrderDisplay()
{
    header_.AUFTRAGKEY = 0;
    header_.MESSNR.clear();
    orderNumberField_.clear();
    emit orderDisplayChanged();
}

void StrandStation::ShowOrder(int key)
{
    if (key < 1) {
        ClearOrderDisplay();
        emit enablingChanged();
        return;
    }
    if (key != header_.AUFTRAGKEY) {
        bool found = false;
        try {
            found = store_ && store_->FindOrderByKey(key, header_);
        } catch (const std::exception& e) {
            WriteLog("DB", MessageOf(e));
        }
        // Keeping the previous order would file the controller's records under it.
        if (!found) {
            ClearOrderDisplay();
            emit enablingChanged();
            return;
        }
    }
    SetPickerText(header_.MESSNR);
    header_.STRANG = config_.Identifier;
    orderNumberField_ = header_.MESSNR;
    emit orderDisplayChanged();
    emit enablingChanged();
}

void StrandStation::UpdateRecordsPending()
{
    recordsPending_ = !orderNumberField_.isEmpty() && controllerCount_ != header_.ANZAHLDATENSAETZE;
}

void StrandStation::StoreRecord(const MeasurementRecord& record)
{
    const bool repeated = header_.AUFTRAGKEY == lastStoredKey_ && record == lastStored_;
    if (header_.AUFTRAGKEY != 0 && !repeated) {
        try {
            if (!store_)
                throw std::runtime_error("keine Datenbankverbindung");
            store_->InsertRecord(header_, record);
            lastStoredKey_ = header_.AUFTRAGKEY;
            lastStored_ = record;
        } catch (const std::exception& e) {
            // Not counted: the record stays missing and is fetched again at a later tick.
            const QString text = MessageOf(e);
            WriteLog("DB", QString("Datensatz %1: %2").arg(record.Number).arg(text));
            ShowErrorPanel(QString("Datensatz %1 nicht gespeichert<BR>").arg(record.Number) + text);
            UpdateRecordsPending();
            return;
        }
    }
    header_.ANZAHLDATENSAETZE = record.Number;
    if (record.Number == 1)
        header_.DATUM = record.Stamp;
    if (fetchingRemaining_) {
        // During the sign-off fetch the order row follows with the ticks and at its end.
        orderChanged_ = true;
        emit recordStored(record.Number);
        UpdateRecordsPending();
        return;
    }
    try {
        WriteOrderState();
    } catch (const std::exception& e) {
        // The record is stored; the order row catches up at the next tick.
        WriteLog("DB", MessageOf(e));
        orderChanged_ = true;
        return;
    }
    emit recordStored(record.Number);
    UpdateRecordsPending();
}

void StrandStation::WriteOrderState()
{
    if (header_.AUFTRAGKEY == 0)
        return;
    if (!store_)
        throw std::runtime_error("keine Datenbankverbindung");
    store_->UpdateOrder(header_);
}

void StrandStation::RecomputeOrderValues(TAuftragskopf& h)
{
    h.TcDivisor = h.PELLET.trimmed().compare("DIODE", Qt::CaseInsensitive) == 0 ? 4 : 2;
    h.U_S = h.U_AUFDRUCK * h.PROZ_AUFDRUCK / 100;
    h.BlockingPower = h.I_RM_MAX / 1000 * h.U_S;
    h.T_C = h.T_VJ - h.BlockingPower * h.R_THJC / h.TcDivisor;
}

void StrandStation::WriteChangedOrderState()
{
    if (!orderChanged_)
        return;
    try {
        WriteOrderState();
        orderChanged_ = false;
    } catch (const std::exception& e) {
        WriteLog("DB", MessageOf(e));
    }
}

bool StrandStation::FetchRemainingRecords()
{
    struct Fetching {
        bool& flag;
        bool before;
        explicit Fetching(bool& f) : flag(f), before(f) { flag = true; }
        ~Fetching() { flag = before; }
    } fetching(fetchingRemaining_);
    const bool complete = FetchLoop();
    WriteChangedOrderState();
    return complete;
}

bool StrandStation::FetchLoop()
{
    int best = header_.ANZAHLDATENSAETZE;
    qint64 lastProgress = Now();
    while (header_.ANZAHLDATENSAETZE != controllerCount_) {
        if (!IsConnected()) {
            ShowErrorPanel(QStringLiteral("Abmelden abgebrochen:<BR>Anlage offline"));
            return false;
        }
        if (Now() - lastProgress > config_.TimeoutMs) {
            ShowErrorPanel(QStringLiteral("Abmelden abgebrochen:<BR>Datensätze nicht erhalten"));
            return false;
        }
        SendCommand(RecordCommand(header_.ANZAHLDATENSAETZE + 1));
        if (header_.ANZAHLDATENSAETZE > best) {
            best = header_.ANZAHLDATENSAETZE;
            lastProgress = Now();
        }
    }
    return true;
}
