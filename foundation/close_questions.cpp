/*
 * Builds the save questions and walks through the modified items, asking about each and saving
 * where the user chose Save. The walk stops at the first Cancel or failed save, and only a full
 * pass returns true. Items saved before the stop stay saved.
 */
#include "foundation/close_questions.h"

#include "foundation/feedback.h"

QString documentSaveQuestion(const QString& documentName, const QString& dataText, const QString& ending)
{
    const QString what = dataText.isEmpty() ? QStringLiteral("\"%1\"").arg(documentName)
                                            : QStringLiteral("\"%1\" with its %2").arg(documentName, dataText);
    // Both texts go into one arg call, so a "%2" inside a document name is not taken for a
    // placeholder.
    return QStringLiteral("%1 has been modified. Do you want to save the changes before %2?").arg(what, ending);
}

QString meshSaveQuestion(const QString& meshName, const QString& ending)
{
    return QStringLiteral("Mesh \"%1\" has been modified. Do you want to save it before %2?").arg(meshName, ending);
}

CloseChoice askCloseChoice(const ModifiedItem& item)
{
    // The callback wins over the stored question and runs only now, after the saves of earlier
    // items.
    if (item.questionWhenAsked)
        return showSaveDiscardCancelMessageBox(item.questionWhenAsked());
    const QString question = item.question.isEmpty()
                                 ? documentSaveQuestion(item.name, QString(), QStringLiteral("quitting Cerebrix ZN"))
                                 : item.question;
    return showSaveDiscardCancelMessageBox(question);
}

bool askToSaveModifiedItems(const std::vector<ModifiedItem>& items)
{
    return askToSaveModifiedItems(items, QStringLiteral(" Saving \"%1\" failed - Cerebrix ZN keeps running."));
}

bool askToSaveModifiedItems(const std::vector<ModifiedItem>& items, const QString& failedStatus)
{
    for (const ModifiedItem& item : items) {
        switch (askCloseChoice(item)) {
        case CloseChoice::Save:
            // An item without a save function passes as if it had been saved.
            if (item.save && !item.save()) {
                setStatusBarString(failedStatus.arg(item.name));
                return false;  // never lose unsaved work because a save failed
            }
            break;
        case CloseChoice::Discard:
            break;
        case CloseChoice::Cancel:
            return false;
        }
    }
    return true;
}

QString modifiedItemText(const ModifiedItem& item)
{
    // The item "anat.vmr" with an empty `what` reads as its name in quotes.
    return item.what.isEmpty() ? QLatin1Char('"') + item.name + QLatin1Char('"') : item.what;
}
