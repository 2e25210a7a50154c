/*
 * Talks to one controller over TCP with one command in flight at a time. start() connects and
 * sends the start command; a 100 ms tick then picks the next command, and onReadyRead parses each
 * '#'-terminated reply and updates the counters the tick reads. Status replies give the
 * stored-record count and run state, and record replies are checked for number and spacing.
 * finish() records the outcome once and emits finished().
 */
#include "soakclient.h"

#include <QHostAddress>

SoakClient::SoakClient(quint16 port, double hours, int storageMinutes, int pollMs)
    : m_port(port), m_hours(hours), m_storageMinutes(storageMinutes), m_pollMs(pollMs)
{
    // Each 100 ms tick sends at most one command, and only after the previous reply has arrived.
    m_tick.setInterval(100);
    connect(&m_tick, &QTimer::timeout, this, &SoakClient::onTick);
    connect(&m_socket, &QTcpSocket::readyRead, this, &SoakClient::onReadyRead);
    // A lost connection before the end counts as a failure.
    connect(&m_socket, &QTcpSocket::disconnected, this,
            [this] { finish(false, QStringLiteral("connection lost")); });
}

void SoakClient::start()
{
    m_socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!m_socket.waitForConnected(5000)) {
        finish(false, QStringLiteral("cannot connect: ") + m_socket.errorString());
        return;
    }
    const qint64 seconds = qint64(m_hours * 3600);
    const qint64 interval = qint64(m_storageMinutes) * 60;
    QByteArray start = "S1,"
                       "1218,1280,500,1000,1," +
                       QByteArray::number(0) + ',' + QByteArray::number(interval) + ',' +
                       QByteArray::number(seconds) + ',' + QByteArray::number(interval) +
                       ",0,0,70,0,0,0,0,0," + QByteArray(10, '1') + QByteArray(10, '0');
    send(start);
    m_wall.start();
    m_sincePoll.start();
    m_tick.start();
}

void SoakClient::send(const QByteArray& command)
{
    // m_pending stays set until onReadyRead consumes a reply, which blocks further ticks from
    // sending.
    m_socket.write(command);
    m_pending = true;
}

void SoakClient::onTick()
{
    if (m_pending)
        return;
    // A status poll wins over fetching: it is sent when requested after catching up, or when the
    // poll interval has passed. m_pollNow starts true, so the first tick polls.
    if (m_pollNow || m_sincePoll.elapsed() > m_pollMs) {
        m_pollNow = false;
        m_sincePoll.restart();
        send("Z;");
    } else if (m_result.fetched < m_stored) {
        // Records are numbered from 1, so fetched = 0 sends "D1;".
        send("D" + QByteArray::number(m_result.fetched + 1) + ';');
    } else if (m_runState == 6) {
        // The run ends only once every counted record is fetched and the last status showed run
        // state 6.
        finish(true);
    }
}

void SoakClient::onReadyRead()
{
    m_buffer += m_socket.readAll();
    // Only the first complete reply in the buffer is handled per readyRead; the rest waits there.
    // With one command in flight, that is at most one reply.
    const qsizetype end = m_buffer.indexOf('#');
    if (end < 0)
        return;
    const QByteArray reply = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    m_pending = false;
    // f holds the comma-separated fields after the first character, the reply type.
    const QList<QByteArray> f = reply.mid(1).split(',');
    switch (reply.isEmpty() ? 0 : reply[0]) {
    case 'S':
        if (reply != "S0")
            finish(false, QStringLiteral("start refused: ") + QString::fromLatin1(reply));
        m_started = true;
        break;
    case 'Z':
        if (f.size() != 74) {
            finish(false, QStringLiteral("status with %1 fields").arg(f.size()));
            return;
        }
        // Status fields 4 and 6 hold the run state and the stored-record count.
        m_runState = f[4].toInt();
        m_stored = f[6].toInt();
        m_result.reported = m_stored;
        break;
    case 'D': {
        // Records must arrive numbered fetched + 1.
        const int expected = m_result.fetched + 1;
        const qint64 remaining = f.value(3).toLongLong();
        // The first step is measured from the full run time. For 1 h at 10 min, a first remaining
        // of 3000 gives 3600 − 3000 = 600, which matches 10 × 60.
        const qint64 step =
            m_lastRemaining < 0 ? qint64(m_hours * 3600) - remaining : m_lastRemaining - remaining;
        // Every record present, in order, one storage interval apart (the last may be shorter).
        if (f.size() != 58 || f[0].toInt() != expected ||
            (step != m_storageMinutes * 60 && remaining != 0))
            ++m_result.badRecords;
        m_lastRemaining = remaining;
        m_result.fetched = expected;
        // Asks for a fresh count right after the last known record, rather than waiting for the
        // poll interval.
        m_pollNow = m_result.fetched == m_stored; // fresh count once caught up
        break;
    }
    default:
        break;
    }
}

// Only the first call takes effect, because wallMs is set to at least 1 below. A later failure is
// also ignored once a failure text is stored.
void SoakClient::finish(bool ok, const QString& failure)
{
    if (m_result.wallMs > 0 || (!ok && m_result.failure.size()))
        return;
    m_tick.stop();
    m_result.ok = ok;
    m_result.failure = failure;
    m_result.wallMs = m_wall.isValid() ? m_wall.elapsed() : 0;
    if (m_result.wallMs == 0)
        m_result.wallMs = 1;
    // Disconnecting first keeps abort() from emitting disconnected into the lambda that would call
    // finish again.
    m_socket.disconnect(this);
    m_socket.abort();
    emit finished();
}
