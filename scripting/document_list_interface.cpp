#include "scripting/document_list_interface.h"

#include "scripting/document_interface.h"
#include "scripting/script_calls.h"

namespace {

// The script face of the list, copied onto "DocumentList" with the argument
// check of every call (a call object of the application's kind).
class DocumentListScriptCalls : public ApplicationScriptCalls
{
    Q_OBJECT
    Q_PROPERTY(int Count READ count)

public:
    explicit DocumentListScriptCalls(DocumentListInterface* list) : m_list(list) { setParent(list); }
    int count() const { return m_list->count(); }

public slots:
    DocumentInterface* Item(int index) const { return m_list->item(index); }

private:
    DocumentListInterface* m_list;
};

}  // namespace

DocumentListInterface::DocumentListInterface(QObject* parent) : QObject(parent)
{
    new DocumentListScriptCalls(this);
}

void DocumentListInterface::append(DocumentInterface* document)
{
    m_documents.append(document);
}

DocumentInterface* DocumentListInterface::item(int index) const
{
    if (index < 0 || index >= m_documents.size())
        return nullptr;
    return m_documents[index].data();
}

#include "document_list_interface.moc"
