#pragma once

#include "plantmodel.h"

#include <QByteArray>

// Turns one command (letter and payload, without ";") into the reply the controller sends back,
// without the end mark: the letter followed by fields, "0" for done, "E" and an error number for
// a refusal, or "?" for a letter it does not know.
class ProtocolHandler
{
public:
    explicit ProtocolHandler(PlantModel& plant) : m_plant(plant) {}

    QByteArray reply(const QByteArray& command);

    static QByteArray statusPayload(const PlantModel::Sample& s);
    static QByteArray recordPayload(const PlantModel::Record& r);
    static QByteArray stamp(const QDateTime& time);

private:
    QByteArray start(const QByteArray& body);
    QByteArray manual(const QByteArray& body);
    QByteArray parameters(const QByteArray& body);
    QByteArray setClock(const QByteArray& body);
    QByteArray sendRecord(const QByteArray& body);
    QByteArray stop(const QByteArray& body);

    PlantModel& m_plant;
};
