#pragma once
// The strand program's conversation with its plant controller, without widgets: the socket
// and connection state, the send discipline, reply framing and decoding, the supervision tick,
// and the recording of measurement records into the database. The plant status window binds
// its controls to this object and shows what its signals report.
#include "measurementrecord.h"
#include "plantstatus.h"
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

    // The data module arrives after the window; null means no database.
    void SetStore(OrderStore* store) { store_ = store; }
    OrderStore* Store() const { return store_; }
    void SetTextTables(const QStringList& eventTexts, const QStringList& errorTexts);

    const StrandConfig& Config() const { return config_; }
    TAuftragskopf& Header() { return header_; }
    const TAuftragskopf& Header() const { return header_; }

    // Connection
    void Connect();
    bool IsConnected() const;
    void CloseConnection();
    void StartSupervision(); // the 100 ms supervision timer
    void StopSupervision();
    void Shutdown(); // window closing: timers off, connection closed

    // Line protocol
    void SendCommand(const QString& text);
    void OnSocketRead();
    void AcceptReceived(const QByteArray& bytes); // what OnSocketRead does with the bytes read
    void DecodeReply();
    // Framing: takes at most one complete reply (letter and payload) out of buffer.
    static QString TakeReply(QString& buffer, QChar& awaitedLetter, bool& replyPending);
    // Marks a command as transmitted (the state SendCommand leaves behind).
    void NoteCommandSent(const QString& text);

    // Supervision
    void OnSupervisionTick();
    void ApplyStatus(const PlantStatus& status);
    void ShowOrder(int key);
    void ClearOrderDisplay();

    // Recording
    void StoreRecord(const MeasurementRecord& record);
    void WriteOrderState();
    static void RecomputeOrderValues(TAuftragskopf& header);
    // Fetches every record the controller holds beyond the header's count, one "D" after
    // the other; ends early when the connection drops or no fetch brings progress within
    // "Timeout". Returns true when the counts meet.
    bool FetchRemainingRecords();

    // Shows a message in the window's error panel.
    void ShowErrorPanel(const QString& message);
    // The order-run and settings actions refuse to act while the connection is down.
    bool CheckOnline();
    int ConnectAttempts() const { return connectAttempts_; }

    // State
    const QString& ReceiveBuffer() const { return receiveBuffer_; }
    const QString& LastCommand() const { return lastCommand_; }
    QChar AwaitedLetter() const { return awaitedLetter_; }
    bool ReplyPending() const { return replyPending_; }
    bool StatusRequested() const { return statusRequested_; }
    bool ClockDrift() const { return clockDrift_; }
    bool RecordsPending() const { return recordsPending_; }
    bool OrderChanged() const { return orderChanged_; }
    void SetOrderChanged(bool on) { orderChanged_ = on; }
    void RequestStatus() { statusRequested_ = true; }
    int PlantState() const { return plantState_; }
    int ReportedGenerator() const { return reportedGenerator_; }
    int RunState() const { return runState_; }
    int ControllerCount() const { return controllerCount_; }
    const QString& ErrorText() const { return errorText_; }
    const QString& OrderNumberField() const { return orderNumberField_; }
    const QString& PickerText() const { return pickerText_; }
    void SetPickerText(const QString& text);
    bool CoolOnStop() const { return coolOnStop_; }
    void SetCoolOnStop(bool on) { coolOnStop_ = on; }
    bool SwitchOffJedec() const { return switchOffJedec_; }
    void SetSwitchOffJedec(bool on) { switchOffJedec_ = on; }
    qint64 Now() const { return clock_.elapsed(); }

signals:
    void errorPanelRequested(const QString& message);
    void statusHintChanged(const QString& hint);
    void statusApplied(const PlantStatus& status); // live values for the display
    void statusLabelChanged();                     // connection, plant state or error text
    void enablingChanged();
    void orderDisplayChanged();
    void recordStored(int number);
    void commandSent(const QString& text);
    void replyTaken();
    void coolOnStopChanged(bool on);
    void pickerTextChanged(const QString& text);

private:
    void OnConnected();
    void OnDisconnected();
    void OnSocketInfo(bool isError, const QString& message);
    void WaitForReply(int ms);
    bool FetchLoop();
    // Writes the order state when it changed; a failed write is logged and stays due.
    void WriteChangedOrderState();
    void UpdateRecordsPending();

    StrandConfig config_;
    OrderStore* store_ = nullptr;
    QStringList eventTexts_;
    QStringList errorTexts_;
    TAuftragskopf header_;
    QTcpSocket* socket_ = nullptr;
    QTimer supervision_;
    QElapsedTimer clock_;
    int connectAttempts_ = 0;

    QString receiveBuffer_;
    QString lastCommand_;
    QChar awaitedLetter_;
    bool replyPending_ = false;
    qint64 lastActivity_ = 0;

    qint64 lastPoll_ = 0;
    bool statusRequested_ = false;
    bool clockDrift_ = false;
    bool recordsPending_ = false;
    bool orderChanged_ = false;
    int plantState_ = 0;
    int reportedGenerator_ = 0;
    int runState_ = 0;
    int controllerCount_ = 0;
    QString errorText_;
    QString orderNumberField_;
    QString pickerText_;
    // The record last stored, so the repeated reply of the sign-off fetch is not stored again.
    int lastStoredKey_ = 0;
    MeasurementRecord lastStored_;
    bool fetchingRemaining_ = false;
    bool coolOnStop_ = false;
    bool switchOffJedec_ = false;
};
