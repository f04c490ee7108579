// The VOI analysis window offscreen, driven by object name: rows and calls
// of deleting, the VTC list, the subjects tree carried into the list, the
// combination limits, the overlay bytes (of two same-named VOIs the one
// selected), keys, saving and replacing a modified list, and its options:
// exclusive boxes, the design file, the three results with the design kept.
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "roi/region_of_interest_dlg.h"
#include "roi/region_of_interest_options_dlg.h"
#include "tests/roi/voi_window_fixture.h"
#include "tests/support/when_modal_shows.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Voi {
    const char* name;
    std::vector<std::array<int, 3>> voxels;
};

QByteArray voiFileText(const std::vector<Voi>& vois)
{
    QByteArray t = "FileVersion: 3\nCoordsType: CX\nSubjectVOINamingConvention: <VOI>_<SUBJ>\nNrOfVOIs: " +
                   QByteArray::number(int(vois.size())) + "\n";
    for (const Voi& v : vois) {
        t += "NameOfVOI: " + QByteArray(v.name) + "\nColorOfVOI: 1 2 3\nNrOfVoxels: " +
             QByteArray::number(int(v.voxels.size())) + "\n";
        for (const auto& p : v.voxels)
            t += QByteArray::number(p[0]) + " " + QByteArray::number(p[1]) + " " + QByteArray::number(p[2]) + "\n";
    }
    return t + "NrOfVOIVTCs: 0\n";
}

class RegionOfInterestDlgTest : public VoiWindowFixture
{
protected:
    // Loads the VOIs and opens the window through the menu command.
    RegionOfInterestDlg* open(const std::vector<Voi>& vois)
    {
        QFile f(dir.filePath("list.voi"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(voiFileText(vois));
        f.close();
        EXPECT_TRUE(window->loadVOIFile(f.fileName(), false));
        window->slotRegionOfInterestAnalysis();
        auto* dlg = window->findChild<RegionOfInterestDlg*>(QStringLiteral("RegionOfInterestDlg"));
        EXPECT_NE(dlg, nullptr);
        if (dlg)
            dlg->doc = doc;
        return dlg;
    }
    static void selectRows(QListWidget* list, std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int r : rows)
            list->item(r)->setSelected(true);
    }
    template <class T>
    static T* child(QObject* parent, const char* name)
    {
        T* w = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void click(QObject* parent, const char* name) { child<QAbstractButton>(parent, name)->click(); }
    std::uint8_t overlayAt(int x, int y, int z) const { return doc->voiOverlay[size_t((z * kY + y) * kX + x)]; }
};

const std::vector<Voi> kFive = {{"a_S1", {{1, 1, 1}}}, {"b_S1", {{2, 2, 2}}}, {"a_S2", {{3, 3, 3}}},
                                {"b_S2", {{4, 4, 4}}}, {"c_S2", {{5, 5, 5}}}};

TEST_F(RegionOfInterestDlgTest, DeletingRowsOneAndFourRemovesExactlyThoseTwo)
{
    RegionOfInterestDlg* dlg = open(kFive);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), " Volume-Of-Interest Analysis");
    ASSERT_EQ(dlg->VOIsLsWdg->count(), 5);
    selectRows(dlg->VOIsLsWdg, {1, 4});
    click(dlg, "DeleteVOIBtn");
    // Removing index 1, then index 3 (the fifth VOI after the first went).
    EXPECT_EQ(window->voiList.voiNames, QStringList({"a_S1", "a_S2", "b_S2"}));
    ASSERT_EQ(dlg->VOIsLsWdg->count(), 3);
    EXPECT_EQ(dlg->VOIsLsWdg->item(2)->text(), "b_S2");
    // Nothing selected: nothing goes, but the list counts as modified.
    window->voiList.voiModified = false;
    dlg->VOIsLsWdg->clearSelection();
    click(dlg, "DeleteVOIBtn");
    EXPECT_EQ(window->voiList.nrOfVOIs, 3);
    EXPECT_TRUE(window->voiList.voiModified);
}

TEST_F(RegionOfInterestDlgTest, VtcListAddsAPathOnceAndRemovesTheSelectedOne)
{
    RegionOfInterestDlg* dlg = open(kFive);
    ASSERT_NE(dlg, nullptr);
    VoiList& l = window->voiList;
    l.voiModified = false;
    dlg->addVTCUnique("/d/S1_run.vtc");
    dlg->addVTCUnique("/d/S2_run.vtc");
    EXPECT_TRUE(l.voiModified);
    l.voiModified = false;
    dlg->VTCsLsWdg->clearSelection();
    dlg->addVTCUnique("/d/S1_run.vtc");   // listed: only selected
    EXPECT_EQ(l.voiVTCFiles, QStringList({"/d/S1_run.vtc", "/d/S2_run.vtc"}));
    EXPECT_EQ(l.nrOfVOIVTCs, 2);
    EXPECT_FALSE(l.voiModified);
    EXPECT_EQ(dlg->getSelectedVTCIndex(), 0);
    dlg->addVTCUnique("/d/s1_run.vtc");   // another letter case is another file
    EXPECT_EQ(l.nrOfVOIVTCs, 3);
    dlg->VTCsLsWdg->clearSelection();
    dlg->selectVTCFromIndex(1);
    click(dlg, "RemoveVTCBtn");
    EXPECT_EQ(l.voiVTCFiles, QStringList({"/d/S1_run.vtc", "/d/s1_run.vtc"}));
    EXPECT_EQ(dlg->VTCsLsWdg->count(), 2);
    EXPECT_EQ(l.nrOfVOIVTCs, 2);
}

TEST_F(RegionOfInterestDlgTest, ShownVoisFillTheOverlayFromTheTreeSelectionAndTheRowOfSameNamedVois)
{
    const std::vector<Voi> vois = {{"a_S1", {{1, 1, 1}}}, {"b_S1", {{2, 2, 2}}}, {"a_S2", {{3, 3, 3}, {5, 3, 3}}},
                                   {"b_S2", {{4, 4, 4}}}, {"dup_S3", {{6, 6, 6}}}, {"dup_S3", {{7, 7, 7}}}};
    RegionOfInterestDlg* dlg = open(vois);
    ASSERT_NE(dlg, nullptr);
    // The subjects tree: rows of VOIs 2 and 4 (indices 1 and 3) selected there.
    click(dlg, "ShowVOIsSubjectsViewBtn");
    ASSERT_EQ(dlg->VOIListsStWdg->currentWidget(), dlg->SubjectVOIListPage);
    QTreeWidget* tree = dlg->VOIsSubjectsTrWdg;
    ASSERT_EQ(tree->topLevelItemCount(), 6);
    EXPECT_EQ(tree->topLevelItem(0)->text(1), "S1");   // sorted by subject
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        item->setSelected(item->text(2) == "2" || item->text(2) == "3");
    }
    click(dlg, "ShowVOIsBtn");
    ASSERT_EQ(doc->voiOverlay.size(), size_t(kX * kY * kZ));
    EXPECT_TRUE(doc->showVOIOverlay);
    EXPECT_EQ(overlayAt(2, 2, 2), 1);
    EXPECT_EQ(overlayAt(3, 3, 3), 2);
    EXPECT_EQ(overlayAt(5, 3, 3), 2);
    EXPECT_EQ(overlayAt(1, 1, 1), 255);
    EXPECT_EQ(overlayAt(4, 4, 4), 255);
    EXPECT_EQ(std::count(doc->voiOverlay.begin(), doc->voiOverlay.end(), std::uint8_t(255)), kX * kY * kZ - 3);
    // The cross sits at the centre of the last VOI drawn.
    EXPECT_EQ(doc->CrossX, 4.0f);
    EXPECT_EQ(doc->CrossY, 3.0f);

    // Of two VOIs of one name, the selected second one is drawn.
    click(dlg, "ShowStandardVOIsViewBtn");
    selectRows(dlg->VOIsLsWdg, {5});
    click(dlg, "ShowVOIsBtn");
    EXPECT_EQ(overlayAt(7, 7, 7), 5);
    EXPECT_EQ(overlayAt(6, 6, 6), 255);
    // Hiding clears both selections and the overlay, the cross stays.
    click(dlg, "HideVOIsBtn");
    EXPECT_TRUE(dlg->VOIsLsWdg->selectedItems().isEmpty());
    EXPECT_EQ(std::count(doc->voiOverlay.begin(), doc->voiOverlay.end(), std::uint8_t(255)), kX * kY * kZ);
    EXPECT_EQ(doc->CrossX, 7.0f);
}

TEST_F(RegionOfInterestDlgTest, CombinationNeedsTwoToTwoHundredFiftyFourVoisAndKeepsACancelledName)
{
    RegionOfInterestDlg* dlg = open(kFive);
    ASSERT_NE(dlg, nullptr);
    selectRows(dlg->VOIsLsWdg, {0});
    click(dlg, "AndBtn");
    EXPECT_EQ(feedback.lastMessageText(),
              "INFO: You must select at least two ROIs to compute intersection or union of ROIs!");
    // 255 VOIs selected.
    VoiList& l = window->voiList;
    for (int i = l.nrOfVOIs; i < 255; ++i) {
        l.voiNames << QStringLiteral("v%1").arg(i);
        l.voiFirstVoxel.push_back(int(l.voiVoxels.size() / 3));
        l.voiNrOfVoxels.push_back(1);
        l.voiVoxels.insert(l.voiVoxels.end(), {i % kX, 0, 0});
    }
    l.nrOfVOIs = 255;
    dlg->fillVOIAndVTCListBox();
    dlg->VOIsLsWdg->selectAll();
    click(dlg, "OrBtn");
    EXPECT_EQ(feedback.lastMessageText(), "INFO: Too many ROIs, maximum number is 254 !");
    EXPECT_EQ(l.nrOfVOIs, 255);
    // Two: the union is appended; Cancel in the name dialog keeps it with the default name.
    selectRows(dlg->VOIsLsWdg, {0, 1});
    const ModalCheck nameDlg = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    click(dlg, "OrBtn");
    EXPECT_TRUE(nameDlg.ran());
    EXPECT_EQ(l.nrOfVOIs, 256);
    EXPECT_EQ(l.voiNames.last(), "VOI: 256");
    EXPECT_EQ(dlg->VOIsLsWdg->count(), 256);
}

TEST_F(RegionOfInterestDlgTest, EditingAndMovingWorkOnTheSelectedRow)
{
    RegionOfInterestDlg* dlg = open(kFive);
    ASSERT_NE(dlg, nullptr);
    VoiList& l = window->voiList;
    // The third VOI renamed to nothing gets its default name.
    selectRows(dlg->VOIsLsWdg, {2});
    const ModalCheck edit = whenModalShows([](QWidget* w) {
        EXPECT_EQ(w->objectName(), "DefineROIDlg");
        auto* d = qobject_cast<QDialog*>(w);
        d->findChild<QLineEdit*>("m_NameOfROI")->clear();
        d->accept();
    });
    click(dlg, "RenameVOIBtn");
    EXPECT_TRUE(edit.ran());
    EXPECT_EQ(l.voiNames[2], "VOI: 3");
    EXPECT_EQ(dlg->VOIsLsWdg->item(2)->text(), "VOI: 3");
    // Moving: the first row up does nothing, the selection follows a move down,
    // two rows selected are refused.
    selectRows(dlg->VOIsLsWdg, {0});
    click(dlg, "MoveVOIUpBtn");
    EXPECT_EQ(l.voiNames[0], "a_S1");
    click(dlg, "MoveVOIDownBtn");
    EXPECT_EQ(l.voiNames.mid(0, 2), QStringList({"b_S1", "a_S1"}));
    EXPECT_TRUE(dlg->VOIsLsWdg->item(1)->isSelected());
    selectRows(dlg->VOIsLsWdg, {0, 1});
    feedback.clear();
    click(dlg, "MoveVOIDownBtn");
    EXPECT_EQ(feedback.lastMessageText(), "INFO - More than one VOI selected.\n\nSelect a single VOI and try again.");
    EXPECT_EQ(l.voiNames.mid(0, 2), QStringList({"b_S1", "a_S1"}));
}

TEST_F(RegionOfInterestDlgTest, EscapeIsIgnoredAndRHides)
{
    RegionOfInterestDlg* dlg = open(kFive);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->isVisible());
    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    QTest::keyClick(dlg, Qt::Key_R);
    EXPECT_FALSE(dlg->isVisible());
    // The command shows the same window again.
    window->slotRegionOfInterestAnalysis();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(window->findChildren<RegionOfInterestDlg*>().size(), 1);
    EXPECT_EQ(window->followedDialog(FollowedDialog::RegionOfInterest), dlg);
}

TEST_F(RegionOfInterestDlgTest, ModifiedListIsKeptUnlessSavedOrDiscarded)
{
    RegionOfInterestDlg* dlg = open(kFive);
    ASSERT_NE(dlg, nullptr);
    VoiList& l = window->voiList;
    l.voiModified = true;
    // The close question lists the modified VOIs.
    const std::vector<ModifiedItem> items = window->modifiedItems();
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const ModifiedItem& i) { return i.name == "VOI definitions"; }));

    // A save that fails keeps the mark and the file name.
    feedback.fileAnswers.push_back(dir.filePath("missing/folder/out"));
    EXPECT_FALSE(dlg->saveVOIDefinitionFile());
    EXPECT_TRUE(l.voiModified);
    EXPECT_EQ(l.voiFileName, dir.filePath("list.voi"));
    // "New", Yes, then a cancelled save: the list stays.
    feedback.answers = {true};
    click(dlg, "ClearAllBtn");
    EXPECT_EQ(l.nrOfVOIs, 5);
    EXPECT_TRUE(l.voiModified);
    // "Load...": the close's question; Cancel keeps the list, Discard lets the other file replace it.
    QFile other(dir.filePath("other.voi"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(voiFileText({{"x", {{1, 2, 3}}}}));
    other.close();
    feedback.fileAnswers.push_back(other.fileName());
    feedback.saveChoices = {SaveChoice::Cancel};
    click(dlg, "BrowseVOIFileBtn");
    EXPECT_EQ(l.nrOfVOIs, 5);
    EXPECT_TRUE(l.voiModified);
    feedback.fileAnswers.push_back(other.fileName());
    feedback.saveChoices = {SaveChoice::Discard};
    click(dlg, "BrowseVOIFileBtn");
    EXPECT_TRUE(feedback.saveChoices.empty());
    EXPECT_EQ(l.voiNames, QStringList{"x"});
    EXPECT_EQ(dlg->m_VOIFileName->text(), "other.voi");
    // A save under a name without extension writes "name.voi" and clears the mark.
    l.voiModified = true;
    feedback.fileAnswers.push_back(dir.filePath("saved"));
    click(dlg, "SaveVOIFileBtn");
    EXPECT_TRUE(QFile::exists(dir.filePath("saved.voi")));
    EXPECT_FALSE(l.voiModified);
    EXPECT_EQ(dlg->m_VOIFileName->text(), "saved.voi");
    // "New" of an unmodified list empties it.
    click(dlg, "ClearAllBtn");
    EXPECT_EQ(l.nrOfVOIs, 0);
    EXPECT_EQ(dlg->VOIsLsWdg->count(), 0);
    EXPECT_TRUE(l.voiFileName.isEmpty());
}

TEST_F(RegionOfInterestDlgTest, ANewVoiRaisesTheWindowAndShowsItSelected)
{
    RegionOfInterestDlg* dlg = open(kFive);
    ASSERT_NE(dlg, nullptr);
    dlg->hide();
    doc->VMRData[size_t((9 * kY + 8) * kX + 7)] = std::uint8_t(doc->voiMarkValue);
    window->defineVOI(doc, "marked", false, -1, false, nullptr, false, -1);
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(dlg->VOIsLsWdg->count(), 6);
    ASSERT_EQ(dlg->VOIsLsWdg->selectedItems().size(), 1);
    EXPECT_EQ(dlg->VOIsLsWdg->selectedItems().first()->text(), "marked");
    EXPECT_EQ(overlayAt(7, 8, 9), 5);
    EXPECT_EQ(dlg->m_VOIFileName->text(), "list.voi*");
}

// ---- Options ----

TEST_F(RegionOfInterestDlgTest, OptionBoxesExcludeTheirPartnersAndTwoWins)
{
    RegionOfInterestDlg* dlg = open(kFive);
    ASSERT_NE(dlg, nullptr);
    RegionOfInterestOptionsDlg o(dlg);
    EXPECT_EQ(o.windowTitle(), " VOI Analysis Options");
    const struct {
        const char* clicked;
        std::vector<const char*> off;
    } pairs[] = {
        {"m_PSCTransformationOption", {"m_ZTransformEachStudy", "m_ZTransformUsingBaselineOnly"}},
        {"m_ZTransformEachStudy", {"m_PSCTransformationOption", "m_ZTransformUsingBaselineOnly"}},
        {"m_ZTransformUsingBaselineOnly", {"m_ZTransformEachStudy", "m_PSCTransformationOption"}},
        {"m_SepPredsForEachStudy", {"m_SepPredsForEachSubject"}},
        {"m_SepPredsForEachSubject", {"m_SepPredsForEachStudy"}},
        {"m_IncludeVoxelCoordsTAL", {"m_IncludeVoxelCoordsSYS"}},
        {"m_IncludeVoxelCoordsSYS", {"m_IncludeVoxelCoordsTAL"}},
        {"m_UseSelectedVTC", {"m_UseAllVTCs"}},
        {"m_UseAllVTCs", {"m_UseSelectedVTC"}},
        {"m_CoGAcrossSubjects", {"m_CoGForIndividualVOIs"}},
        {"m_MSKFromSelectedVOIs", {"m_MskFileFromAllVOIs"}},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.clicked);
        for (const char* other : p.off)
            child<QAbstractButton>(&o, other)->setChecked(true);
        auto* box = child<QAbstractButton>(&o, p.clicked);
        box->setChecked(false);
        box->click();
        EXPECT_TRUE(box->isChecked());
        for (const char* other : p.off)
            EXPECT_FALSE(child<QAbstractButton>(&o, other)->isChecked()) << other;
    }
    // A radio clicked when on stays on; "Beta weights" never goes off.
    o.m_UseAllVTCs->click();
    EXPECT_TRUE(o.m_UseAllVTCs->isChecked());
    o.m_IncludeBetaWeights->click();
    EXPECT_TRUE(o.m_IncludeBetaWeights->isChecked());
    // z after %-transform leaves only z; unchecking it then leaves all three off.
    o.m_PSCTransformationOption->click();
    o.m_ZTransformEachStudy->click();
    EXPECT_TRUE(o.m_ZTransformEachStudy->isChecked());
    EXPECT_FALSE(o.m_PSCTransformationOption->isChecked());
    o.m_ZTransformEachStudy->click();
    EXPECT_FALSE(o.m_ZTransformEachStudy->isChecked() || o.m_PSCTransformationOption->isChecked() ||
                 o.m_ZTransformUsingBaselineOnly->isChecked());

    // Codes handed on: 2 wins when both boxes are on (set together by hand).
    const struct {
        bool first, second;
        int code;
    } codes[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 2}};
    o.doVoxelLevelTables = true;
    for (const auto& c : codes) {
        o.m_ZTransformEachStudy->setChecked(c.first);
        o.m_ZTransformUsingBaselineOnly->setChecked(c.second);
        o.m_IncludeVoxelCoordsTAL->setChecked(c.first);
        o.m_IncludeVoxelCoordsSYS->setChecked(c.second);
        const VoiAnalysisRequest r = o.request();
        EXPECT_EQ(r.glm.zTransformation, c.code);
        EXPECT_EQ(r.coordinatesCode, c.code);
    }
    EXPECT_EQ(o.request().voxelLevelVoiRow, -1);   // no row picked yet
}

TEST_F(RegionOfInterestDlgTest, DesignFileNamesAreTakenByTheirEnding)
{
    RegionOfInterestDlg* dlg = open(kFive);
    ASSERT_NE(dlg, nullptr);
    RegionOfInterestOptionsDlg o(dlg);
    o.doc = doc;
    // SDM and RTC in any case are taken without reading the file.
    for (const char* name : {"/none/a.SDM", "/none/b.rtc", "/none/c.sDm"}) {
        o.setDesignMatrixFile(name, true);
        EXPECT_EQ(o.m_ROIGLMFile->text(), name);
        EXPECT_EQ(doc->roiGLMDesignFile, name);
    }
    // An empty name changes nothing; an MDM that does not read leaves the field empty.
    o.setDesignMatrixFile(QString(), true);
    EXPECT_EQ(o.m_ROIGLMFile->text(), "/none/c.sDm");
    o.setDesignMatrixFile(dir.filePath("missing.mdm"), true);
    EXPECT_TRUE(o.m_ROIGLMFile->text().isEmpty());
    EXPECT_EQ(doc->roiGLMDesignFile, "/none/c.sDm");
    // A GLM button with a design file that does not exist: the information, the first tab, still open.
    o.setDesignMatrixFile("/none/a.sdm", true);
    o.OptionsTabWidget->setCurrentIndex(1);
    o.show();
    o.VOIGLMTableBtn->click();
    EXPECT_EQ(feedback.lastMessageText(), "INFO: You must specify a design matrix file before running this function!");
    EXPECT_EQ(o.OptionsTabWidget->currentIndex(), 0);
    EXPECT_FALSE(o.doVOIGLMTable);
    EXPECT_EQ(o.result(), 0);
}

TEST_F(RegionOfInterestDlgTest, OptionsResultsRunTheRequestAndKeepTheDocumentsDesign)
{
    RegionOfInterestDlg* dlg = open(kFive);
    ASSERT_NE(dlg, nullptr);
    doc->nrOfContrasts = 1;
    doc->nrOfContrastValues = 2;
    doc->contrastValues = {1, -1};
    doc->contrastNames = {"c"};
    doc->mdmSeparatePredictors = 1;
    doc->BaselineZThreshold = 0.4f;
    doc->PredictorNames = {"p1", "p2"};
    QStringList calls;
    dlg->analysisActions.rawDataTable = [&](bool selected) { calls << QStringLiteral("table %1").arg(selected); };
    dlg->analysisActions.maskFromVOIs = [&](bool all, int res) { calls << QStringLiteral("mask %1 %2").arg(all).arg(res); };
    // What the options would change in the document meanwhile.
    const auto changeDesign = [this] {
        doc->contrastValues.clear();
        doc->nrOfContrasts = 0;
        doc->mdmSeparatePredictors = 2;
        doc->BaselineZThreshold = 0.9f;
        doc->PredictorNames.clear();
    };
    const auto expectDesignKept = [this] {
        EXPECT_EQ(doc->nrOfContrasts, 1);
        EXPECT_EQ(doc->contrastValues, (std::vector<int>{1, -1}));
        EXPECT_EQ(doc->mdmSeparatePredictors, 1);
        EXPECT_EQ(doc->BaselineZThreshold, 0.4f);
        EXPECT_EQ(doc->PredictorNames, QStringList({"p1", "p2"}));
    };
    const struct {
        const char* what;
        std::function<int(RegionOfInterestOptionsDlg&)> run;
        QStringList calls;
    } cases[] = {
        {"closed", [](RegionOfInterestOptionsDlg& o) { o.CancelBtn->click(); return o.result(); }, {}},
        {"tables",
         [](RegionOfInterestOptionsDlg& o) {
             o.m_UseSelectedVTC->click();
             o.TableBtn->click();
             return o.result();
         },
         {"table 1"}},
        {"mask",
         [](RegionOfInterestOptionsDlg& o) {
             // The opener's preparation: all VOIs at resolution 3.
             EXPECT_TRUE(o.m_MskFileFromAllVOIs->isChecked());
             EXPECT_EQ(o.CreateMaskResolutionSpBx->value(), 3);
             o.CreateMaskResolutionSpBx->setValue(2);
             o.CreateMSKBtn->click();
             return o.result();
         },
         {"mask 1 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        dlg->runOptionsDlg = [&](RegionOfInterestOptionsDlg& o) {
            EXPECT_EQ(o.objectName(), "RegionOfInterestOptionsDlg");
            EXPECT_TRUE(dlg->hasSavedDesign());
            changeDesign();
            o.show();
            return c.run(o);
        };
        click(dlg, "OptionsBtn");
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(dlg->hasSavedDesign());
        expectDesignKept();
    }
    // Result 2: the probability maps (these names give no subjects view); the design is back.
    dlg->runOptionsDlg = [&](RegionOfInterestOptionsDlg& o) {
        changeDesign();
        o.CreateVOIProbabilityMapBtn->click();
        return o.result();
    };
    window->voiList.voiNames = QStringList({"a", "b", "c", "d", "e"});
    click(dlg, "OptionsBtn");
    EXPECT_EQ(feedback.lastMessageText(),
              "INFO - The available VOIs do not allow across-subject probability map creation.");
    expectDesignKept();
    // Without an anatomical document there are no options.
    dlg->doc = nullptr;
    bool ran = false;
    dlg->runOptionsDlg = [&](RegionOfInterestOptionsDlg&) { return ran = true, 0; };
    click(dlg, "OptionsBtn");
    EXPECT_FALSE(ran);
}

}  // namespace

// The window works on the anatomical document in front: a second volume
// opened or brought to the front, the first again, a 3D window of the
// second, the front window closed; and no document once none is in front.
TEST_F(RegionOfInterestDlgTest, TheWindowFollowsTheDocumentInFront)
{
    window->slotRegionOfInterestAnalysis();
    const QPointer<RegionOfInterestDlg> dlg =
        window->findChild<RegionOfInterestDlg*>(QStringLiteral("RegionOfInterestDlg"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->doc, doc);
    QFile::copy(dir.filePath("phantom.vmr"), dir.filePath("second.vmr"));
    CerebrixZnDoc* second = window->openFile(dir.filePath("second.vmr"), false);
    ASSERT_NE(second, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(dlg->doc, second) << "opened";
    auto subWindowOf = [&](CerebrixZnDoc* d) -> QMdiSubWindow* {
        for (QMdiSubWindow* s : window->workspaceZN()->subWindowList())
            if (auto* w = qobject_cast<MDIWindow*>(s->widget()); w && w->doc == d)
                return s;
        return nullptr;
    };
    window->workspaceZN()->setActiveSubWindow(subWindowOf(doc));
    QApplication::processEvents();
    EXPECT_EQ(dlg->doc, doc) << "the first brought to the front";
    window->workspaceZN()->setActiveSubWindow(subWindowOf(second));
    QApplication::processEvents();
    EXPECT_EQ(dlg->doc, second) << "the second brought to the front";
    window->workspaceZN()->setActiveSubWindow(subWindowOf(doc));
    QApplication::processEvents();
    MDIWindowOpenGL* scene = window->newMDIWindowOpenGL(subWindowOf(second)->widget());
    ASSERT_NE(scene, nullptr);
    window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(scene->parentWidget()));
    QApplication::processEvents();
    EXPECT_EQ(dlg->doc, second) << "a 3D window of the second in front";
    window->workspaceZN()->setActiveSubWindow(subWindowOf(second));
    QApplication::processEvents();
    // The command with slice images in front: the window shows on no volume
    // rather than on the one it saw last.
    MDIWindow* slices = window->newMDIWindow(true);
    slices->doc->TypeExtension = QStringLiteral(".amr");
    window->workspaceZN()->setActiveSubWindow(subWindowOf(slices->doc));
    QApplication::processEvents();
    window->slotRegionOfInterestAnalysis();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->doc, nullptr) << "slice images in front";
    subWindowOf(slices->doc)->close();
    window->workspaceZN()->setActiveSubWindow(subWindowOf(second));
    QApplication::processEvents();
    EXPECT_EQ(dlg->doc, second);
    // Its window closed: the first is in front again.
    QPointer<CerebrixZnDoc> gone = second;
    subWindowOf(second)->close();
    QApplication::processEvents();
    ASSERT_TRUE(gone.isNull());
    EXPECT_EQ(dlg->doc, doc) << "the front window closed";
    subWindowOf(doc)->close();
    QApplication::processEvents();
    EXPECT_TRUE(!dlg || !dlg->doc) << "no window left";
}
