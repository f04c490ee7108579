#pragma once
// Before the program closes, each modified item (a document, the VOI
// definitions) gets the choice Save, Discard or Cancel; Cancel keeps the
// program running. The questions go through the feedback helpers.
//
//   std::vector<ModifiedItem> items{{"scan.vmr", {}, [&] { return doc.save(); }}};
//   if (!askToSaveModifiedItems(items)) event->ignore();

#include <QString>

#include <functional>
#include <vector>

struct ModifiedItem
{
    QString name;                // shown in the questions
    QString question;            // the save question; a standard one when empty
    std::function<bool()> save;  // false when saving failed (and was reported)
};

enum class CloseChoice { Save, Discard, Cancel };

// Asks Save / Discard / Cancel as two yes/no questions: "save?" (Yes saves),
// then "discard?" (Yes discards, No cancels).
CloseChoice askCloseChoice(const ModifiedItem& item);

// Asks about every item in order and saves those chosen. Returns false when
// the user cancelled or a save failed: the program must then keep running.
[[nodiscard]] bool askToSaveModifiedItems(const std::vector<ModifiedItem>& items);
