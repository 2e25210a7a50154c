// Arbitrary bytes from a client through the simulator's command reader and protocol: no crash,
// every reply starts with its command's letter, the pending buffer stays bounded.
#include "commandsplitter.h"
#include "plantmodel.h"
#include "protocolhandler.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlantModel plant(1);
    ProtocolHandler handler(plant);
    CommandSplitter splitter;
    size_t pos = 0;
    while (pos < size) {
        // The first byte of each piece sets its length, so inputs also vary how the stream is cut.
        const size_t len = std::min<size_t>(size - pos, 1 + data[pos] % 64);
        const QByteArray piece(reinterpret_cast<const char*>(data + pos), qsizetype(len));
        pos += len;
        for (const QByteArray& command : splitter.feed(piece)) {
            const QByteArray reply = handler.reply(command);
            if (reply.isEmpty() || reply[0] != command[0])
                std::abort();
        }
        if (splitter.pending().size() > CommandSplitter::MaxPending)
            std::abort();
        plant.advance(len * 20.0);
    }
    return 0;
}
