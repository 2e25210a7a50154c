// Arbitrary controller bytes through the strand station's reply framing and decoding: they
// must never crash it, and a record count may only move to a record number of at least 1.
#include "strandstation.h"
#include "vxlib_notify.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_decode";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        auto* a = new QCoreApplication(argc, argv);
        notify().messageBox = [](BoxKind, const QString&) {};
        return a;
    }();
    (void)app;
    if (size < 2)
        return 0;

    static const char letters[] = "ZDSMACFPT?#E";
    StrandConfig config;
    config.Identifier = "DRUX10_1";
    config.moduleStation = data[0] & 0x80;
    StrandStation station(config);
    QStringList events, errors;
    for (int i = 0; i < 32; ++i) {
        events << QString("E%1").arg(i);
        errors << QString("F%1").arg(i);
    }
    station.setTextTables(events, errors);
    // With a key the record and sign-off paths run into the missing database.
    station.header().AUFTRAGKEY = (data[1] & 1) ? 17 : 0;
    station.header().MESSNR = (data[1] & 1) ? "M1" : "";
    station.header().DAUER_GESAMT_STD = 1000;

    const size_t chunk = (data[1] >> 1) + 1;
    const QChar first = QLatin1Char(letters[(data[0] & 0x7f) % (sizeof(letters) - 1)]);
    station.noteCommandSent(QString(first) + ";");
    for (size_t at = 2; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        station.acceptReceived(QByteArray(reinterpret_cast<const char*>(data + at), int(n)));
        if (!station.ReplyPending())
            station.noteCommandSent(QString(QLatin1Char(letters[data[at] % 9])) + ";");
        if (station.header().ANZAHLDATENSAETZE < 0 || station.ReceiveBuffer().size() > (1 << 20))
            std::abort();
    }
    return 0;
}
