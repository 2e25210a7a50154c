#pragma once
// Reads an .xls back with xlrd (tests/sheet/xlsdump.py): every cell of every sheet as
// [type, value, horizontal alignment, number format], plus the file's generator text.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QDebug>

inline QJsonObject readXls(const QString& file)
{
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    QProcess p;
    p.start(python, {QStringLiteral(XLSDUMP_SCRIPT), QStringLiteral("cells"), file});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Rows of the first sheet.
inline QJsonArray xlsRows(const QJsonObject& dump, int sheet = 0)
{
    return dump.value("sheets").toArray().at(sheet).toObject().value("rows").toArray();
}
