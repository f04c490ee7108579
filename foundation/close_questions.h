#pragma once
// Before the program or a window closes, each modified item (a document, a
// mesh, the VOI definitions) gets the choice Save, Discard or Cancel; Cancel keeps the
// program running. The questions go through the feedback helpers.
//
//   std::vector<ModifiedItem> items{{"scan.vmr", {}, [&] { return doc.save(); }}};
//   if (!askToSaveModifiedItems(items)) event->ignore();

#include "foundation/feedback.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

struct ModifiedItem
{
    ModifiedItem() = default;
    ModifiedItem(QString name, QString question, std::function<bool()> save, QString what = {},
                 std::function<QString()> questionWhenAsked = {})
        : name(std::move(name)), question(std::move(question)), save(std::move(save)), what(std::move(what)),
          questionWhenAsked(std::move(questionWhenAsked))
    {
    }

    QString name;                // shown in the questions
    QString question;            // the save question; a standard one when empty
    std::function<bool()> save;  // false when saving failed (and was reported)
    // What it is, for the log ("the volume maps of "anat.vmr""); the quoted
    // name (a document, a mesh) when empty.
    QString what;
    // The question as it reads when asked, for one whose names an earlier
    // answer can change (a mesh saved under a new name); else `question`.
    std::function<QString()> questionWhenAsked;
};

// An item as the log names it.
QString modifiedItemText(const ModifiedItem& item);

using CloseChoice = SaveChoice;

// The save question about a modified document; `dataText` names what else
// would be lost (modifiedDataText(), may be empty). `ending`: "quitting
// Cerebrix ZN" or "closing it".
QString documentSaveQuestion(const QString& documentName, const QString& dataText, const QString& ending);

// The save question about a modified (or never saved) mesh of a 3D window.
QString meshSaveQuestion(const QString& meshName, const QString& ending);

// Asks the Save / Discard / Cancel question about one item.
CloseChoice askCloseChoice(const ModifiedItem& item);

// Asks about every item in order and saves those chosen. Returns false when
// the user cancelled or a save failed: the program must then keep running.
[[nodiscard]] bool askToSaveModifiedItems(const std::vector<ModifiedItem>& items);
// The same with the status text of a failed save (%1: the item's name).
[[nodiscard]] bool askToSaveModifiedItems(const std::vector<ModifiedItem>& items, const QString& failedStatus);
