#pragma once
// TERM, INT and HUP end the program the way its own stop does. The handler
// only writes the signal's number into a pipe (all a signal handler may
// safely do); the event loop reads it and hands it on, so the work is done
// on the GUI thread between two events, also inside a computation's loop.
//
//   installEndSignalHandlers(&app, [](int signal) { ... stop and close ... });

#include <QString>

#include <functional>

class QObject;

// Installs the handlers once; false when the pipe cannot be made (the
// signals then keep their default action).
bool installEndSignalHandlers(QObject* parent, std::function<void(int signal)> onSignal);

// "SIGTERM", "SIGINT", "SIGHUP" (the number for another).
QString endSignalName(int signal);
