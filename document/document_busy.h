#pragma once
// Documents that a long operation works on and that must not close until it
// ends (events run inside the operation's loops). The window's close
// question refuses while the document is busy.
//
//   DocumentBusyScope busy(doc);   // for the operation's lifetime

#include <QHash>

class CerebrixZnDoc;

inline QHash<const CerebrixZnDoc*, int> g_BusyDocuments;

inline bool isDocumentBusy(const CerebrixZnDoc* doc)
{
    return doc && g_BusyDocuments.value(doc, 0) > 0;
}

class DocumentBusyScope
{
public:
    explicit DocumentBusyScope(const CerebrixZnDoc* doc) : m_doc(doc) { ++g_BusyDocuments[m_doc]; }
    ~DocumentBusyScope()
    {
        if (--g_BusyDocuments[m_doc] <= 0)
            g_BusyDocuments.remove(m_doc);
    }
    DocumentBusyScope(const DocumentBusyScope&) = delete;
    DocumentBusyScope& operator=(const DocumentBusyScope&) = delete;

private:
    const CerebrixZnDoc* m_doc;
};
