// VOI definitions no file holds are asked about at Quit also once the VOI
// window went with its document: Cancel keeps the program, Save writes them
// under the name asked for.
#include "app/cerebrix_zn.h"

#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "roi/region_of_interest_dlg.h"
#include "roi/voi_edit.h"
#include "roi/voi_file.h"
#include "tests/support/main_window_suite.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class UnsavedVoisAtQuit : public MainWindowSuite
{
protected:
    bool quitAsksAboutVois() const
    {
        const std::vector<ModifiedItem> items = window->modifiedItems();
        return std::any_of(items.begin(), items.end(),
                           [](const ModifiedItem& i) { return modifiedItemText(i) == "the VOI definitions"; });
    }
};

TEST_F(UnsavedVoisAtQuit, AreAskedAboutAfterTheirWindowClosedWithItsDocument)
{
    RecordingFeedback rec;
    rec.defaultSaveChoice = SaveChoice::Discard;
    CerebrixZnDoc* doc = window->createEmptyVMR(dir.filePath("brain.vmr"), 16, 16, 16);
    ASSERT_NE(doc, nullptr);
    appendVoi(window->voiList, QStringLiteral("made"), {{3, 4, 5}, {4, 4, 5}}, doc->acPoint, false, false);
    ASSERT_TRUE(window->voiList.voiModified);
    ASSERT_TRUE(window->showVOIAnalysis);
    window->showVOIAnalysis(doc, 0);
    EXPECT_TRUE(quitAsksAboutVois());

    // The document's window closes (its question answered Discard), and the
    // VOI window goes as the followed windows go when nothing shows a volume.
    window->destroyChildWindow(window->workspaceZN()->childWindows().value(0));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<RegionOfInterestDlg*>(w))
            delete w;
    QApplication::processEvents();
    ASSERT_TRUE(window->workspaceZN()->childWindows().isEmpty());
    ASSERT_EQ(window->followedDialog(FollowedDialog::RegionOfInterest), nullptr);
    ASSERT_TRUE(window->voiList.voiModified);
    EXPECT_TRUE(quitAsksAboutVois()) << "the VOIs would go unasked at Quit";

    rec.clear();
    rec.saveChoices = {SaveChoice::Cancel};
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("The VOI definitions have been modified")));
    EXPECT_TRUE(window->voiList.voiModified);

    // Saved through Quit's own item: written where the chooser says, no longer modified.
    rec.clear();
    rec.fileAnswers = {dir.filePath("kept")};
    const std::vector<ModifiedItem> items = window->modifiedItems();
    const auto vois = std::find_if(items.begin(), items.end(),
                                   [](const ModifiedItem& i) { return modifiedItemText(i) == "the VOI definitions"; });
    ASSERT_NE(vois, items.end());
    ASSERT_TRUE(vois->save());
    EXPECT_TRUE(QFile::exists(dir.filePath("kept.voi")));
    EXPECT_FALSE(window->voiList.voiModified);
    EXPECT_FALSE(quitAsksAboutVois());
}

}  // namespace
