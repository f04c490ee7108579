#pragma once

// Script calls of an operation live in the operation's own folder: a small
// QObject whose public slots (or Q_INVOKABLE methods) and Q_PROPERTYs are
// the calls. Registered once at start-up, the script binder makes one such
// object per script object and copies its members onto it, so a script sees
// them as members of "CerebrixZn" or of every document object (run_1_vmr).
// A call that is not built yet is simply absent.
//
//   class SmoothingScriptCalls : public DocumentScriptCalls {
//       Q_OBJECT
//   public slots:
//       bool LinearTrendRemoval() { auto* doc = documentOfType({DocumentKind::FMR}); return doc && ...; }
//   };
//   [[maybe_unused]] const bool kSmoothingCalls = registerDocumentScriptCalls<SmoothingScriptCalls>();
//
// The program and the GUI tests take cxzn_gui whole (every object, or the
// shared library), so a registrar survives the linking when its file joins
// cxzn_gui (name it xxx_script_calls.cpp and add it to cxzn_gui in the
// folder's CMakeLists.txt).

#include "document/document_kind.h"
#include "scripting/script_call_object.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

class CerebrixZnDoc;

// Base of the per-document call objects. The document is held weakly: once
// it is gone, document() is null and a call answers as for a wrong type.
class DocumentScriptCalls : public ScriptCallObject
{
    Q_OBJECT

public:
    explicit DocumentScriptCalls(QObject* parent = nullptr);

    void setDocument(CerebrixZnDoc* doc);
    // The document, or null once it is gone.
    CerebrixZnDoc* document() const;
    // The document when its type extension is one of types (DocumentKind::VMR,
    // ".fmr", ...; any letter case), else null.
    CerebrixZnDoc* documentOfType(std::initializer_list<QLatin1String> types) const;
    CerebrixZnDoc* documentOfType(std::initializer_list<const char*> types) const;
    // The document's type extension, or empty once it is gone.
    QString documentType() const;

private:
    QPointer<QObject> m_document;
};

// Base of the call objects of the application object "CerebrixZn".
class ApplicationScriptCalls : public ScriptCallObject
{
    Q_OBJECT

public:
    explicit ApplicationScriptCalls(QObject* parent = nullptr);
};

struct ScriptCallsRegistry {
    std::vector<std::function<DocumentScriptCalls*()>> document;
    std::vector<std::function<ApplicationScriptCalls*()>> application;
};

// The one registry of the process.
ScriptCallsRegistry& scriptCallsRegistry();

template <class T>
bool registerDocumentScriptCalls()
{
    static_assert(std::is_base_of_v<DocumentScriptCalls, T>, "document calls derive from DocumentScriptCalls");
    scriptCallsRegistry().document.push_back([] { return new T; });
    return true;
}

template <class T>
bool registerApplicationScriptCalls()
{
    static_assert(std::is_base_of_v<ApplicationScriptCalls, T>,
                  "application calls derive from ApplicationScriptCalls");
    scriptCallsRegistry().application.push_back([] { return new T; });
    return true;
}
