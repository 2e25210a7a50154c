#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

// Drives one controller the way the strand program does: one command per 100 ms tick, a status
// poll every few seconds, and each stored record fetched with "D" as soon as the count says so.
// Finishes when the controller has ended the order and every record is fetched.
class SoakClient : public QObject
{
    Q_OBJECT
public:
    struct Result {
        bool ok = false;
        QString failure;
        int fetched = 0;
        int reported = 0;
        qint64 wallMs = 0;
        int badRecords = 0;
    };

    SoakClient(quint16 port, double hours, int storageMinutes, int pollMs);
    void start();
    Result result() const { return m_result; }

signals:
    void finished();

private:
    void onTick();
    void onReadyRead();
    void finish(bool ok, const QString& failure = QString());
    void send(const QByteArray& command);

    QTcpSocket m_socket;
    QTimer m_tick;
    QElapsedTimer m_wall;
    QElapsedTimer m_sincePoll;
    QByteArray m_buffer;
    quint16 m_port;
    double m_hours;
    int m_storageMinutes;
    int m_pollMs;
    bool m_pending = false;
    bool m_started = false;
    bool m_pollNow = true;
    int m_runState = -1;
    int m_stored = 0;
    qint64 m_lastRemaining = -1;
    Result m_result;
};
