#pragma once
// What a strand station reported through its one change signal, for the tests to read part by
// part.
#include "strandstation.h"

#include <QList>
#include <QObject>

class ChangeLog
{
public:
    explicit ChangeLog(StrandStation* station)
    {
        m_connection = QObject::connect(station, &StrandStation::changed,
                                        [this](const StationChange& c) { changes << c; });
    }
    ~ChangeLog() { QObject::disconnect(m_connection); }
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;

    // The reports that carry the part.
    QList<StationChange> with(unsigned part) const
    {
        QList<StationChange> out;
        for (const StationChange& c : changes)
            if (c.has(part))
                out << c;
        return out;
    }
    int count(unsigned part) const { return int(with(part).size()); }

    QList<StationChange> changes;

private:
    QMetaObject::Connection m_connection;
};
