#pragma once
// Report templates as readable XML. A broken file gives a German text that names the file and
// what is wrong; nothing of it is half applied.
#include "reporttemplate.h"

#include <QString>

class TemplateXml
{
public:
    static bool load(const QString& path, ReportTemplate& result, QString& error);
    static bool parse(const QByteArray& data, ReportTemplate& result, QString& error);
    // Written to a temporary file first, so a failed save keeps the old file.
    static bool save(const QString& path, const ReportTemplate& tmpl, QString& error);
    static QByteArray serialize(const ReportTemplate& tmpl);
};
