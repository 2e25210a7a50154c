#pragma once
// What one reply, socket event or tick of the strand station changed, with the values the
// window shows for it, so the window redraws each part once and asks nothing back.
#include "plantstatus.h"
#include "statusview.h"

#include <QMetaType>
#include <QString>

struct StationChange {
    enum Part : unsigned {
        StatusLabel = 1u << 0, // connection, plant state or error text
        Enabling = 1u << 1,    // connection, run state or loaded order
        OrderDisplay = 1u << 2,
        LiveValues = 1u << 3,
        StatusHint = 1u << 4, // error text of the last error reply
        CoolOnStop = 1u << 5,
        PickerText = 1u << 6,
        RecordStored = 1u << 7,
    };
    unsigned parts = 0;
    bool has(unsigned part) const { return (parts & part) != 0; }

    // Always filled: what the label and the enabling are drawn from.
    bool connected = false;
    StatusLabelLook label;
    ::Enabling enabling; // the struct, not the part
    QString runStateText;

    // Filled for the parts named.
    bool orderShown = false; // OrderDisplay: false empties the order fields
    OrderDisplayTexts order;
    PlantStatus status; // LiveValues
    QString statusHint;
    bool coolOnStop = false;
    QString pickerText;
    int recordNumber = 0; // RecordStored: the record stored last
};

Q_DECLARE_METATYPE(StationChange)
