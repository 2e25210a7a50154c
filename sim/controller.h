#pragma once

#include "commandsplitter.h"
#include "plantmodel.h"
#include "protocolhandler.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// One simulated plant controller: one listening socket, one client at a time (a new client takes
// over from the old one), the plant behind it, and switches to misbehave the way real lines and
// controllers do. Time stands still unless advance() is called or an acceleration is set.
class Controller : public QObject
{
    Q_OBJECT
public:
    explicit Controller(quint64 seed = 1, QObject* parent = nullptr);
    ~Controller() override;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    void close();
    bool isListening() const { return m_server.isListening(); }
    QString errorString() const { return m_error; }
    QHostAddress address() const { return m_address; }
    quint16 port() const { return m_port; }
    bool hasClient() const { return m_client != nullptr; }

    // Simulated seconds per real second; 0 stops the real-time clock (advance() only).
    void setAcceleration(double factor);
    double acceleration() const { return m_acceleration; }
    void advance(double seconds) { m_plant.advance(seconds); }

    PlantModel& plant() { return m_plant; }
    const PlantModel& plant() const { return m_plant; }
    int runState() const { return m_plant.runState(); }
    int plantState() const { return m_plant.plantState(); }
    int errorNumber() const { return m_plant.errorNumber(); }
    qint64 orderKey() const { return m_plant.orderKey(); }
    int storedCount() const { return m_plant.storedCount(); }
    qint64 remainingSeconds() const { return m_plant.remainingSeconds(); }
    const QVector<PlantModel::Record>& records() const { return m_plant.records(); }
    QList<QByteArray> receivedCommands() const { return m_commands; }
    void clearReceivedCommands() { m_commands.clear(); }
    // The reply texts the controller would send now, end mark included.
    QByteArray statusReply();
    QByteArray recordReply(int number) const;

    void dropConnection();
    void setSilent(bool silent) { m_silent = silent; }
    void setReplyDelay(int ms) { m_replyDelayMs = qMax(0, ms); }
    void setSplitReplies(bool split, int gapMs = 50);
    void setStalePrefix(const QByteArray& text) { m_stalePrefix = text; } // before the next reply
    void sendGarbage(const QByteArray& bytes);
    void sendGarbage(int count);
    void forceReply(const QByteArray& payload) { m_forcedPayload = payload; } // e.g. "?" or "E7"
    void forceReply(char mark) { m_forcedPayload = QByteArray(1, mark); }
    void setClockDrift(qint64 seconds) { m_plant.setClockDrift(seconds); }
    // Drops the client and reboots: the order is interrupted, records and numbering stay, the
    // line faults above are cleared. With downMs > 0 nobody can connect for that long.
    void restart(int downMs = 0);
    void openHood() { m_plant.openHood(); }
    void closeHood() { m_plant.closeHood(); }
    void exceedSumCurrent() { m_plant.exceedSumCurrent(); }
    bool exceedDeviceLimit(int position, bool sideB = false, bool reverse = false)
    {
        return m_plant.exceedDeviceLimit(position, sideB, reverse);
    }
    void overheat(int position, bool measured = false) { m_plant.overheat(position, measured); }

signals:
    void clientConnected();
    void clientDisconnected();
    void commandReceived(const QByteArray& command);
    void replySent(const QByteArray& reply);

private:
    void onNewConnection();
    void onReadyRead();
    void onTick();
    void catchUp();
    void send(const QByteArray& reply);
    void writeLater(int delayMs, const QByteArray& bytes);
    void releaseClient();

    PlantModel m_plant;
    ProtocolHandler m_handler;
    CommandSplitter m_splitter;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    quint64 m_connection = 0;
    QHostAddress m_address;
    quint16 m_port = 0;
    QString m_error;
    QTimer m_tick;
    QElapsedTimer m_realClock;
    qint64 m_lastRealMs = 0;
    double m_acceleration = 0;
    quint64 m_garbageSeed;
    QList<QByteArray> m_commands;

    bool m_silent = false;
    int m_replyDelayMs = 0;
    bool m_split = false;
    int m_splitGapMs = 50;
    QByteArray m_stalePrefix;
    QByteArray m_forcedPayload;
};
