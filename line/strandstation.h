#pragma once
// The strand program's conversation with its plant controller, without widgets: the socket
// and connection state, the send discipline, reply framing and decoding, the supervision tick,
// and the recording of measurement records into the database. The plant status window binds
// its controls to this object and shows what its signals report.
#include "measurementrecord.h"
#include "plantstatus.h"
#include "stationchange.h"
#include "strandconfig.h"
#include "tauftragskopf.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

class OrderStore;
class QTcpSocket;

class StrandStation : public QObject
{
    Q_OBJECT
public:
    explicit StrandStation(const StrandConfig& config, QObject* parent = nullptr);
    ~StrandStation() override;

    // The data module arrives after the window; null means no database. A store whose
    // database does not answer counts as away from the start.
    void setStore(OrderStore* store);
    OrderStore* store() const { return m_store; }
    void setTextTables(const QStringList& eventTexts, const QStringList& errorTexts);

    const StrandConfig& config() const { return m_config; }
    TAuftragskopf& header() { return m_header; }
    const TAuftragskopf& header() const { return m_header; }

    // Connection
    void connectToController();
    bool isConnected() const;
    void closeConnection();
    void startSupervision(); // the 100 ms supervision timer
    void stopSupervision();
    void shutdown(); // window closing: timers off, connection closed

    // Line protocol
    void SendCommand(const QString& text);
    void OnSocketRead();
    void acceptReceived(const QByteArray& bytes); // what OnSocketRead does with the bytes read
    void DecodeReply();
    // Framing: takes at most one complete reply (letter and payload) out of buffer.
    static QString takeReply(QString& buffer, QChar& awaitedLetter, bool& replyPending);
    // Marks a command as transmitted (the state SendCommand leaves behind).
    void noteCommandSent(const QString& text);

    // Supervision
    void OnSupervisionTick();
    void ApplyStatus(const PlantStatus& status);
    void ShowOrder(int key);
    void ClearOrderDisplay();

    // Recording
    void StoreRecord(const MeasurementRecord& record);
    void WriteOrderState();
    static void RecomputeOrderValues(TAuftragskopf& header);
    // How often a record whose reply cannot be read whole is asked for before it is stored
    // as read.
    static constexpr int MalformedRecordAsks = 3;
    // Fetches every record the controller holds beyond the header's count, one "D" after
    // the other; ends early when the connection drops or no fetch brings progress within
    // "Timeout". Returns true when the counts meet.
    bool fetchRemainingRecords();

    // Shows a message in the window's error panel.
    void ShowErrorPanel(const QString& message);
    // The order-run and settings actions refuse to act while the connection is down.
    bool checkOnline();
    int connectAttempts() const { return m_connectAttempts; }

    // State
    const QString& ReceiveBuffer() const { return m_receiveBuffer; }
    const QString& LastCommand() const { return m_lastCommand; }
    QChar AwaitedLetter() const { return m_awaitedLetter; }
    bool ReplyPending() const { return m_replyPending; }
    bool StatusRequested() const { return m_statusRequested; }
    bool ClockDrift() const { return m_clockDrift; }
    bool RecordsPending() const { return m_recordsPending; }
    bool OrderChanged() const { return m_orderChanged; }
    void setOrderChanged(bool on) { m_orderChanged = on; }
    void requestStatus() { m_statusRequested = true; }
    int PlantState() const { return m_plantState; }
    int ReportedGenerator() const { return m_reportedGenerator; }
    int RunState() const { return m_runState; }
    int controllerCount() const { return m_controllerCount; }
    const QString& ErrorText() const { return m_errorText; }
    const QString& orderNumberField() const { return m_orderNumberField; }
    const QString& pickerText() const { return m_pickerText; }
    void setPickerText(const QString& text);
    bool coolOnStop() const { return m_coolOnStop; }
    // An operator's or an order's choice: status replies show the controller's rest
    // temperature again only once a command carrying the choice has been answered.
    void setCoolOnStop(bool on)
    {
        m_coolOnStop = on;
        m_coolChosen = true;
    }
    bool switchOffJedec() const { return m_switchOffJedec; }
    void setSwitchOffJedec(bool on) { m_switchOffJedec = on; }
    qint64 now() const { return m_clock.elapsed(); }

    // Database away: records wait in the controller, a changed order row stays due, the
    // operator sees a system notice, and the data module tries again, first after
    // DatabaseRetryMs, then at doubling intervals up to DatabaseRetryLongestMs: an attempt
    // on a server that does not answer holds the window for its connect timeout.
    static constexpr int DatabaseRetryMs = 5000;
    static constexpr int DatabaseRetryLongestMs = 60000;
    bool databaseAway() const { return m_databaseAway; }
    // A database call failed: logs it and tells whether the database has gone away.
    bool databaseFailed(const QString& message);

    // What the window shows now, with the parts named marked as changed.
    StationChange snapshot(unsigned parts = 0) const;

signals:
    // Shown at once, also in the middle of a reply.
    void errorPanelRequested(const QString& message);
    // Once per reply, socket event, tick or operator action: everything it changed.
    void changed(const StationChange& change);
    void commandSent(const QString& text);
    void replyTaken();

private:
    void OnConnected();
    void OnDisconnected();
    void OnSocketInfo(bool isError, const QString& message);
    void waitForReply(int ms);
    bool fetchLoop();
    // Writes the order state when it changed; a failed write is logged and stays due.
    void writeChangedOrderState();
    void updateRecordsPending();
    void databaseLost();
    void tryDatabaseAgain();
    // The controller answered a command that carries the rest temperature.
    void restTemperatureTaken();
    void reportConnectFailure(const QString& reason);
    void takeRecord(const QString& payload);

    // Changes are collected while a reply, an event or a tick runs and reported at its end;
    // outside of one they are reported at once.
    class Batch;
    void note(unsigned parts);
    void flush();
    void fillState(StationChange& change) const;
    int m_batchDepth = 0;
    StationChange m_pending;

    StrandConfig m_config;
    OrderStore* m_store = nullptr;
    QStringList m_eventTexts;
    QStringList m_errorTexts;
    TAuftragskopf m_header;
    QTcpSocket* m_socket = nullptr;
    QTimer m_supervision;
    QElapsedTimer m_clock;
    int m_connectAttempts = 0;

    QString m_receiveBuffer;
    QString m_lastCommand;
    QChar m_awaitedLetter;
    bool m_replyPending = false;
    qint64 m_lastActivity = 0;

    qint64 m_lastPoll = 0;
    bool m_statusRequested = false;
    bool m_clockDrift = false;
    bool m_recordsPending = false;
    bool m_orderChanged = false;
    int m_plantState = 0;
    int m_reportedGenerator = 0;
    int m_runState = 0;
    int m_controllerCount = 0;
    QString m_errorText;
    QString m_orderNumberField;
    QString m_pickerText;
    // The record last stored, so the repeated reply of the sign-off fetch is not stored again.
    int m_lastStoredKey = 0;
    MeasurementRecord m_lastStored;
    bool m_fetchingRemaining = false;
    // The record asked for again because its reply could not be read whole, and how often.
    int m_malformedRecord = 0;
    int m_malformedAsks = 0;
    bool m_coolOnStop = false;
    bool m_coolChosen = false;
    bool m_databaseAway = false;
    qint64 m_nextDatabaseTry = 0;
    int m_databaseRetryMs = DatabaseRetryMs;
    // One message per outage of the controller connection, not one per attempt.
    bool m_connectFailureShown = false;
    bool m_switchOffJedec = false;
};
