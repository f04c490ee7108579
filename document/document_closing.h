#pragma once
// The rules this mechanism keeps, and what it does not see: foundation/README.md.
//
// A document whose window was closed while a hold was live or a nested loop
// ran: it lives until they have ended, but no script call, store entry or
// handler reaches it any more.
//
//   markDocumentClosedUnderCommand(doc);            // its window closed, deleted later
//   if (isDocumentClosedUnderCommand(doc)) return;  // as if it were gone
//
//   const QPointer<CerebrixZnDoc> guard(doc);       // a handler, before its question or chooser
//   if (!staysOpen(guard)) return;                   // after it

#include <QObject>
#include <QPointer>
#include <QVariant>

inline constexpr char kClosedUnderCommandProperty[] = "cxznClosedUnderCommand";

inline void markDocumentClosedUnderCommand(QObject* doc)
{
    if (doc)
        doc->setProperty(kClosedUnderCommandProperty, true);
}

inline bool isDocumentClosedUnderCommand(const QObject* doc)
{
    return doc && doc->property(kClosedUnderCommandProperty).toBool();
}

// True while the guarded document lives and its window has not closed.
template <typename Document>
bool staysOpen(const QPointer<Document>& doc)
{
    return doc && !isDocumentClosedUnderCommand(doc.data());
}
