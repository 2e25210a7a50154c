/*
 * Turns each text command from the strand program into the reply the controller would send,
 * working on the PlantModel it was given. reply() dispatches on the first letter, and each handler
 * checks its body strictly with integer() and terminatedFields(). It then fills a settings struct
 * or calls the model directly, and maps the model's error number to "E" plus that number, or to
 * "0" when the command was done. statusPayload() and recordPayload() flatten live and stored
 * values into comma-separated fields. The handler keeps no state besides the model reference, so a
 * reply depends only on the command and the model's current state.
 */
#include "protocolhandler.h"

#include <QList>
#include <optional>

namespace
{

// Payload of an accepted command; reply() puts the letter in front, so an accepted start reads
// "S0".
const QByteArray Done = "0";

// For example, refusal(8) gives "E8", which goes out as "SE8" once reply() adds the letter.
QByteArray refusal(int error)
{
    return "E" + QByteArray::number(error);
}

// Strict decimal: what the strand program writes, nothing else.
std::optional<qint64> integer(const QByteArray& text)
{
    // Surrounding blanks are allowed, but empty text is not. The length cap counts a sign too, so
    // any accepted value has at most 15 digits.
    const QByteArray t = text.trimmed();
    if (t.isEmpty() || t.size() > 15)
        return std::nullopt;
    bool ok = false;
    // Base 10 only, so hex prefixes, embedded blanks or trailing letters fail the conversion and
    // refuse the field.
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

// Fields each followed by ",": the text after the last "," must be empty.
std::optional<QList<qint64>> terminatedFields(const QByteArray& body, int count)
{
    // With count 2, "1,2," splits into "1", "2" and "" and is accepted. "1,2" has too few parts,
    // and "1,2,3" leaves "3" after the last comma, so both are refused. A blank-only tail is
    // allowed.
    QList<QByteArray> parts = body.split(',');
    if (parts.size() != count + 1 || !parts.last().trimmed().isEmpty())
        return std::nullopt;
    QList<qint64> values;
    // One bad field refuses the whole command, so callers never get a partial list.
    for (int i = 0; i < count; ++i) {
        const auto v = integer(parts[i]);
        if (!v)
            return std::nullopt;
        values.append(*v);
    }
    return values;
}

// Writes values[from] to values[from + count - 1], each after a comma, so `out` must already hold
// a first field.
template <typename Array> void appendAll(QByteArray& out, const Array& values, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        out += ',' + QByteArray::number(values[i]);
}

} // namespace

QByteArray ProtocolHandler::stamp(const QDateTime& time)
{
    // A four-digit year is always reported, although "T" sets the clock with only two year digits.
    return time.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
}

QByteArray ProtocolHandler::statusPayload(const PlantModel::Sample& s)
{
    // Field order is the stamp, nine header values, ten regulators, ten measured temperatures,
    // forward currents of devices 0–9 then 10–19, reverse currents likewise, then the four totals:
    // 74 fields in all.
    QByteArray out = stamp(s.clock);
    for (qint64 v : {qint64(s.plantState), qint64(s.errorNumber), qint64(s.generator),
                     qint64(s.runState), s.orderKey, qint64(s.storedCount), s.remaining,
                     qint64(s.setpoint), qint64(s.restTemperature)})
        out += ',' + QByteArray::number(v);
    appendAll(out, s.regulators, 0, PlantModel::Positions);
    appendAll(out, s.measured, 0, PlantModel::Positions);
    appendAll(out, s.forward, 0, PlantModel::Positions);
    appendAll(out, s.forward, PlantModel::Positions, PlantModel::Positions);
    appendAll(out, s.reverse, 0, PlantModel::Positions);
    appendAll(out, s.reverse, PlantModel::Positions, PlantModel::Positions);
    for (int v : {s.sumOne, s.sumTwo, s.forwardVoltage, s.reverseVoltage})
        out += ',' + QByteArray::number(v);
    return out;
}

QByteArray ProtocolHandler::recordPayload(const PlantModel::Record& r)
{
    // Field order is number, stamp, event, remaining time, ten temperatures, 20 forward and 20
    // reverse currents, then the four totals: 58 fields. Unlike the status reply, there is a
    // single set of temperatures.
    QByteArray out = QByteArray::number(r.number);
    out += ',' + stamp(r.stamp);
    out += ',' + QByteArray::number(r.event);
    out += ',' + QByteArray::number(r.remaining);
    appendAll(out, r.temperatures, 0, PlantModel::Positions);
    appendAll(out, r.forward, 0, PlantModel::Positions);
    appendAll(out, r.forward, PlantModel::Positions, PlantModel::Positions);
    appendAll(out, r.reverse, 0, PlantModel::Positions);
    appendAll(out, r.reverse, PlantModel::Positions, PlantModel::Positions);
    for (int v : {r.sumOne, r.sumTwo, r.forwardVoltage, r.reverseVoltage})
        out += ',' + QByteArray::number(v);
    return out;
}

QByteArray ProtocolHandler::reply(const QByteArray& command)
{
    // An empty command gets an empty reply, with no letter echoed.
    if (command.isEmpty())
        return {};
    const char letter = command[0];
    const QByteArray body = command.mid(1);
    QByteArray payload;
    switch (letter) {
    case 'Z':
        // The status request reads no body, so any text after "Z" is ignored.
        payload = statusPayload(m_plant.sample());
        break;
    case 'T':
        payload = setClock(body);
        break;
    case 'D':
        payload = sendRecord(body);
        break;
    case 'P':
        payload = parameters(body);
        break;
    case 'C':
        payload = manual(body);
        break;
    case 'S':
        payload = start(body);
        break;
    case 'F': {
        // "F" and "M" take no arguments. Any non-blank body is refused with ErrorRefused without
        // calling the model.
        const int error = body.trimmed().isEmpty() ? m_plant.resume() : PlantModel::ErrorRefused;
        payload = error ? refusal(error) : Done;
        break;
    }
    case 'M': {
        const int error = body.trimmed().isEmpty() ? m_plant.signOff() : PlantModel::ErrorRefused;
        payload = error ? refusal(error) : Done;
        break;
    }
    case 'A':
        payload = stop(body);
        break;
    default:
        // An unknown letter is still echoed, so "X" is answered with "X?".
        payload = "?";
        break;
    }
    return letter + payload;
}

QByteArray ProtocolHandler::setClock(const QByteArray& body)
{
    const QByteArray t = body.trimmed();
    // Only twelve characters (two-digit year, then month, day, hour, minute, second) are accepted.
    // The "20" prefix makes the year four digits for the parse. Out-of-range parts such as month
    // 13 give an invalid time and a refusal.
    if (t.size() != 12)
        return refusal(PlantModel::ErrorRefused);
    const QDateTime time =
        QDateTime::fromString(QString::fromLatin1("20" + t), QStringLiteral("yyyyMMddHHmmss"));
    if (!time.isValid())
        return refusal(PlantModel::ErrorRefused);
    m_plant.setClock(time);
    return Done;
}

QByteArray ProtocolHandler::sendRecord(const QByteArray& body)
{
    // The number is parsed as qint64 but looked up as int. The comparison with r->number refuses a
    // value that only matches after narrowing, for example 4294967297, which narrows to 1.
    const auto n = integer(body);
    if (!n)
        return refusal(PlantModel::ErrorRefused);
    const PlantModel::Record* r = m_plant.record(int(*n));
    if (!r || *n != r->number)
        return refusal(PlantModel::ErrorNoRecord);
    return recordPayload(*r);
}

QByteArray ProtocolHandler::parameters(const QByteArray& body)
{
    // Exactly six fields with no trailing comma, unlike "C" and "S". A body of six values followed
    // by "," gives seven parts and is refused.
    const QList<QByteArray> parts = body.split(',');
    if (parts.size() != 6)
        return refusal(PlantModel::ErrorRefused);
    std::array<qint64, 6> p{};
    for (int i = 0; i < 6; ++i) {
        const auto v = integer(parts[i]);
        if (!v)
            return refusal(PlantModel::ErrorRefused);
        p[i] = *v;
    }
    m_plant.setParameters(p);
    return Done;
}

QByteArray ProtocolHandler::manual(const QByteArray& body)
{
    // Twelve fields, each closed by a comma. The two flag fields (7 and 9) count as set for any
    // nonzero value.
    const auto f = terminatedFields(body, 12);
    if (!f)
        return refusal(PlantModel::ErrorRefused);
    PlantModel::ManualSettings m;
    m.setTemperature = (*f)[0];
    m.voltage = (*f)[1];
    m.deviceLimit = (*f)[2];
    m.sumLimit = (*f)[3];
    m.generator = (*f)[4];
    m.tempStep = (*f)[5];
    m.stepOffset = (*f)[6];
    m.voltageWhenReached = (*f)[7] != 0;
    m.rampRate = (*f)[8];
    m.dutRegulation = (*f)[9] != 0;
    m.jedecTemperature = (*f)[10];
    m.restTemperature = (*f)[11];
    const int error = m_plant.applyManual(m);
    return error ? refusal(error) : Done;
}

QByteArray ProtocolHandler::start(const QByteArray& body)
{
    // The body is 18 comma-terminated fields followed directly by a 20-character mask, one
    // character per device 0–19. The mask is cut from the end, so the comma after the 18th field
    // is what leaves terminatedFields an empty tail.
    const int maskLength = PlantModel::Devices;
    if (body.size() < maskLength)
        return refusal(PlantModel::ErrorRefused);
    const QByteArray mask = body.right(maskLength);
    const auto f = terminatedFields(body.left(body.size() - maskLength), 18);
    if (!f)
        return refusal(PlantModel::ErrorRefused);
    PlantModel::StartSettings s;
    for (int i = 0; i < maskLength; ++i) {
        // A mask character other than '0' or '1' refuses the command. Entries already set in `s`
        // are discarded with it.
        if (mask[i] != '0' && mask[i] != '1')
            return refusal(PlantModel::ErrorRefused);
        s.used[i] = mask[i] == '1';
    }
    s.orderKey = (*f)[0];
    s.setTemperature = (*f)[1];
    s.voltage = (*f)[2];
    s.deviceLimit = (*f)[3];
    s.sumLimit = (*f)[4];
    s.generator = (*f)[5];
    s.phaseOneEnd = (*f)[6];
    s.intervalOne = (*f)[7];
    s.remaining = (*f)[8];
    s.intervalTwo = (*f)[9];
    s.storedCount = (*f)[10];
    s.tempStep = (*f)[11];
    s.stepOffset = (*f)[12];
    s.voltageWhenReached = (*f)[13] != 0;
    s.rampRate = (*f)[14];
    s.dutRegulation = (*f)[15] != 0;
    s.jedecTemperature = (*f)[16];
    s.restTemperature = (*f)[17];
    const int error = m_plant.start(s);
    return error ? refusal(error) : Done;
}

QByteArray ProtocolHandler::stop(const QByteArray& body)
{
    const auto t = integer(body);
    // Only a negative temperature is refused here. Zero and every positive value are passed on to
    // the model.
    if (!t || *t < 0)
        return refusal(PlantModel::ErrorRefused);
    const int error = m_plant.stop(*t);
    return error ? refusal(error) : Done;
}
