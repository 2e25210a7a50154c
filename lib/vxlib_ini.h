#pragma once
// The shared configuration file TESMARIN.INI (in-memory image, defaults written back,
// UPDATE.INI merge) and the process-wide registry of named values.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <utility>

void iniSetFilePath(const QString& path); // bound once by the start-up
// Binds the store and loads the file (a missing one is empty); false when it cannot be read.
bool bindConfigFile(const QString& path);
QString iniFilePath();
void IniOpen();
void IniClose();
QStringList iniImageLines(); // the image as it would be flushed (log snapshot)
// Configuration lines with the value of every password key ("KELM412DB_Passwort" and the like)
// hidden, for copies of the file that others may read: the log snapshot, the update archive.
QStringList maskedConfigLines(const QStringList& lines);
bool iniSectionExists(const QString& section);
QVector<std::pair<QString, QString>> iniSectionEntries(const QString& section);

QString IniReadString(const QString& section, const QString& key, const QString& def);
QString IniReadExpanded(const QString& section, const QString& key, const QString& def);
QString IniReadPath(const QString& section, const QString& key, const QString& def, bool createDir);
int IniReadInteger(const QString& section, const QString& key, int def);
bool IniReadBool(const QString& section, const QString& key, bool def);
double IniReadFloat(const QString& section, const QString& key, double def);
bool IniWriteString(const QString& section, const QString& key, const QString& value);
bool IniWriteInteger(const QString& section, const QString& key, int value);
bool IniWriteFloat(const QString& section, const QString& key, int decimals, double value);

bool TextToBool(const QString& text);
QString BoolToText(bool value);
bool LocalizedBoolean();
void setLocalizedBoolean(bool on);
void setBoolTexts(const QString& falseText, const QString& trueText, const QString& falschText,
                  const QString& wahrText);

// Registry: names compare case-insensitively; values are text, int, bool or double.
void SetVariable(const QString& name, const QVariant& value);
QVariant getVariable(const QString& name);
QVector<std::pair<QString, QVariant>> registryEntries(); // sorted by name
void clearRegistry();
bool ExpandPathMacros(QString& text);
