#include "localzone.h"

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

void keepLocalZoneLoaded()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The C library's spelling of its default zone; Qt reads it as "no zone named".
    qputenv("TZ", QByteArray(":/etc/localtime"));
    tzset();
}
