/*
 * Reads and stores the export directory remembered under PATH / "Pfad_Datenexport", closing the
 * configuration file after each access.
 */
#include "exportdirectory.h"

#include "vxinit.h"
#include "vxlib_ini.h"

#include <QDir>

QString ExportDirectory::read()
{
    const QString dir = IniReadPath(QStringLiteral("PATH"), QStringLiteral("Pfad_Datenexport"),
                                    AppPath() + QStringLiteral("/Export"), false);
    IniClose();
    // A network share ("//") is not created, as with every standard path.
    if (!dir.isEmpty() && !dir.startsWith(QStringLiteral("//")))
        QDir().mkpath(dir);
    return dir;
}

bool ExportDirectory::remember(QString& remembered, const QString& chosen)
{
    // The paths are compared after cleaning, so "/srv/export/" equals "/srv/export" and nothing is
    // written.
    if (chosen.isEmpty() || QDir::cleanPath(chosen) == QDir::cleanPath(remembered))
        return false;
    remembered = chosen;
    IniWriteString(QStringLiteral("PATH"), QStringLiteral("Pfad_Datenexport"), chosen);
    IniClose();
    return true;
}
