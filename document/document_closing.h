#pragma once
// A document whose window was closed while a command still held it: it lives
// until that command has returned, but no script call reaches it any more.
//
//   markDocumentClosedUnderCommand(doc);            // its window closed, deleted later
//   if (isDocumentClosedUnderCommand(doc)) return;  // as if it were gone

#include <QObject>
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
