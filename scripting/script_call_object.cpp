/*
 * Checks the text arguments of calls arriving through Qt's meta-object system before the called
 * method runs. A NUL character in a QString or QStringList argument gets the call logged and
 * dropped, with its answer zeroed where needed; other calls pass on to QObject unchanged. A
 * counter shared by all instances tracks how many exist.
 */
#include "scripting/script_call_object.h"

#include "foundation/feedback.h"

#include <QMetaMethod>
#include <QStringList>

#include <atomic>
#include <cstring>

namespace {

std::atomic<int> g_liveCallObjects{0};

}  // namespace

ScriptCallObject::ScriptCallObject(QObject* parent) : QObject(parent)
{
    ++g_liveCallObjects;
}

ScriptCallObject::~ScriptCallObject()
{
    --g_liveCallObjects;
}

int ScriptCallObject::liveCount()
{
    return g_liveCallObjects.load();
}

QString nulInNameLine(const QString& argument, const QString& value)
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside the value stays as
    // text.
    return QStringLiteral("// %1 must be a text without a NUL character, not the text \"%2\" - nothing was done.")
        .arg(argument, QString(value).replace(QChar(0), QStringLiteral("\\0")));
}

int ScriptCallObject::qt_metacall(QMetaObject::Call call, int id, void** arguments)
{
    // Ids below QObject's own method count are its inherited signals and slots, which go through
    // unchecked.
    if (call == QMetaObject::InvokeMetaMethod && id >= QObject::staticMetaObject.methodCount()) {
        const QMetaMethod method = metaObject()->method(id);
        for (int k = 0; k < method.parameterCount(); ++k) {
            // Slot 0 is for the return value, so parameter k sits at k + 1.
            const void* value = arguments[k + 1];
            QString named;
            const int type = method.parameterType(k);
            if (type == QMetaType::QString) {
                const QString& text = *static_cast<const QString*>(value);
                if (text.contains(QChar(0)))
                    named = text;
            } else if (type == QMetaType::QStringList) {
                for (const QString& word : *static_cast<const QStringList*>(value))
                    if (word.contains(QChar(0))) {
                        named = word;
                        break;
                    }
            }
            if (named.isNull())
                continue;
            // An empty name exempts this parameter, and the loop goes on to the next.
            const QString argument = nameArgument(method, k);
            if (argument.isEmpty())
                continue;
            appendLogLine(nulInNameLine(argument, named));
            // The method does not run. Its answer is the type's empty value:
            // a plain one (bool, int, a pointer) is zeroed, an object (a text,
            // a list) is made empty by the caller already.
            const QMetaType answer = method.returnMetaType();
            if (arguments[0] && answer.isValid() && answer.id() != QMetaType::Void &&
                !(answer.flags() & QMetaType::NeedsConstruction))
                std::memset(arguments[0], 0, size_t(answer.sizeOf()));
            // The negative id tells the derived classes' generated qt_metacall that the call is
            // handled; otherwise they would still invoke the method.
            return -1;
        }
    }
    return QObject::qt_metacall(call, id, arguments);
}

QString ScriptCallObject::nameArgument(const QMetaMethod& method, int parameter) const
{
    const QList<QByteArray> names = method.parameterNames();
    // Parameters count from 1 in the text: parameter 0 of Item, named index, gives "Item: argument
    // 1 (index)".
    return QStringLiteral("%1: argument %2 (%3)")
        .arg(QString::fromLatin1(method.name()))
        .arg(parameter + 1)
        .arg(parameter < names.size() ? QString::fromLatin1(names[parameter]) : QString::number(parameter + 1));
}
