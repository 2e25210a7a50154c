#pragma once
#include <QString>

// The evaluation program's remembered export directory (PATH / "Pfad_Datenexport").
class ExportDirectory
{
public:
    // The configured directory, default AppPath + "/Export", created when missing.
    static QString read();
    // Takes the chosen directory; writes it to the configuration file only when it differs
    // from the remembered one. True when it was written.
    static bool remember(QString& remembered, const QString& chosen);
};
