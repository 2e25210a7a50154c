/*
 * Runs one simulated controller over TCP. Incoming bytes go through the splitter; each command is
 * logged, announced by commandReceived and answered by the protocol handler unless silence or a
 * forced reply intervenes, and replies pass through send, which adds any stale prefix, the "#" end
 * mark, delay and splitting. m_connection counts client generations: releaseClient raises it, and
 * delayed writes and disconnect handlers keep the value they saw so they do nothing for a later
 * client. Plant time moves in catchUp, which turns real elapsed time times the acceleration into
 * simulated seconds, or through advance.
 */
#include "controller.h"

#include <random>

namespace
{
constexpr int TickMs = 100;
constexpr int MaxCommandLog = 10000;
} // namespace

Controller::Controller(quint64 seed, QObject* parent)
    : QObject(parent), m_plant(seed), m_handler(m_plant), m_garbageSeed(seed * 7919 + 1)
{
    m_server.setMaxPendingConnections(4);
    connect(&m_server, &QTcpServer::newConnection, this, &Controller::onNewConnection);
    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this, &Controller::onTick);
}

Controller::~Controller()
{
    releaseClient();
}

bool Controller::listen(const QHostAddress& address, quint16 port)
{
    if (m_server.isListening())
        m_server.close();
    if (!m_server.listen(address, port)) {
        m_error = m_server.errorString();
        return false;
    }
    m_error.clear();
    m_address = address;
    // Read back from the server, so a requested port 0 is replaced by the port actually bound,
    // which restart reuses.
    m_port = m_server.serverPort();
    return true;
}

void Controller::close()
{
    releaseClient();
    m_server.close();
}

void Controller::setAcceleration(double factor)
{
    // Credits the time already passed at the old factor before the new one takes effect.
    catchUp();
    m_acceleration = factor > 0 ? factor : 0;
    if (m_acceleration > 0) {
        m_realClock.start();
        m_lastRealMs = 0;
        m_tick.start();
    } else {
        m_tick.stop();
    }
}

void Controller::catchUp()
{
    if (m_acceleration <= 0 || !m_realClock.isValid())
        return;
    const qint64 now = m_realClock.elapsed();
    const qint64 delta = now - m_lastRealMs;
    m_lastRealMs = now;
    if (delta > 0)
        m_plant.advance(delta / 1000.0 * m_acceleration);
}

void Controller::onTick()
{
    catchUp();
}

QByteArray Controller::statusReply()
{
    catchUp();
    return 'Z' + ProtocolHandler::statusPayload(m_plant.sample()) + '#';
}

QByteArray Controller::recordReply(int number) const
{
    const PlantModel::Record* r = m_plant.record(number);
    if (!r)
        return "DE" + QByteArray::number(PlantModel::ErrorNoRecord) + '#';
    return 'D' + ProtocolHandler::recordPayload(*r) + '#';
}

void Controller::releaseClient()
{
    // Raised even without a client, so writes still waiting in timers are dropped by their id
    // check.
    ++m_connection;
    m_splitter.clear();
    if (m_client) {
        QTcpSocket* old = m_client;
        m_client = nullptr;
        // Signals are cut before abort, so the old socket's disconnected handler does not run for
        // it.
        old->disconnect(this);
        old->abort();
        old->deleteLater();
        emit clientDisconnected();
    }
}

void Controller::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // A new client takes over: the previous one is released first.
        releaseClient();
        m_client = socket;
        const quint64 id = m_connection;
        connect(socket, &QTcpSocket::readyRead, this, &Controller::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, [this, id] {
            if (id == m_connection)
                releaseClient();
        });
        emit clientConnected();
    }
}

void Controller::onReadyRead()
{
    if (!m_client)
        return;
    // Read even when silent, so bytes arriving meanwhile are discarded rather than answered later.
    const QByteArray bytes = m_client->readAll();
    if (m_silent)
        return;
    catchUp();
    const QList<QByteArray> commands = m_splitter.feed(bytes);
    for (const QByteArray& command : commands) {
        // The log keeps the newest MaxCommandLog commands.
        if (m_commands.size() >= MaxCommandLog)
            m_commands.removeFirst();
        m_commands.append(command);
        emit commandReceived(command);
        if (!m_forcedPayload.isEmpty()) {
            // A forced answer stands for a controller that did not carry the command out.
            send(command.left(1) + m_forcedPayload);
            m_forcedPayload.clear();
            continue;
        }
        send(m_handler.reply(command));
    }
}

void Controller::send(const QByteArray& reply)
{
    if (reply.isEmpty())
        return;
    QByteArray bytes = m_stalePrefix + reply + '#';
    m_stalePrefix.clear();
    emit replySent(bytes);
    if (!m_split || bytes.size() < 2) {
        writeLater(m_replyDelayMs, bytes);
        return;
    }
    // Cut inside a number where there is one, as a slow line would.
    int cut = int(bytes.size() / 2);
    // Example: "Z123#" starts at cut 2, between "1" and "2", so "Z1" goes first and "23#" after
    // the gap; without two adjacent digits the cut falls back to the middle.
    while (cut > 1 && !(QChar(bytes[cut - 1]).isDigit() && QChar(bytes[cut]).isDigit()))
        --cut;
    if (cut <= 1)
        cut = int(bytes.size() / 2);
    writeLater(m_replyDelayMs, bytes.left(cut));
    writeLater(m_replyDelayMs + m_splitGapMs, bytes.mid(cut));
}

void Controller::writeLater(int delayMs, const QByteArray& bytes)
{
    const quint64 id = m_connection;
    auto write = [this, id, bytes] {
        if (id == m_connection && m_client) {
            m_client->write(bytes);
            m_client->flush();
        }
    };
    // Zero delay writes at once; otherwise the write runs from a timer and checks the connection
    // id first.
    if (delayMs <= 0)
        write();
    else
        QTimer::singleShot(delayMs, this, write);
}

void Controller::dropConnection()
{
    releaseClient();
}

void Controller::setSplitReplies(bool split, int gapMs)
{
    m_split = split;
    // The gap is at least 1 ms.
    m_splitGapMs = qMax(1, gapMs);
}

void Controller::sendGarbage(const QByteArray& bytes)
{
    writeLater(0, bytes);
}

void Controller::sendGarbage(int count)
{
    // Each call uses the next seed, so consecutive bursts differ but a run repeats for the same
    // start seed.
    std::mt19937_64 rng(m_garbageSeed++);
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(rng() & 0xff));
    sendGarbage(bytes);
}

void Controller::restart(int downMs)
{
    catchUp();
    releaseClient();
    m_plant.interrupt();
    m_silent = false;
    m_replyDelayMs = 0;
    m_split = false;
    m_stalePrefix.clear();
    m_forcedPayload.clear();
    // Copied before close, since the delayed listen uses them after the server is down.
    const QHostAddress address = m_address;
    const quint16 port = m_port;
    m_server.close();
    if (downMs <= 0) {
        listen(address, port);
        return;
    }
    QTimer::singleShot(downMs, this, [this, address, port] { listen(address, port); });
}
