#include "scripting/script_utilities.h"
#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "scripting/script_feedback.h"
#include "scripting/script_runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QProcess>

#include <algorithm>
#include <utility>

namespace {

// The script side: argument defaults and results in script terms.
const char* const kInstall = R"((function (u) {
    function text(v, otherwise) { return v === undefined || v === null ? otherwise : String(v); }
    function number(v, otherwise) { return typeof v === "number" ? v : otherwise; }
    function answer(r) { return r.ok ? r.value : undefined; }
    globalThis.Input = {
        getText: function (label, start, title) {
            return answer(u.getText(text(label, ""), text(start, ""), text(title, "Input")));
        },
        getNumber: function (label, value, decimals, minimum, maximum, title) {
            return answer(u.getNumber(text(label, ""), number(value, 0), number(decimals, 0),
                                      number(minimum, -2147483647), number(maximum, 2147483647),
                                      text(title, "Input")));
        }
    };
    globalThis.MessageBox = {
        information: function (t, title) { u.message(0, text(t, ""), text(title, "Information")); },
        warning: function (t, title) { u.message(1, text(t, ""), text(title, "Warning")); },
        critical: function (t, title) { u.message(2, text(t, ""), text(title, "Error")); },
        question: function (t, title) { return u.question(text(t, ""), text(title, "Question")); }
    };
    globalThis.FileDialog = {
        getOpenFileName: function (filter, title) { return u.openFileName(text(filter, "*"), text(title, "Open File")); },
        getOpenFileNames: function (filter, title) {
            return u.openFileNames(text(filter, "*"), text(title, "Open Files"));
        },
        getSaveFileName: function (filter, title) { return u.saveFileName(text(filter, "*"), text(title, "Save File")); },
        getExistingDirectory: function (folder, title) {
            return u.existingDirectory(text(folder, ""), text(title, "Choose Folder"));
        }
    };
    globalThis.File = {
        exists: function (name) { return u.fileExists(text(name, "")); },
        isFile: function (name) { return u.isFile(text(name, "")); },
        isDir: function (name) { return u.isDir(text(name, "")); },
        remove: function (name) { return u.removeFile(text(name, "")); },
        read: function (name) { return answer(u.readFile(text(name, ""))); },
        write: function (name, content) { return u.writeFile(text(name, ""), text(content, "")); }
    };
    globalThis.Dir = {
        get current() { return u.currentDir(); },
        get home() { return u.homeDir(); },
        exists: function (folder) { return u.isDir(text(folder, "")); },
        mkdirs: function (folder) { return u.mkdirs(text(folder, "")); },
        entryList: function (folder, pattern) { return u.entryList(text(folder, ""), text(pattern, "")); }
    };
    globalThis.Process = {
        stdout: "",
        stderr: "",
        execute: function (command, input) {
            var list = Array.isArray(command) ? command.map(String) : [text(command, "")];
            var r = u.execute(list, !Array.isArray(command), text(input, ""));
            this.stdout = r.stdout;
            this.stderr = r.stderr;
            return r.exitCode;
        }
    };
    globalThis.System = {
        getenv: function (name) { return u.getenv(text(name, "")); },
        setenv: function (name, value) { u.setenv(text(name, ""), text(value, "")); }
    };
}))";

QVariantMap optionalAnswer(bool ok, const QVariant& value)
{
    return {{QStringLiteral("ok"), ok}, {QStringLiteral("value"), value}};
}

QString absolute(const QString& name)
{
    return name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
}

}  // namespace

ScriptUtilities::ScriptUtilities(QObject* parent) : QObject(parent) {}

void ScriptUtilities::install(QJSEngine& engine)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    engine.evaluate(QString::fromLatin1(kInstall)).call({engine.newQObject(this)});
}

QVariantMap ScriptUtilities::getText(const QString& label, const QString& text, const QString& title)
{
    const std::optional<QString> r = askTextInput(title, label, text);
    return optionalAnswer(r.has_value(), r.value_or(QString()));
}

QVariantMap ScriptUtilities::getNumber(const QString& label, double value, int decimals, double minimum,
                                       double maximum, const QString& title)
{
    if (maximum < minimum)
        std::swap(minimum, maximum);
    const std::optional<double> r = askNumberInput(title, label, value, minimum, maximum, std::max(0, decimals));
    return optionalAnswer(r.has_value(), r.value_or(0.0));
}

void ScriptUtilities::message(int kind, const QString& text, const QString& title)
{
    ScriptShowsBoxScope shown;   // the script asked for a box: it is shown, not logged
    const MessageKind k = kind == 2 ? MessageKind::Critical : (kind == 1 ? MessageKind::Warning : MessageKind::Info);
    showTitledMessageBox(k, title, text);
}

bool ScriptUtilities::question(const QString& text, const QString& title)
{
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
    return chooseExistingDirectory(nullptr, title, folder.isEmpty() ? getCurrentDir() : folder);
}

bool ScriptUtilities::fileExists(const QString& name) const
{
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
    return isFile(name) && QFile::remove(name);
}

QVariantMap ScriptUtilities::readFile(const QString& name)
{
    // A text a script handles is far below this.
    constexpr qint64 kMaxScriptReadSize = qint64(256) << 20;
    QByteArray bytes;
    QString why;
    if (name.isEmpty() || !readRegularFile(name, bytes, why, kMaxScriptReadSize)) {
        appendLogLine(QStringLiteral("// File.read: can not read \"%1\" %2").arg(absolute(name), why));
        return optionalAnswer(false, QString());
    }
    return optionalAnswer(true, QString::fromUtf8(bytes));
}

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
    return !folder.isEmpty() && QDir().mkpath(folder);
}

QStringList ScriptUtilities::entryList(const QString& folder, const QString& pattern) const
{
    QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    const QStringList filters = pattern.isEmpty() ? QStringList() : QStringList{pattern};
    return dir.entryList(filters, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

QVariantMap ScriptUtilities::execute(const QStringList& command, bool split, const QString& input)
{
    QStringList words = split && !command.isEmpty() ? QProcess::splitCommand(command.first()) : command;
    QVariantMap r{{QStringLiteral("exitCode"), -1}, {QStringLiteral("stdout"), QString()},
                  {QStringLiteral("stderr"), QString()}};
    if (words.isEmpty() || words.first().isEmpty()) {
        r[QStringLiteral("stderr")] = QStringLiteral("no program given");
        return r;
    }
    QProcess p;
    const QString program = words.takeFirst();
    p.start(program, words);
    if (!p.waitForStarted(30000)) {
        r[QStringLiteral("stderr")] = QStringLiteral("can not start \"%1\": %2").arg(program, p.errorString());
        return r;
    }
    if (!input.isEmpty())
        p.write(input.toUtf8());
    p.closeWriteChannel();
    QByteArray out;
    QByteArray err;
    // Windows repaint while the program runs.
    while (!p.waitForFinished(50)) {
        if (p.state() == QProcess::NotRunning)
            break;
        out += p.readAllStandardOutput();
        err += p.readAllStandardError();
        scriptEventPulse();
    }
    out += p.readAllStandardOutput();
    err += p.readAllStandardError();
    r[QStringLiteral("stdout")] = QString::fromLocal8Bit(out);
    r[QStringLiteral("stderr")] = QString::fromLocal8Bit(err);
    r[QStringLiteral("exitCode")] = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

QString ScriptUtilities::getenv(const QString& name) const
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

void ScriptUtilities::setenv(const QString& name, const QString& value)
{
    if (!name.isEmpty())
        qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
}
