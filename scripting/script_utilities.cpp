/*
 * Gives scripts their dialogs, file access, processes and environment. install() runs a
 * script-side layer that defaults and checks the arguments, then forwards to the invokable methods
 * here, which do the work on plain Qt types. Answers that may be absent travel back as an ok/value
 * map, which the script side turns into a value or undefined. Failures reach the script as plain
 * answers such as false, undefined or -1, some with a log line. The current folder and the
 * environment belong to the whole process, so a change to them is seen by later calls too.
 */
#include "scripting/script_utilities.h"
#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "scripting/script_feedback.h"
#include "scripting/script_runtime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QMetaMethod>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

// The script side: argument defaults and results in script terms.
const char* const kInstall = R"((function (u) {
    // A value the call can not take refuses the whole call, with a log line
    // naming the call, the argument and the value; the call answers as when
    // the user cancelled or the file is not there.
    function Refusal(message) { this.message = message; }
    function given(v) {
        if (v === null) return "null";
        if (typeof v === "string") return "the text \"" + v.replace(/\0/g, "\\0") + "\"";
        if (typeof v === "number" || typeof v === "boolean") return String(v);
        if (typeof v === "function") return "a function";
        return "an object";
    }
    function text(v, otherwise, position) {
        if (v === undefined || v === null) return otherwise;
        var kind = typeof v;
        if (kind === "string" || kind === "boolean" || (kind === "number" && isFinite(v))) return String(v);
        throw new Refusal("argument " + position + " must be a text, not " + given(v));
    }
    // A name the system takes (a file, a folder, a program, its words, an
    // environment entry): a NUL would cut it short, so it is refused.
    function name(v, otherwise, position) {
        var t = text(v, otherwise, position);
        if (t.indexOf("\0") >= 0)
            throw new Refusal("argument " + position + " must be a text without a NUL character, not " + given(t));
        return t;
    }
    function number(v, otherwise, position) {
        if (v === undefined || v === null) return otherwise;
        if (typeof v === "string" && v.trim() !== "" && isFinite(Number(v))) return Number(v);
        if (typeof v === "number" && isFinite(v)) return v;
        throw new Refusal("argument " + position + " must be a finite number, not " + given(v));
    }
    function guarded(name, refused, f) {
        return function () {
            try {
                return f.apply(this, arguments);
            } catch (e) {
                if (!(e instanceof Refusal)) throw e;
                u.refuse("// " + name + ": " + e.message + " - nothing was done.");
                return typeof refused === "function" ? refused() : refused;
            }
        };
    }
    function answer(r) { return r.ok ? r.value : undefined; }
    globalThis.Input = {
        getText: guarded("Input.getText", undefined, function (label, start, title) {
            return answer(u.getText(text(label, "", 1), text(start, "", 2), text(title, "Input", 3)));
        }),
        getNumber: guarded("Input.getNumber", undefined, function (label, value, decimals, minimum, maximum, title) {
            return answer(u.getNumber(text(label, "", 1), number(value, 0, 2), number(decimals, 0, 3),
                                      number(minimum, -2147483647, 4), number(maximum, 2147483647, 5),
                                      text(title, "Input", 6)));
        })
    };
    globalThis.MessageBox = {
        information: guarded("MessageBox.information", undefined, function (t, title) {
            u.message(0, text(t, "", 1), text(title, "Information", 2));
        }),
        warning: guarded("MessageBox.warning", undefined, function (t, title) {
            u.message(1, text(t, "", 1), text(title, "Warning", 2));
        }),
        critical: guarded("MessageBox.critical", undefined, function (t, title) {
            u.message(2, text(t, "", 1), text(title, "Error", 2));
        }),
        question: guarded("MessageBox.question", false, function (t, title) {
            return u.question(text(t, "", 1), text(title, "Question", 2));
        })
    };
    globalThis.FileDialog = {
        getOpenFileName: guarded("FileDialog.getOpenFileName", "", function (filter, title) {
            return u.openFileName(text(filter, "*", 1), text(title, "Open File", 2));
        }),
        getOpenFileNames: guarded("FileDialog.getOpenFileNames", function () { return []; }, function (filter, title) {
            return u.openFileNames(text(filter, "*", 1), text(title, "Open Files", 2));
        }),
        getSaveFileName: guarded("FileDialog.getSaveFileName", "", function (filter, title) {
            return u.saveFileName(text(filter, "*", 1), text(title, "Save File", 2));
        }),
        getExistingDirectory: guarded("FileDialog.getExistingDirectory", "", function (folder, title) {
            return u.existingDirectory(name(folder, "", 1), text(title, "Choose Folder", 2));
        })
    };
    globalThis.File = {
        exists: guarded("File.exists", false, function (file) { return u.fileExists(name(file, "", 1)); }),
        isFile: guarded("File.isFile", false, function (file) { return u.isFile(name(file, "", 1)); }),
        isDir: guarded("File.isDir", false, function (file) { return u.isDir(name(file, "", 1)); }),
        remove: guarded("File.remove", false, function (file) { return u.removeFile(name(file, "", 1)); }),
        read: guarded("File.read", undefined, function (file) { return answer(u.readFile(name(file, "", 1))); }),
        write: guarded("File.write", false, function (file, content) {
            return u.writeFile(name(file, "", 1), text(content, "", 2));
        })
    };
    globalThis.Dir = {
        get current() { return u.currentDir(); },
        get home() { return u.homeDir(); },
        exists: guarded("Dir.exists", false, function (folder) { return u.isDir(name(folder, "", 1)); }),
        mkdirs: guarded("Dir.mkdirs", false, function (folder) { return u.mkdirs(name(folder, "", 1)); }),
        entryList: guarded("Dir.entryList", function () { return []; }, function (folder, pattern) {
            return u.entryList(name(folder, "", 1), text(pattern, "", 2));
        })
    };
    globalThis.Process = {
        stdout: "",
        stderr: "",
        execute: guarded("Process.execute", -1, function (command, input) {
            var list = Array.isArray(command) ? command.map(function (word) { return name(word, "", 1); })
                                              : [name(command, "", 1)];
            var r = u.execute(list, !Array.isArray(command), text(input, "", 2));
            if (r.exitCode === undefined) return -1;   // refused by the program's own check
            this.stdout = r.stdout;
            this.stderr = r.stderr;
            return r.exitCode;
        })
    };
    globalThis.System = {
        getenv: guarded("System.getenv", "", function (entry) { return u.getenv(name(entry, "", 1)); }),
        setenv: guarded("System.setenv", undefined, function (entry, value) {
            u.setenv(name(entry, "", 1), name(value, "", 2));
        })
    };
}))";

// The keys must match what answer() in kInstall reads. The flag keeps an empty text apart from a
// cancelled box: {ok: true, value: ""} reaches the script as "", while {ok: false} becomes
// undefined whatever the value holds.
QVariantMap optionalAnswer(bool ok, const QVariant& value)
{
    return {{QStringLiteral("ok"), ok}, {QStringLiteral("value"), value}};
}

// Used for log lines: a relative name is shown with the folder it was resolved against, so "a.txt"
// in /data is logged as "/data/a.txt". An empty name stays empty.
QString absolute(const QString& name)
{
    return name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
}

}  // namespace

ScriptUtilities::ScriptUtilities(QObject* parent) : ScriptCallObject(parent) {}

void ScriptUtilities::install(QJSEngine& engine)
{
    // An object without a parent would otherwise belong to the engine once wrapped, and the
    // garbage collector could delete it. The C++ side keeps the ownership, so this object must
    // outlive the scripts that use it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    // kInstall evaluates to a function, which is called at once with the wrapped object as u. The
    // globals it defines keep u in their closures, so no global name is needed for it.
    engine.evaluate(QString::fromLatin1(kInstall)).call({engine.newQObject(this)});
}

QVariantMap ScriptUtilities::getText(const QString& label, const QString& text, const QString& title)
{
    // The dialog takes the title first, the script's call takes it last. A cancelled dialog gives
    // no value, and the empty text filled in below is dropped by answer().
    const std::optional<QString> r = askTextInput(title, label, text);
    return optionalAnswer(r.has_value(), r.value_or(QString()));
}

QVariantMap ScriptUtilities::getNumber(const QString& label, double value, int decimals, double minimum,
                                       double maximum, const QString& title)
{
    // Limits given in reverse are exchanged, so a minimum of 10 and a maximum of 1 ask for a
    // number from 1 to 10.
    if (maximum < minimum)
        std::swap(minimum, maximum);
    // A negative count of decimals is raised to 0.
    const std::optional<double> r = askNumberInput(title, label, value, minimum, maximum, std::max(0, decimals));
    return optionalAnswer(r.has_value(), r.value_or(0.0));
}

void ScriptUtilities::message(int kind, const QString& text, const QString& title)
{
    ScriptShowsBoxScope shown;   // the script asked for a box: it is shown, not logged
    // The script side passes 0, 1 or 2 for information, warning and critical; any other number is
    // shown as information.
    const MessageKind k = kind == 2 ? MessageKind::Critical : (kind == 1 ? MessageKind::Warning : MessageKind::Info);
    showTitledMessageBox(k, title, text);
}

// Called from the catch in guarded() with a finished line naming the call, the argument and the
// value. Other exceptions are thrown on to the script and do not pass here.
void ScriptUtilities::refuse(const QString& line)
{
    appendLogLine(line);
}

// Tells which parameters are names and what the script calls them. Parameters count from 0 here
// and from 1 in the text, so parameter 1 of setenv is "argument 2". An empty answer means the
// argument is no name.
QString ScriptUtilities::nameArgument(const QMetaMethod& method, int parameter) const
{
    struct Name {
        const char* method;
        int parameter;
        const char* argument;   // as the script's call names it
    };
    // Keyed by the C++ method name, not the script's. A new invokable that takes a name needs a
    // row here, and renaming a method means changing its row, or the argument counts as ordinary
    // text.
    static const Name kNames[] = {
        {"fileExists", 0, "File.exists: argument 1"},
        {"isFile", 0, "File.isFile: argument 1"},
        {"isDir", 0, "File.isDir: argument 1"},
        {"removeFile", 0, "File.remove: argument 1"},
        {"readFile", 0, "File.read: argument 1"},
        {"writeFile", 0, "File.write: argument 1"},
        {"mkdirs", 0, "Dir.mkdirs: argument 1"},
        {"entryList", 0, "Dir.entryList: argument 1"},
        {"existingDirectory", 0, "FileDialog.getExistingDirectory: argument 1"},
        {"execute", 0, "Process.execute: argument 1"},
        {"getenv", 0, "System.getenv: argument 1"},
        {"setenv", 0, "System.setenv: argument 1"},
        {"setenv", 1, "System.setenv: argument 2"},
    };
    for (const Name& n : kNames)
        if (method.name() == n.method && parameter == n.parameter)
            return QString::fromLatin1(n.argument);
    return QString();   // a label, a title, a filter, a file's content, a program's input
}

bool ScriptUtilities::question(const QString& text, const QString& title)
{
    // Only the answer 1 is a yes; any other result of the box is false.
    return showTitledMessageBox(MessageKind::Question, title, text) == 1;
}

QString ScriptUtilities::openFileName(const QString& filter, const QString& title)
{
    return chooseOpenFileName(nullptr, title, getCurrentDir(), filter);
}

QStringList ScriptUtilities::openFileNames(const QString& filter, const QString& title)
{
    return chooseOpenFileNames(nullptr, title, getCurrentDir(), filter);
}

QString ScriptUtilities::saveFileName(const QString& filter, const QString& title)
{
    return chooseSaveFileName(nullptr, title, getCurrentDir(), filter);
}

QString ScriptUtilities::existingDirectory(const QString& folder, const QString& title)
{
    // An empty folder, which is also the script side's default, starts the dialog in the current
    // folder.
    return chooseExistingDirectory(nullptr, title, folder.isEmpty() ? getCurrentDir() : folder);
}

bool ScriptUtilities::fileExists(const QString& name) const
{
    // True for files and folders alike, but false for a link whose target is gone.
    return !name.isEmpty() && QFileInfo::exists(name);
}

bool ScriptUtilities::isFile(const QString& name) const
{
    return !name.isEmpty() && QFileInfo(name).isFile();
}

bool ScriptUtilities::isDir(const QString& name) const
{
    return !name.isEmpty() && QFileInfo(name).isDir();
}

bool ScriptUtilities::removeFile(const QString& name)
{
    // The check comes first so that a folder, or a link to one, is refused. For a link to a file
    // the link is removed and its target stays.
    return isFile(name) && QFile::remove(name);
}

QVariantMap ScriptUtilities::readFile(const QString& name)
{
    QByteArray bytes;
    QString why;
    // With an empty name the read is skipped and why stays empty. The size limit is 256 << 20, or
    // 268435456 bytes.
    if (name.isEmpty() || !readRegularFile(name, bytes, why, kMaxScriptTextSize)) {
        appendLogLine(QStringLiteral("// File.read: can not read \"%1\" %2").arg(absolute(name), why));
        return optionalAnswer(false, QString());
    }
    // An empty file is a success with the value "", distinct from undefined. Bytes that are not
    // valid UTF-8 become replacement characters, so binary content does not survive this.
    return optionalAnswer(true, QString::fromUtf8(bytes));
}

// Writes UTF-8, the encoding readFile expects. A failure is logged and answered with false, so a
// script has to look at the result.
bool ScriptUtilities::writeFile(const QString& name, const QString& text)
{
    QString why;
    // A pipe or a device (a script's output stream) is written in place; a file is replaced whole.
    if (name.isEmpty() || !writeBytesToFileOrStream(name, text.toUtf8(), why)) {
        appendLogLine(QStringLiteral("// File.write: can not write \"%1\" %2").arg(absolute(name), why));
        return false;
    }
    return true;
}

QString ScriptUtilities::currentDir() const
{
    return getCurrentDir();
}

QString ScriptUtilities::homeDir() const
{
    return addPathSlash(QDir::homePath());
}

bool ScriptUtilities::mkdirs(const QString& folder)
{
    // Missing parent folders are made too, and a folder that already exists counts as success.
    return !folder.isEmpty() && QDir().mkpath(folder);
}

QStringList ScriptUtilities::entryList(const QString& folder, const QString& pattern) const
{
    QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    // The pattern is one wildcard such as "*.txt"; it is not split into several. An empty one
    // means no filter at all.
    const QStringList filters = pattern.isEmpty() ? QStringList() : QStringList{pattern};
    // Gives bare names, not paths, sorted by name. The pattern applies to folders as well as
    // files, and hidden entries are left out.
    return dir.entryList(filters, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

QVariantMap ScriptUtilities::execute(const QStringList& command, bool split, const QString& input)
{
    // A single text such as tool "a b" c becomes the words tool, a b and c. A list is used as it
    // stands, so its words need no quoting.
    QStringList words = split && !command.isEmpty() ? QProcess::splitCommand(command.first()) : command;
    // Every return needs exitCode in the map: the script side takes a missing one as a refused
    // call and then leaves Process.stdout and Process.stderr as they were.
    QVariantMap r{{QStringLiteral("exitCode"), -1}, {QStringLiteral("stdout"), QString()},
                  {QStringLiteral("stderr"), QString()}};
    // A text of nothing but spaces splits into no words and ends here as well.
    if (words.isEmpty() || words.first().isEmpty()) {
        r[QStringLiteral("stderr")] = QStringLiteral("no program given");
        return r;
    }
    QProcess p;
    // A group of its own, so that ending it reaches the programs it starts too.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    const QString program = words.takeFirst();
    p.start(program, words);
    if (!p.waitForStarted(30000)) {
        r[QStringLiteral("stderr")] = QStringLiteral("can not start \"%1\": %2").arg(program, p.errorString());
        return r;
    }
    // Read while the program runs, because processId() falls back to 0 after it ends. Through
    // setpgid in the child, this number is also the id of its group.
    const pid_t group = static_cast<pid_t>(p.processId());
    if (!input.isEmpty())
        p.write(input.toUtf8());
    // Closes the program's input once the pending bytes are written. Without it a program that
    // reads to the end of its input would wait forever, even when no input was given.
    p.closeWriteChannel();
    QByteArray out;
    QByteArray err;
    // Taken as it comes, and never more than a script may read from a file.
    const auto take = [&] {
        // bytesAvailable() counts the current read channel only, so each stream is selected in
        // turn.
        p.setReadChannel(QProcess::StandardOutput);
        const qint64 outAvailable = p.bytesAvailable();
        p.setReadChannel(QProcess::StandardError);
        const qint64 errAvailable = p.bytesAvailable();
        // Checked before anything is taken, over both streams together: with 200 MiB kept and 60
        // MiB waiting, the sum passes 256 MiB and the waiting part is not added.
        if (out.size() + err.size() + outAvailable + errAvailable > kMaxScriptTextSize)
            return false;
        out += p.readAllStandardOutput();
        err += p.readAllStandardError();
        return true;
    };
    // Windows repaint while the program runs.
    bool ended = false;
    bool tooMuch = false;
    // Each round waits up to 50 ms, then drains the output, lets events run and looks for a stop.
    while (!p.waitForFinished(50)) {
        // waitForFinished() also answers false for a process that has already ended, which can
        // happen while events run in scriptEventPulse(). Without this test the loop would not end
        // then.
        if (p.state() == QProcess::NotRunning)
            break;
        tooMuch = !take();
        scriptEventPulse();
        // Asked after the events, which may be what stops the script. Without a check set,
        // m_stopped is empty and must not be called.
        const bool stopped = m_stopped && m_stopped();
        if (tooMuch || stopped) {
            // Asked to end, then made to: the program and what it started.
            ended = true;
            endProcessGroup(p, group);
            if (!tooMuch)
                appendLogLine(QStringLiteral("// Process.execute: \"%1\" was ended because the script was stopped.")
                                  .arg(program));
            break;
        }
    }
    // Fetches what arrived after the last round, including output written while the group was
    // being ended. It is skipped once the limit was passed.
    if (!tooMuch)
        tooMuch = !take();
    if (tooMuch) {
        const QString why =
            QStringLiteral("the output of \"%1\" is larger than %2 bytes").arg(program).arg(kMaxScriptTextSize);
        appendLogLine(QStringLiteral("// Process.execute: %1 - it was not kept.").arg(why));
        out.clear();
        // Encoded in the local 8-bit form because err is decoded from it below, like real program
        // output.
        err = why.toLocal8Bit();
    }
    r[QStringLiteral("stdout")] = QString::fromLocal8Bit(out);
    // Frees the raw bytes before the second stream is decoded; the decoded text can take twice
    // their size.
    out.clear();
    r[QStringLiteral("stderr")] = QString::fromLocal8Bit(err);
    // An exit code of 3 is passed on as 3, while a crash, a stop or too much output gives -1.
    // After a stop, the output taken so far is still returned.
    r[QStringLiteral("exitCode")] =
        !ended && !tooMuch && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Works on the whole group through a negative process id. A group of 0 is never signalled, since
// kill() would then reach this program's own group; the QProcess calls serve as the fallback.
void ScriptUtilities::endProcessGroup(QProcess& p, qint64 group)
{
    // The group is asked to end; what is left of it after the grace is killed.
    const auto signalGroup = [group](int signal) { return group > 0 && ::kill(-pid_t(group), signal) == 0; };
    if (!signalGroup(SIGTERM))
        p.terminate();
    QElapsedTimer grace;
    grace.start();
    // Collects the ended program as well; until then its remains would keep the group looking
    // alive.
    p.waitForFinished(kProcessGraceMs);
    // Signal 0 sends nothing and only tests whether the group exists. The timer is shared with the
    // wait above: if the program ends after 300 ms, the processes it started have about 1700 ms
    // left.
    while (signalGroup(0) && grace.elapsed() < kProcessGraceMs)
        QThread::msleep(20);
    if (p.state() != QProcess::NotRunning || signalGroup(0)) {
        if (!signalGroup(SIGKILL))
            p.kill();
        // Waits for the killed program to be collected, for 5 seconds at most.
        p.waitForFinished(5000);
    }
}

QString ScriptUtilities::getenv(const QString& name) const
{
    // An unset entry and an empty one both give "".
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

void ScriptUtilities::setenv(const QString& name, const QString& value)
{
    // Changes this program's own environment, which programs started later by execute() inherit.
    // An empty name is ignored.
    if (!name.isEmpty())
        qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
}
