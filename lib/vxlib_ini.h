#pragma once
// The shared configuration file TESMARIN.INI (in-memory image, defaults written back,
// UPDATE.INI merge) and the process-wide registry of named values.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <utility>

void IniSetFilePath(const QString& path); // bound once by the start-up
// Binds the store and loads the file (a missing one is empty); false when it cannot be read.
bool bindConfigFile(const QString& path);
QString IniFilePath();
void IniOpen();
void IniClose();
QStringList IniImageLines(); // the image as it would be flushed (log snapshot)
// Configuration lines with the value of every password key ("KELM412DB_Passwort" and the like)
// hidden, for copies of the file that others may read: the log snapshot, the update archive.
QStringList maskedConfigLines(const QStringList& lines);
bool IniSectionExists(const QString& section);
QVector<std::pair<QString, QString>> IniSectionEntries(const QString& section);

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
void SetLocalizedBoolean(bool on);
void SetBoolTexts(const QString& falseText, const QString& trueText, const QString& falschText,
                  const QString& wahrText);

// Registry: names compare case-insensitively; values are text, int, bool or double.
void SetVariable(const QString& name, const QVariant& value);
QVariant GetVariable(const QString& name);
QVector<std::pair<QString, QVariant>> RegistryEntries(); // sorted by name
void ClearRegistry();
bool ExpandPathMacros(QString& text);
