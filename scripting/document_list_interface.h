#pragma once

// The script document list "DocumentList" (also CerebrixZn.Documents): every
// document script object in the order they were made. It only grows; the
// objects belong to the application script object.
//
//   for (var i = 0; i < DocumentList.Count; ++i) print(DocumentList.Item(i).DimX);

#include "scripting/document_interface.h"

#include <QList>
#include <QObject>
#include <QPointer>


class DocumentListInterface : public QObject
{
    Q_OBJECT

public:
    explicit DocumentListInterface(QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_documents.size()); }
    void append(DocumentInterface* document);
    DocumentInterface* item(int index) const;
    // What scripts reach as Item(i) (and Count), through a call object whose
    // arguments are checked: null for an index below 0 or not below Count.
    DocumentInterface* Item(int index) const { return item(index); }

private:
    QList<QPointer<DocumentInterface>> m_documents;
};
