#pragma once
#include <QString>

// Points FIREBIRD at the project-local Firebird directory (shared engine mode) unless it is set
// already. Must run before the first database call of the process; the directory is
// <executable dir>/firebird and is prepared there when missing. Returns the directory in use.
QString prepareFirebirdEnvironment();
