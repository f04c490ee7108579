// The cell editor of the tables: the editor each layout and column gets, the
// value it opens with and the value (and type) it writes back, a choice that
// commits at once and Escape that keeps the cell, in an offscreen table.

#include "glm/dialogs/condition_combo_delegate.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QStringList kNames{"Rest", "Faces", "Houses", "Faces"};
const QStringList kMarkers{"<none>", "Head marker 1", "Coil marker 1"};

struct EditorCase {
    bool perColumn;
    int column;
    QVariant cell;
    const char* kind;        // QComboBox, QSpinBox, QDoubleSpinBox
    QVariant shown;          // current index of a combo box, else the spin value
    QVariant written;        // value and type in the cell after setModelData
};

class DelegateTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table = std::make_unique<QTableWidget>(2, 6);
        table->setObjectName("DelegateTbl");
        delegate = std::make_unique<ConditionComboDelegate>();
        delegate->conditionNames = kNames;
        delegate->firstColumnNames = kMarkers;
        table->setItemDelegate(delegate.get());
    }
    void TearDown() override
    {
        table.reset();      // the table first: it does not own the delegate
        delegate.reset();
    }
    std::unique_ptr<QTableWidget> table;
    std::unique_ptr<ConditionComboDelegate> delegate;
};

TEST_F(DelegateTable, EditorKindOpeningValueAndWrittenValue)
{
    const EditorCase cases[] = {
        {false, 2, "Houses", "QComboBox", 2, QString("Houses")},
        {false, 0, "Faces", "QComboBox", 1, QString("Faces")},          // duplicates: the first
        {false, 0, "faces", "QComboBox", -1, QString()},                // case differs: no match
        {false, 5, "", "QComboBox", -1, QString()},
        {false, 1, "Unknown", "QComboBox", -1, QString()},
        {true, 0, "Coil marker 1", "QComboBox", 2, QString("Coil marker 1")},
        {true, 0, "Rest", "QComboBox", -1, QString()},                  // not among the first-column names
        {true, 1, "7", "QSpinBox", 7, 7},
        {true, 3, "abc", "QSpinBox", 0, 0},
        {true, 2, 300, "QSpinBox", 255, 255},
        {true, 3, -4, "QSpinBox", 0, 0},
        {true, 4, "", "QDoubleSpinBox", 0.1, 0.1},
        {true, 4, 0, "QDoubleSpinBox", 0.1, 0.1},
        {true, 5, 25, "QDoubleSpinBox", 20.0, 20.0},
        {true, 4, "2.5", "QDoubleSpinBox", 2.5, 2.5},
    };
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(QString("perColumn %1 column %2 cell %3").arg(c.perColumn).arg(c.column).arg(c.cell.toString()).toStdString());
        delegate->perColumnEditors = c.perColumn;
        auto* item = new QTableWidgetItem;
        item->setData(Qt::DisplayRole, c.cell);
        table->setItem(0, c.column, item);
        const QModelIndex index = table->model()->index(0, c.column);
        std::unique_ptr<QWidget> editor(delegate->createEditor(table->viewport(), QStyleOptionViewItem(), index));
        ASSERT_TRUE(editor);
        EXPECT_STREQ(editor->metaObject()->className(), c.kind);
        EXPECT_EQ(editor->parentWidget(), table->viewport());
        if (auto* combo = qobject_cast<QComboBox*>(editor.get())) {
            EXPECT_FALSE(combo->isEditable());
            EXPECT_EQ(combo->count(), (c.perColumn ? kMarkers : kNames).size());
            EXPECT_EQ(combo->currentIndex(), c.shown.toInt());
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor.get())) {
            EXPECT_EQ(spin->value(), c.shown.toInt());
        } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(editor.get())) {
            EXPECT_DOUBLE_EQ(dspin->value(), c.shown.toDouble());
            EXPECT_EQ(dspin->decimals(), 2);
        }
        // A change of the cell while the editor is open does not reach it.
        item->setText("Rest");
        delegate->setEditorData(editor.get(), index);
        if (auto* combo = qobject_cast<QComboBox*>(editor.get()))
            EXPECT_EQ(combo->currentIndex(), c.shown.toInt());
        delegate->setModelData(editor.get(), table->model(), index);
        const QVariant written = table->model()->data(index, Qt::EditRole);
        EXPECT_EQ(written.typeId(), c.written.typeId());
        if (c.written.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(written.toDouble(), c.written.toDouble());
        else
            EXPECT_EQ(written, c.written);
    }
}

TEST_F(DelegateTable, TypedNumberIsTakenAndEmptyListWritesEmptyText)
{
    delegate->perColumnEditors = true;
    table->setItem(0, 1, new QTableWidgetItem("3"));
    const QModelIndex index = table->model()->index(0, 1);
    std::unique_ptr<QWidget> editor(delegate->createEditor(table->viewport(), QStyleOptionViewItem(), index));
    auto* spin = qobject_cast<QSpinBox*>(editor.get());
    ASSERT_TRUE(spin);
    spin->findChild<QLineEdit*>()->setText("42");     // typed, not confirmed
    delegate->setModelData(editor.get(), table->model(), index);
    EXPECT_EQ(table->model()->data(index, Qt::EditRole), QVariant(42));

    delegate->perColumnEditors = false;
    delegate->conditionNames.clear();
    table->setItem(1, 2, new QTableWidgetItem("Faces"));
    const QModelIndex other = table->model()->index(1, 2);
    std::unique_ptr<QWidget> combo(delegate->createEditor(table->viewport(), QStyleOptionViewItem(), other));
    EXPECT_EQ(qobject_cast<QComboBox*>(combo.get())->count(), 0);
    delegate->setModelData(combo.get(), table->model(), other);
    EXPECT_EQ(table->model()->data(other, Qt::EditRole), QVariant(QString()));
}

TEST_F(DelegateTable, ChoosingCommitsAtOnceAndEscapeKeepsTheCell)
{
    table->setItem(0, 1, new QTableWidgetItem("Rest"));
    table->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));

    // A choice writes the entry and closes the editor, also the one shown.
    for (const int chosen : {2, 0}) {
        table->setCurrentCell(0, 1);
        table->editItem(table->item(0, 1));
        QPointer<QComboBox> combo = table->viewport()->findChild<QComboBox*>();
        ASSERT_TRUE(combo);
        combo->setCurrentIndex(chosen);    // as a click in the list does before the signal
        emit combo->textActivated(combo->itemText(chosen));
        EXPECT_EQ(table->item(0, 1)->text(), kNames[chosen]);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(combo.isNull());
    }

    // Escape discards whatever the combo box shows.
    table->editItem(table->item(0, 1));
    QPointer<QComboBox> combo = table->viewport()->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(1);
    QTest::keyClick(combo.data(), Qt::Key_Escape);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(combo.isNull());
    EXPECT_EQ(table->item(0, 1)->text(), "Rest");
}

} // namespace
