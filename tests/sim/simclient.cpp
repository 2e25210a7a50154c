/*
 * Drives a TCP connection to a controller on the same thread, so each wait spins the event loop in
 * 5 ms slices until its condition holds or the timeout passes. Received bytes collect in a buffer
 * that takeUntilHash and waitFor consume from the front. Replies end at '#', and command is send
 * then takeUntilHash, which leaves any later text for the next call.
 */
#include "simclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

SimClient::SimClient()
{
    // Each delivery is kept whole in m_chunks, which only clearChunks empties, and is also
    // appended to m_buffer, which the take and wait methods consume.
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
        const QByteArray chunk = m_socket.readAll();
        m_chunks.append(chunk);
        m_buffer += chunk;
    });
}

bool SimClient::connectTo(quint16 port, int timeoutMs)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    QElapsedTimer t;
    t.start();
    while (m_socket.state() != QAbstractSocket::ConnectedState && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Let the server side take the connection before the first command.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void SimClient::send(const QByteArray& text)
{
    m_socket.write(text);
    m_socket.flush();
}

QByteArray SimClient::takeUntilHash(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!m_buffer.contains('#') && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // With no '#' in time the buffer is left intact and an empty array is returned; otherwise text
    // through the first '#' is cut off, so "ab#Z1#" returns "ab#" and leaves "Z1#".
    const qsizetype end = m_buffer.indexOf('#');
    if (end < 0)
        return {};
    const QByteArray reply = m_buffer.left(end + 1);
    m_buffer.remove(0, end + 1);
    return reply;
}

QByteArray SimClient::command(const QByteArray& text, int timeoutMs)
{
    send(text);
    return takeUntilHash(timeoutMs);
}

QByteArray SimClient::waitFor(const QString& pattern, int timeoutMs)
{
    const QRegularExpression re(pattern);
    QElapsedTimer t;
    t.start();
    for (;;) {
        // Latin-1 maps each byte to one character, so capturedEnd is also a byte offset, and
        // everything up to the end of the match is discarded.
        const QRegularExpressionMatch m = re.match(QString::fromLatin1(m_buffer));
        if (m.hasMatch()) {
            m_buffer.remove(0, m.capturedEnd());
            return m.captured().toLatin1();
        }
        if (t.elapsed() >= timeoutMs)
            return {};
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

bool SimClient::waitDisconnected(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (m_socket.state() != QAbstractSocket::UnconnectedState && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return m_socket.state() == QAbstractSocket::UnconnectedState;
}

QList<QByteArray> SimClient::fields(const QByteArray& reply)
{
    QByteArray body = reply;
    if (body.endsWith('#'))
        body.chop(1);
    // mid(1) drops the reply letter: "Z1,2#" gives "1" and "2".
    return body.mid(1).split(',');
}

QByteArray SimClient::startCommand(const QList<qint64>& fields, const QByteArray& mask)
{
    QByteArray text = "S";
    for (qint64 f : fields)
        text += QByteArray::number(f) + ',';
    return text + mask;
}
