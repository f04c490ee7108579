#pragma once
// TERM, INT, HUP and USR1 end the program the way its own stop does. The handler
// only writes the signal's number into a pipe (all a signal handler may
// safely do); the event loop reads it and hands it on, so the work is done
// on the GUI thread between two events, also inside a computation's loop.
// A script that computes without a loop lets no event through: a watcher
// thread then stops it from outside, and the loop takes the signal after.
// A script the engine does not stop (inside one long built-in call or a
// compilation) the watcher ends with the run a few seconds after the
// signal, as below.
//
// Once a signal has arrived the run ends with the signal's status whatever
// ends the process: the display's toolkit calls exit(1) when its connection
// breaks (xvfb-run's server gets the same group signal), possibly in the
// middle of a step. That exit then removes the run's claims and temporaries
// itself, says the log line when the loop never did, and ends with the
// signal's status, also when it comes on another thread before the
// handler has run, or on two threads at once. Either way the run's
// temporaries go, open or closed.
//
//   installEndSignalHandlers(&app, [](int signal) { ... stop and close ... },
//                            [](int signal) { ... stop the running script (any thread) ... });
//   app.exec();
//   endSignalLoopEnded();

#include <QString>

#include <functional>

class QObject;

// Installs the handlers once; false when the pipes cannot be made (the
// signals then keep their default action). onSignal runs on the GUI thread;
// stopFromOutside on the watcher thread, when the loop has not taken the
// signal within a quarter of a second.
bool installEndSignalHandlers(QObject* parent, std::function<void(int signal)> onSignal,
                              std::function<void(int signal)> stopFromOutside = {});

// The event loop has ended by itself: the program's own exit status stands.
void endSignalLoopEnded();

// A script that ran over its engine's stack (scripting/script_engine_stack.h)
// ends the run as an error: the line of the script and the reason on
// standard output (then startUpLine when startUpRunning() says the start-up
// function ran), the run's claims and temporaries removed, status 2. Any
// other fault is left to the handler before. Once, at the start.
void installScriptStackOverrunEnd(std::function<bool()> startUpRunning, const QString& startUpLine);

// "SIGTERM", "SIGINT", "SIGHUP", "SIGUSR1" (the number for another).
QString endSignalName(int signal);

// The log line of a run a signal ends.
QString endSignalLogLine(const QString& signalName);

