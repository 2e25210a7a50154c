#pragma once

// Ends the program the normal way (windows close, connections detach) on SIGTERM or SIGINT.
// Call it after anything that installs handlers of its own for these signals: the database
// client does, and its handler shuts the engine down while the program keeps running.
void endOnTerminationSignals();
