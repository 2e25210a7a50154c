#pragma once
// One measurement record as the record reply "D" carries it, in °C, mA and V.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

struct MeasurementRecord {
    int number = 0;
    QDateTime stamp;
    int eventCode = 0;
    QString eventText;
    int remainingSeconds = 0;
    double elapsedHours = 0; // order's total hours - remaining seconds / 3600
    std::array<double, 10> T{};
    std::array<double, 10> idrmA{};
    std::array<double, 10> idrmB{};
    std::array<double, 10> irrmA{};
    std::array<double, 10> irrmB{};
    double idrmSum = 0;
    double irrmSum = 0;
    double udrm = 0;
    double urrm = 0;

    // Decodes a payload by the reply rules (malformed numbers read as 0). totalHours is the
    // order's DAUER_GESAMT_STD.
    static MeasurementRecord decode(const QString& payload, int totalHours, bool moduleStation,
                                    const QStringList& eventTable);
    // A payload that can be stored: exactly 58 fields, each a plain integer (the stamp a digit
    // run), and a record number of at least 1. Anything else would put zeros in place of
    // measured values.
    static bool isComplete(const QString& payload);

    bool operator==(const MeasurementRecord& o) const
    {
        return number == o.number && stamp == o.stamp && eventCode == o.eventCode &&
               eventText == o.eventText && remainingSeconds == o.remainingSeconds &&
               elapsedHours == o.elapsedHours && T == o.T && idrmA == o.idrmA && idrmB == o.idrmB &&
               irrmA == o.irrmA && irrmB == o.irrmB && idrmSum == o.idrmSum &&
               irrmSum == o.irrmSum && udrm == o.udrm && urrm == o.urrm;
    }
};
