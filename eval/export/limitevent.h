#pragma once
// Reads the limit texts that the strand program stores as a record's event back into the
// device or position they name. Texts it cannot place with certainty give no event.
#include <QString>

struct LimitEvent {
    enum Kind { None, ForwardCurrent, ReverseCurrent, RegulatorTemperature, SensorTemperature };
    Kind kind = None;
    int position = 0;   // 1..10
    bool sideB = false; // currents only; temperature limits concern the whole position

    bool isCurrent() const { return kind == ForwardCurrent || kind == ReverseCurrent; }
    bool isTemperature() const { return kind == RegulatorTemperature || kind == SensorTemperature; }
    // "i D", "i R", "TR", "TE"; empty for None.
    QString kindText() const;

    static LimitEvent parse(const QString& eventText);
};
