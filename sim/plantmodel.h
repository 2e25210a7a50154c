#pragma once

#include <QDateTime>
#include <QVector>
#include <array>
#include <random>

// One test strand as its controller sees it: regulators, generator, twenty devices, the run of
// an order and the records stored on its schedule. Everything is held in the controller's wire
// units (0.1 degC, 0.1 mA, mA, V, s); test time only moves through advance(), so a given seed and
// a given sequence of calls always give the same values. Only the clock follows the wall clock.
class PlantModel
{
public:
    static constexpr int Positions = 10;
    static constexpr int Devices = 20; // 0..9 side A, 10..19 side B

    enum RunState {
        Idle = 0,
        Running = 1,
        StoppedByPlant = 2,
        StoppedByUser = 3,
        Interrupted = 4,
        StoppedByFault = 5,
        Ended = 6
    };
    enum PlantState { Standby = 0, Operating = 1, Interruption = 2, Fault = 3 };
    enum Error {
        NoError = 0,
        ErrorNoRecord = 1,
        ErrorHoodOpen = 2,
        ErrorSumCurrent = 7,
        ErrorRefused = 8
    };
    enum Event {
        EventHoodOpened = 1,
        EventHoodClosed = 2,
        EventStopped = 3,
        EventContinued = 4,
        EventEnd = 8,
        EventSumCurrent = 9,
        EventStorageCycle = 11,
        EventRegulatorLimit = 32,
        EventSensorLimit = 64,
        EventLeakageLimit = 96
    };

    struct StartSettings {
        qint64 orderKey = 0;
        qint64 setTemperature = 0; // 0.1 degC
        qint64 voltage = 0;        // V
        qint64 deviceLimit = 0;    // 0.1 mA, 0 = no supervision
        qint64 sumLimit = 0;       // mA, 0 = no supervision
        qint64 generator = 0;
        qint64 phaseOneEnd = 0; // remaining s at which the first storage phase ends
        qint64 intervalOne = 0; // s
        qint64 remaining = 0;   // s
        qint64 intervalTwo = 0; // s
        qint64 storedCount = 0; // records stored before, numbering goes on from here
        qint64 tempStep = 0;    // 0.1 degC, 0 = straight to the set point
        qint64 stepOffset = 0;  // 0.1 degC
        bool voltageWhenReached = false;
        qint64 rampRate = 0; // V/s, 0 = at once
        bool dutRegulation = false;
        qint64 jedecTemperature = 0; // 0.1 degC, 0 = switch off at once at the end
        qint64 restTemperature = 0;  // 0.1 degC
        std::array<bool, Devices> used{};
    };

    struct ManualSettings {
        qint64 setTemperature = 0;
        qint64 voltage = 0;
        qint64 deviceLimit = 0;
        qint64 sumLimit = 0;
        qint64 generator = 0;
        qint64 tempStep = 0;
        qint64 stepOffset = 0;
        bool voltageWhenReached = false;
        qint64 rampRate = 0;
        bool dutRegulation = false;
        qint64 jedecTemperature = 0;
        qint64 restTemperature = 0;
    };

    // A stored measurement record, values in wire units.
    struct Record {
        int number = 0;
        QDateTime stamp;
        int event = 0;
        qint64 remaining = 0;
        std::array<int, Positions> temperatures{};
        std::array<int, Devices> forward{};
        std::array<int, Devices> reverse{};
        int sumOne = 0;
        int sumTwo = 0;
        int forwardVoltage = 0;
        int reverseVoltage = 0;
    };

    // Live values as a status reply reports them.
    struct Sample {
        QDateTime clock;
        int plantState = 0;
        int errorNumber = 0;
        int generator = 0;
        int runState = 0;
        qint64 orderKey = 0;
        int storedCount = 0;
        qint64 remaining = 0;
        int setpoint = 0;
        int restTemperature = 0;
        std::array<int, Positions> regulators{};
        std::array<int, Positions> measured{};
        std::array<int, Devices> forward{};
        std::array<int, Devices> reverse{};
        int sumOne = 0;
        int sumTwo = 0;
        int forwardVoltage = 0;
        int reverseVoltage = 0;
    };

    explicit PlantModel(quint64 seed = 1);

    void advance(double seconds);
    qint64 simulatedMs() const { return m_nowMs; }

    // The controller's clock: the wall clock as the strand program set it with "T". Records are
    // stamped with it, so an accelerated run has its test hours pass quickly while its stamps and
    // test start read as the wall clock did.
    QDateTime clock() const;
    void setClock(const QDateTime& time);
    void setClockDrift(qint64 seconds) { m_clockOffsetMs = seconds * 1000; }
    qint64 clockDrift() const { return m_clockOffsetMs / 1000; }

    int start(const StartSettings& s);
    int applyManual(const ManualSettings& m);
    void setParameters(const std::array<qint64, 6>& p);
    std::array<qint64, 6> parameters() const { return m_params; }
    int stop(qint64 jedecTemperature);
    int resume();
    int signOff();
    void interrupt();

    const Record* record(int number) const;
    const QVector<Record>& records() const { return m_records; }
    Sample sample();

    void openHood();
    void closeHood();
    void exceedSumCurrent();
    bool exceedDeviceLimit(int position, bool sideB, bool reverse);
    void overheat(int position, bool measured);
    // Expected runaway failures per device and 1000 h of voltage; 0 keeps every device healthy.
    void setDeviceFailureRate(double perThousandHours) { m_failureRate = perThousandHours; }

    int runState() const { return m_runState; }
    int plantState() const { return m_plantState; }
    int errorNumber() const { return m_error; }
    int generator() const { return m_generator; }
    qint64 orderKey() const { return m_orderKey; }
    int storedCount() const { return m_lastNumber; }
    qint64 remainingSeconds() const { return m_remainingMs / 1000; }
    qint64 remainingMs() const { return m_remainingMs; }
    bool hoodOpen() const { return m_hoodOpen; }
    bool manualActive() const { return m_manual; }
    double appliedVoltage() const { return m_voltage; }
    double regulatorTemperature(int position) const { return m_regulator[position]; }
    double measuredTemperature(int position) const;
    bool deviceUsed(int device) const { return m_devices[device].used; }
    bool deviceOff(int device) const { return m_devices[device].off; }
    QVector<int> pendingEvents() const { return m_events; }
    static int leakageEventPosition(int position, bool sideB, bool reverse);

private:
    struct Device {
        bool used = true;
        bool off = false;
        int lastForward = 0;
        int lastReverse = 0;
        double forwardScale = 1;
        double reverseScale = 1;
        double drift = 1;
        double runaway = 1;
    };

    void evolve(qint64 ms);
    void gridStep();
    void scheduleNext();
    void storeRecord(int event);
    void endRun();
    void tripSum();
    void tripDevice(int device, bool reverse, int forcedValue);
    void tripTemperature(int event);
    void switchOffVoltage();
    void queueEvent(int event);
    void settlePlantState();
    void initStages();
    double heatTarget(int position) const;
    double finalSetpoint() const;
    double voltageTarget() const;
    bool positiveActive() const;
    bool negativeActive() const;
    double current(int device, bool reverse) const;
    double current(int device, bool reverse, double temperatureFactor) const;
    double temperatureFactor(int position) const;
    double dutOffset(int position) const;
    int reported(int device, bool reverse, std::mt19937_64& rng) const;
    double gauss(std::mt19937_64& rng) const;

    quint64 m_seed;
    std::mt19937_64 m_physicsRng;
    std::mt19937_64 m_statusRng;
    qint64 m_nowMs = 0;
    qint64 m_nextGridMs = 0;
    quint64 m_gridCount = 0;
    double m_msCarry = 0;
    qint64 m_clockOffsetMs = 0;

    std::array<double, Positions> m_regulator{};
    std::array<double, Positions> m_dutFactor{};
    std::array<double, Positions> m_tau{};
    std::array<Device, Devices> m_devices{};
    double m_voltage = 0;
    double m_failureRate = 0;

    int m_runState = Idle;
    int m_plantState = Standby;
    int m_error = NoError;
    bool m_hoodOpen = false;
    bool m_manual = false;
    bool m_tripped = false;
    bool m_jedecCooling = false;
    qint64 m_jedecStopTemperature = 0;
    bool m_jedecDone = false; // cooled down after a JEDEC stop: no reheating
    bool m_interruptedByHood = false;
    bool m_tempReached = false;
    qint64 m_withinRangeSinceMs = -1;
    double m_stageTarget = 25;
    std::array<qint64, 6> m_params{0, 50, 10, 30, 20, 21600};

    qint64 m_orderKey = 0;
    int m_generator = 0;
    qint64 m_setTemperature = 0;
    qint64 m_setVoltage = 0;
    qint64 m_deviceLimit = 0;
    qint64 m_sumLimit = 0;
    qint64 m_tempStep = 0;
    qint64 m_stepOffset = 0;
    bool m_voltageWhenReached = false;
    qint64 m_rampRate = 0;
    bool m_dutRegulation = false;
    qint64 m_jedecTemperature = 0;
    qint64 m_restTemperature = 0;

    qint64 m_remainingMs = 0;
    qint64 m_phaseOneEndMs = 0;
    qint64 m_intervalOneMs = 0;
    qint64 m_intervalTwoMs = 0;
    qint64 m_nextDueMs = -1; // remaining time at which the next record is due, -1 none
    int m_lastNumber = 0;
    QVector<Record> m_records;
    QVector<int> m_events;
};
