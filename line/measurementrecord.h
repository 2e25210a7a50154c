#pragma once
// One measurement record as the record reply "D" carries it, in °C, mA and V.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

struct MeasurementRecord {
    int Number = 0;
    QDateTime Stamp;
    int EventCode = 0;
    QString EventText;
    int RemainingSeconds = 0;
    double ElapsedHours = 0; // order's total hours - remaining seconds / 3600
    std::array<double, 10> T{};
    std::array<double, 10> IdrmA{};
    std::array<double, 10> IdrmB{};
    std::array<double, 10> IrrmA{};
    std::array<double, 10> IrrmB{};
    double IdrmSum = 0;
    double IrrmSum = 0;
    double Udrm = 0;
    double Urrm = 0;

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
        return Number == o.Number && Stamp == o.Stamp && EventCode == o.EventCode &&
               EventText == o.EventText && RemainingSeconds == o.RemainingSeconds &&
               ElapsedHours == o.ElapsedHours && T == o.T && IdrmA == o.IdrmA && IdrmB == o.IdrmB &&
               IrrmA == o.IrrmA && IrrmB == o.IrrmB && IdrmSum == o.IdrmSum &&
               IrrmSum == o.IrrmSum && Udrm == o.Udrm && Urrm == o.Urrm;
    }
};
