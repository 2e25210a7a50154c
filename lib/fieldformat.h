#pragma once
// The suite's display formats (order list and fields, evaluation headers, axes and raw data),
// written the way the order tables name them: up to three sections "positive;negative;zero", "0" and "#" digit
// places, "." for the decimal separator, "," for grouping (never shown: the suite
// formats numbers without thousands separators) and literal text around the number.
#include <QString>

class FieldFormat
{
public:
    static QString format(double value, const QString& pattern);
    // Decimal places a pattern shows (of its first section).
    static int decimals(const QString& pattern);
};
