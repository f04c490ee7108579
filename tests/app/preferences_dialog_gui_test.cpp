/*
 * Drives the preferences dialog without showing it and compares what it shows and gives back with
 * the settings behind it. fillSettingsDlg puts a StoredPreferences and the settings globals into
 * the controls; a test then works the controls, found by their object names, and
 * takeSettingsDlgValues carries the result back into both places. writeStoredPreferences is the
 * last stage, from there to the keys of a settings file. The globals outlive a dialog, so tests
 * that use them need the fixture, which resets them. The default OpenGL format is process-wide as
 * well, and the one test that changes it puts it back itself.
 */
#include "app/preferences_transfer.h"
#include "app/settings_dlg.h"
#include "app/settings_globals.h"
#include "app/stored_preferences.h"
#include "foundation/recording_feedback.h"
#include "platform/platform.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QSurfaceFormat>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Image formats handed to fillSettingsDlg as the available ones. With the full list no format
// button is disabled, so tests that aren't about availability can choose any of them; a shorter
// list disables the buttons it leaves out.
const QList<QByteArray> kAllFormats = {"bmp", "gif", "jpeg", "png", "tiff"};

// Finds a control by object name and type, at any depth below the dialog; a wrong name and a wrong
// type both give null. ASSERT_NE can't be used because the function returns a value, so the
// expectation only logs the name. Callers use the pointer unchecked, which makes that name the
// clue when a control was renamed or changed its class.
template <typename T>
T* control(SettingsDlg& dlg, const char* name)
{
    T* widget = dlg.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// QAbstractButton is the common base of check boxes and radio buttons, so a caller needn't know
// which of the two the form uses.
bool checked(SettingsDlg& dlg, const char* name)
{
    return control<QAbstractButton>(dlg, name)->isChecked();
}

// Resets on both sides of a test: before, so that expectations on start values hold whatever ran
// earlier in the process, and after, so that values taken from a dialog don't reach later tests.
class PreferencesDialog : public testing::Test
{
protected:
    void SetUp() override { resetSettingsGlobals(); }
    void TearDown() override { resetSettingsGlobals(); }
};

}  // namespace

// The dialog is built but not filled, so these texts come from the form itself. The blank at the
// start of the title is part of the expected value.
TEST_F(PreferencesDialog, HasItsTitleTabsAndButtons)
{
    SettingsDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Global Preferences"));
    auto* tabs = dlg.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    EXPECT_EQ(titles, QStringList({"Layout", "GUI", "Display / Drawing", "Surface Module", "Scripts",
                                   "Multi-Threading", "Bitmaps"}));
    EXPECT_EQ(control<QPushButton>(dlg, "OkBtn")->text(), QStringLiteral("OK"));
    EXPECT_EQ(control<QPushButton>(dlg, "CancelBtn")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(control<QRadioButton>(dlg, "m_SaveBitmapsAsJPGs")->text(), QStringLiteral("JPEG"));
    EXPECT_FALSE(dlg.scriptBrowsed());
}

TEST_F(PreferencesDialog, IsFilledFromTheMembersAndGlobals)
{
    StoredPreferences prefs;
    // -1 means default quality: it shows as the checked box with spin box and slider disabled, not
    // as a number in them.
    prefs.saveBitmapQuality = -1;
    prefs.defaultSidebarTabRule = 7;  // outside 0..2: no tab button checked
    prefs.defaultSavePixmapFormat = QStringLiteral("GIF");
    // g_MeshMirrorPolicy keeps its start value: flip by the document's setting.
    NrOfWorkerThreads = 3;
    SettingsDlg dlg;
    // BMP and TIFF are left out of the list on purpose: their buttons must be disabled, while GIF
    // is both available and the stored choice.
    fillSettingsDlg(dlg, prefs, {"png", "gif", "jpeg"});

    EXPECT_TRUE(checked(dlg, "m_DefaultSaveSnapshotQuality"));
    EXPECT_FALSE(control<QSpinBox>(dlg, "SnapshotSaveQualitySpBx")->isEnabled());
    EXPECT_FALSE(control<QSlider>(dlg, "SnapshotSaveQualitySlider")->isEnabled());
    EXPECT_EQ(control<QSlider>(dlg, "SnapshotSaveQualitySlider")->tickInterval(), 10);
    EXPECT_FALSE(checked(dlg, "m_StartWithFilesTab") || checked(dlg, "m_StartWithHelpTab") ||
                 checked(dlg, "m_StartWithLastSessionTab"));
    EXPECT_TRUE(control<QRadioButton>(dlg, "m_SaveBitmapsAsPNGs")->isEnabled());
    EXPECT_FALSE(control<QRadioButton>(dlg, "m_SaveBitmapsAsBMPs")->isEnabled());
    EXPECT_FALSE(control<QRadioButton>(dlg, "m_SaveBitmapsAsTIFs")->isEnabled());
    EXPECT_TRUE(checked(dlg, "m_SaveBitmapsAsGIFs"));
    EXPECT_TRUE(checked(dlg, "m_MeshMirrorDocBased"));
    EXPECT_FALSE(checked(dlg, "m_MeshAlwaysMirror"));
    // Filling shows the stored count even while the threads follow the processors; the processor
    // count replaces it only when that option is clicked, as a case further down checks.
    EXPECT_EQ(control<QSpinBox>(dlg, "NrOfThreadsSpBx")->value(), 3);
    EXPECT_FALSE(control<QSpinBox>(dlg, "NrOfThreadsSpBx")->isEnabled());  // follows the processors
    EXPECT_TRUE(checked(dlg, "m_NrOfThreadsEqualsNrOfProcessors"));
    EXPECT_EQ(control<QSpinBox>(dlg, "FMRIntensityThresholdSpinBox")->value(), 100);
    EXPECT_TRUE(checked(dlg, "m_BackgroundImage"));
    EXPECT_TRUE(checked(dlg, "DrawWithCtrlOp"));
    EXPECT_TRUE(checked(dlg, "CreateExtendedNbrMeshesOp"));

    // Confirming without choosing a tab button or changing anything keeps the values.
    StoredPreferences back = prefs;
    // The copy starts out equal to prefs, so this proves that taking does no damage: a tab rule
    // that no button stands for must survive, and the quality must come back as -1 from the check
    // box instead of as the number in the disabled spin box.
    takeSettingsDlgValues(dlg, back);
    EXPECT_EQ(back.defaultSidebarTabRule, 7);
    EXPECT_EQ(back.saveBitmapQuality, -1);
    EXPECT_EQ(back.defaultSavePixmapFormat, QStringLiteral("GIF"));
    EXPECT_EQ(back.backgroundColor, prefs.backgroundColor);
    // Policy 2 is the document-based mirror and 1 is always mirror, as the next test shows.
    EXPECT_EQ(g_MeshMirrorPolicy, 2);
    EXPECT_TRUE(g_UsePerspectiveViewingAsDefault);
}

// Follows values through all stages: controls to members and globals, then on to a settings file
// that is read back. A control that is renamed, not taken or not written fails at the stage where
// its value gets lost.
TEST_F(PreferencesDialog, ControlsSetByNameBecomeMembersGlobalsAndStoredKeys)
{
    StoredPreferences prefs;
    // Starts from default quality so that the 35 set below counts only if unchecking the box
    // really ends the default.
    prefs.saveBitmapQuality = -1;
    SettingsDlg dlg;
    fillSettingsDlg(dlg, prefs, kAllFormats);

    control<QCheckBox>(dlg, "m_DefaultSaveSnapshotQuality")->setChecked(false);
    control<QSpinBox>(dlg, "SnapshotSaveQualitySpBx")->setValue(35);
    control<QRadioButton>(dlg, "m_SaveBitmapsAsJPGs")->setChecked(true);
    control<QCheckBox>(dlg, "m_CheckFilesWhenOpening")->setChecked(true);
    // click() also emits clicked(), as a mouse click does, while setChecked() emits only
    // toggled(). The difference matters for any reaction tied to clicked(), so keep click() for
    // the coupled controls.
    control<QRadioButton>(dlg, "m_BackgroundColor")->click();
    control<QCheckBox>(dlg, "m_MeshAlwaysMirror")->click();
    control<QCheckBox>(dlg, "m_ColorTracking")->setChecked(false);
    control<QCheckBox>(dlg, "m_DoubleBuffering")->setChecked(false);
    control<QSpinBox>(dlg, "DefaultBrightnessSpinBox")->setValue(-20);
    control<QSpinBox>(dlg, "DefaultContrastSpinBox")->setValue(70);
    control<QSpinBox>(dlg, "FMRIntensityThresholdSpinBox")->setValue(250);
    control<QCheckBox>(dlg, "m_PreferSingleMaximizedDocumentMode")->setChecked(false);
    control<QRadioButton>(dlg, "m_StartWithHelpTab")->setChecked(true);
    // Comes before the number, as for a user: the spin box is disabled as long as the count
    // follows the processors.
    control<QRadioButton>(dlg, "m_SetNrOfWorkerThreads")->click();
    control<QSpinBox>(dlg, "NrOfThreadsSpBx")->setValue(5);
    control<QCheckBox>(dlg, "UserHasBESAOptionOp")->setChecked(true);
    control<QCheckBox>(dlg, "UseBESASettingsOp")->setChecked(true);
    control<QCheckBox>(dlg, "BESASwitchToDefaultMeshViewOp")->setChecked(true);
    // The field is read-only, which stops the keyboard but not setText(). Setting it this way goes
    // past the browse button, so the browsed flag has to stay false.
    control<QLineEdit>(dlg, "m_StartupScript")->setText(QStringLiteral("/s/typed.qsa"));
    control<QCheckBox>(dlg, "AutoShowVoxelBetaPlotOption")->setChecked(false);
    control<QCheckBox>(dlg, "ExcludeLastCondOp")->click();
    control<QRadioButton>(dlg, "OldStyleSurfaceNavigationOp")->setChecked(true);
    control<QRadioButton>(dlg, "DrawWithoutCtrlOp")->setChecked(true);
    control<QRadioButton>(dlg, "CreateOldMeshesOp")->setChecked(true);
    // OK ends the dialog with Accepted even though exec() was never called, so no event loop is
    // needed.
    control<QPushButton>(dlg, "OkBtn")->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.scriptBrowsed());  // typed, not browsed

    takeSettingsDlgValues(dlg, prefs);
    EXPECT_EQ(prefs.saveBitmapQuality, 35);
    // The stored name is JPG, although the list of available formats calls the same format jpeg.
    EXPECT_EQ(prefs.defaultSavePixmapFormat, QStringLiteral("JPG"));
    EXPECT_TRUE(prefs.checkRecentlyOpenedFiles);
    EXPECT_FALSE(prefs.useBackgroundBitmap);
    EXPECT_EQ(prefs.backgroundColor, QColor(59, 88, 136, 255));
    EXPECT_EQ(g_MeshMirrorPolicy, 1);
    EXPECT_FALSE(g_SurfModuleColorTracking);
    EXPECT_FALSE(g_DoubleBuffer);
    EXPECT_EQ(g_DefaultBrightness, 1);  // the form's range 1 to 100 keeps a typed negative value at 1
    EXPECT_EQ(g_DefaultContrast, 70);
    EXPECT_EQ(g_BlackIntensityThreshold, 250);
    EXPECT_FALSE(prefs.preferSingleMaximizedDocumentMode);
    EXPECT_EQ(prefs.defaultSidebarTabRule, 1);
    EXPECT_FALSE(NrOfThreadsEqualsNrOfProcessors);
    EXPECT_EQ(NrOfWorkerThreads, 5);
    EXPECT_TRUE(prefs.userHasBESA && prefs.defaultSettingsForBESA && prefs.switchToDefaultOrthoViewAfterBESACall);
    EXPECT_FALSE(g_UsePerspectiveViewingAsDefault);   // recommended settings view orthographically
    EXPECT_EQ(prefs.defaultScriptProject, QStringLiteral("/s/typed.qsa"));
    EXPECT_FALSE(prefs.autoOpenVoxelBetaPlot);
    EXPECT_FALSE(prefs.defaultExcludeFirstCondition);  // cleared by checking the last
    EXPECT_TRUE(prefs.defaultExcludeLastCondition);
    EXPECT_FALSE(prefs.newStyleSurfModuleNavigation);
    EXPECT_FALSE(prefs.vmrMouseDrawingRequiresCtrl);
    EXPECT_FALSE(prefs.createMeshesWithExtendedNeighbors);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The block matters: the destructor of this QSettings writes pending changes to the file
        // before the second object opens it.
        QSettings store(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        writeStoredPreferences(store, prefs, SettingsWindowState());
    }
    QSettings store(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    EXPECT_EQ(store.value(QStringLiteral("SaveBitmapQuality")).toInt(), 35);
    EXPECT_EQ(store.value(QStringLiteral("DefaultSavePixmapFormat")).toString(), QStringLiteral("JPG"));
    // The value kept by the spin box's range is what reaches the file, not the -20 that was asked
    // for.
    EXPECT_EQ(store.value(QStringLiteral("DefaultBrightness")).toInt(), 1);
    EXPECT_EQ(store.value(QStringLiteral("NrOfWorkerThreads")).toInt(), 5);
    EXPECT_FALSE(store.value(QStringLiteral("Background/UseBitmap")).toBool());
    EXPECT_TRUE(store.value(QStringLiteral("SwitchToDefaultOrhtoViewAfterBESACall")).toBool());
    EXPECT_EQ(store.value(QStringLiteral("DefaultScriptProject")).toString(), QStringLiteral("/s/typed.qsa"));
}

// Table of couplings between controls: act works the controls of a freshly filled dialog, holds
// tells whether the others followed, and what names the case in a failure.
TEST_F(PreferencesDialog, CoupledControlsFollowEachOther)
{
    struct Case
    {
        const char* what;
        std::function<void(SettingsDlg&)> act;
        std::function<bool(SettingsDlg&)> holds;
    };
    // Read once and captured by value, so the case that needs it compares with a fixed number.
    const int processors = platform::processorCount();
    // Slider and quality run in opposite directions: quality 30 puts the slider at 100 - 30 = 70,
    // slider 10 gives quality 90. Setting one from the other comes to rest because Qt's setValue()
    // signals only a changed value: 70 would ask for 30 again, which is already there.
    const Case cases[] = {
        {"quality spin box moves the slider to 100 - v",
         [](SettingsDlg& d) { control<QSpinBox>(d, "SnapshotSaveQualitySpBx")->setValue(30); },
         [](SettingsDlg& d) { return control<QSlider>(d, "SnapshotSaveQualitySlider")->value() == 70; }},
        {"slider moves the quality spin box to 100 - v",
         [](SettingsDlg& d) { control<QSlider>(d, "SnapshotSaveQualitySlider")->setValue(10); },
         [](SettingsDlg& d) { return control<QSpinBox>(d, "SnapshotSaveQualitySpBx")->value() == 90; }},
        {"default quality disables spin box and slider",
         [](SettingsDlg& d) { control<QCheckBox>(d, "m_DefaultSaveSnapshotQuality")->click(); },
         [](SettingsDlg& d) {
             return !control<QSpinBox>(d, "SnapshotSaveQualitySpBx")->isEnabled() &&
                    !control<QSlider>(d, "SnapshotSaveQualitySlider")->isEnabled();
         }},
        {"always mirror clears doc-based mirror",
         [](SettingsDlg& d) {
             control<QCheckBox>(d, "m_MeshMirrorDocBased")->click();
             control<QCheckBox>(d, "m_MeshAlwaysMirror")->click();
         },
         [](SettingsDlg& d) { return checked(d, "m_MeshAlwaysMirror") && !checked(d, "m_MeshMirrorDocBased"); }},
        {"doc-based mirror clears always mirror",
         [](SettingsDlg& d) {
             // After the reset the document-based box is checked. The first click therefore moves
             // the choice to always mirror, and the second has to move it back.
             control<QCheckBox>(d, "m_MeshAlwaysMirror")->click();
             control<QCheckBox>(d, "m_MeshMirrorDocBased")->click();
         },
         [](SettingsDlg& d) { return checked(d, "m_MeshMirrorDocBased") && !checked(d, "m_MeshAlwaysMirror"); }},
        {"unchecking a mirror option leaves both clear",
         [](SettingsDlg& d) {
             // The first click checks always mirror and clears the document-based box; the second
             // unchecks it and must not bring the other one back. Both boxes may be clear, unlike
             // in a group of radio buttons.
             control<QCheckBox>(d, "m_MeshAlwaysMirror")->click();
             control<QCheckBox>(d, "m_MeshAlwaysMirror")->click();
         },
         [](SettingsDlg& d) { return !checked(d, "m_MeshAlwaysMirror") && !checked(d, "m_MeshMirrorDocBased"); }},
        {"excluding the first condition clears the last",
         [](SettingsDlg& d) {
             // Neither box is checked at the start, so this click checks the last condition and
             // gives the next one something to clear.
             control<QCheckBox>(d, "ExcludeLastCondOp")->click();
             control<QCheckBox>(d, "ExcludeFirstCondOp")->click();
         },
         [](SettingsDlg& d) { return checked(d, "ExcludeFirstCondOp") && !checked(d, "ExcludeLastCondOp"); }},
        {"excluding the last condition clears the first",
         [](SettingsDlg& d) {
             control<QCheckBox>(d, "ExcludeFirstCondOp")->click();
             control<QCheckBox>(d, "ExcludeLastCondOp")->click();
         },
         [](SettingsDlg& d) { return checked(d, "ExcludeLastCondOp") && !checked(d, "ExcludeFirstCondOp"); }},
        {"background colour clears the image",
         [](SettingsDlg& d) { control<QRadioButton>(d, "m_BackgroundColor")->click(); },
         [](SettingsDlg& d) { return checked(d, "m_BackgroundColor") && !checked(d, "m_BackgroundImage"); }},
        {"own thread count enables its spin box",
         [](SettingsDlg& d) { control<QRadioButton>(d, "m_SetNrOfWorkerThreads")->click(); },
         [](SettingsDlg& d) {
             return control<QSpinBox>(d, "NrOfThreadsSpBx")->isEnabled() &&
                    !checked(d, "m_NrOfThreadsEqualsNrOfProcessors");
         }},
        {"threads as processors shows the processor count",
         [](SettingsDlg& d) {
             control<QRadioButton>(d, "m_SetNrOfWorkerThreads")->click();
             // A number unlikely to equal the processor count, and inside the range of 0 to 99, so
             // that the next click has to replace it.
             control<QSpinBox>(d, "NrOfThreadsSpBx")->setValue(77);
             control<QRadioButton>(d, "m_NrOfThreadsEqualsNrOfProcessors")->click();
         },
         [processors](SettingsDlg& d) {
             auto* spin = control<QSpinBox>(d, "NrOfThreadsSpBx");
             return !spin->isEnabled() && spin->value() == processors && !checked(d, "m_SetNrOfWorkerThreads");
         }},
        {"default values reset brightness and contrast to 50",
         [](SettingsDlg& d) {
             // 9 and 99 lie inside the range of 1 to 100 and differ from 50, so the button has to
             // change both boxes.
             control<QSpinBox>(d, "DefaultBrightnessSpinBox")->setValue(9);
             control<QSpinBox>(d, "DefaultContrastSpinBox")->setValue(99);
             control<QPushButton>(d, "DefaultValuesBtn")->click();
         },
         [](SettingsDlg& d) {
             return control<QSpinBox>(d, "DefaultBrightnessSpinBox")->value() == 50 &&
                    control<QSpinBox>(d, "DefaultContrastSpinBox")->value() == 50;
         }},
    };
    // A new dialog for each case keeps the clicks of one out of the next. No case takes the values
    // back, so the globals from the fixture's reset serve as the start for all of them.
    for (const Case& c : cases) {
        StoredPreferences prefs;
        // A real quality leaves the default box unchecked, so one click checks it. 50 also differs
        // from the 30 and 10 set in the cases, so those calls really change something.
        prefs.saveBitmapQuality = 50;
        // A box that starts checked would be cleared by a click instead of checked, which would
        // turn the two condition cases around.
        prefs.defaultExcludeFirstCondition = false;
        SettingsDlg dlg;
        fillSettingsDlg(dlg, prefs, kAllFormats);
        c.act(dlg);
        EXPECT_TRUE(c.holds(dlg)) << c.what;
    }
}

TEST_F(PreferencesDialog, BrowsingSetsTheScriptAndItsFlagOnlyForAChoice)
{
    RecordingFeedback rec;
    // The answers are used up in order, one for each click on the browse button. The cancelled one
    // must come first: after a choice, flag and path would be set already and a cancel that
    // wrongly set the flag would go unnoticed.
    rec.fileAnswers.push_back(QString());  // cancelled
    rec.fileAnswers.push_back(QStringLiteral("/scripts/picked.qsa"));
    SettingsDlg dlg;
    fillSettingsDlg(dlg, StoredPreferences(), kAllFormats);
    control<QPushButton>(dlg, "BrowseStartScriptBtn")->click();
    EXPECT_FALSE(dlg.scriptBrowsed());
    EXPECT_EQ(control<QLineEdit>(dlg, "m_StartupScript")->text(), QString());
    control<QPushButton>(dlg, "BrowseStartScriptBtn")->click();
    EXPECT_TRUE(dlg.scriptBrowsed());
    EXPECT_EQ(control<QLineEdit>(dlg, "m_StartupScript")->text(), QStringLiteral("/scripts/picked.qsa"));
}

// Needs no fixture, as it touches only Qt's default surface format. That is shared by the whole
// process, so it is saved first and restored at the end; EXPECT instead of ASSERT lets the test
// run on to the restoring line after a failure.
TEST(DefaultOpenGLFormat, CarriesOnlyTheDoubleBufferChoice)
{
    const QSurfaceFormat before = QSurfaceFormat::defaultFormat();
    setDefaultOpenGLDoubleBuffering(false);
    EXPECT_EQ(QSurfaceFormat::defaultFormat().swapBehavior(), QSurfaceFormat::SingleBuffer);
    setDefaultOpenGLDoubleBuffering(true);
    // A fresh format with nothing but the swap behaviour set. Comparing whole formats shows that
    // no other property, such as depth or samples, is set along with it.
    QSurfaceFormat expected;
    expected.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    EXPECT_EQ(QSurfaceFormat::defaultFormat(), expected);
    QSurfaceFormat::setDefaultFormat(before);
}

// Checks the form before any filling, so the ranges are its own. They decide what taking can
// return: a brightness of -20 ends as 1, because the spin box cuts it to its minimum.
TEST_F(PreferencesDialog, FormHasItsTabsRangesAndInformationTable)
{
    SettingsDlg dlg;
    EXPECT_EQ(dlg.size(), QSize(558, 312));
    EXPECT_TRUE(dlg.isSizeGripEnabled());
    auto* tabs = control<QTabWidget>(dlg, "PreferencesTabs");
    EXPECT_EQ(tabs->currentIndex(), 0);
    const struct
    {
        const char* name;
        int minimum;
        int maximum;
    } ranges[] = {{"DefaultBrightnessSpinBox", 1, 100},
                  {"DefaultContrastSpinBox", 1, 100},
                  {"FMRIntensityThresholdSpinBox", 1, 65000},
                  {"NrOfThreadsSpBx", 0, 99},
                  {"SnapshotSaveQualitySpBx", 0, 100}};
    for (const auto& r : ranges) {
        auto* spin = control<QSpinBox>(dlg, r.name);
        EXPECT_EQ(spin->minimum(), r.minimum) << r.name;
        EXPECT_EQ(spin->maximum(), r.maximum) << r.name;
    }
    // "Max" stands on top of the vertical slider: the slider at its top shows quality 100.
    auto* slider = control<QSlider>(dlg, "SnapshotSaveQualitySlider");
    EXPECT_EQ(slider->orientation(), Qt::Vertical);
    // Moves the slider away from both ends first. If it already stood at the end chosen next,
    // setValue() would signal nothing and the spin box wouldn't follow.
    slider->setValue(50);
    // The top of a vertical slider is its maximum unless its appearance is inverted, then it is
    // the minimum. Since quality is 100 minus the slider value, quality 100 at the top needs the
    // value 0 there.
    slider->setValue(slider->invertedAppearance() ? slider->minimum() : slider->maximum());
    EXPECT_EQ(control<QSpinBox>(dlg, "SnapshotSaveQualitySpBx")->value(), 100);

    auto* table = control<QTableWidget>(dlg, "NavigationInfoTbWdg");
    // Asserted rather than expected, because the header and cell items read below would be null
    // pointers outside the table.
    ASSERT_EQ(table->rowCount(), 2);
    ASSERT_EQ(table->columnCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QStringLiteral("Zoom"));
    EXPECT_EQ(table->verticalHeaderItem(1)->text(), QStringLiteral("Old style"));
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("Left + Right mouse buttons"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("Shift + Left mouse button"));
    auto* partial = control<QComboBox>(dlg, "m_PartialDrawing");
    EXPECT_EQ(partial->count(), 7);
    EXPECT_EQ(partial->itemText(1), QStringLiteral("100"));
    EXPECT_EQ(control<QPushButton>(dlg, "BrowseStartScriptBtn")->text(), QStringLiteral("Browse.."));
    EXPECT_TRUE(control<QLineEdit>(dlg, "m_StartupScript")->isReadOnly());
}

TEST_F(PreferencesDialog, RecommendedBesaSettingsSwitchNewViewsToOrthographic)
{
    // The order carries weight: the first pass leaves the global false, so the second shows that
    // taking also sets it back to true and doesn't merely clear it.
    for (const bool recommended : {true, false}) {
        StoredPreferences prefs;
        SettingsDlg dlg;
        fillSettingsDlg(dlg, prefs, kAllFormats);
        control<QCheckBox>(dlg, "UseBESASettingsOp")->setChecked(recommended);
        takeSettingsDlgValues(dlg, prefs);
        EXPECT_EQ(g_UsePerspectiveViewingAsDefault, !recommended);
    }
}
