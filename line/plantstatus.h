#pragma once
// The decoded status reply "Z" of the plant controller: raw values as received.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

struct PlantStatus {
    QDateTime PlantClock;
    QString clockText; // "hh:nn" of the controller's clock
    int PlantState = 0;
    int errorNumber = 0;
    QString ErrorText;
    int ReportedGenerator = 0;
    int RunState = 0;
    int OrderKey = 0;
    int StoredCount = 0;
    double RemainingHours = 0;
    int restTemperature = 0;         // field 10, 0.1 °C
    std::array<int, 10> regulator{}; // 0.1 °C; negative values have a display meaning
    std::array<int, 10> measured{};
    std::array<int, 10> idrmA{}; // 0.1 mA
    std::array<int, 10> idrmB{};
    std::array<int, 10> irrmA{};
    std::array<int, 10> irrmB{};
    int sum1 = 0; // mA
    int sum2 = 0;
    int udrm = 0; // V
    int urrm = 0;

    // Fields are split at "," whatever the process list separator is; malformed numbers and
    // missing fields read as 0, out-of-range states as 0.
    static PlantStatus decode(const QString& payload, const QStringList& errorTable);
};

// Controller date and time from a digit run: the last six characters are hhnnss, the ones
// before the date (yyyymmdd or yymmdd).
QDateTime stampOfDigits(const QString& digits);
