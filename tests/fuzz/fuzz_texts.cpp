// Texts from the order tables, the configuration and command lines read as numbers, stamps,
// display formats and the simulator's fault plan: any text gives a value, an error or an
// exception of the conversion's own kind, never a crash.
#include "faultplan.h"
#include "fieldformat.h"
#include "reportformat.h"
#include "vxlib_str.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9)
        return 0;
    // Eight bytes of the number a display format is applied to, then the text.
    double value;
    std::memcpy(&value, data, sizeof value);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 8), qsizetype(size - 8));

    FieldFormat::format(value, text);
    FieldFormat::decimals(text);
    formatFloat(text, value);
    formatDateTime(text, QDateTime(QDate(2026, 12, 11), QTime(8, 45, 7)));
    reportDisplayText(QVariant(value), text);

    try {
        TextToFloat(text);
    } catch (const ConversionError&) {
    }
    LeadingInteger(text);
    for (int n = 0; n < 4; ++n) {
        FieldOf(text, n);
        IntFieldOf(text, n);
    }
    DateOfStamp(text);
    TimeOfStamp(text);
    SplitCsvList(text);
    ToIdentifier(text);

    QVector<FaultPlan::Fault> faults;
    QString error;
    if (!FaultPlan::parse(text, &faults, &error) && error.isEmpty())
        std::abort();
    return 0;
}
