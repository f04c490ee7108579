#include "scripting/script_runtime.h"

#include "foundation/feedback.h"
#include "scripting/script_call_object.h"
#include "scripting/script_engine_stack.h"
#include "scripting/script_calls.h"
#include "scripting/script_feedback.h"
#include "scripting/script_state.h"
#include "scripting/script_utilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJSEngine>
#include <QTimer>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace {

// Copies the published members of a call object onto a script object. The
// members forward to the call object, so Qt converts the arguments as for
// any slot, after a check of their kinds: a call whose argument can not be
// what its parameter is (a text that is no number for a number, a number
// that is not finite, an object for a text), or that is given more arguments
// than it takes, does nothing, says so in the log and returns false (a call
// that answers true or false), null (one that answers something else) or
// nothing. Properties become accessors whose writes are checked the same
// way; a read-only one refuses every write.
// Every call lets pending events run when 50 ms have passed since the last
// time (pulse), so windows repaint and a stop can be clicked while a loop runs.
// A text property is written by the program's own code (writeText), which
// refuses a NUL whatever the script did to the builtins.
const char* const kCopyMembers = R"((function (target, source, methods, properties, pulse, signatures, refuse,
                                     propertyTypes, writeText) {
    var numbers = ["int", "double", "float", "uint", "qint64", "quint64", "qlonglong", "qulonglong", "long",
                   "short", "qreal", "unsigned int"];
    var ranges = { "int": [-2147483648, 2147483647], "uint": [0, 4294967295], "unsigned int": [0, 4294967295],
                   "short": [-32768, 32767] };
    // What the value lacks to be a value of the type: empty when it fits.
    function misfit(type, value) {
        var kind = value === null ? "null" : typeof value;
        if (numbers.indexOf(type) >= 0) {
            if (kind === "string" && value.trim() !== "" && !isNaN(Number(value))) value = Number(value);
            else if (kind !== "number") return "a number";
            if (!isFinite(value)) return "a finite number";   // NaN and the infinities
            var range = ranges[type];
            if (range !== undefined && (value < range[0] || value > range[1]))
                return "a number from " + range[0] + " to " + range[1];
            return "";
        }
        if (kind === "number" && !isFinite(value)) return type === "QString" ? "a text" : "a finite number";
        // A NUL would cut the text short where the system takes it (a file name).
        if (type === "QString")
            return kind === "string" ? (value.indexOf("\0") < 0 ? "" : "a text without a NUL character")
                 : kind === "number" || kind === "boolean" ? "" : "a text";
        if (type === "bool") return kind === "boolean" || kind === "number" ? "" : "true or false";
        if (type.charAt(type.length - 1) === "*")
            return kind === "object" || kind === "null" || kind === "undefined" ? "" : "an object";
        return "";
    }
    function given(value) {
        if (value === null) return "null";
        if (typeof value === "string") return "the text \"" + value.replace(/\0/g, "\\0") + "\"";
        if (typeof value === "number" || typeof value === "boolean") return String(value);
        if (typeof value === "undefined") return "undefined";
        if (typeof value === "function") return "a function";
        return "an object";
    }
    // Empty when some overload takes the arguments. Every argument an
    // overload takes is checked, whatever the count; arguments beyond those
    // of every overload that fits are refused; fewer than every overload
    // takes are left to the engine's own error.
    function problem(name, overloads, args) {
        var first = "", exact = false, counts = [];
        for (var i = 0; i < overloads.length; ++i) {
            var o = overloads[i], count = o.types.length;
            if (counts.indexOf(count) < 0) counts.push(count);
            if (count > args.length) continue;
            var bad = -1, lacks = "";
            for (var k = 0; k < count && bad < 0; ++k) {
                lacks = misfit(o.types[k], args[k]);
                if (lacks !== "") bad = k;
            }
            if (bad < 0) {
                if (count === args.length) return "";
                continue;
            }
            // A misfit for the very count is the one to tell.
            if (first === "" || (count === args.length && !exact)) {
                first = "// " + name + ": argument " + (bad + 1) + " (" + o.names[bad] + ") must be " + lacks +
                        ", not " + given(args[bad]) + " - nothing was done.";
                exact = count === args.length;
            }
        }
        if (first !== "") return first;
        var fewer = counts.filter(function (c) { return c < args.length; });
        if (fewer.length === 0) return "";
        counts.sort(function (a, b) { return a - b; });
        var takes = counts.length === 1 && counts[0] === 0 ? "no arguments"
                  : counts.join(" or ") + (counts.length === 1 && counts[0] === 1 ? " argument" : " arguments");
        return "// " + name + ": takes " + takes + ", not " + args.length + " - nothing was done.";
    }
    // What a refused call answers.
    function refused(overloads) {
        var type = overloads.length > 0 ? overloads[0].result : "void";
        if (type === "void" || type === "") return undefined;
        return type === "bool" ? false : null;
    }
    methods.forEach(function (name) {
        var method = source[name];
        var overloads = signatures[name] || [];
        var answer = refused(overloads);
        if (overloads.length === 1) {
            // The common case, kept quick: one form of the call, whose finite
            // numbers (ints in range) and texts pass without a further look.
            var types = overloads[0].types, count = types.length;
            var codes = types.map(function (type) {
                if (type === "int") return 2;
                if (numbers.indexOf(type) >= 0) return 1;
                return type === "QString" ? 3 : 4;
            });
            target[name] = function () {
                pulse();
                if (arguments.length === count) {
                    for (var k = 0; k < count; ++k) {
                        var v = arguments[k], c = codes[k];
                        if (c === 2 ? typeof v === "number" && v >= -2147483648 && v <= 2147483647
                                    : c === 1 ? typeof v === "number" && v - v === 0
                                              : c === 3 && typeof v === "string" && v.indexOf("\0") < 0)
                            continue;
                        if (misfit(types[k], v) !== "") {
                            refuse(problem(name, overloads, arguments));
                            return answer;
                        }
                    }
                } else if (arguments.length > count) {
                    // More than it takes: refused, naming a misfit among those it takes first.
                    refuse(problem(name, overloads, arguments));
                    return answer;
                }
                return method.apply(source, arguments);
            };
            return;
        }
        target[name] = function () {
            pulse();
            var why = problem(name, overloads, arguments);
            if (why !== "") { refuse(why); return answer; }
            return method.apply(source, arguments);
        };
    });
    properties.forEach(function (name) {
        var p = propertyTypes[name];
        Object.defineProperty(target, name, {
            get: function () { return source[name]; },
            set: function (value) {
                if (!p.writable) { refuse("// " + name + " can not be set - nothing was done."); return; }
                var lacks = misfit(p.type, value);
                if (lacks !== "") {
                    refuse("// " + name + " must be " + lacks + ", not " + given(value) + " - nothing was done.");
                    return;
                }
                if (p.type === "QString") writeText(source, name, value);
                else source[name] = value;
            },
            configurable: true, enumerable: true });
    });
}))";

// The call in every loop's condition (instrumentLoops): every 1000th pass
// lets events run (at most every 50 ms), so "Stop Running Script" reaches a
// loop that makes no call of the program. Answers true.
const char* const kLoopTick = R"((function (pulse) {
    var passes = 0;
    Object.defineProperty(globalThis, "__cxznLoopTick", { enumerable: false, configurable: false, writable: false,
        value: function () { if (++passes >= 1000) { passes = 0; pulse(); } return true; } });
}))";
const char* const kLoopTickName = "__cxznLoopTick";

// Lets events run at most every 50 ms; Date.now() keeps the check cheap.
const char* const kPulse = R"((function (runEvents) {
    var last = Date.now();
    return function () {
        var now = Date.now();
        if (now - last >= 50) { last = now; runEvents(); }
    };
}))";

// Calls a function by an evaluation of kRunCall, so that the engine tells
// where a thrown value was thrown (also a text, which carries no place):
// set() takes the function and its arguments, run() calls it and answers
// `done` (anything else is the thrown value), value() hands the result over.
const char* const kRunner = R"((function () {
    var f, args, value, done = {};
    var run = function () {
        var g = f, a = args;
        f = args = undefined;
        value = g.apply(undefined, a);
        return done;
    };
    Object.defineProperty(globalThis, "__cxznRunCall", { enumerable: false, configurable: false, writable: false,
                                                         value: run });
    return { set: function (g, a) { f = g; args = a; },
             value: function () { var v = value; value = undefined; return v; },
             done: done };
}))";
const char* const kRunCall = "__cxznRunCall()";

// Notes what a name holds for a script's own global code, let, const and
// class bindings too (they are the script's alone, not the global object's):
// each script's text ends with a call of it (kNoteEpilogue).
const char* const kNoteGlobal = R"((function (noted) {
    Object.defineProperty(globalThis, "__cxznNoteGlobal", { enumerable: false, configurable: false, writable: false,
        value: function (name, value) { noted[name] = value; } });
}))";
const char* const kNoteEpilogue = "\n;if (typeof %1 !== \"undefined\") __cxznNoteGlobal(\"%1\", %1);\n";

// What kind of value a name holds, from builtins taken before any script
// runs: "function", "generator", "class", "none" (undefined) or its type.
const char* const kKindOf = R"((function () {
    var proto = Object.getPrototypeOf, own = Object.getOwnPropertyDescriptor, generator = proto(function* () {});
    return function (f) {
        if (f === undefined) return "none";
        if (typeof f !== "function") return f === null ? "null" : typeof f;
        if (proto(f) === generator) return "generator";
        var p = own(f, "prototype");
        return p !== undefined && p.writable === false ? "class" : "function";
    };
})())";

// What reading a global throws ("Error: ..."), empty when the read does not.
const char* const kThrownOnRead = R"((function (name) {
    try { void globalThis[name]; return ""; } catch (e) { return String(e); }
}))";

QString overlongListMessage(const ScriptScan& scan)
{
    return QStringLiteral("the lists open here (arrays, objects, a call's arguments) hold more than %1 items, more "
                          "than the script engine can hold %2 - the script is not run; read such data from a file "
                          "(File.read)")
        .arg(scan.overlongListLimit)
        .arg(scan.overlongListLimit == kFunctionListItemLimit ? QStringLiteral("in a function")
                                                              : QStringLiteral("in a script's top-level code"));
}

// Parameter types and names of every script-visible method, by name (one
// entry per overload), for the argument check of kCopyMembers.
QJSValue methodSignatures(QJSEngine& engine, const QMetaObject* meta)
{
    QJSValue all = engine.newObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.access() != QMetaMethod::Public)
            continue;
        if (m.methodType() != QMetaMethod::Slot && m.methodType() != QMetaMethod::Method)
            continue;
        const QString name = QString::fromLatin1(m.name());
        QJSValue list = all.property(name);
        if (!list.isArray()) {
            list = engine.newArray();
            all.setProperty(name, list);
        }
        QJSValue types = engine.newArray(static_cast<uint>(m.parameterCount()));
        QJSValue names = engine.newArray(static_cast<uint>(m.parameterCount()));
        const QList<QByteArray> parameterNames = m.parameterNames();
        for (int k = 0; k < m.parameterCount(); ++k) {
            types.setProperty(static_cast<quint32>(k), QString::fromLatin1(m.parameterTypeName(k)));
            names.setProperty(static_cast<quint32>(k), k < parameterNames.size()
                                                           ? QString::fromLatin1(parameterNames[k])
                                                           : QString::number(k + 1));
        }
        QJSValue entry = engine.newObject();
        entry.setProperty(QStringLiteral("types"), types);
        entry.setProperty(QStringLiteral("names"), names);
        entry.setProperty(QStringLiteral("result"), QString::fromLatin1(m.typeName()));
        list.setProperty(list.property(QStringLiteral("length")).toUInt(), entry);
    }
    return all;
}

// Type and writability of every property of a call object's class, by name.
QJSValue propertyTypes(QJSEngine& engine, const QMetaObject* meta)
{
    QJSValue all = engine.newObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        QJSValue entry = engine.newObject();
        entry.setProperty(QStringLiteral("type"), QString::fromLatin1(p.typeName()));
        entry.setProperty(QStringLiteral("writable"), p.isWritable());
        all.setProperty(QString::fromLatin1(p.name()), entry);
    }
    return all;
}

// Script-visible slots, invokables and properties of a call object's class.
void publishedMembers(const QMetaObject* meta, QStringList& methods, QStringList& properties)
{
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.access() != QMetaMethod::Public)
            continue;
        if (m.methodType() != QMetaMethod::Slot && m.methodType() != QMetaMethod::Method)
            continue;
        const QString name = QString::fromLatin1(m.name());
        if (!methods.contains(name))
            methods.append(name);
    }
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        properties.append(QString::fromLatin1(meta->property(i).name()));
}

QJSValue stringArray(QJSEngine& engine, const QStringList& list)
{
    QJSValue array = engine.newArray(static_cast<uint>(list.size()));
    for (int i = 0; i < list.size(); ++i)
        array.setProperty(static_cast<quint32>(i), list[i]);
    return array;
}

// Right before an engine is made: its stack fits the process's limits, and
// the log says when it is smaller for that.
void logStackFit()
{
    if (const QString line = fitScriptEngineStack(); !line.isEmpty())
        appendLogLine(line);
}

// Every runtime of the process, for a stop from another thread; never
// freed, since a signal's watcher may ask while the process exits.
QBasicMutex g_runtimesMutex;
// Some runtime released objects since its last collection.
std::atomic<bool> g_releaseDue{false};
std::vector<ScriptRuntime*>& runtimes()
{
    static auto* all = new std::vector<ScriptRuntime*>;
    return *all;
}

}  // namespace

std::pair<QString, int> firstThrowFrame(const QStringList& trace)
{
    // "function:line:column:file"; the program's own frames have no file.
    for (const QString& frame : trace) {
        const QString file = scriptNameFromFileName(frame.section(QLatin1Char(':'), 3));
        if (!file.isEmpty())
            return {file, frame.section(QLatin1Char(':'), 1, 1).toInt()};
    }
    return {};
}

std::pair<QString, int> firstScriptFrame(const QString& stack)
{
    // The program's own code (the member wrappers, the utilities) is
    // evaluated without a file name, so its frames are passed over.
    static const QRegularExpression frame(QStringLiteral("@(.*):(\\d+)$"));
    for (const QString& line : stack.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = frame.match(line);
        const QString file = m.hasMatch() ? scriptNameFromFileName(m.captured(1)) : QString();
        if (!file.isEmpty())
            return {file, m.captured(2).toInt()};
    }
    return {};
}

QString scriptNameFromFileName(const QString& fileName)
{
    QString name = fileName;
    if (name.startsWith(QLatin1String("file://")))
        name.remove(0, 7);
    else if (name.startsWith(QLatin1String("file:")))
        name.remove(0, 5);
    return name;
}

ScriptEventPulse::ScriptEventPulse(QObject* parent) : QObject(parent) {}

void ScriptEventPulse::runEvents()
{
    scriptEventPulse();
}

void ScriptEventPulse::refuse(const QString& line)
{
    appendLogLine(line);
}

void ScriptEventPulse::writeText(QObject* object, const QString& property, const QString& value)
{
    if (value.contains(QChar(0))) {
        appendLogLine(nulInNameLine(property, value));
        return;
    }
    if (object)
        object->setProperty(property.toLatin1().constData(), value);
}

void scriptEventPulse()
{
    static QElapsedTimer sinceEvents;
    if (!isScriptRunning())
        return;
    // Documents closed since the last call: their script objects go now.
    if (g_releaseDue.exchange(false)) {
        QMutexLocker lock(&g_runtimesMutex);
        const std::vector<ScriptRuntime*> all = runtimes();
        lock.unlock();
        for (ScriptRuntime* runtime : all)
            runtime->collectReleased();
    }
    if (sinceEvents.isValid() && sinceEvents.elapsed() < 50)
        return;
    sinceEvents.start();
    // Directly, not through the feedback sink: the runtime's own responsiveness,
    // also under a recording sink.
    QCoreApplication::processEvents();
}

ScriptRuntime::ScriptRuntime(QObject* parent)
    : QObject(parent), m_eventPulse(std::make_unique<ScriptEventPulse>()),
      m_utilities(std::make_unique<ScriptUtilities>())
{
    m_utilities->setStopCheck([this] { return m_stopRequested.load(); });
    QMutexLocker lock(&g_runtimesMutex);
    runtimes().push_back(this);
}

ScriptRuntime::~ScriptRuntime()
{
    {
        QMutexLocker lock(&g_runtimesMutex);
        std::vector<ScriptRuntime*>& all = runtimes();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    m_wrappers.clear();
    m_copyMembers = QJSValue();
    m_runner = QJSValue();
    m_runnerDone = QJSValue();
    m_pulse = QJSValue();
    m_refuse = QJSValue();
    m_writeText = QJSValue();
    m_noted = QJSValue();
    m_kindOf = QJSValue();
    QMutexLocker lock(&m_engineMutex);
    forgetScriptEngine(m_engine.get());
    m_engine.reset();
}

QJSEngine* ScriptRuntime::engine()
{
    if (!m_engine)
        makeEngine();
    return m_engine.get();
}

void ScriptRuntime::makeEngine()
{
    m_wrappers.clear();
    m_copyMembers = QJSValue();
    m_runner = QJSValue();
    m_runnerDone = QJSValue();
    m_pulse = QJSValue();
    m_refuse = QJSValue();
    m_writeText = QJSValue();
    m_noted = QJSValue();
    m_kindOf = QJSValue();
    logStackFit();
    auto engine = std::make_unique<QJSEngine>();
    engine->installExtensions(QJSEngine::ConsoleExtension);  // console.* and print()
    QJSValue global = engine->globalObject();
    global.setProperty(QStringLiteral("globalThis"), global);  // the engine of Qt 6.4 lacks it
    engine->evaluate(QStringLiteral("globalThis.debug = function () { console.debug.apply(console, arguments); };"));
    m_copyMembers = engine->evaluate(QString::fromLatin1(kCopyMembers));
    m_runner = engine->evaluate(QString::fromLatin1(kRunner)).call();
    m_runnerDone = m_runner.property(QStringLiteral("done"));
    QJSEngine::setObjectOwnership(m_eventPulse.get(), QJSEngine::CppOwnership);
    const QJSValue pulseObject = engine->newQObject(m_eventPulse.get());
    m_pulse = engine->evaluate(QString::fromLatin1(kPulse)).call({pulseObject.property(QStringLiteral("runEvents"))});
    m_refuse = pulseObject.property(QStringLiteral("refuse"));
    m_writeText = pulseObject.property(QStringLiteral("writeText"));
    engine->evaluate(QString::fromLatin1(kLoopTick)).call({m_pulse});
    m_noted = engine->newObject();
    engine->evaluate(QString::fromLatin1(kNoteGlobal)).call({m_noted});
    m_kindOf = engine->evaluate(QString::fromLatin1(kKindOf));
    m_utilities->install(*engine);
    {
        QMutexLocker lock(&m_engineMutex);
        forgetScriptEngine(m_engine.get());
        m_engine = std::move(engine);
        noteScriptEngine(m_engine.get());
    }
    for (const Published& p : m_published) {
        if (!p.object)
            continue;
        QJSValue value = wrap(p.object);
        if (p.global)
            m_engine->globalObject().setProperty(p.name, value);
    }
}

QJSValue ScriptRuntime::wrap(QObject* object)
{
    for (const auto& [known, value] : m_wrappers) {
        if (known == object)
            return value;
    }
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    QJSValue value = m_engine->newQObject(object);
    for (QObject* child : object->children()) {
        if (!qobject_cast<DocumentScriptCalls*>(child) && !qobject_cast<ApplicationScriptCalls*>(child))
            continue;
        QStringList methods;
        QStringList properties;
        publishedMembers(child->metaObject(), methods, properties);
        QJSEngine::setObjectOwnership(child, QJSEngine::CppOwnership);
        m_copyMembers.call({value, m_engine->newQObject(child), stringArray(*m_engine, methods),
                            stringArray(*m_engine, properties), m_pulse, methodSignatures(*m_engine, child->metaObject()),
                            m_refuse, propertyTypes(*m_engine, child->metaObject()), m_writeText});
    }
    m_wrappers.emplace_back(QPointer<QObject>(object), value);
    return value;
}

void ScriptRuntime::publishObject(const QString& name, QObject* object)
{
    if (!object)
        return;
    m_published.push_back({name, QPointer<QObject>(object), true});
    if (m_engine)
        m_engine->globalObject().setProperty(name, wrap(object));
}

void ScriptRuntime::unpublishObject(QObject* object)
{
    for (Published& p : m_published) {
        if (p.object != object || !p.global)
            continue;
        p.global = false;
        if (m_engine) {
            QJSValue global = m_engine->globalObject();
            if (global.property(p.name).toQObject() == object)
                global.deleteProperty(p.name);
        }
    }
}

void ScriptRuntime::forgetObject(QObject* object)
{
    if (!object)
        return;
    unpublishObject(object);
    const auto gone = [object](const QPointer<QObject>& p) { return !p || p == object; };
    m_published.erase(std::remove_if(m_published.begin(), m_published.end(),
                                     [&](const Published& p) { return gone(p.object); }),
                      m_published.end());
    m_wrappers.erase(std::remove_if(m_wrappers.begin(), m_wrappers.end(),
                                    [&](const auto& entry) { return gone(entry.first); }),
                     m_wrappers.end());
}

void ScriptRuntime::releaseObject(QObject* object)
{
    if (!object)
        return;
    forgetObject(object);
    QJSEngine::setObjectOwnership(object, QJSEngine::JavaScriptOwnership);
    if (!m_engine)
        return;
    m_released.emplace_back(object);
    g_releaseDue = true;
    if (!m_collectDue) {
        m_collectDue = true;
        QTimer::singleShot(0, this, &ScriptRuntime::collectReleased);   // when no script makes a call first
    }
}

void ScriptRuntime::collectReleased()
{
    if (!m_collectDue)
        return;
    m_collectDue = false;
    m_released.erase(std::remove_if(m_released.begin(), m_released.end(), [](const QPointer<QObject>& p) { return !p; }),
                     m_released.end());
    if (!m_engine || m_released.empty())
        return;
    // The engine hands what it lets go to deleteLater, which a running
    // script's own events would not reach before the script has ended.
    m_engine->collectGarbage();
    for (const QPointer<QObject>& object : std::as_const(m_released))
        if (object)
            QCoreApplication::sendPostedEvents(object, QEvent::DeferredDelete);
    m_released.erase(std::remove_if(m_released.begin(), m_released.end(), [](const QPointer<QObject>& p) { return !p; }),
                     m_released.end());
}

std::vector<ScriptFunction> ScriptRuntime::functions() const
{
    std::vector<ScriptFunction> all;
    for (const ScriptSource& s : m_project.scripts()) {
        for (ScriptFunction& f : scanScriptFunctions(s.code))
            all.push_back(std::move(f));
    }
    QHash<QString, std::size_t> last;
    for (std::size_t i = 0; i < all.size(); ++i)
        last[all[i].name] = i;
    std::vector<ScriptFunction> unique;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (last.value(all[i].name) == i)
            unique.push_back(std::move(all[i]));
    }
    return unique;
}

QStringList ScriptRuntime::functionSignatures() const
{
    QStringList out;
    for (const ScriptFunction& f : functions())
        out.append(f.signature());
    return out;
}

QStringList ScriptRuntime::functionNames() const
{
    QStringList out;
    for (const ScriptFunction& f : functions())
        out.append(f.name);
    return out;
}

bool ScriptRuntime::checkSyntax()
{
    bool ok = true;
    for (const ScriptSource& s : m_project.scripts()) {
        const ScriptScan scan = scanScript(s.code);
        if (scan.unbalancedCloseLine > 0) {
            // Never handed to the engine: the wrapper below could be closed early.
            emit error(QStringLiteral("SyntaxError: Unexpected closing bracket"), s.name, scan.unbalancedCloseLine);
            ok = false;
            continue;
        }
        if (scan.overlongListLine > 0) {
            emit error(overlongListMessage(scan), s.name, scan.overlongListLine);
            ok = false;
            continue;
        }
        // A function expression that is never called: parsed, not run. The
        // prefix stays on the first line so line numbers match.
        const QJSValue r = engine()->evaluate(
            QStringLiteral("(function () {") + scriptTextForEngine(s.code) + QStringLiteral("\n})"), s.name, 1);
        if (r.isError()) {
            reportError(r);
            ok = false;
        }
    }
    return ok;
}

bool ScriptRuntime::unreadableScriptNames(const QString& name) const
{
    for (const ScriptSource& s : m_project.scripts()) {
        // Named as an identifier: not in a comment, a text or another name.
        if (scanNameUses(s.code, name).empty())
            continue;
        if (scanScript(s.code).unreadableLine > 0)
            return true;
        // Parsed as a function expression in an engine of its own: nothing runs.
        logStackFit();
        QJSEngine probe;
        const QJSValue r = probe.evaluate(
            QStringLiteral("(function () {") + scriptTextForEngine(s.code) + QStringLiteral("\n})"), s.name, 1);
        if (r.isError() && r.errorType() == QJSValue::SyntaxError)
            return true;
    }
    return false;
}

void ScriptRuntime::evaluateProject()
{
    if (isScriptRunning())
        return;  // never mid-run; the next call evaluates
    makeEngine();
    {
        ScriptFeedbackScope boxesToLog;
        ScriptRunScope run;
        m_engine->setInterrupted(false);
        m_stopRequested = false;
        m_stopPlace = {};
        clearStopCause();
        QString epilogue;
        for (const QString& name : std::as_const(m_notedNames))
            epilogue += QString::fromLatin1(kNoteEpilogue).arg(name);
        for (const ScriptSource& s : m_project.scripts()) {
            // A list longer than the engine holds would end the program.
            if (const ScriptScan scan = scanScript(s.code); scan.overlongListLine > 0) {
                emit error(overlongListMessage(scan), s.name, scan.overlongListLine);
                continue;
            }
            // Loops let a stop through; should the changed text not parse
            // (nothing of it ran then), the script runs as written. A trace
            // tells that something was thrown, and where.
            QStringList trace;
            const QString code = scriptTextForEngine(s.code);
            QJSValue r = m_engine->evaluate(instrumentLoops(code, QString::fromLatin1(kLoopTickName)) + epilogue,
                                            s.name, 1, &trace);
            if (r.isError() && r.errorType() == QJSValue::SyntaxError)
                r = m_engine->evaluate(code + epilogue, s.name, 1, &trace);
            if (r.isError() || !trace.isEmpty())
                reportError(r, trace);
        }
        m_evaluatedRevision = m_project.revision();
        m_evaluated = true;
    }
    finishRun();
    emit projectEvaluated();
}

bool ScriptRuntime::isCallable(const QString& name, int* parameters)
{
    if (!m_engine)
        return false;
    const QJSValue f = globalCodeValue(name);
    if (!f.isCallable())
        return false;
    if (parameters)
        *parameters = f.property(QStringLiteral("length")).toInt();
    return true;
}

void ScriptRuntime::noteGlobalCodeValue(const QString& name)
{
    if (!m_notedNames.contains(name))
        m_notedNames.append(name);
}

QJSValue ScriptRuntime::globalCodeValue(const QString& name)
{
    if (!m_engine)
        return QJSValue();
    const QJSValue global = m_engine->globalObject().property(name);
    if (!global.isUndefined() || m_noted.isUndefined())
        return global;
    return m_noted.property(name);
}

QString ScriptRuntime::globalCodeKind(const QString& name)
{
    if (!m_engine || !m_kindOf.isCallable())
        return QStringLiteral("none");
    // A getter that throws: what it throws, not the error's type.
    const QJSValue thrown = m_engine->evaluate(QString::fromLatin1(kThrownOnRead)).call({name});
    if (thrown.isString() && !thrown.toString().isEmpty())
        return QStringLiteral("throws:") + thrown.toString();
    return m_kindOf.call({globalCodeValue(name)}).toString();
}

std::pair<QString, int> ScriptRuntime::definitionPlace(const QString& name) const
{
    std::pair<QString, int> place;
    for (const ScriptSource& s : m_project.scripts()) {
        for (const ScriptNameUse& use : scanNameUses(s.code, name)) {
            if (use.inFunction)
                continue;
            if (use.declares() || place.first.isEmpty())
                place = {s.name, use.line};
        }
    }
    return place;
}

QJSValue ScriptRuntime::callFunction(const QString& name, const QJSValueList& args)
{
    if (!isScriptRunning() && (!m_evaluated || m_evaluatedRevision != m_project.revision()))
        evaluateProject();
    QJSValue result;
    {
        ScriptFeedbackScope boxesToLog;
        ScriptRunScope run;
        if (g_ScriptRunningDepth == 1) {
            engine()->setInterrupted(false);
            m_stopRequested = false;
            m_stopPlace = {};
            clearStopCause();
        }
        engine();
        const QJSValue f = globalCodeValue(name);
        if (!f.isCallable()) {
            emit error(QStringLiteral("ReferenceError: %1 is not defined").arg(name), QString(), 0);
        } else {
            QJSValue array = m_engine->newArray(static_cast<uint>(args.size()));
            for (int i = 0; i < args.size(); ++i)
                array.setProperty(static_cast<quint32>(i), args[i]);
            m_runner.property(QStringLiteral("set")).call({f, array});
            QStringList trace;
            const QJSValue out = m_engine->evaluate(QString::fromLatin1(kRunCall), QString(), 1, &trace);
            if (out.strictlyEquals(m_runnerDone))
                result = m_runner.property(QStringLiteral("value")).call();
            else
                reportError(out, trace, [&] { return definitionPlace(name); });
        }
    }
    finishRun();
    return result;
}

void ScriptRuntime::interrupt()
{
    // Stopped from the script's own thread (a click let through by one of its
    // calls): note the innermost script line first, the engine's own error
    // names no place.
    if (QThread::currentThread() == thread()) {
        if (!isScriptRunning() || !m_engine)
            return;   // nothing to stop
        m_stopPlace = innermostScriptPlace();
    }
    QMutexLocker lock(&m_engineMutex);
    if (m_engine) {
        m_stopRequested = true;   // cleared when the next outermost run starts
        m_engine->setInterrupted(true);
    }
}

void ScriptRuntime::interruptFor(const QString& cause)
{
    if (!isScriptRunning())
        return;
    {
        QMutexLocker lock(&m_engineMutex);
        m_stopCause = cause;
    }
    interrupt();
}

void ScriptRuntime::interruptAllFor(const QString& cause)
{
    QMutexLocker all(&g_runtimesMutex);
    for (ScriptRuntime* runtime : runtimes()) {
        QMutexLocker lock(&runtime->m_engineMutex);
        if (!runtime->m_engine)
            continue;
        runtime->m_stopCause = cause;
        runtime->m_stopRequested = true;
        runtime->m_engine->setInterrupted(true);
    }
}

void ScriptRuntime::clearStopCause()
{
    QMutexLocker lock(&m_engineMutex);
    m_stopCause.clear();
}

std::pair<QString, int> ScriptRuntime::innermostScriptPlace()
{
    return firstScriptFrame(m_engine->evaluate(QStringLiteral("(new Error()).stack")).toString());
}

void ScriptRuntime::reportError(const QJSValue& errorValue, const QStringList& trace,
                                const std::function<std::pair<QString, int>()>& calledFrom)
{
    const QString message = errorValue.toString();
    int line = 0;
    QString script;
    if (errorValue.isObject()) {
        line = errorValue.property(QStringLiteral("lineNumber")).toInt();
        const QJSValue fileName = errorValue.property(QStringLiteral("fileName"));
        if (fileName.isString())
            script = scriptNameFromFileName(fileName.toString());
        if (script.isEmpty()) {
            // Raised inside the program's own wrapper of a call: the place is
            // the script line that made the call.
            const auto [file, at] = firstScriptFrame(errorValue.property(QStringLiteral("stack")).toString());
            if (!file.isEmpty()) {
                script = file;
                line = at;
            }
        }
    }
    if (script.isEmpty()) {
        // A thrown value that is no error (a text, a number): where it was thrown.
        const auto [file, at] = firstThrowFrame(trace);
        if (!file.isEmpty()) {
            script = file;
            line = at;
        }
    }
    if (script.isEmpty() && calledFrom) {
        // Thrown by the call itself (the program's own runner): the place is
        // where the script made what was called.
        const auto [file, at] = calledFrom();
        if (!file.isEmpty()) {
            script = file;
            line = at;
        }
    }
    if (m_stopRequested) {
        if (!m_stopPlace.first.isEmpty()) {
            script = m_stopPlace.first;
            line = m_stopPlace.second;
        }
        QString by;
        {
            QMutexLocker lock(&m_engineMutex);
            by = m_stopCause.isEmpty() ? QStringLiteral("the user") : m_stopCause;
        }
        appendLogLine(script.isEmpty() ? QStringLiteral("// Script stopped by %1.").arg(by)
                                       : QStringLiteral("// Script stopped by %1 in \"%2\", line %3.")
                                             .arg(by, script)
                                             .arg(line));
    }
    emit error(message, script, line);
}

void ScriptRuntime::finishRun()
{
    if (g_ScriptRunningDepth == 0)
        emit outermostScriptFinished();
}
