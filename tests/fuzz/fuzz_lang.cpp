// Language files come from outside the program: any bytes must load and decode without a
// crash, and decoding never grows a value.
#include "cp1252.h"
#include "languagefile.h"
#include "quotedliteral.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    const QString value = fromCp1252(bytes);
    if (decodeQuotedLiteral(value).size() > value.size())
        std::abort();

    LanguageFile file;
    file.loadFromBytes(bytes);
    QString text;
    for (int id = -1; id <= 1100; ++id)
        file.find(id, text);
    return 0;
}
