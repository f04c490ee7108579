/*
 * Drives real CerebrixZn windows against an ini store on disk and checks what passes between the
 * two. Some tests plant keys in the file, build a window and compare its members, side bar and
 * geometry with them; others change a window and then look into the file. Building a window
 * already reads the store, so keys have to be written before makeWindow() runs. Process-wide
 * globals such as g_DefaultContrast take part too, and the fixture resets them around each test.
 */
#include "app/cerebrix_zn.h"
#include "app/settings_globals.h"
#include "foundation/recording_feedback.h"
#include "tests/support/temp_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every store of these tests lives in a temporary folder, never the user's.
class MainWindowSettings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // QSettings objects built from organisation and application names alone use this default
        // format. In the platform's native format their values would not end up in the file that
        // storeFile() names.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        resetSettingsGlobals();
    }
    // Resets again so that values left in the globals, such as the contrast of 64 from the
    // preferences dialog, do not reach the next test.
    void TearDown() override { resetSettingsGlobals(); }

    // The store the window opens: organisation "Quellmark", application "Cerebrix ZN".
    QString storeFile() const { return m_dir.filePath(QStringLiteral("Quellmark/Cerebrix ZN.ini")); }
    // The QSettings object lives only for this call; its destructor flushes the value to disk,
    // where a window built afterwards finds it.
    void store(const QString& key, const QVariant& value)
    {
        QSettings s(storeFile(), QSettings::IniFormat);
        s.setValue(key, value);
    }
    std::unique_ptr<CerebrixZn> makeWindow() { return std::make_unique<CerebrixZn>(); }

    TemporarySettingsStore m_dir;
};

// Lists the file paths under one side bar category from top to bottom, taken from the items' user
// role and not from their visible text. A title that is missing or occurs twice gives the marker
// entry, so a lost category cannot pass for an empty one.
QStringList categoryEntries(CerebrixZn& wnd, const QString& title)
{
    const QList<QTreeWidgetItem*> found = wnd.fileTree()->findItems(title, Qt::MatchExactly);
    if (found.size() != 1)
        return {QStringLiteral("<no category>")};
    QStringList names;
    for (int i = 0; i < found.front()->childCount(); ++i)
        names << found.front()->child(i)->data(0, Qt::UserRole).toString();
    return names;
}

}  // namespace

TEST_F(MainWindowSettings, FirstRunReadsNothingAndShowsSevenRecentFiles)
{
    auto wnd = makeWindow();
    const QRect before = wnd->geometry();
    // With no store file the read reports false and changes nothing, so the limit below keeps its
    // initial 7.
    EXPECT_FALSE(wnd->readSettings());
    EXPECT_EQ(wnd->geometry(), before);
    EXPECT_EQ(wnd->maxShownRecentlyOpenedFilesPerType, 7);
    EXPECT_FALSE(wnd->programVersionChanged);
    EXPECT_FALSE(QFile::exists(storeFile()));
}

TEST_F(MainWindowSettings, KeysWithoutGeometryPlaceTheWindowAtItsDefaults)
{
    // One unrelated key makes the store non-empty, so the read goes ahead and uses its own
    // defaults, among them a limit of 5.
    store(QStringLiteral("SplashScreen"), true);
    auto wnd = makeWindow();
    ASSERT_TRUE(wnd->readSettings());
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // The default size is cut to the desktop: 980 x 710 fits on 1920 x 1080, while a desktop of
    // 800 x 600 would give 800 x 600.
    EXPECT_EQ(wnd->size(), QSize(std::min(980, desktop.width()), std::min(710, desktop.height())));
    EXPECT_EQ(wnd->pos(), QPoint(20, 50));
    EXPECT_EQ(wnd->maxShownRecentlyOpenedFilesPerType, 5);
    EXPECT_EQ(wnd->maxFilesShownSpinBox()->value(), 5);
}

TEST_F(MainWindowSettings, StoredGeometryIsAppliedOnlyWhenTheWorkspaceIsRestored)
{
    store(QStringLiteral("MainWindow/Size"), QSize(500, 400));
    store(QStringLiteral("MainWindow/Position"), QPoint(60, 70));
    // No readSettings() call follows, because construction alone applies the stored geometry. The
    // missing RestoreWorkspace key counts as true.
    auto restored = makeWindow();
    EXPECT_EQ(restored->size(), QSize(500, 400));
    EXPECT_EQ(restored->pos(), QPoint(60, 70));

    store(QStringLiteral("RestoreWorkspace"), false);
    auto plain = makeWindow();
    EXPECT_NE(plain->size(), QSize(500, 400));
    EXPECT_EQ(plain->windowSize, QSize(500, 400));  // kept in the member all the same
}

TEST_F(MainWindowSettings, ShownRecentFilesAreCutToTheSpinBoxRange)
{
    store(QStringLiteral("MaxShownRecentlyOpenedFilesPerType"), 150);
    auto wnd = makeWindow();
    ASSERT_TRUE(wnd->readSettings());
    EXPECT_EQ(wnd->maxShownRecentlyOpenedFilesPerType, 100);
    EXPECT_EQ(wnd->maxFilesShownSpinBox()->value(), 100);
}

TEST_F(MainWindowSettings, RecentFilesAreListedNewestFirstUpToTheNumberShown)
{
    auto wnd = makeWindow();
    wnd->maxFilesShownSpinBox()->setValue(7);
    wnd->addToRecentlyOpenedFiles(QStringLiteral("/d/A.vmr"));
    wnd->addToRecentlyOpenedFiles(QStringLiteral("/d/B.vmr"));
    // Adding a name that is already listed moves it to the end instead of storing it twice: A, B,
    // A becomes B, A. The lists run from oldest to newest, and the side bar shows them in reverse.
    wnd->addToRecentlyOpenedFiles(QStringLiteral("/d/A.vmr"));
    wnd->addToRecentlyOpenedFiles(QStringLiteral("/d/scan.nii"));
    // The upper-case extension still selects the FMR list, and the name keeps its spelling.
    wnd->addToRecentlyOpenedFiles(QStringLiteral("/d/run.FMR"));
    EXPECT_EQ(wnd->recentlyOpenedVMRFiles, QStringList({"/d/B.vmr", "/d/A.vmr"}));
    EXPECT_EQ(wnd->recentlyOpenedFMRFiles, QStringList({"/d/run.FMR"}));
    // Adding does not rebuild the side bar; its next rebuild shows the change.
    EXPECT_EQ(categoryEntries(*wnd, QStringLiteral("Recently opened VMR's")), QStringList());
    wnd->updateRecentlyOpenedFiles();
    EXPECT_EQ(categoryEntries(*wnd, QStringLiteral("Recently opened VMR's")), QStringList({"/d/A.vmr", "/d/B.vmr"}));

    // Changing the spin box sets the limit and rebuilds the side bar at once. With a limit of 1
    // only the newest entry, the last in the list, stays visible.
    wnd->maxFilesShownSpinBox()->setValue(1);
    EXPECT_EQ(wnd->maxShownRecentlyOpenedFilesPerType, 1);
    EXPECT_EQ(categoryEntries(*wnd, QStringLiteral("Recently opened VMR's")), QStringList({"/d/A.vmr"}));

    // Removing an unknown name changes no list but still rebuilds the side bar.
    wnd->recentlyOpenedAMRFiles << QStringLiteral("/d/s.amr");
    // The AMR entry was put into the member directly, so it can appear in the side bar only
    // through the rebuild that this call triggers.
    wnd->removeFromRecentlyOpenedFiles(QStringLiteral("/d/other.vmr"));
    EXPECT_EQ(wnd->recentlyOpenedVMRFiles, QStringList({"/d/B.vmr", "/d/A.vmr"}));
    EXPECT_EQ(categoryEntries(*wnd, QStringLiteral("Recently opened AMR's")), QStringList({"/d/s.amr"}));
    wnd->removeFromRecentlyOpenedFiles(QStringLiteral("/d/A.vmr"));
    EXPECT_EQ(categoryEntries(*wnd, QStringLiteral("Recently opened VMR's")), QStringList({"/d/B.vmr"}));
}

TEST_F(MainWindowSettings, WrittenWindowStateIsReadByTheNextWindow)
{
    {
        auto wnd = makeWindow();
        EXPECT_FALSE(wnd->readSettings());
        wnd->resize(640, 480);
        wnd->move(30, 40);
        wnd->recentlyOpenedVMRFiles = {QStringLiteral("/d/x.vmr")};
        wnd->updateRecentlyOpenedFiles();
        // Expanded after the rebuild and just before writing, while the FMR category is left
        // alone, so the two TreeOpen keys checked below have to differ.
        wnd->fileTree()->findItems(QStringLiteral("Recently opened VMR's"), Qt::MatchExactly).front()->setExpanded(true);
        wnd->writeSettings();
    }
    QSettings file(storeFile(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("MainWindow/Size")).toSize(), QSize(640, 480));
    EXPECT_EQ(file.value(QStringLiteral("MainWindow/Position")).toPoint(), QPoint(30, 40));
    // Zero stands for a window that is not maximised; the read takes any other number as true.
    EXPECT_EQ(file.value(QStringLiteral("MainWindow/FullScreen")).toInt(), 0);
    EXPECT_TRUE(file.value(QStringLiteral("TreeOpenVMRFiles")).toBool());
    EXPECT_FALSE(file.value(QStringLiteral("TreeOpenFMRFiles")).toBool());
    EXPECT_EQ(file.value(QStringLiteral("CurrentProgramVersion")).toInt(), 204);
    EXPECT_GT(file.value(QStringLiteral("MainWindow/DocksAndToolbarsState")).toByteArray().size(), 1);

    auto next = makeWindow();
    ASSERT_TRUE(next->readSettings());
    EXPECT_EQ(next->size(), QSize(640, 480));
    EXPECT_EQ(next->pos(), QPoint(30, 40));
    EXPECT_FALSE(next->programVersionChanged);
    EXPECT_EQ(next->recentlyOpenedVMRFiles, QStringList({"/d/x.vmr"}));
    const auto vmrs = next->fileTree()->findItems(QStringLiteral("Recently opened VMR's"), Qt::MatchExactly);
    const auto fmrs = next->fileTree()->findItems(QStringLiteral("Recently opened FMR's"), Qt::MatchExactly);
    ASSERT_EQ(vmrs.size(), 1);
    ASSERT_EQ(fmrs.size(), 1);
    EXPECT_TRUE(vmrs.front()->isExpanded());
    EXPECT_FALSE(fmrs.front()->isExpanded());
}

TEST_F(MainWindowSettings, PreferencesOkWritesMembersAndKeysCancelChangesNothing)
{
    auto wnd = makeWindow();
    (void)wnd->readSettings();
    RecordingFeedback rec;

    // Cancel: nothing changes and nothing is written.
    QTimer::singleShot(0, [] {
        // Queued before slotSettings(), because that call blocks in the dialog's event loop. The
        // timer fires inside that loop and finds the dialog as the active modal widget; without
        // the click on a button the call would not return.
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // Ticked before cancelling, so a dialog that wrote its controls straight to the window
        // would fail the userHasBESA check.
        dlg->findChild<QCheckBox*>(QStringLiteral("UserHasBESAOptionOp"))->setChecked(true);
        dlg->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    });
    wnd->slotSettings();
    EXPECT_FALSE(wnd->userHasBESA);
    EXPECT_FALSE(QFile::exists(storeFile()));
    ASSERT_FALSE(rec.statusTexts.empty());
    EXPECT_EQ(rec.statusTexts.back(), QStringLiteral(" Change global preferences; settings are saved to disk and "
                                                     "re-established when launching the program."));

    QString objectName;
    QTimer::singleShot(0, [&objectName] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // Taken while the dialog is open, since it is gone once slotSettings() returns.
        objectName = dlg->objectName();
        dlg->findChild<QCheckBox*>(QStringLiteral("UserHasBESAOptionOp"))->setChecked(true);
        dlg->findChild<QRadioButton*>(QStringLiteral("m_BackgroundColor"))->click();
        dlg->findChild<QSpinBox*>(QStringLiteral("DefaultContrastSpinBox"))->setValue(64);
        dlg->findChild<QLineEdit*>(QStringLiteral("m_StartupScript"))->setText(QStringLiteral("/s/a.qsa"));
        dlg->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    });
    wnd->slotSettings();
    EXPECT_EQ(objectName, QStringLiteral("SettingsDlg"));
    EXPECT_TRUE(wnd->userHasBESA);
    EXPECT_FALSE(wnd->useBackgroundBitmap);
    EXPECT_EQ(g_DefaultContrast, 64);
    EXPECT_EQ(wnd->defaultScriptProject, QStringLiteral("/s/a.qsa"));
    EXPECT_EQ(wnd->workspace()->background().color(), wnd->backgroundColor);
    EXPECT_EQ(wnd->findChildren<QDialog*>(QStringLiteral("SettingsDlg")).size(), 0);  // deleted after the run

    QSettings file(storeFile(), QSettings::IniFormat);
    EXPECT_TRUE(file.value(QStringLiteral("UserHasBESA")).toBool());
    EXPECT_FALSE(file.value(QStringLiteral("Background/UseBitmap")).toBool());
    EXPECT_EQ(file.value(QStringLiteral("DefaultContrast")).toInt(), 64);
    EXPECT_EQ(file.value(QStringLiteral("DefaultScriptProject")).toString(), QStringLiteral("/s/a.qsa"));
    // OK stores more than the edited preferences: the version and the window geometry are written
    // too.
    EXPECT_EQ(file.value(QStringLiteral("CurrentProgramVersion")).toInt(), 204);
    EXPECT_TRUE(file.contains(QStringLiteral("MainWindow/Size")));
}

TEST_F(MainWindowSettings, RecentFileCategoriesAreListedInTheirFixedOrder)
{
    const QStringList order{"Recently opened FMR's", "Recently opened DMR's", "Recently opened VMR's",
                            "Recently opened VTC's", "Recently opened SRF's", "Recently opened AMR's"};
    const struct
    {
        const char* name;
        bool storeHoldsKeys;  // reading the store sets the categories' expanded state first
    } cases[] = {{"first start", false}, {"store read", true}};
    // The first-start case has to come first, because both cases share one store and the key
    // written for the second stays in it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.storeHoldsKeys)
            store(QStringLiteral("TreeOpenAMRFiles"), false);
        auto wnd = makeWindow();
        QStringList shown;
        for (int i = 0; i < wnd->fileTree()->topLevelItemCount(); ++i)
            shown << wnd->fileTree()->topLevelItem(i)->text(0);
        EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), order.join(QLatin1Char('|')).toStdString());
    }
}
