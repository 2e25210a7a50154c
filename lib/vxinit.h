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
void skipSingleInstanceLock();

const QString& ProgramName();
const QString& AppPath();
const QString& VXWAREPath();
const QString& ConfigPath();
QString standardPath(const QString& key); // value of a key of section PATH, e.g. "Datapath"
bool DebugMode();
bool AppClosing();
void setAppClosing(bool on);
const QString& productName();
const QString& buildText();
const QString& productInfoLine();
const QString& customerHeader(); // "_" in the file means empty
const QString& projectText();
int hintDuration();
QStringList externalPrograms();
QStringList programArguments();
// Tests switch the log on and off without a configuration file.
void setDebugMode(bool on);
// Executable's directory-less name turned into the program name (umlauts spelled out, blanks
// and other characters dropped).
QString programNameOf(const QString& executablePath);
