/*
 * Walks the modified items in order and stops at the first cancel or failed save, so later items
 * are neither asked about nor saved.
 */
#include "app/close_questions.h"

#include "foundation/feedback.h"

CloseChoice askCloseChoice(const ModifiedItem& item)
{
    const QString question = item.question.isEmpty()
                                 ? QStringLiteral("\"%1\" has been modified. Do you want to save the changes "
                                                  "before quitting Cerebrix ZN?")
                                       .arg(item.name)
                                 : item.question;
    return showSaveDiscardCancelMessageBox(question);
}

bool askToSaveModifiedItems(const std::vector<ModifiedItem>& items)
{
    for (const ModifiedItem& item : items) {
        switch (askCloseChoice(item)) {
        case CloseChoice::Save:
            // An empty save function is skipped, since calling it would throw
            // std::bad_function_call; the loop then moves on as after Discard.
            if (item.save && !item.save()) {
                setStatusBarString(QStringLiteral(" Saving \"%1\" failed - Cerebrix ZN keeps running.").arg(item.name));
                return false;  // never lose unsaved work because a save failed
            }
            break;
        case CloseChoice::Discard:
            break;
        case CloseChoice::Cancel:
            // Saves already made for earlier items are not undone.
            return false;
        }
    }
    return true;
}
