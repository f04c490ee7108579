#pragma once
// Before a command puts other voxels over a modified document's own (another
// file read into it, its own file read again): the Save / Discard / Cancel
// question closing the document asks, ending in `ending`. False (cancelled,
// or the save failed: `failedStatus` names it, %1 the document) keeps the
// document as it is; an unmodified document is not asked about.
//
//   if (!mayReplaceModifiedDocument(doc, QStringLiteral("loading the 16-bit volume"),
//                                   QStringLiteral(" Saving \"%1\" failed - nothing was loaded.")))
//       return;

class CerebrixZnDoc;
class QString;

[[nodiscard]] bool mayReplaceModifiedDocument(CerebrixZnDoc& doc, const QString& ending, const QString& failedStatus);
