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
        Notify().messageBox = [](BoxKind, const QString&) {};
        return a;
    }();
    (void)app;
    if (size < 2)
        return 0;

    static const char letters[] = "ZDSMACFPT?#E";
    StrandConfig config;
    config.Identifier = "DRUX10_1";
    config.ModuleStation = data[0] & 0x80;
    StrandStation station(config);
    QStringList events, errors;
    for (int i = 0; i < 32; ++i) {
        events << QString("E%1").arg(i);
        errors << QString("F%1").arg(i);
    }
    station.SetTextTables(events, errors);
    // With a key the record and sign-off paths run into the missing database.
    station.Header().AUFTRAGKEY = (data[1] & 1) ? 17 : 0;
    station.Header().MESSNR = (data[1] & 1) ? "M1" : "";
    station.Header().DAUER_GESAMT_STD = 1000;

    const size_t chunk = (data[1] >> 1) + 1;
    const QChar first = QLatin1Char(letters[(data[0] & 0x7f) % (sizeof(letters) - 1)]);
    station.NoteCommandSent(QString(first) + ";");
    for (size_t at = 2; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        station.AcceptReceived(QByteArray(reinterpret_cast<const char*>(data + at), int(n)));
        if (!station.ReplyPending())
            station.NoteCommandSent(QString(QLatin1Char(letters[data[at] % 9])) + ";");
        if (station.Header().ANZAHLDATENSAETZE < 0 || station.ReceiveBuffer().size() > (1 << 20))
            std::abort();
    }
    return 0;
}
