#pragma once
// Base of every object whose methods scripts call. A text that names
// something to the system (a file, a folder, a program or its words, an
// environment entry) must hold no NUL: the system would cut the name there
// and take another. Every call is checked here, in the program's own code,
// before its method runs, so nothing a script does to the language's
// builtins (String.prototype.indexOf, Array.prototype.map, ...) lets such a
// name through. A refused call does nothing, says so in the log and answers
// its type's empty value (false, null, "", nothing).
//
//   class FileCalls : public ScriptCallObject { Q_OBJECT  public slots: bool Remove(QString name); };

#include <QObject>
#include <QString>

class QMetaMethod;

class ScriptCallObject : public QObject
{
public:
    explicit ScriptCallObject(QObject* parent = nullptr);
    ~ScriptCallObject() override;
    ScriptCallObject(const ScriptCallObject&) = delete;
    ScriptCallObject& operator=(const ScriptCallObject&) = delete;

    // How many call objects exist now: each script object has one of every
    // registered kind, so this counts what the open documents (and anything
    // a closed one left) hold.
    static int liveCount();

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override;

    // The refusal's call and argument ("SaveAs: argument 1 (name)") when
    // `parameter` of `method` takes a name; empty when it takes any text.
    // Every text and every list of texts is a name unless a class says
    // otherwise.
    virtual QString nameArgument(const QMetaMethod& method, int parameter) const;
};

// The refusal line of a name holding a NUL, as the call's own check gives it.
QString nulInNameLine(const QString& argument, const QString& value);
