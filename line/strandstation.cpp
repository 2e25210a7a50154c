#include "strandstation.h"

#include "derivedvalues.h"
#include "eventtexts.h"
#include "linecommands.h"
#include "orderstore.h"
#include "replyfields.h"
#include "vxlib_fil.h"
#include "vxlib_logging.h"
#include "vxlib_notify.h"
#include "vxlib_str.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <cstdlib>
#include <exception>
#include <utility>

namespace
{
constexpr int TickMs = 100;
constexpr int DeadConnectionMs = 5000;
constexpr int OfflinePauseMs = 2000;
// A controller that floods us without end marks must not exhaust memory; the newest text
// is what a reply can still be framed from.
constexpr int ReceiveBufferLimit = 1 << 20;

QString messageOf(const std::exception& e)
{
    return QString::fromStdString(e.what());
}

QString failureText(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("Verbindung abgelehnt");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("Verbindung von der Anlage beendet");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("Adresse nicht gefunden");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("keine Antwort");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("Netzwerkfehler");
    default:
        return QStringLiteral("Verbindungsfehler");
    }
}
} // namespace

// Reports what a reply, socket event or tick changed once, at its end. Replies and socket
// events report also when they come in while a tick waits, so the window follows them at once.
class StrandStation::Batch
{
public:
    explicit Batch(StrandStation& station, bool reportAtEnd = false)
        : m_station(station), m_reportAtEnd(reportAtEnd)
    {
        ++m_station.m_batchDepth;
    }
    ~Batch()
    {
        if (--m_station.m_batchDepth == 0 || m_reportAtEnd)
            m_station.flush();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    StrandStation& m_station;
    bool m_reportAtEnd;
};

StrandStation::StrandStation(const StrandConfig& config, QObject* parent)
    : QObject(parent), m_config(config)
{
    m_clock.start();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &StrandStation::OnConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &StrandStation::OnDisconnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &StrandStation::OnSocketRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        OnSocketInfo(true, m_socket->errorString());
        reportConnectFailure(failureText(error));
    });
    connect(m_socket, &QTcpSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState) { OnSocketInfo(false, QString()); });
    m_supervision.setTimerType(Qt::PreciseTimer);
    m_supervision.setInterval(TickMs);
    connect(&m_supervision, &QTimer::timeout, this, &StrandStation::OnSupervisionTick);
    m_lastActivity = now();
    m_coolOnStop = m_config.restTemperature > 0;
}

StrandStation::~StrandStation()
{
    m_supervision.stop();
    m_socket->disconnect(this);
}

void StrandStation::setStore(OrderStore* store)
{
    m_store = store;
    m_databaseAway = false;
    if (store && !store->available())
        databaseLost();
}

bool StrandStation::databaseFailed(const QString& message)
{
    WriteLog("DB", message);
    if (m_store && !m_databaseAway && !m_store->available())
        databaseLost();
    return m_databaseAway;
}

void StrandStation::databaseLost()
{
    m_databaseAway = true;
    m_databaseRetryMs = DatabaseRetryMs;
    m_nextDatabaseTry = now() + m_databaseRetryMs;
    WriteLog("DB", QStringLiteral("Datenbank nicht erreichbar"));
    ShowSystemNotice(m_config.Identifier +
                     QStringLiteral(": keine Verbindung zur Datenbank<BR>Die Messdaten werden "
                                    "nachgeholt,<BR>sobald sie wieder erreichbar ist."));
}

void StrandStation::tryDatabaseAgain()
{
    if (!m_store->reconnect()) {
        m_databaseRetryMs = qMin(2 * m_databaseRetryMs, DatabaseRetryLongestMs);
        m_nextDatabaseTry = now() + m_databaseRetryMs;
        return;
    }
    m_databaseAway = false;
    WriteLog("DB", QStringLiteral("Datenbank wieder erreichbar"));
    ClearSystemNotice();
    // The next status reply loads the controller's order if it is not loaded yet; the
    // records it holds beyond the header's count follow one per tick.
    m_statusRequested = true;
    updateRecordsPending();
}

void StrandStation::reportConnectFailure(const QString& reason)
{
    if (m_connectFailureShown)
        return;
    m_connectFailureShown = true;
    const QString where = m_config.host + ", Port " + QString::number(m_config.portNumber());
    WriteLog("S", "Keine Verbindung zur Anlage " + where + ": " + reason);
    ShowErrorPanel("Keine Verbindung zur Anlage<BR>" + where + "<BR>" + reason);
}

void StrandStation::setTextTables(const QStringList& eventTexts, const QStringList& errorTexts)
{
    m_eventTexts = eventTexts;
    m_errorTexts = errorTexts;
}

void StrandStation::connectToController()
{
    ++m_connectAttempts;
    m_socket->connectToHost(m_config.host, m_config.portNumber());
}

bool StrandStation::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void StrandStation::closeConnection()
{
    m_socket->abort();
}

void StrandStation::startSupervision()
{
    m_supervision.start(TickMs);
}

void StrandStation::stopSupervision()
{
    m_supervision.stop();
}

void StrandStation::shutdown()
{
    m_supervision.stop();
    m_replyPending = false;
    if (isConnected()) {
        m_socket->disconnectFromHost();
        WaitMs(500);
    }
    m_supervision.stop();
}

void StrandStation::ShowErrorPanel(const QString& message)
{
    emit errorPanelRequested(message);
}

bool StrandStation::checkOnline()
{
    if (isConnected())
        return true;
    ShowErrorPanel(QStringLiteral("Anlage offline"));
    return false;
}

void StrandStation::setPickerText(const QString& text)
{
    if (text == m_pickerText)
        return;
    m_pickerText = text;
    note(StationChange::PickerText);
}

void StrandStation::note(unsigned parts)
{
    m_pending.parts |= parts;
    if (m_batchDepth == 0)
        flush();
}

void StrandStation::flush()
{
    if (m_pending.parts == 0)
        return;
    StationChange change = std::exchange(m_pending, StationChange());
    fillState(change);
    emit changed(change);
}

StationChange StrandStation::snapshot(unsigned parts) const
{
    StationChange c;
    c.parts = parts;
    fillState(c);
    return c;
}

void StrandStation::fillState(StationChange& c) const
{
    c.connected = isConnected();
    c.label = StatusView::label(c.connected, m_plantState, m_reportedGenerator, m_errorText);
    c.enabling = StatusView::enable(c.connected, m_runState, m_header.AUFTRAGKEY);
    c.runStateText = StatusView::runStateText(m_runState);
    c.orderShown = !m_orderNumberField.isEmpty();
    if (c.orderShown && c.has(StationChange::OrderDisplay))
        c.order = StatusView::order(m_header, m_runState);
    c.coolOnStop = m_coolOnStop;
    c.pickerText = m_pickerText;
}

// Waits for the previous reply by processing events, so replies, ticks and clicks run nested.
void StrandStation::SendCommand(const QString& text)
{
    if (!isConnected())
        return;
    QElapsedTimer waited;
    waited.start();
    while (m_replyPending && waited.elapsed() <= m_config.timeoutMs)
        waitForReply(100);
    if (m_replyPending)
        ShowErrorPanel(QStringLiteral("Timeout"));
    if (!isConnected() || m_socket->write(text.toLatin1()) < 0) {
        m_replyPending = true;
        return;
    }
    m_socket->flush();
    WriteLog("O", text);
    noteCommandSent(text);
}

// Processes events for at most ms, ending early once the pending reply has been taken, so a
// loop of commands runs at the pace of the replies and not of the 100 ms steps.
void StrandStation::waitForReply(int ms)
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

void StrandStation::noteCommandSent(const QString& text)
{
    m_lastCommand = text;
    m_awaitedLetter = text.isEmpty() ? QChar() : text[0];
    m_replyPending = true;
    emit commandSent(text);
}

void StrandStation::OnSocketRead()
{
    acceptReceived(m_socket->readAll());
}

void StrandStation::acceptReceived(const QByteArray& bytes)
{
    const Batch reply(*this, true);
    if (!bytes.isEmpty()) {
        const QString text = QString::fromLatin1(bytes);
        WriteLog("I", text);
        m_receiveBuffer += text;
        if (m_receiveBuffer.size() > ReceiveBufferLimit)
            m_receiveBuffer.remove(0, m_receiveBuffer.size() - ReceiveBufferLimit);
    }
    m_lastActivity = now();
    const bool wasPending = m_replyPending;
    DecodeReply();
    // A part of a reply changes nothing the label shows.
    if (wasPending && !m_replyPending)
        note(StationChange::StatusLabel);
}

QString StrandStation::takeReply(QString& buffer, QChar& awaitedLetter, bool& replyPending)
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
    const bool wasPending = m_replyPending;
    const QString reply = takeReply(m_receiveBuffer, m_awaitedLetter, m_replyPending);
    if (wasPending && !m_replyPending)
        emit replyTaken();
    if (reply.isEmpty())
        return;
    const QChar letter = reply[0];
    const QString payload = reply.mid(1);
    if (!payload.startsWith('?') && !payload.startsWith('E') && !payload.startsWith('F') &&
        m_lastCommand.startsWith(letter))
        restTemperatureTaken();
    if (payload.isEmpty())
        return;
    const QChar mark = payload[0];
    const bool errorMark = mark == '?' || mark == 'E' || mark == 'F';
    if (mark == '?') {
        ShowErrorPanel("Befehl " + QString(letter) + " unbekannt");
    } else if (errorMark) {
        // The error number is split at the process list separator, not at ",".
        const QString text = ErrorTextOf(IntFieldOf(payload.mid(1), 1), m_errorTexts);
        ShowErrorPanel(text);
        m_pending.statusHint = text;
        note(StationChange::StatusHint);
    }
    switch (letter.unicode()) {
    case 'A':
    case 'C':
    case 'F':
    case 'S':
        m_statusRequested = true;
        break;
    case 'M':
        m_statusRequested = true;
        if (m_header.StatusIndex != 7)
            m_header.StatusIndex = 8;
        try {
            WriteOrderState();
            m_orderChanged = false;
        } catch (const std::exception& e) {
            showMessageBox(BoxKind::Error, messageOf(e));
        }
        break;
    case 'Z':
        if (errorMark)
            break;
        try {
            ApplyStatus(PlantStatus::decode(payload, m_errorTexts));
        } catch (...) {
            note(StationChange::StatusLabel);
        }
        break;
    case 'D':
        if (errorMark)
            break;
        try {
            takeRecord(payload);
        } catch (...) {
        }
        break;
    default:
        break;
    }
}

void StrandStation::restTemperatureTaken()
{
    const int carried = restTemperatureOf(m_lastCommand);
    if (carried >= 0 && carried == (m_coolOnStop ? m_config.restTemperature * 10 : 0))
        m_coolChosen = false;
}

// A record that is not 58 whole numbers is asked for again a few times, as storing it would
// put zeros in place of measured values; then it is stored as read, so one bad record cannot
// stop the recording. A record of another number than the one asked for is never stored.
void StrandStation::takeRecord(const QString& payload)
{
    const int asked = m_lastCommand.startsWith(QLatin1Char('D'))
                          ? LeadingInteger(m_lastCommand.mid(1))
                          : m_header.ANZAHLDATENSAETZE + 1;
    const ReplyFields fields(payload);
    const int number = fields.integer(1);
    if (fields.isWellFormedInteger(1) && number >= 1 && number != asked) {
        WriteLog("I", QString("Datensatz %1 statt %2: D").arg(number).arg(asked) + payload);
        ShowErrorPanel(QString("Datensatz %1 statt %2 empfangen").arg(number).arg(asked));
        updateRecordsPending();
        return;
    }
    if (MeasurementRecord::isComplete(payload)) {
        m_malformedAsks = 0;
        StoreRecord(MeasurementRecord::decode(payload, m_header.DAUER_GESAMT_STD,
                                              m_config.moduleStation, m_eventTexts));
        return;
    }
    if (asked != m_malformedRecord) {
        m_malformedRecord = asked;
        m_malformedAsks = 0;
    }
    if (++m_malformedAsks < MalformedRecordAsks) {
        WriteLog("I", "Datensatz unvollständig: D" + payload);
        ShowErrorPanel(QStringLiteral("Datensatz unvollständig empfangen"));
        updateRecordsPending();
        return;
    }
    m_malformedAsks = 0;
    MeasurementRecord record = MeasurementRecord::decode(payload, m_header.DAUER_GESAMT_STD,
                                                         m_config.moduleStation, m_eventTexts);
    // The reply answers the command, whatever its first field says.
    record.number = asked;
    WriteLog("I",
             QString("Datensatz %1 fehlerhaft, unlesbare Werte als 0 gespeichert: D").arg(asked) +
                 payload);
    ShowErrorPanel(QString("Datensatz %1 fehlerhaft empfangen<BR>unlesbare Werte als 0 gespeichert")
                       .arg(asked));
    StoreRecord(record);
}

void StrandStation::OnConnected()
{
    const Batch event(*this, true);
    m_connectFailureShown = false;
    // A reply still awaited on the lost connection will never come on this one; waiting for
    // it would only delay the first poll by "Timeout".
    m_replyPending = false;
    m_awaitedLetter = QChar();
    m_receiveBuffer.clear();
    note(StationChange::Enabling);
    m_lastActivity = now();
    note(StationChange::StatusLabel);
}

void StrandStation::OnDisconnected()
{
    const Batch event(*this, true);
    m_lastActivity = now();
    m_supervision.stop();
    m_socket->abort();
    m_supervision.start(TickMs);
    note(StationChange::Enabling | StationChange::StatusLabel);
}

void StrandStation::OnSocketInfo(bool isError, const QString& message)
{
    const Batch event(*this, true);
    m_lastActivity = now();
    if (isError && !message.isEmpty())
        WriteLog("S", message);
    note(StationChange::StatusLabel);
}

void StrandStation::OnSupervisionTick()
{
    const Batch tick(*this);
    m_supervision.stop();
    const qint64 now = this->now();
    bool failed = false;
    try {
        if (m_databaseAway && m_store && now >= m_nextDatabaseTry)
            tryDatabaseAgain();
        if (isConnected()) {
            note(StationChange::Enabling);
            // A failed write stays due; the poll still runs, so the live status keeps coming
            // while the database is away.
            writeChangedOrderState();
            if (m_statusRequested || now - m_lastPoll > m_config.statusFrequency) {
                SendCommand(statusCommand());
                m_lastPoll = now;
            }
            if (m_clockDrift) {
                SendCommand(clockCommand(QDateTime::currentDateTime()));
                m_clockDrift = false;
            }
            // Records that could not be stored stay in the controller until the database is back.
            if (m_recordsPending && !m_databaseAway) {
                SendCommand(recordCommand(m_header.ANZAHLDATENSAETZE + 1));
                m_recordsPending = false;
            }
        } else if (now - m_lastActivity > DeadConnectionMs) {
            reportConnectFailure(QStringLiteral("keine Antwort"));
            closeConnection();
            note(StationChange::StatusLabel);
            // Shown before the pause, not after it.
            flush();
            WaitMs(OfflinePauseMs);
            m_lastActivity = this->now();
            note(StationChange::StatusLabel);
            // Try again at the end of every offline cycle, so a controller that comes back
            // is polled and its records fetched without a restart of the program.
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                connectToController();
        }
    } catch (...) {
        failed = true;
    }
    m_supervision.start(TickMs);
    if (!failed)
        note(StationChange::Enabling);
}

void StrandStation::ApplyStatus(const PlantStatus& s)
{
    m_statusRequested = false;
    m_lastPoll = now();
    note(StationChange::Enabling);

    const qint64 seconds = s.PlantClock.secsTo(QDateTime::currentDateTime());
    m_clockDrift = std::llabs(seconds) / 60 > 2;

    m_plantState = s.PlantState;
    m_errorText = s.ErrorText;
    m_reportedGenerator = s.ReportedGenerator;

    if (s.RunState != m_runState)
        m_orderChanged = true;
    m_runState = s.RunState;
    if (m_runState == 0)
        ClearOrderDisplay();
    else
        m_header.StatusIndex = quint8(m_runState + 1);

    ShowOrder(s.OrderKey);
    // An order just loaded from the database carries its stored state; the controller's
    // run state is the newer one.
    if (m_runState > 0 && m_header.AUFTRAGKEY != 0)
        m_header.StatusIndex = quint8(m_runState + 1);

    m_controllerCount = s.StoredCount;
    if (roundHalfEven(s.RemainingHours / 60) != roundHalfEven(m_header.RESTLAUFZEIT / 60))
        m_orderChanged = true;
    m_header.RESTLAUFZEIT = s.RemainingHours;
    updateRecordsPending();

    const bool cool = s.restTemperature / 10 != 0;
    if (!m_coolChosen && cool != m_coolOnStop) {
        m_coolOnStop = cool;
        note(StationChange::CoolOnStop);
    }
    m_pending.status = s;
    note(StationChange::LiveValues | StationChange::StatusLabel);
}

void StrandStation::ClearOrderDisplay()
{
    m_header.AUFTRAGKEY = 0;
    m_header.MESSNR.clear();
    m_orderNumberField.clear();
    note(StationChange::OrderDisplay);
}

void StrandStation::ShowOrder(int key)
{
    const Batch action(*this);
    if (key < 1) {
        ClearOrderDisplay();
        note(StationChange::Enabling);
        return;
    }
    if (key != m_header.AUFTRAGKEY) {
        bool found = false;
        try {
            found = m_store && !m_databaseAway && m_store->FindOrderByKey(key, m_header);
        } catch (const std::exception& e) {
            databaseFailed(messageOf(e));
        }
        // Keeping the previous order would file the controller's records under it.
        if (!found) {
            ClearOrderDisplay();
            note(StationChange::Enabling);
            return;
        }
    }
    setPickerText(m_header.MESSNR);
    m_header.STRANG = m_config.Identifier;
    m_orderNumberField = m_header.MESSNR;
    note(StationChange::OrderDisplay | StationChange::Enabling);
}

void StrandStation::updateRecordsPending()
{
    m_recordsPending =
        !m_orderNumberField.isEmpty() && m_controllerCount != m_header.ANZAHLDATENSAETZE;
}

void StrandStation::StoreRecord(const MeasurementRecord& record)
{
    const bool repeated = m_header.AUFTRAGKEY == m_lastStoredKey && record == m_lastStored;
    if (m_header.AUFTRAGKEY != 0 && !repeated) {
        try {
            if (!m_store)
                throw std::runtime_error("keine Datenbankverbindung");
            m_store->insertRecord(m_header, record);
            m_lastStoredKey = m_header.AUFTRAGKEY;
            m_lastStored = record;
        } catch (const std::exception& e) {
            const QString text = messageOf(e);
            const QString message =
                QString("Datensatz %1 nicht gespeichert<BR>").arg(record.number);
            if (!m_store ||
                databaseFailed(QString("Datensatz %1: %2").arg(record.number).arg(text))) {
                // Not counted: the controller keeps it, and it is fetched once the database
                // is back. The system notice tells the operator meanwhile.
                if (!m_store)
                    ShowErrorPanel(message + text);
                updateRecordsPending();
                return;
            }
            // The database answers but refuses this record: asking for it again would block
            // every later one, so it is counted and the operator told.
            ShowErrorPanel(message + text);
        }
    }
    m_header.ANZAHLDATENSAETZE = record.number;
    if (record.number == 1)
        m_header.DATUM = record.stamp;
    if (m_fetchingRemaining) {
        // During the sign-off fetch the order row follows with the ticks and at its end.
        m_orderChanged = true;
        m_pending.recordNumber = record.number;
        note(StationChange::RecordStored | StationChange::OrderDisplay);
        updateRecordsPending();
        return;
    }
    try {
        WriteOrderState();
    } catch (const std::exception& e) {
        // The record is stored; the order row catches up at a later tick.
        m_orderChanged = true;
        databaseFailed(messageOf(e));
    }
    m_pending.recordNumber = record.number;
    note(StationChange::RecordStored | StationChange::OrderDisplay);
    updateRecordsPending();
}

void StrandStation::WriteOrderState()
{
    if (m_header.AUFTRAGKEY == 0)
        return;
    if (!m_store)
        throw std::runtime_error("keine Datenbankverbindung");
    m_store->updateOrder(m_header);
}

void StrandStation::RecomputeOrderValues(TAuftragskopf& h)
{
    const DerivedValues v = computeOrderValues(h.PELLET, h.U_AUFDRUCK, h.PROZ_AUFDRUCK, h.I_RM_MAX,
                                               h.T_VJ, h.R_THJC, PelletMatch::IgnoreBlanks);
    h.TcDivisor = v.tcDivisor;
    h.U_S = v.uS;
    h.BlockingPower = v.blockingPower;
    h.T_C = v.tC;
}

void StrandStation::writeChangedOrderState()
{
    if (!m_orderChanged || m_databaseAway)
        return;
    try {
        WriteOrderState();
        m_orderChanged = false;
    } catch (const std::exception& e) {
        databaseFailed(messageOf(e));
    }
}

bool StrandStation::fetchRemainingRecords()
{
    struct Fetching {
        bool& flag;
        bool before;
        explicit Fetching(bool& f) : flag(f), before(f) { flag = true; }
        ~Fetching() { flag = before; }
    } fetching(m_fetchingRemaining);
    const bool complete = fetchLoop();
    writeChangedOrderState();
    return complete;
}

bool StrandStation::fetchLoop()
{
    int best = m_header.ANZAHLDATENSAETZE;
    qint64 lastProgress = now();
    for (;;) {
        if (m_databaseAway) {
            // Neither the records nor the order's end could be stored.
            ShowErrorPanel(
                QStringLiteral("Abmelden abgebrochen:<BR>keine Verbindung zur Datenbank"));
            return false;
        }
        if (m_header.ANZAHLDATENSAETZE == m_controllerCount)
            return true;
        if (!isConnected()) {
            ShowErrorPanel(QStringLiteral("Abmelden abgebrochen:<BR>Anlage offline"));
            return false;
        }
        if (now() - lastProgress > m_config.timeoutMs) {
            ShowErrorPanel(QStringLiteral("Abmelden abgebrochen:<BR>Datensätze nicht erhalten"));
            return false;
        }
        SendCommand(recordCommand(m_header.ANZAHLDATENSAETZE + 1));
        if (m_header.ANZAHLDATENSAETZE > best) {
            best = m_header.ANZAHLDATENSAETZE;
            lastProgress = now();
        }
    }
}
