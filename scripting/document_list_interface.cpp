#include "scripting/document_list_interface.h"

#include "scripting/document_interface.h"

DocumentListInterface::DocumentListInterface(QObject* parent) : QObject(parent) {}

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
