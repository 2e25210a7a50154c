#pragma once
// kelmeval's command line: exports of one order without a window and without the
// single-instance lock.
//
//   kelmeval --export <Mess-Nr.> [--xls <directory>] [--csv <file>] [--summary <file>]
//   kelmeval --help
#include <QString>
#include <QStringList>

enum ExportExitCode {
    ExitOk = 0,
    ExitUsage = 1,
    ExitUnknownOrder = 2,
    ExitDatabase = 3,
    ExitTarget = 4,
    ExitStartUp = 5,
};

// True when the arguments ask for the command line rather than the window.
bool isExportCommand(int argc, char** argv);
// Makes its own core application object; returns the process's exit code.
int runExportCommand(int argc, char** argv);
QString exportCommandHelp();
