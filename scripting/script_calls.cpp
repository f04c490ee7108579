/*
 * Finds the document a script call works on and keeps the factories from which call objects are
 * made. Each lookup, by type or not, goes through document(), so one check there decides whether
 * scripts still see the document. Once it is gone, the lookups answer null or an empty type.
 */
#include "scripting/script_calls.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_closing.h"
#include "document/document_kind.h"

DocumentScriptCalls::DocumentScriptCalls(QObject* parent) : ScriptCallObject(parent) {}

void DocumentScriptCalls::setDocument(CerebrixZnDoc* doc)
{
    m_document = doc;
}

CerebrixZnDoc* DocumentScriptCalls::document() const
{
    // A document whose window closed under a running command is gone for scripts.
    if (isDocumentClosedUnderCommand(m_document.data()))
        return nullptr;
    // The cast holds because setDocument() is the only writer of m_document and takes a
    // CerebrixZnDoc.
    return static_cast<CerebrixZnDoc*>(m_document.data());
}

CerebrixZnDoc* DocumentScriptCalls::documentOfType(std::initializer_list<QLatin1String> types) const
{
    CerebrixZnDoc* doc = document();
    if (!doc)
        return nullptr;
    for (QLatin1String type : types) {
        if (isDocumentKind(doc->TypeExtension, type))
            return doc;
    }
    return nullptr;
}

CerebrixZnDoc* DocumentScriptCalls::documentOfType(std::initializer_list<const char*> types) const
{
    CerebrixZnDoc* doc = document();
    if (!doc)
        return nullptr;
    for (const char* type : types) {
        if (isDocumentKind(doc->TypeExtension, QLatin1String(type)))
            return doc;
    }
    return nullptr;
}

QString DocumentScriptCalls::documentType() const
{
    const CerebrixZnDoc* doc = document();
    return doc ? doc->TypeExtension : QString();
}

ApplicationScriptCalls::ApplicationScriptCalls(QObject* parent) : ScriptCallObject(parent) {}

ScriptCallsRegistry& scriptCallsRegistry()
{
    // Built on the first call, so registrars that run before main() find it ready in whatever
    // order their files start.
    static ScriptCallsRegistry registry;
    return registry;
}
