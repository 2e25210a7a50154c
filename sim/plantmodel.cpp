/*
 * Simulates the plant behind one controller: heater regulator temperatures per position, a
 * generator voltage, device leakage currents and the records stored during a run. Simulated time
 * moves only in advance(), which cuts each step at the fixed grid, at the next storage time and at
 * the run's end. Within each cut, evolve() moves temperatures and voltage continuously, and
 * gridStep() handles drift, failures, stage regulation, cool-down and limit trips. Commands and
 * injected faults change the run state and the tripped, hood and cool-down flags, most ending with
 * settlePlantState() to derive the reported plant state. Status polls draw noise from their own
 * generator, so polling never changes the plant.
 */
#include "plantmodel.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double Ambient = 25.0;      // degC
constexpr double HeatRate = 4.0 / 60; // degC/s, heaters at full power
constexpr double CoolRate = 1.5 / 60; // degC/s, natural cooling
constexpr qint64 GridMs = 10000;      // random processes and supervision run on a fixed grid
constexpr int MaxQueuedEvents = 64;

// Moves value toward target like a heater with limited power: at the fixed rate until the gap
// shrinks to tau*rate, then exponentially with time constant tau, which meets the linear part at
// the same slope. Example, heating from 25 to 125 with tau 100: rate is 4/60 degC/s and the linear
// part stops 6.7 degC short after 1400 s, so a 60 s step gives 29.
double approach(double value, double target, double dt, double tau)
{
    double error = target - value;
    if (std::abs(error) < 1e-6)
        return target;
    const double rate = error > 0 ? HeatRate : CoolRate;
    const double linearBelow = tau * rate;
    if (std::abs(error) > linearBelow) {
        const double linearTime = (std::abs(error) - linearBelow) / rate;
        const double sign = error > 0 ? 1 : -1;
        if (dt <= linearTime)
            return value + sign * rate * dt;
        // The step outlasts the linear part, so jump to its end and spend the rest of dt on the
        // exponential tail.
        value += sign * (std::abs(error) - linearBelow);
        dt -= linearTime;
        error = target - value;
    }
    return target - error * std::exp(-dt / tau);
}

int roundToInt(double v)
{
    return static_cast<int>(std::lround(v));
}

} // namespace

PlantModel::PlantModel(quint64 seed)
    : m_seed(seed), m_physicsRng(seed * 2654435761u + 17), m_statusRng(seed * 40503u + 3)
{
    for (int i = 0; i < Positions; ++i) {
        // Each position starts near ambient, with a sensor factor between 0.01 and 0.02 and a time
        // constant between 80 and 120 s.
        m_regulator[i] = Ambient + 0.3 * gauss(m_physicsRng);
        m_dutFactor[i] = 0.01 + 0.01 * std::uniform_real_distribution<double>(0, 1)(m_physicsRng);
        m_tau[i] = 80 + 40 * std::uniform_real_distribution<double>(0, 1)(m_physicsRng);
    }
    for (Device& d : m_devices) {
        // Leakage scales are log-normal around 2; start() draws them again for every run.
        d.forwardScale = 2.0 * std::exp(0.35 * gauss(m_physicsRng));
        d.reverseScale = 2.0 * std::exp(0.35 * gauss(m_physicsRng));
    }
}

double PlantModel::gauss(std::mt19937_64& rng) const
{
    // Box-Muller by hand: std::normal_distribution differs between standard libraries.
    const double u1 = (static_cast<double>(rng() >> 11) + 1.0) / 9007199254740993.0;
    const double u2 = static_cast<double>(rng() >> 11) / 9007199254740992.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

QDateTime PlantModel::clock() const
{
    // The clock is real time plus an offset, so acceleration does not speed it up, and a time set
    // with setClock keeps ticking.
    return QDateTime::currentDateTime().addMSecs(m_clockOffsetMs);
}

void PlantModel::setClock(const QDateTime& time)
{
    m_clockOffsetMs = QDateTime::currentDateTime().msecsTo(time);
}

void PlantModel::advance(double seconds)
{
    // Rejects zero, negative and NaN steps.
    if (!(seconds > 0))
        return;
    const double ms = seconds * 1000 + m_msCarry;
    const qint64 whole = static_cast<qint64>(std::floor(ms));
    // Fractions of a millisecond carry over, so small steps add up: two steps of 1.5 ms advance 1
    // ms and then 2 ms.
    m_msCarry = ms - whole;
    const qint64 end = m_nowMs + whole;
    for (;;) {
        // Checked before the end test so that a run started with no remaining time, or one that
        // reached zero in the last pass, ends on this call. endRun leaves Running, so this cannot
        // repeat.
        if (m_runState == Running && m_remainingMs <= 0) {
            endRun();
            continue;
        }
        if (m_nowMs >= end)
            break;
        qint64 next = std::min(end, m_nextGridMs);
        // m_nextDueMs is a mark on the remaining time, so the due point lies m_remainingMs minus
        // that mark ahead. With no due record (-1), the cut falls at the run's end.
        if (m_runState == Running)
            next = std::min(next, m_nowMs + m_remainingMs - std::max<qint64>(m_nextDueMs, 0));
        evolve(next - m_nowMs);
        m_nowMs = next;
        if (m_runState == Running) {
            if (m_remainingMs <= 0) {
                endRun();
            } else if (m_nextDueMs >= 0 && m_remainingMs <= m_nextDueMs) {
                storeRecord(0);
                scheduleNext();
            }
        }
        // Grid steps fall at fixed simulated times whatever the call sizes, which keeps the random
        // processes reproducible for a seed.
        if (m_nowMs >= m_nextGridMs) {
            gridStep();
            m_nextGridMs += GridMs;
        }
    }
}

void PlantModel::evolve(qint64 ms)
{
    if (ms <= 0)
        return;
    const double dt = ms / 1000.0;
    for (int i = 0; i < Positions; ++i)
        m_regulator[i] = approach(m_regulator[i], heatTarget(i), dt, m_tau[i]);
    const double target = voltageTarget();
    // Voltage rises at m_rampRate per second when a rate is set, otherwise it jumps; it always
    // falls at once.
    if (target > m_voltage)
        m_voltage = m_rampRate > 0 ? std::min(target, m_voltage + m_rampRate * dt) : target;
    else
        m_voltage = target;
    // Remaining time counts down only while running, so a stopped or interrupted run keeps what it
    // had left.
    if (m_runState == Running)
        m_remainingMs -= ms;
}

double PlantModel::finalSetpoint() const
{
    return std::max(Ambient, m_setTemperature / 10.0);
}

double PlantModel::dutOffset(int position) const
{
    return m_dutFactor[position] * (m_regulator[position] - Ambient);
}

double PlantModel::measuredTemperature(int position) const
{
    return m_regulator[position] - dutOffset(position);
}

double PlantModel::heatTarget(int position) const
{
    double target = Ambient;
    bool regulating = false;
    // A trip or an open hood turns the heaters off, aiming at ambient.
    if (!m_tripped && !m_hoodOpen) {
        switch (m_runState) {
        case Running:
            target = m_stageTarget;
            regulating = true;
            break;
        case StoppedByUser:
            // After a finished cool-down the rest temperature holds; zero falls back to ambient
            // through the clamp below. During cool-down the target stays ambient, and otherwise a
            // user stop keeps the rest temperature or, if none is set, the final setpoint.
            if (m_jedecDone)
                target = m_restTemperature / 10.0;
            else if (!m_jedecCooling)
                target = m_restTemperature > 0 ? m_restTemperature / 10.0 : finalSetpoint();
            break;
        case Ended:
            if (!m_jedecCooling && m_restTemperature > 0)
                target = m_restTemperature / 10.0;
            break;
        case Idle:
            if (m_manual && !m_jedecCooling) {
                target = m_stageTarget;
                regulating = true;
            }
            break;
        default:
            break;
        }
    }
    target = std::max(target, Ambient);
    if (regulating && m_dutRegulation) {
        // Regulate on the device temperature: the regulator runs hotter by the sensor offset.
        const double f = m_dutFactor[position];
        // Solves r - f*(r - ambient) = target for the regulator value r. Example: target 125 with
        // f 0.02 gives 124.5/0.98 = 127.04, whose sensor reads 125.
        target = (target - Ambient * f) / (1 - f);
    }
    return target;
}

bool PlantModel::positiveActive() const
{
    // Generator code 1 drives both polarities; 2, 4 and 6 drive only the positive, 3, 5 and 7 only
    // the negative, and 0 none.
    return m_generator == 1 || m_generator == 2 || m_generator == 4 || m_generator == 6;
}

bool PlantModel::negativeActive() const
{
    return m_generator == 1 || m_generator == 3 || m_generator == 5 || m_generator == 7;
}

double PlantModel::voltageTarget() const
{
    if (m_generator == 0 || m_hoodOpen || m_tripped)
        return 0;
    switch (m_runState) {
    case Running:
        // With voltage-when-reached set, no voltage is applied until the last stage has been
        // reached.
        return m_voltageWhenReached && !m_tempReached ? 0 : m_setVoltage;
    case StoppedByUser:
    case Ended:
        // During cool-down the set voltage stays on after the run has stopped or ended.
        return m_jedecCooling ? m_setVoltage : 0;
    case Idle:
        if (!m_manual)
            return 0;
        if (m_jedecCooling)
            return m_setVoltage;
        return m_voltageWhenReached && !m_tempReached ? 0 : m_setVoltage;
    default:
        return 0;
    }
}

// Equals 1 at a measured 125 degC; at 105 degC it is 0.25.
double PlantModel::temperatureFactor(int position) const
{
    // Leakage doubles every 10 degC.
    return std::exp2((measuredTemperature(position) - 125.0) / 10.0);
}

double PlantModel::current(int device, bool reverse) const
{
    return current(device, reverse, temperatureFactor(device % Positions));
}

double PlantModel::current(int device, bool reverse, double temperatureFactor) const
{
    const Device& d = m_devices[device];
    if (!d.used || d.off)
        return 0;
    const bool active = reverse ? negativeActive() : positiveActive();
    const double u = active ? m_voltage : 0;
    const double scale = reverse ? d.reverseScale : d.forwardScale;
    // Scale, drift and runaway multiply, and voltage counts per 1000. So scale 2 at 1000 V and 125
    // degC gives 2, which reported() shows as about 20.
    return scale * d.drift * d.runaway * (u / 1000.0) * temperatureFactor;
}

int PlantModel::reported(int device, bool reverse, std::mt19937_64& rng) const
{
    const Device& d = m_devices[device];
    // Drawn before any early return so that every device takes exactly one draw from rng whatever
    // its state, keeping later values in the stream in place.
    const double noise = gauss(rng);
    if (!d.used)
        return -1;
    if (d.off) {
        // Negated last value; at least 2 so that it never reads as "not in use".
        return -std::max(reverse ? d.lastReverse : d.lastForward, 2);
    }
    // Reported in tenths with about 1.5 percent noise, never below zero.
    return std::max(0, roundToInt(current(device, reverse) * 10 * (1 + 0.015 * noise)));
}

int PlantModel::leakageEventPosition(int position, bool sideB, bool reverse)
{
    // Five bits only: reverse current of side B has the single code 31.
    if (!reverse)
        return position + (sideB ? 10 : 0);
    // Examples: position 3 forward gives 3 on side A and 13 on side B; reverse on side A gives 23.
    return sideB ? 31 : 20 + position;
}

void PlantModel::gridStep()
{
    // Drift and failures move slowly: once a minute is plenty and keeps long runs cheap.
    if (++m_gridCount % 6 == 0) {
        // With the 10 s grid every sixth step is 60 s, so stepHours is 1/60 h.
        const double stepHours = 6 * GridMs / 3600000.0;
        std::uniform_real_distribution<double> uniform(0, 1);
        for (Device& d : m_devices) {
            // Drift follows a slow log-normal walk with a slight upward bias. The failure draw is
            // taken for every device even when it is skipped, so the stream stays aligned.
            d.drift *= std::exp(0.0012 * gauss(m_physicsRng) + 8.4e-7);
            const double draw = uniform(m_physicsRng);
            if (!d.used || d.off || m_voltage <= 0)
                continue;
            // Runaway starts at 1.01 so that it differs from the normal 1, then grows by 2^(1/30)
            // a minute. With rate 0.2 a device fails in a given minute with probability
            // 0.2/60/1000, about 3.3e-6.
            if (d.runaway > 1)
                d.runaway *= std::exp(stepHours * std::log(2.0) * 2); // doubles every half hour
            else if (m_failureRate > 0 && draw < m_failureRate * stepHours / 1000.0)
                d.runaway = 1.01;
        }
    }

    const bool regulating = (m_runState == Running || (m_runState == Idle && m_manual)) &&
                            !m_tripped && !m_hoodOpen && !m_jedecCooling;
    if (regulating) {
        // m_params[2] is the allowed band in tenths, at least 0.1 degC; m_params[3] is the hold
        // time in seconds.
        const double range = std::max<qint64>(m_params[2], 1) / 10.0;
        bool within = true;
        for (int i = 0; i < Positions; ++i) {
            const double value = m_dutRegulation ? measuredTemperature(i) : m_regulator[i];
            const double target = std::max(m_stageTarget, Ambient);
            within = within && std::abs(value - target) <= range;
        }
        if (!within) {
            m_withinRangeSinceMs = -1;
        } else if (m_withinRangeSinceMs < 0) {
            m_withinRangeSinceMs = m_nowMs;
        }
        // Once every position has stayed in the band for the hold time, the stage rises by
        // m_tempStep tenths up to the final setpoint; at the final setpoint the temperature counts
        // as reached. Example: final 125, offset 100 and step 50 run stages 115, 120 and 125.
        if (within && m_nowMs - m_withinRangeSinceMs >= std::max<qint64>(m_params[3], 0) * 1000) {
            if (m_stageTarget < finalSetpoint()) {
                m_stageTarget = std::min(finalSetpoint(), m_stageTarget + m_tempStep / 10.0);
                m_withinRangeSinceMs = -1;
            } else {
                m_tempReached = true;
            }
        }
    }

    if (m_jedecCooling) {
        double hottest = -1e9;
        for (int i = 0; i < Positions; ++i)
            hottest = std::max(hottest, measuredTemperature(i));
        // Cool-down ends when the hottest sensor is below the stop temperature; voltage goes off
        // and manual mode ends.
        if (hottest < m_jedecStopTemperature / 10.0) {
            m_jedecCooling = false;
            m_jedecDone = true;
            switchOffVoltage();
            if (m_runState == Idle)
                m_manual = false;
            settlePlantState();
        }
    }

    if (m_voltage > 0 && !m_tripped) {
        std::array<double, Positions> factors{};
        for (int p = 0; p < Positions; ++p)
            factors[p] = temperatureFactor(p);
        std::array<double, Devices> forward{}, reverse{};
        for (int dev = 0; dev < Devices; ++dev) {
            const double factor = factors[dev % Positions];
            forward[dev] = current(dev, false, factor);
            reverse[dev] = current(dev, true, factor);
            for (const bool back : {false, true}) {
                const double mA = back ? reverse[dev] : forward[dev];
                // Device limits are in tenths, hence mA*10. A trip switches the device off before
                // the sums below, which then leave it out.
                if (m_deviceLimit > 0 && !m_devices[dev].off && mA * 10 > m_deviceLimit)
                    tripDevice(dev, back, roundToInt(mA * 10));
            }
        }
        // Sum one adds side A forward and side B reverse, sum two the other pair; the sum limit is
        // compared in plain units, not tenths.
        double one = 0, two = 0;
        for (int p = 0; p < Positions; ++p) {
            one += (m_devices[p].off ? 0 : forward[p]) +
                   (m_devices[p + Positions].off ? 0 : reverse[p + Positions]);
            two += (m_devices[p].off ? 0 : reverse[p]) +
                   (m_devices[p + Positions].off ? 0 : forward[p + Positions]);
        }
        if (m_sumLimit > 0 && std::max(one, two) > m_sumLimit)
            tripSum();
    }

    if (regulating && m_tempReached && m_params[1] > 0) {
        // The margin m_params[1] is in tenths. With sensor regulation the regulator runs hotter,
        // so 3 percent of the rise is added. Example: final 125 with margin 50 gives 130, or 133
        // with sensor regulation.
        const double limit = finalSetpoint() + m_params[1] / 10.0 +
                             (m_dutRegulation ? 0.03 * (finalSetpoint() - Ambient) : 0);
        // The regulator is checked before the sensor, and the loop stops at the first trip; event
        // codes add the 1-based position.
        for (int i = 0; i < Positions && !m_tripped; ++i) {
            if (m_regulator[i] > limit)
                tripTemperature(EventRegulatorLimit + i + 1);
            else if (measuredTemperature(i) > limit)
                tripTemperature(EventSensorLimit + i + 1);
        }
    }
}

void PlantModel::scheduleNext()
{
    // Storage times are marks on the remaining time, and interval one applies above
    // m_phaseOneEndMs. With no interval one, the first record falls one interval two before the
    // phase boundary. Example: 3600 s left, boundary 1800 s and interval one 600 s give 3000 s. A
    // mark below zero means no further record.
    const qint64 r = m_remainingMs;
    qint64 next = -1;
    if (r > m_phaseOneEndMs) {
        if (m_intervalOneMs > 0)
            next = r - m_intervalOneMs;
        else if (m_intervalTwoMs > 0)
            next = m_phaseOneEndMs - m_intervalTwoMs;
    } else if (m_intervalTwoMs > 0) {
        next = r - m_intervalTwoMs;
    }
    m_nextDueMs = next >= 0 ? next : -1;
}

void PlantModel::storeRecord(int event)
{
    if (event == 0)
        event = m_events.isEmpty() ? int(EventStorageCycle) : m_events.takeFirst();
    Record rec;
    rec.number = ++m_lastNumber;
    // A clock set back by "T" must not put a record before the one stored earlier.
    rec.stamp = clock();
    if (!m_records.isEmpty() && rec.stamp < m_records.last().stamp)
        rec.stamp = m_records.last().stamp;
    rec.event = event;
    // Remaining time is rounded up to whole seconds, so 1 ms left reads 1 s.
    rec.remaining = (m_remainingMs + 999) / 1000;
    // Per-record noise stream: a record's values do not depend on how often the status was polled.
    std::mt19937_64 rng(m_seed * 0x9E3779B97F4A7C15ULL ^
                        (quint64(rec.number) * 0xBF58476D1CE4E5B9ULL));
    for (int i = 0; i < Positions; ++i)
        rec.temperatures[i] = roundToInt(measuredTemperature(i) * 10 + 1.5 * gauss(rng));
    for (int d = 0; d < Devices; ++d) {
        rec.forward[d] = reported(d, false, rng);
        rec.reverse[d] = reported(d, true, rng);
    }
    double one = 0, two = 0;
    for (int p = 0; p < Positions; ++p) {
        // Unused and switched-off devices report negative values and count as zero in the sums,
        // which are kept in whole units.
        one += std::max(rec.forward[p], 0) + std::max(rec.reverse[p + Positions], 0);
        two += std::max(rec.reverse[p], 0) + std::max(rec.forward[p + Positions], 0);
    }
    rec.sumOne = roundToInt(one / 10);
    rec.sumTwo = roundToInt(two / 10);
    const double noise = gauss(rng);
    rec.forwardVoltage =
        positiveActive() && m_voltage > 0 ? roundToInt(m_voltage + 0.5 * noise) : 0;
    rec.reverseVoltage =
        negativeActive() && m_voltage > 0 ? roundToInt(m_voltage - 0.5 * noise) : 0;
    m_records.append(rec);
}

void PlantModel::endRun()
{
    m_remainingMs = 0;
    m_nextDueMs = -1;
    storeRecord(EventEnd);
    m_events.clear();
    m_runState = Ended;
    // With a cool-down temperature and voltage still on, voltage stays until gridStep sees the
    // plant cool enough.
    if (m_jedecTemperature > 0 && m_voltage > 0) {
        m_jedecCooling = true;
        m_jedecStopTemperature = m_jedecTemperature;
    } else {
        switchOffVoltage();
    }
    settlePlantState();
}

void PlantModel::switchOffVoltage()
{
    m_voltage = 0;
}

void PlantModel::queueEvent(int event)
{
    // Events are kept only during a run, and at most 64 of them; further ones are dropped.
    if (m_runState == Idle || m_events.size() >= MaxQueuedEvents)
        return;
    m_events.append(event);
}

void PlantModel::settlePlantState()
{
    // An open hood outranks a trip, which outranks the run state.
    if (m_hoodOpen) {
        m_plantState = Interruption;
        return;
    }
    if (m_tripped) {
        m_plantState = Fault;
        return;
    }
    switch (m_runState) {
    case Running:
        m_plantState = Operating;
        break;
    case StoppedByUser:
        m_plantState = m_jedecCooling ? Operating : Interruption;
        break;
    case Ended:
        m_plantState = m_jedecCooling ? Operating : Standby;
        break;
    case Idle:
        m_plantState = m_manual ? Operating : Standby;
        break;
    default:
        m_plantState = Interruption;
        break;
    }
}

void PlantModel::initStages()
{
    m_jedecDone = false;
    m_tempReached = false;
    m_withinRangeSinceMs = -1;
    m_stageTarget = finalSetpoint();
    // With stepping, the first stage lies |stepOffset| tenths below the final setpoint, but not
    // below ambient. Without stepping the final setpoint applies at once, so the stage loop in
    // gridStep cannot stall on a zero step.
    if (m_tempStep > 0)
        m_stageTarget = std::max(
            Ambient, std::min(finalSetpoint(), finalSetpoint() - std::abs(m_stepOffset) / 10.0));
}

int PlantModel::start(const StartSettings& s)
{
    if (m_runState != Idle)
        return ErrorRefused;
    if (m_hoodOpen)
        return ErrorHoodOpen;
    // Generator codes run 0 to 7. A non-positive order key or an out-of-range stored count refuses
    // the start before anything changes.
    if (s.orderKey <= 0 || s.generator < 0 || s.generator > 7 || s.storedCount < 0 ||
        s.storedCount > 1000000000)
        return ErrorRefused;
    m_orderKey = s.orderKey;
    m_setTemperature = s.setTemperature;
    m_setVoltage = std::max<qint64>(0, s.voltage);
    m_deviceLimit = s.deviceLimit;
    m_sumLimit = s.sumLimit;
    m_generator = int(s.generator);
    // Times arrive in seconds and are kept in milliseconds.
    m_phaseOneEndMs = std::max<qint64>(0, s.phaseOneEnd) * 1000;
    m_intervalOneMs = s.intervalOne * 1000;
    m_intervalTwoMs = s.intervalTwo * 1000;
    m_remainingMs = std::max<qint64>(0, s.remaining) * 1000;
    // Numbering continues from the stored count, so the first record gets storedCount + 1.
    m_lastNumber = int(s.storedCount);
    m_tempStep = std::abs(s.tempStep);
    m_stepOffset = s.stepOffset;
    m_voltageWhenReached = s.voltageWhenReached;
    m_rampRate = std::max<qint64>(0, s.rampRate);
    m_dutRegulation = s.dutRegulation;
    m_jedecTemperature = s.jedecTemperature;
    m_restTemperature = s.restTemperature;
    m_records.clear();
    m_events.clear();
    for (int i = 0; i < Devices; ++i) {
        Device& d = m_devices[i];
        // Each device starts from a default Device, with new leakage scales drawn from the physics
        // stream.
        d = Device();
        d.used = s.used[i];
        d.forwardScale = 2.0 * std::exp(0.35 * gauss(m_physicsRng));
        d.reverseScale = 2.0 * std::exp(0.35 * gauss(m_physicsRng));
    }
    m_error = NoError;
    m_manual = false;
    m_tripped = false;
    m_jedecCooling = false;
    m_voltage = 0;
    m_runState = Running;
    initStages();
    scheduleNext();
    settlePlantState();
    return NoError;
}

int PlantModel::applyManual(const ManualSettings& m)
{
    if (m_runState != Idle)
        return ErrorRefused;
    if (m.generator < 0 || m.generator > 7)
        return ErrorRefused;
    m_setTemperature = m.setTemperature;
    m_setVoltage = std::max<qint64>(0, m.voltage);
    m_deviceLimit = m.deviceLimit;
    m_sumLimit = m.sumLimit;
    m_generator = int(m.generator);
    m_tempStep = std::abs(m.tempStep);
    m_stepOffset = m.stepOffset;
    m_voltageWhenReached = m.voltageWhenReached;
    m_rampRate = std::max<qint64>(0, m.rampRate);
    m_dutRegulation = m.dutRegulation;
    m_jedecTemperature = m.jedecTemperature;
    m_restTemperature = m.restTemperature;
    // Manual mode uses every device and clears switch-offs and runaway.
    for (Device& d : m_devices) {
        d.used = true;
        d.off = false;
        d.runaway = 1;
    }
    // Manual mode is on only if a generator or a set temperature was given; all zeros leave the
    // plant in standby.
    m_manual = m.generator > 0 || m.setTemperature > 0;
    m_tripped = false;
    m_jedecCooling = false;
    // An open hood keeps its error.
    if (m_error != ErrorHoodOpen)
        m_error = NoError;
    initStages();
    settlePlantState();
    return NoError;
}

void PlantModel::setParameters(const std::array<qint64, 6>& p)
{
    m_params = p;
    // p[0] is also the rest temperature in tenths.
    m_restTemperature = p[0];
}

int PlantModel::stop(qint64 jedecTemperature)
{
    const bool wasRunning = m_runState == Running;
    if (wasRunning) {
        m_runState = StoppedByUser;
        queueEvent(EventStopped);
    }
    // Cool-down needs voltage on and something that had applied it: a running run, an ongoing
    // cool-down or manual mode.
    const bool underVoltage =
        m_voltage > 0 && (wasRunning || m_jedecCooling || (m_runState == Idle && m_manual));
    if (jedecTemperature > 0 && underVoltage) {
        // Cool down under voltage; gridStep switches off once below the temperature.
        m_jedecCooling = true;
        m_jedecStopTemperature = jedecTemperature;
    } else {
        m_jedecCooling = false;
        switchOffVoltage();
        if (m_runState == Idle)
            m_manual = false;
    }
    settlePlantState();
    return NoError;
}

int PlantModel::resume()
{
    // Only states in the enum range StoppedByPlant to StoppedByFault can resume; initStages below
    // starts the stage ladder again from its first stage.
    if (m_runState < StoppedByPlant || m_runState > StoppedByFault)
        return ErrorRefused;
    if (m_hoodOpen)
        return ErrorHoodOpen;
    m_runState = Running;
    m_error = NoError;
    m_tripped = false;
    m_jedecCooling = false;
    m_interruptedByHood = false;
    queueEvent(EventContinued);
    initStages();
    settlePlantState();
    return NoError;
}

int PlantModel::signOff()
{
    if (m_runState == Idle)
        return ErrorRefused;
    m_runState = Idle;
    m_orderKey = 0;
    m_records.clear();
    m_events.clear();
    m_lastNumber = 0;
    m_remainingMs = 0;
    m_nextDueMs = -1;
    m_generator = 0;
    m_setTemperature = 0;
    m_setVoltage = 0;
    m_manual = false;
    m_tripped = false;
    m_jedecCooling = false;
    m_interruptedByHood = false;
    // The hood error survives a sign-off while the hood is open.
    m_error = m_hoodOpen ? ErrorHoodOpen : NoError;
    for (Device& d : m_devices) {
        d.used = true;
        d.off = false;
        d.runaway = 1;
    }
    switchOffVoltage();
    initStages();
    settlePlantState();
    return NoError;
}

void PlantModel::interrupt()
{
    // Power cycle: generator and heaters drop out, records and the order stay.
    if (m_runState == Running)
        m_runState = Interrupted;
    m_jedecCooling = false;
    m_manual = false;
    m_tripped = false;
    // Clearing this means closing the hood will not restart a run interrupted here.
    m_interruptedByHood = false;
    m_error = m_hoodOpen ? ErrorHoodOpen : NoError;
    switchOffVoltage();
    settlePlantState();
}

const PlantModel::Record* PlantModel::record(int number) const
{
    // Linear search by number; the pointer stays valid only until m_records next changes.
    for (const Record& r : m_records) {
        if (r.number == number)
            return &r;
    }
    return nullptr;
}

PlantModel::Sample PlantModel::sample()
{
    Sample s;
    s.clock = clock();
    s.plantState = m_plantState;
    s.errorNumber = m_error;
    s.generator = m_generator;
    s.runState = m_runState;
    s.orderKey = m_orderKey;
    s.storedCount = m_lastNumber;
    s.remaining = (m_remainingMs + 999) / 1000;
    const bool regulating = m_runState == Running || (m_runState == Idle && m_manual);
    s.setpoint = regulating ? roundToInt(m_stageTarget * 10) : 0;
    s.restTemperature = int(m_restTemperature);
    for (int i = 0; i < Positions; ++i) {
        // Noise comes from the status stream only, so polling leaves physics and record values
        // alone.
        s.regulators[i] = roundToInt(m_regulator[i] * 10 + 1.5 * gauss(m_statusRng));
        s.measured[i] = roundToInt(measuredTemperature(i) * 10 + 1.5 * gauss(m_statusRng));
    }
    for (int d = 0; d < Devices; ++d) {
        s.forward[d] = reported(d, false, m_statusRng);
        s.reverse[d] = reported(d, true, m_statusRng);
    }
    double one = 0, two = 0;
    for (int p = 0; p < Positions; ++p) {
        one += std::max(s.forward[p], 0) + std::max(s.reverse[p + Positions], 0);
        two += std::max(s.reverse[p], 0) + std::max(s.forward[p + Positions], 0);
    }
    s.sumOne = roundToInt(one / 10);
    s.sumTwo = roundToInt(two / 10);
    const double noise = gauss(m_statusRng);
    s.forwardVoltage = positiveActive() && m_voltage > 0 ? roundToInt(m_voltage + 0.5 * noise) : 0;
    s.reverseVoltage = negativeActive() && m_voltage > 0 ? roundToInt(m_voltage - 0.5 * noise) : 0;
    return s;
}

void PlantModel::openHood()
{
    if (m_hoodOpen)
        return;
    m_hoodOpen = true;
    m_error = ErrorHoodOpen;
    queueEvent(EventHoodOpened);
    // Only a hood-opened interruption lets closeHood() restart the run.
    if (m_runState == Running) {
        m_runState = Interrupted;
        m_interruptedByHood = true;
    }
    m_jedecCooling = false;
    switchOffVoltage();
    settlePlantState();
}

void PlantModel::closeHood()
{
    if (!m_hoodOpen)
        return;
    m_hoodOpen = false;
    // Only a hood error is cleared; a sum-current error stays.
    if (m_error == ErrorHoodOpen)
        m_error = NoError;
    queueEvent(EventHoodClosed);
    if (m_runState == Interrupted && m_interruptedByHood) {
        // Closing the hood lets the interrupted run go on by itself.
        m_runState = Running;
        m_interruptedByHood = false;
        initStages();
    }
    settlePlantState();
}

void PlantModel::exceedSumCurrent()
{
    tripSum();
}

void PlantModel::tripSum()
{
    m_error = ErrorSumCurrent;
    m_tripped = true;
    queueEvent(EventSumCurrent);
    if (m_runState == Running)
        m_runState = StoppedByFault;
    m_jedecCooling = false;
    m_manual = false;
    switchOffVoltage();
    settlePlantState();
}

void PlantModel::tripTemperature(int event)
{
    m_tripped = true;
    queueEvent(event);
    if (m_runState == Running)
        m_runState = StoppedByPlant;
    m_jedecCooling = false;
    m_manual = false;
    switchOffVoltage();
    settlePlantState();
}

void PlantModel::tripDevice(int device, bool reverse, int forcedValue)
{
    Device& d = m_devices[device];
    const int forward = roundToInt(current(device, false) * 10);
    const int back = roundToInt(current(device, true) * 10);
    // The tripped direction keeps the forced value and the other keeps its present current in
    // tenths; reported() later shows both negated. Only this device goes off, and the run goes on.
    d.lastForward = reverse ? forward : forcedValue;
    d.lastReverse = reverse ? forcedValue : back;
    d.off = true;
    queueEvent(EventLeakageLimit +
               leakageEventPosition(device % Positions + 1, device >= Positions, reverse));
}

bool PlantModel::exceedDeviceLimit(int position, bool sideB, bool reverse)
{
    if (position < 1 || position > Positions)
        return false;
    const int device = position - 1 + (sideB ? Positions : 0);
    if (!m_devices[device].used || m_devices[device].off)
        return false;
    const int now = roundToInt(current(device, reverse) * 10);
    // The forced value lies 10 above the larger of limit and present value: a limit of 500 with 20
    // flowing gives 510.
    tripDevice(device, reverse, int(std::max<qint64>(m_deviceLimit, now)) + 10);
    return true;
}

void PlantModel::overheat(int position, bool measured)
{
    if (position < 1 || position > Positions)
        return;
    // The margin is at least 5 degC. The regulator goes 3 degC beyond the final setpoint plus
    // margin, plus the sensor offset when the sensor should read high, and the trip follows at
    // once without waiting for gridStep.
    const double offset = std::max<qint64>(m_params[1], 50) / 10.0;
    m_regulator[position - 1] =
        finalSetpoint() + offset + 3 + (measured ? dutOffset(position - 1) : 0);
    tripTemperature((measured ? EventSensorLimit : EventRegulatorLimit) + position);
}
