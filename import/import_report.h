#pragma once
// What a scanner reader or loader has to tell the user when it fails: the
// message and the kind of box. The pure readers fill it; the document
// operation that called them shows it once. An empty text is a silent failure.
//
//   ImportReport report;
//   if (!readDicomHeader(name, hdr, nullptr, 0, report)) { showImportReport(report); return false; }

#include "foundation/feedback.h"

#include <QString>

struct ImportReport {
    MessageKind kind = MessageKind::Warning;
    QString text;

    bool fail(MessageKind k, const QString& message)
    {
        kind = k;
        text = message;
        return false;
    }
    bool warn(const QString& message) { return fail(MessageKind::Warning, message); }
};

// Shows the report in its box; nothing for an empty text.
void showImportReport(const ImportReport& report);
