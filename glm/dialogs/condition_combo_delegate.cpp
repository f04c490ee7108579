/*
 * Chooses a cell's editor from the layout and the column, fills it once from the cell, and writes
 * its value back to the model. Creating and reading back share editorKindFor, so both expect the
 * same widget type. A choice in the combo box is committed at once, without waiting for the cell
 * to lose focus.
 */
#include "glm/dialogs/condition_combo_delegate.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

namespace {

enum class EditorKind { Names, FirstColumnNames, Integer, Decimal };

// Without the per-column layout the column does not matter.
EditorKind editorKindFor(bool perColumn, int column)
{
    if (!perColumn)
        return EditorKind::Names;
    if (column <= 0)
        return EditorKind::FirstColumnNames;
    return column <= 3 ? EditorKind::Integer : EditorKind::Decimal;
}

} // namespace

ConditionComboDelegate::ConditionComboDelegate(QObject* parent) : QItemDelegate(parent) {}

QWidget* ConditionComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const QVariant cell = index.data(Qt::DisplayRole);
    switch (editorKindFor(perColumnEditors, index.column())) {
    case EditorKind::Integer: {
        auto* spin = new QSpinBox(parent);
        // Set before the value, because a new spin box stops at 99 and would cut 200 down to that.
        // A cell of 300 opens as 255.
        spin->setRange(0, 255);
        spin->setValue(cell.toInt());
        return spin;
    }
    case EditorKind::Decimal: {
        auto* spin = new QDoubleSpinBox(parent);
        // An empty cell converts to 0 and therefore opens as 0.1.
        spin->setRange(0.1, 20.0);
        spin->setValue(cell.toDouble());
        return spin;
    }
    case EditorKind::Names:
    case EditorKind::FirstColumnNames:
        break;
    }
    const QStringList& names = perColumnEditors ? firstColumnNames : conditionNames;
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    combo->insertItems(0, names);
    // indexOf: the first exact, case-sensitive match; -1 leaves no current entry.
    combo->setCurrentIndex(int(names.indexOf(cell.toString())));
    // textActivated reports only a choice by the user, so preselecting the entry above does not
    // close the editor.
    connect(combo, &QComboBox::textActivated, this, &ConditionComboDelegate::commitAndCloseEditor);
    return combo;
}

// The editor keeps the value it opened with; a change of the cell while it is
// open does not reach it.
void ConditionComboDelegate::setEditorData(QWidget*, const QModelIndex&) const {}

void ConditionComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    switch (editorKindFor(perColumnEditors, index.column())) {
    case EditorKind::Integer:
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            // Takes in typed text that the spin box has not interpreted yet, so value() is up to
            // date.
            spin->interpretText();
            model->setData(index, spin->value(), Qt::EditRole);
        }
        return;
    case EditorKind::Decimal:
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
            spin->interpretText();
            model->setData(index, spin->value(), Qt::EditRole);
        }
        return;
    case EditorKind::Names:
    case EditorKind::FirstColumnNames:
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
}

void ConditionComboDelegate::commitAndCloseEditor(const QString&)
{
    // The combo box is known only as the sender of the signal; a direct call finds none and does
    // nothing.
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor)
        return;
    // Committed before closing, since the view reads the value from the editor while it still
    // exists.
    emit commitData(editor);
    emit closeEditor(editor);
}
