#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

// Talks to an in-process controller the way the strand program does: one command, then wait
// (processing events, since the controller lives on the same thread) for the reply's end mark.
class SimClient
{
public:
    SimClient();
    bool connectTo(quint16 port, int timeoutMs = 2000);
    // Sends text and returns everything received up to and including the first "#".
    QByteArray command(const QByteArray& text, int timeoutMs = 2000);
    void send(const QByteArray& text);
    // Waits until the received text contains a match of pattern; returns the match or empty.
    QByteArray waitFor(const QString& pattern, int timeoutMs = 2000);
    QByteArray takeUntilHash(int timeoutMs);
    bool waitDisconnected(int timeoutMs = 2000);
    QList<QByteArray> chunks() const { return m_chunks; }
    void clearChunks() { m_chunks.clear(); }
    QByteArray buffer() const { return m_buffer; }
    QTcpSocket& socket() { return m_socket; }

    static QList<QByteArray> fields(const QByteArray& reply); // letter and "#" removed
    // "S" + eighteen fields each followed by "," + the device mask.
    static QByteArray startCommand(const QList<qint64>& fields, const QByteArray& mask);

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
    QList<QByteArray> m_chunks;
};
