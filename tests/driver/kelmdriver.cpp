/*
 * Starts a Driver for the key "kelmdriver", in any case, only when KELM_DRIVER_DIR is non-empty.
 */
#include "kelmdriver.h"

#include "driver.h"

QObject* KelmDriverPlugin::create(const QString& key, const QString&)
{
    if (key.compare(QLatin1String("kelmdriver"), Qt::CaseInsensitive) != 0)
        return nullptr;
    const QString dir = qEnvironmentVariable("KELM_DRIVER_DIR");
    if (dir.isEmpty())
        return nullptr;
    return new Driver(dir);
}
