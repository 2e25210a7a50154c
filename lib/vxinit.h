#pragma once
// Common start-up of the three programs: program name, single-instance lock, application and
// configuration directories, configuration file, standard paths and program settings.
#include <QString>
#include <QStringList>

enum class ProgramKind { Standard, Administration }; // the manager's path list differs

// Runs the start-up once; on a fatal failure shows its fixed text and returns false (the
// caller ends with a non-zero code before any window exists).
bool VXInit(int argc, char** argv, ProgramKind kind = ProgramKind::Standard);
// Runs that open no window (command-line exports) call this before VXInit: they take no
// single-instance lock, so an operator can start the program while they run.
void SkipSingleInstanceLock();

const QString& ProgramName();
const QString& AppPath();
const QString& VXWAREPath();
const QString& ConfigPath();
QString StandardPath(const QString& key); // value of a key of section PATH, e.g. "Datapath"
bool DebugMode();
bool AppClosing();
void SetAppClosing(bool on);
const QString& ProductName();
const QString& BuildText();
const QString& ProductInfoLine();
const QString& CustomerHeader(); // "_" in the file means empty
const QString& ProjectText();
int HintDuration();
QStringList ExternalPrograms();
QStringList ProgramArguments();
// Tests switch the log on and off without a configuration file.
void SetDebugMode(bool on);
// Executable's directory-less name turned into the program name (umlauts spelled out, blanks
// and other characters dropped).
QString ProgramNameOf(const QString& executablePath);
