/*
 * Guards a modified document before its data are replaced: it packs the name, the question and a
 * save callback into one item and returns the answer of askToSaveModifiedItems.
 */
#include "document/modified_document_question.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/close_questions.h"

#include <QPointer>

bool mayReplaceModifiedDocument(CerebrixZnDoc& doc, const QString& ending, const QString& failedStatus)
{
    if (!doc.isModified())
        return true;
    // Becomes null if the document is destroyed meanwhile; the callback then reports failure.
    const QPointer<CerebrixZnDoc> guarded = &doc;
    const ModifiedItem item{doc.DocumentName, documentSaveQuestion(doc.DocumentName, doc.modifiedDataText(), ending),
                            [guarded] {
                                if (!guarded)
                                    return false;
                                const bool saved = guarded->save();
                                // A failed save leaves the document marked as modified.
                                if (saved)
                                    guarded->setModifiedFlag(false);
                                return saved;   // a failed save was reported by the writer
                            }};
    return askToSaveModifiedItems({item}, failedStatus);
}
