/*
 * Leaves both map lists with one placeholder row, whatever they held.
 */
#include "maps/dialogs/combine_map_forms.h"

void resetCombineFormLists(QListWidget* group1, QListWidget* group2)
{
    for (QListWidget* list : {group1, group2}) {
        list->clear();
        list->addItem(QStringLiteral("New Item"));
    }
}
