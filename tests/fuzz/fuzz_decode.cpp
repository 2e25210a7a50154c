// Arbitrary controller bytes through the strand station's reply framing and decoding: they
// must never crash it, and a record count may only move to a record number of at least 1.
// Each command's letter is the next letter in the input, so a stream of plausible replies
// (status, records, refusals, unknown letters) is answered as in a real session.
#include "linecommands.h"
#include "strandstation.h"
#include "vxlib_notify.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

namespace
{

QString commandFor(QChar letter, StrandStation& station, const StrandConfig& config)
{
    switch (letter.unicode()) {
    case 'Z':
        return statusCommand();
    case 'D':
        return recordCommand(station.header().ANZAHLDATENSAETZE + 1);
    case 'P':
        return parameterCommand(config, true);
    case 'S':
        return startCommand(station.header(), config, false);
    case 'C':
        return manualCommand(ManualSettings(), config, true, true);
    case 'A':
        return stopAfterJedecCommand(config);
    default:
        return QString(letter) + ";";
    }
}

} // namespace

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
    station.noteCommandSent(commandFor(first, station, config));
    for (size_t at = 2; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        station.acceptReceived(QByteArray(reinterpret_cast<const char*>(data + at), int(n)));
        // Replies already in the buffer answer the next commands at once; each one taken
        // consumes text up to its end mark, so this ends.
        while (!station.ReplyPending()) {
            // The controller answers the command it was sent: the next reply's letter.
            const QString& buffer = station.ReceiveBuffer();
            int i = 0;
            while (i < buffer.size() && buffer[i] == '#')
                ++i;
            QChar letter = QLatin1Char('Z');
            if (i < buffer.size())
                letter = buffer[i];
            else if (at + n < size)
                letter = QLatin1Char(char(data[at + n]));
            station.noteCommandSent(commandFor(letter, station, config));
            station.acceptReceived(QByteArray());
        }
        if (station.header().ANZAHLDATENSAETZE < 0 || station.ReceiveBuffer().size() > (1 << 20))
            std::abort();
    }
    return 0;
}
