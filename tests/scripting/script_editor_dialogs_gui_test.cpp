// The editor preferences and their store, the find dialog and the reorder
// dialog, offscreen with a temporary settings store.
#include "scripting/find_text_dlg.h"
#include "scripting/script_code_editor.h"
#include "scripting/script_editor_config.h"
#include "scripting/script_editor_preferences_dlg.h"
#include "scripting/scripts_reorder_dlg.h"

#include "app/stored_preferences.h"
#include "tests/support/temp_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Gives each test its own temporary settings store, so that styles and flags saved by one test
// cannot reach the next. A test either writes style groups with storeStyle() and reads them back
// through Config, or edits in the dialog and looks at the store before and after save().
class EditorPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = std::make_unique<TemporarySettingsStore>();
        // A QSettings made without arguments, as in storeStyle(), finds its place by the
        // application-wide names, so this comes before a test touches one.
        setSettingsStoreNames();
    }
    void TearDown() override { store.reset(); }

    // Writes raw keys past Config::saveStyles(), with the colour split into 10, 20 and 30.
    // withBlue = false leaves a group that exists but lacks one key.
    static void storeStyle(const QString& element, const QString& family, int size, bool withBlue = true)
    {
        QSettings s;
        s.beginGroup(QStringLiteral("ScriptEditor/") + element);
        s.setValue("family", family);
        s.setValue("size", size);
        s.setValue("bold", false);
        s.setValue("italic", false);
        s.setValue("underline", false);
        s.setValue("red", 10);
        s.setValue("green", 20);
        if (withBlue)
            s.setValue("blue", 30);
    }
    std::unique_ptr<TemporarySettingsStore> store;
};

TEST_F(EditorPreferencesTest, EmptyStoreGivesTheDefaults)
{
    EXPECT_TRUE(Config::completion());
    EXPECT_FALSE(Config::wordWrap());
    EXPECT_FALSE(Config::parenMatching());
    EXPECT_EQ(Config::indentTabSize(), 4);
    EXPECT_EQ(Config::indentIndentSize(), 4);
    EXPECT_TRUE(Config::indentKeepTabs());
    EXPECT_TRUE(Config::indentAutoIndent());
    const auto styles = Config::readStyles();
    const auto defaults = Config::defaultStyles();
    // value() on a missing key returns a default-made style, so the loop below could compare two
    // of those and pass; equal key lists rule that out.
    ASSERT_EQ(styles.keys(), defaults.keys());
    EXPECT_EQ(styles.value("Keyword").color, QColor(0, 0, 128));
    EXPECT_EQ(styles.value("Type").color, QColor(128, 0, 128));
    for (const QString& element : Config::elementNames())
        EXPECT_EQ(styles.value(element).font, defaults.value(element).font) << element.toStdString();
}

TEST_F(EditorPreferencesTest, AnIncompleteElementGroupIsIgnoredAsAWhole)
{
    storeStyle("Comment", "Courier", 17, false);
    storeStyle("Number", "Courier", 17);
    const auto styles = Config::readStyles();
    EXPECT_EQ(styles.value("Comment").color, QColor(0, 128, 0));
    EXPECT_NE(styles.value("Comment").font.pointSize(), 17);
    EXPECT_EQ(styles.value("Number").color, QColor(10, 20, 30));
    EXPECT_EQ(styles.value("Number").font.pointSize(), 17);
}

TEST_F(EditorPreferencesTest, StandardSizeAndFamilySpreadToTheirEqualsOnly)
{
    // Standard starts with size 12 and family Base. Keyword differs in size alone (9) and Label in
    // family alone (Other), so Keyword must take the new family but keep its size, and Label the
    // other way round.
    for (const QString& element : Config::elementNames())
        storeStyle(element, element == "Label" ? "Other" : "Base", element == "Keyword" ? 9 : 12);
    ScriptEditorPreferencesDlg dlg(nullptr);
    dlg.reInit();
    auto* list = dlg.findChild<QListWidget*>("listElements");
    auto* size = dlg.findChild<QSpinBox*>("spinSize");
    list->setCurrentRow(Config::elementNames().indexOf("Standard"));
    size->setValue(14);
    // The slot is called with a made-up family name, which keeps the test independent of the
    // installed fonts.
    dlg.familyChanged("Changed");
    list->setCurrentRow(0);  // stores the working copy
    for (const QString& element : Config::elementNames()) {
        const QFont font = dlg.styles().value(element).font;
        EXPECT_EQ(font.pointSize(), element == "Keyword" ? 9 : 14) << element.toStdString();
        EXPECT_EQ(font.family(), element == "Label" ? QString("Other") : QString("Changed")) << element.toStdString();
    }
    // Another element changes only itself.
    list->setCurrentRow(Config::elementNames().indexOf("Keyword"));
    size->setValue(20);
    list->setCurrentRow(0);
    EXPECT_EQ(dlg.styles().value("Keyword").font.pointSize(), 20);
    EXPECT_EQ(dlg.styles().value("Number").font.pointSize(), 14);
}

TEST_F(EditorPreferencesTest, EditsReachTheStoreOnlyOnSave)
{
    ScriptEditorPreferencesDlg dlg(nullptr);
    dlg.reInit();
    auto* list = dlg.findChild<QListWidget*>("listElements");
    dlg.findChild<QCheckBox*>("checkItalic")->setChecked(true);  // Comment
    list->setCurrentRow(1);                                       // Number
    EXPECT_TRUE(dlg.styles().value("Comment").font.italic());
    // Coming back to row 0 must load the working copy into the controls; a fresh read of the store
    // would clear the box, as nothing is saved yet.
    list->setCurrentRow(0);
    EXPECT_TRUE(dlg.findChild<QCheckBox*>("checkItalic")->isChecked());
    dlg.findChild<QCheckBox*>("checkWordWrap")->setChecked(true);
    EXPECT_FALSE(Config::readStyles().value("Comment").font.italic());  // Cancel would keep this
    EXPECT_FALSE(Config::wordWrap());

    list->setCurrentRow(1);
    dlg.findChild<QCheckBox*>("checkBold")->setChecked(true);
    // No row change follows the bold edit, so save() itself has to take over the element still
    // shown in the controls, besides those stored by earlier row changes.
    dlg.save();
    EXPECT_TRUE(Config::readStyles().value("Comment").font.italic());
    EXPECT_EQ(Config::readStyles().value("Number").font.weight(), QFont::Bold);
    EXPECT_TRUE(Config::wordWrap());
}

TEST_F(EditorPreferencesTest, AHalfBoldWeightIsSavedAsBold)
{
    auto styles = Config::defaultStyles();
    // DemiBold lies between Normal and Bold, while the store keeps a plain bold flag; the weight
    // therefore comes back as Bold and not as it was set.
    styles["String"].font.setWeight(QFont::DemiBold);
    Config::saveStyles(styles);
    QSettings s;
    EXPECT_TRUE(s.value("ScriptEditor/String/bold").toBool());
    EXPECT_EQ(Config::readStyles().value("String").font.weight(), QFont::Bold);
}

TEST(FindTextDialog, EverySearchListsItsTextAndPassesTheOptions)
{
    ScriptCodeEditor editor;
    // The words start at 0, 6 and 12; the positions expected below follow from that.
    editor.setPlainText("Alpha alpha alphabet");
    FindTextDlg dlg(nullptr, "FindTextDlg", false, {});
    EXPECT_EQ(dlg.objectName(), QStringLiteral("FindTextDlg"));
    // findChild() returns null for an unknown name and the pointers are used unchecked, so these
    // object names must stay as they are in the dialog.
    struct {
        QComboBox* comboFind;
        QCheckBox *checkCase, *checkWhole, *checkStart;
        QRadioButton* radioBackward;
    } f{dlg.findChild<QComboBox*>("comboFind"), dlg.findChild<QCheckBox*>("checkCase"),
        dlg.findChild<QCheckBox*>("checkWhole"), dlg.findChild<QCheckBox*>("checkStart"),
        dlg.findChild<QRadioButton*>("radioBackward")};
    f.comboFind->setEditText("alpha");
    f.checkCase->setChecked(true);
    f.checkStart->setChecked(true);
    EXPECT_TRUE(dlg.find(&editor));
    EXPECT_EQ(editor.textCursor().selectionStart(), 6);  // case sensitive, from the beginning
    // Without checkStart the search goes on behind the match at 6, where just "alphabet" at 12 is
    // left.
    f.checkStart->setChecked(false);
    f.checkWhole->setChecked(true);
    EXPECT_FALSE(dlg.find(&editor));                     // "alphabet" is no whole word
    EXPECT_EQ(editor.textCursor().selectionStart(), 6);  // a miss changes nothing
    // The miss is listed as well, and equal texts are not merged: two searches, two entries.
    EXPECT_EQ(f.comboFind->count(), 2);
    EXPECT_EQ(f.comboFind->itemText(0), f.comboFind->itemText(1));
    f.radioBackward->setChecked(true);
    f.checkCase->setChecked(false);
    // Backward, checkStart means from the end: "alphabet" at 12 fails as a whole word, and "alpha"
    // at 6 is met before "Alpha" at 0, which would match too with case off.
    f.checkStart->setChecked(true);
    EXPECT_TRUE(dlg.find(&editor));
    EXPECT_EQ(editor.textCursor().selectionStart(), 6);  // backward from the end, whole word
    // Without an editor the call fails before it lists its text, so the count stays at three.
    EXPECT_FALSE(dlg.find(nullptr));
    EXPECT_EQ(f.comboFind->count(), 3);
}

TEST(ScriptsReorderDialog, EdgesDoNothingAndTheMovedEntryStaysSelected)
{
    ScriptsReorderDlg dlg(nullptr, {"a.qs", "b.qs", "c.qs"});
    QListWidget* list = dlg.scriptsList();
    list->setCurrentRow(0);
    dlg.moveScriptOneUp();
    EXPECT_EQ(dlg.order(), (QStringList{"a.qs", "b.qs", "c.qs"}));
    list->setCurrentRow(2);
    dlg.moveScriptOneDown();
    EXPECT_EQ(dlg.order(), (QStringList{"a.qs", "b.qs", "c.qs"}));
    // No row is set again from here on: c.qs goes from row 2 to 1 to 0, which works only if the
    // selection follows the moved entry.
    dlg.moveScriptOneUp();
    EXPECT_EQ(dlg.order(), (QStringList{"a.qs", "c.qs", "b.qs"}));
    EXPECT_EQ(list->currentRow(), 1);
    dlg.moveScriptOneUp();
    EXPECT_EQ(dlg.order(), (QStringList{"c.qs", "a.qs", "b.qs"}));
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("c.qs"));
}

}  // namespace
