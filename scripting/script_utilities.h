#pragma once

// The input-dialog and utility objects every script sees beside the program's
// own objects:
//
//   Input.getText(label [, text [, title]])            the text, or undefined when cancelled
//   Input.getNumber(label [, value [, decimals [, minimum [, maximum [, title]]]]])
//                                                      the number, or undefined when cancelled
//   MessageBox.information(text [, title]), .warning(...), .critical(...)   a box, also while a script runs
//   MessageBox.question(text [, title])                true for Yes
//   FileDialog.getOpenFileName([filter [, title]]), .getOpenFileNames(...), .getSaveFileName(...)
//   FileDialog.getExistingDirectory([folder [, title]]) the choice, "" (or []) when cancelled
//   File.exists(name), File.isFile(name), File.isDir(name), File.remove(name)
//   File.read(name)                                    the whole text, or undefined (and a log line)
//   File.write(name, text)                             true when the whole file was replaced
//   Dir.current, Dir.home, Dir.exists(folder), Dir.mkdirs(folder), Dir.entryList(folder [, pattern])
//   Process.execute(command [, input])                 the exit code (-1: did not start, crashed, was
//                                                      stopped, or wrote more than kMaxScriptTextSize);
//                                                      Process.stdout and Process.stderr hold the output
//   System.getenv(name), System.setenv(name, value)
//
// Every argument is checked: an object where a text is asked, or NaN or an
// infinity where a number is, refuses the call with a log line, and the
// call answers as when cancelled (undefined, "", [], false; -1 for execute).
// A name with a NUL (a file, a folder, a command's word, an environment
// entry) is refused by the program's own code as well (script_call_object.h),
// whatever the script did to the builtins.
//
// A command is a list [program, arguments...] or one text split at spaces,
// where only double quotes group words ("a b" is one word; single quotes
// are passed on as they are). Relative names are taken from the current
// folder. While a process runs, pending events keep running; a stop of the
// script (or Quit) ends the process and the processes it started (its
// process group).

#include "scripting/script_call_object.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QJSEngine;
class QProcess;

class ScriptUtilities : public ScriptCallObject
{
    Q_OBJECT

public:
    explicit ScriptUtilities(QObject* parent = nullptr);

    // Defines the objects above as globals of the engine, forwarding to this object.
    void install(QJSEngine& engine);
    // Asked while a process runs: once it answers true (the script was
    // stopped, the program is quitting), the process and its group are ended
    // (terminated, killed after kProcessGraceMs) and execute returns -1.
    void setStopCheck(std::function<bool()> stopped) { m_stopped = std::move(stopped); }
    static constexpr int kProcessGraceMs = 2000;
    // The most a script takes in one piece: a file File.read reads, the
    // output (both streams) Process.execute keeps of a program; a text a
    // script handles is far below this.
    static constexpr qint64 kMaxScriptTextSize = qint64(256) << 20;

    // {ok, value} each; ok is false when the user cancelled.
    Q_INVOKABLE QVariantMap getText(const QString& label, const QString& text, const QString& title);
    Q_INVOKABLE QVariantMap getNumber(const QString& label, double value, int decimals, double minimum,
                                      double maximum, const QString& title);
    Q_INVOKABLE void message(int kind, const QString& text, const QString& title);
    Q_INVOKABLE bool question(const QString& text, const QString& title);
    Q_INVOKABLE QString openFileName(const QString& filter, const QString& title);
    Q_INVOKABLE QStringList openFileNames(const QString& filter, const QString& title);
    Q_INVOKABLE QString saveFileName(const QString& filter, const QString& title);
    Q_INVOKABLE QString existingDirectory(const QString& folder, const QString& title);

    Q_INVOKABLE bool fileExists(const QString& name) const;
    Q_INVOKABLE bool isFile(const QString& name) const;
    Q_INVOKABLE bool isDir(const QString& name) const;
    Q_INVOKABLE bool removeFile(const QString& name);
    // {ok, value}; a failure is logged.
    Q_INVOKABLE QVariantMap readFile(const QString& name);
    Q_INVOKABLE bool writeFile(const QString& name, const QString& text);

    Q_INVOKABLE QString currentDir() const;
    Q_INVOKABLE QString homeDir() const;
    Q_INVOKABLE bool mkdirs(const QString& folder);
    Q_INVOKABLE QStringList entryList(const QString& folder, const QString& pattern) const;

    // {exitCode, stdout, stderr}; command is [program, arguments...], or one
    // text in command[0] to split when split is set.
    Q_INVOKABLE QVariantMap execute(const QStringList& command, bool split, const QString& input);

    // Logs why a call was refused (an argument it can not take).
    Q_INVOKABLE void refuse(const QString& line);
    // The names among the arguments: a file, a folder, a command's words,
    // an environment entry and its value.
    QString nameArgument(const QMetaMethod& method, int parameter) const override;

    Q_INVOKABLE QString getenv(const QString& name) const;
    Q_INVOKABLE void setenv(const QString& name, const QString& value);

private:
    // Ends the program and the group of processes it leads (see execute).
    static void endProcessGroup(QProcess& p, qint64 group);

    std::function<bool()> m_stopped;
};
