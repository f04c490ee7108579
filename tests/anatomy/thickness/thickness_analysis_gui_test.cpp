// The thickness analysis dialog offscreen on a fake 3D view: subjects whose
// own maps reach the common mesh through permuted SSMs give the group average
// of numpy and the t map of scipy.stats.ttest_ind; the group list's Add,
// Delete key, ID edits, ".ctl" save and refused load; the POI page's means,
// ".dat" file and statistics windows, a subject that does not load leaving
// the table unfilled; no mesh or no document an information box; and the
// 3D view opening the dialog.

#include "anatomy/dialogs/cortical_thickness_analysis_dlg.h"
#include "anatomy/thickness/thickness_group_list.h"
#include "anatomy/thickness/thickness_statistics.h"
#include "anatomy/thickness/thickness_surface_host.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "plots/data_table_dlg.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/smp_file.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/anatomy/thickness/sphere_phantom.h"
#include "document/vmr_file.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Drives the cortical thickness dialog through its own buttons and reads the outcome from the
// mesh, the dialog's lists, the result windows and the recorded messages. Most tests put a
// FakeHost behind the dialog; the last two open it from a real CXZNOpenGLView. File names for the
// file dialogs are placed in feedback.fileAnswers, which has to happen before the click that asks
// for them. The fixture writes the map, mapping and group list files of six subjects, and expected
// statistics are computed from the same values at run time by numpy and scipy.
constexpr int kV = 40;

// Stands in for the 3D view: one mesh that has a vertex count but is given no geometry, real
// functions for map files, and counters or strings that record what the dialog asked for.
class FakeHost : public ThicknessSurfaceHost
{
public:
    FakeHost()
    {
        mesh.surfaceType = 0;
        mesh.nrOfVertices = kV;
    }
    // hasMesh just hides the mesh; the object and its maps stay, so a test can switch the mesh off
    // and on again.
    SurfaceMesh* currentMesh() override { return hasMesh ? &mesh : nullptr; }
    QString currentMeshFileName() override { return meshFile; }
    CerebrixZnDoc* linkedDocument() override { return doc; }
    // Records the name and succeeds without opening the file, which lets a test pass an empty file
    // as the mesh.
    bool loadMesh(const QString& fileName) override
    {
        meshFile = fileName;
        hasMesh = true;
        return true;
    }
    // Notes both flags as digits, so folded without trilinear reads "1 0", and appends one new map
    // in place of a real measurement.
    bool createCortexThicknessSMPUsingLaplaceGradients(bool useFolded, bool trilinear) override
    {
        thicknessCalls << QStringLiteral("%1 %2").arg(useFolded).arg(trilinear);
        appendSurfaceMaps(mesh, newSurfaceMaps(nrOfSurfaceMaps(mesh), 1, false, kV));
        return true;
    }
    bool loadSMPs(const QString& fileName) override
    {
        // The file is read before the old maps are freed: a file that can not be read leaves the
        // mesh as it was.
        SmpReadResult r = readSmpFile(fileName, mesh.nrOfVertices, 0);
        if (r.status != SmpReadStatus::Ok) {
            showWarningMessageBox(QStringLiteral("ERROR - Can not open specified SMP file !"));
            return false;
        }
        EXPECT_TRUE(freeSMPMemory(mesh));
        appendSurfaceMaps(mesh, std::move(r.maps));
        return true;
    }
    bool saveSMPs(const QString& fileName) override
    {
        QString why;
        // The first operand guards the second, since surfaceMapsOf is dereferenced there; with no
        // maps the result is false and no file is written.
        return surfaceMapsOf(mesh) && writeSmpFile(fileName, *surfaceMapsOf(mesh), kV, why);
    }
    void showSMP(int index) override { shown = index; }
    // The incremented counter is greater than 0, so the call reports success and counts itself in
    // one step.
    bool overlaySMP() override { return ++overlays > 0; }
    void updateCurrentMesh() override { ++redraws; }
    // The leading :: is needed here and in the mapping reader below: without it the name finds the
    // member function, which takes other arguments.
    bool loadPOIFile(const QString& fileName, bool append) override { return ::loadPOIFile(mesh, fileName, append); }
    bool readSphereToSphereMappingForSingleStudy(const QString& fileName, SurfaceMesh& m) override
    {
        return ::readSphereToSphereMappingForSingleStudy(fileName, m);
    }

    SurfaceMesh mesh;
    bool hasMesh = true;
    QString meshFile = QStringLiteral("common.srf");
    // Not owned. Null stands for a 3D window without a linked document and is what the tests start
    // with.
    CerebrixZnDoc* doc = nullptr;
    QStringList thicknessCalls;
    // No map has index -1, so shown tells "never asked" apart from a request for map 0.
    int shown = -1, overlays = 0, redraws = 0;
};

// One subject: its own map, and its mapping from the common mesh.
struct Subject {
    // Indexed by the subject's own vertices, whereas mapping is indexed by the vertices of the
    // common mesh and holds the subject's vertex.
    std::vector<float> own;
    std::vector<int> mapping;
    // The subject's values in the vertex order of the common mesh, the form in which subjects can
    // be averaged or compared.
    std::vector<float> common() const { return memberValues(own, mapping, kV); }
};

class ThicknessAnalysis : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        // Has to come first: dir and window, used below, belong to the base fixture.
        MainWindowSuite::SetUp();
        // The fixed seed gives the same numbers on each run. Another standard library may draw
        // other ones, which does no harm as no expected statistic is stored as a constant.
        std::mt19937 rng(3);
        std::normal_distribution<float> thickness(2.5f, 0.5f);
        for (int s = 0; s < 6; ++s) {
            Subject subject;
            // The first three subjects, later group 1, are 0.4 thicker on average, so the t-test
            // has a difference to find. The lower limit of 0.1 keeps each thickness positive.
            for (int v = 0; v < kV; ++v)
                subject.own.push_back(std::max(0.1f, thickness(rng) + (s < 3 ? 0.4f : 0.0f)));
            // The mapping differs from subject to subject, so leaving it out would change the
            // averages. For s = 0, vertex 14 gives 42 % 40 = 2: common vertex 14 takes the value
            // of the subject's vertex 2.
            for (int v = 0; v < kV; ++v)
                subject.mapping.push_back((v * (2 * s + 3) + 5 * s) % kV);
            subjects.push_back(subject);
            const QString smp = dir.filePath(QStringLiteral("S%1_Thickness.smp").arg(s + 1));
            const QString ssm = dir.filePath(QStringLiteral("S%1.ssm").arg(s + 1));
            SurfaceMapSet set;
            set.maps = newSurfaceMaps(0, 1, false, kV);
            set.maps[0].smpData = subject.own;
            QString why;
            ASSERT_TRUE(writeSmpFile(smp, set, kV, why)) << why.toStdString();
            ASSERT_TRUE(saveSphereToSphereMapping(ssm, subject.mapping.data(), kV, kV, why)) << why.toStdString();
            // The order of the entries is that of subjects, and later that of the table rows:
            // entry s belongs to subject s.
            entries.push_back({smp, ssm, QString::number(s < 3 ? 1 : 2)});
        }
        QString why;
        ASSERT_TRUE(writeThicknessGroupList(ctl(), entries, why));
        dlg = new CorticalThicknessAnalysisDlg(window);
        // The host has to be known before a test clicks a button that works on the mesh.
        dlg->setHost(&host);
    }
    void TearDown() override
    {
        // Deleted before the base fixture takes down the window. The window is the dialog's parent
        // and would otherwise delete it first, leaving this pointer dangling.
        delete dlg;
        MainWindowSuite::TearDown();
    }
    QString ctl() const { return dir.filePath(QStringLiteral("group.ctl")); }
    // Queues the file name, then clicks. A failed ASSERT ends just this helper, not the test that
    // called it.
    void loadList()
    {
        feedback.fileAnswers = {ctl()};
        dlg->LoadGroupListBtn->click();
        ASSERT_EQ(dlg->GroupsListTrWdg->topLevelItemCount(), 6);
    }
    // Needs a mesh that already has maps. The reference points into the host's map set, so the
    // tests copy smpData before a click that replaces the maps.
    const SurfaceMap& firstMap() { return surfaceMapsOf(host.mesh)->maps[0]; }
    // The result windows are children of the main window and are listed in the order in which they
    // were created.
    QList<DataTableDlg*> resultWindows() { return window->findChildren<DataTableDlg*>(); }
    QStringList row(const DataTableDlg* t, int r)
    {
        QStringList cells;
        // QTableWidget::item gives null for a cell that was never set, so this helper is for
        // tables whose cells are all filled.
        for (int c = 0; c < t->TableWdg->columnCount(); ++c)
            cells << t->TableWdg->item(r, c)->text();
        return cells;
    }
    QStringList headers(const QTableWidget* t, Qt::Orientation o)
    {
        QStringList h;
        const int n = o == Qt::Horizontal ? t->columnCount() : t->rowCount();
        for (int i = 0; i < n; ++i) {
            const QTableWidgetItem* item = o == Qt::Horizontal ? t->horizontalHeaderItem(i) : t->verticalHeaderItem(i);
            // A header section without an item becomes an empty string, so it shows up in the
            // comparison instead of crashing the test.
            h << (item ? item->text() : QString());
        }
        return h;
    }

    RecordingFeedback feedback;
    FakeHost host;
    std::vector<Subject> subjects;
    std::vector<ThicknessGroupEntry> entries;
    // Created in SetUp and deleted in TearDown, since it has to go before the window and the host
    // do.
    CorticalThicknessAnalysisDlg* dlg = nullptr;
};

TEST_F(ThicknessAnalysis, GroupAverageAndTMapOfPermutedSubjectsEqualNumpyAndScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    loadList();
    EXPECT_EQ(dlg->m_GroupIDs, (QStringList{"1", "1", "1", "2", "2", "2"}));
    // Group 2 is subjects 4 to 6, the rows x[3:] of the script.
    dlg->SelectGroupSpBx->setValue(2);
    dlg->AverageGroupSMPsBtn->click();
    ASSERT_EQ(nrOfSurfaceMaps(host.mesh), 1);
    EXPECT_EQ(firstMap().smpMapName, QStringLiteral("<Averaged SMP>"));
    EXPECT_EQ(firstMap().smpThreshMax, 5.0f);
    EXPECT_EQ(surfaceMapsOf(host.mesh)->smpShownMaps, std::vector<int>{0});
    EXPECT_EQ(host.overlays, 1);
    // A copy, because the t-test below puts its own map in place of the average.
    const std::vector<float> average = firstMap().smpData;

    dlg->CompareGroupsWitthTTestBtn->click();   // G 1 against G 2
    EXPECT_EQ(firstMap().smpMapName, QStringLiteral("<Group T-Test>"));
    EXPECT_EQ(firstMap().smpType, 1);
    // Three subjects in each group: 3 + 3 - 2 = 4 degrees of freedom.
    EXPECT_EQ(firstMap().smpDF1, 4);
    EXPECT_EQ(firstMap().smpThreshMin, 2.0f);
    EXPECT_EQ(firstMap().smpUseOwnColors, 0);
    const std::vector<float> t = firstMap().smpData;

    QStringList args;
    for (const Subject& s : subjects) {
        QStringList values;
        // Nine significant digits are enough to bring a float back unchanged, so the script works
        // on the same float32 values as the dialog.
        for (float x : s.common())
            values << QString::number(double(x), 'g', 9);
        // One argument per subject, which makes sys.argv[1:] the rows of a matrix of 6 subjects by
        // 40 vertices.
        args << values.join(',');
    }
    const std::vector<std::vector<double>> ref = referenceLines(QStringLiteral(R"(
import sys
import numpy as np
from scipy import stats
x = np.array([[float(v) for v in row.split(",")] for row in sys.argv[1:]], np.float32)
print(*x[3:].astype(np.float64).mean(axis=0))
print(*stats.ttest_ind(x[:3], x[3:]).statistic)
)"),
                                                                 args);
    // One line for the means and one for the t values; both are indexed by vertex below.
    ASSERT_EQ(ref.size(), 2u);
    for (int v = 0; v < kV; ++v) {
        EXPECT_NEAR(average[size_t(v)], ref[0][size_t(v)], 1e-5) << v;
        // The tolerance is relative for t values beyond 1 in size and absolute below: t = 12 may
        // differ by 0.0012, t = 0.3 by 0.0001.
        EXPECT_NEAR(t[size_t(v)], ref[1][size_t(v)], 1e-4 * std::max(1.0, std::fabs(ref[1][size_t(v)]))) << v;
    }

    // Too few members, a group that does not exist: the message, no change.
    dlg->SelectGroupSpBx->setValue(7);
    dlg->AverageGroupSMPsBtn->click();
    EXPECT_EQ(feedback.lastMessageText(), QStringLiteral("INFO - At least two SMPs needed for averaging!"));
    dlg->SelectGroup2SpBx->setValue(9);
    dlg->CompareGroupsWitthTTestBtn->click();
    EXPECT_EQ(feedback.lastMessageText(), QStringLiteral("INFO - At least two SMPs needed per group for t-Test!"));
    // After both refusals the t map is still the first map, value for value.
    EXPECT_EQ(firstMap().smpData, t);
}

TEST_F(ThicknessAnalysis, GroupListRowsAreAddedDeletedEditedSavedAndKept)
{
    // Add: the SMP, then the SSM; other extensions end it silently.
    feedback.fileAnswers = {entries[0].smpFile, entries[0].ssmFile};
    dlg->AddThicknessSMPAndSSMBtn->click();
    feedback.fileAnswers = {dir.filePath(QStringLiteral("notes.txt"))};
    // The refused file must add neither a row nor an entry to the parallel lists; the count of 2
    // after the next Add depends on it.
    dlg->AddThicknessSMPAndSSMBtn->click();
    feedback.fileAnswers = {entries[1].smpFile, entries[1].ssmFile};
    dlg->AddThicknessSMPAndSSMBtn->click();
    QTreeWidget* tree = dlg->GroupsListTrWdg;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("1"));
    EXPECT_EQ(tree->topLevelItem(1)->text(1), QStringLiteral("S2_Thickness.smp"));
    EXPECT_EQ(tree->topLevelItem(1)->text(2), QStringLiteral("S2.ssm"));
    EXPECT_EQ(tree->topLevelItem(1)->textAlignment(0), int(Qt::AlignHCenter | Qt::AlignVCenter));
    // The list keeps the full paths, while the tree shows file names without the folder.
    EXPECT_EQ(dlg->m_SMPFileNames, (QStringList{entries[0].smpFile, entries[1].smpFile}));

    // A click on the ID opens its editor; the typed ID goes into the list.
    dlg->show();
    // The slot is called directly instead of sending a mouse click, so the test does not depend on
    // where the row is drawn. Column 0 holds the group ID.
    dlg->slotItemClicked(tree->topLevelItem(1), 0);
    auto* editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("3"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the delegate commits queued
    EXPECT_EQ(dlg->m_GroupIDs, (QStringList{"1", "3"}));
    // The row is editable just while its ID is being typed; the flag must be gone after the
    // commit.
    EXPECT_FALSE(tree->topLevelItem(1)->flags() & Qt::ItemIsEditable);

    // Saved without ".ctl": the name gets it; read back equal.
    feedback.fileAnswers = {dir.filePath(QStringLiteral("mine"))};
    dlg->SaveGroupListBtn->click();
    const ThicknessGroupListRead saved = readThicknessGroupList(dir.filePath(QStringLiteral("mine.ctl")));
    ASSERT_TRUE(saved.ok);
    // Compares whole entries, so the edited ID 3 must have reached the file along with the full
    // paths.
    EXPECT_EQ(saved.entries, (std::vector<ThicknessGroupEntry>{entries[0], {entries[1].smpFile, entries[1].ssmFile, "3"}}));

    // Delete removes the selected row and only its entries.
    tree->setCurrentItem(tree->topLevelItem(0));
    // The row is made both current and selected, as a click would do, before the key is sent to
    // the tree.
    tree->topLevelItem(0)->setSelected(true);
    QTest::keyClick(tree, Qt::Key_Delete);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // The three lists run in parallel, one element per row. Removing a row from just one of them
    // would pair later subjects with the wrong mapping or group.
    EXPECT_EQ(dlg->m_SMPFileNames, QStringList{entries[1].smpFile});
    EXPECT_EQ(dlg->m_SSMFileNames, QStringList{entries[1].ssmFile});
    EXPECT_EQ(dlg->m_GroupIDs, QStringList{"3"});

    // A short file is refused with a message and the list stays.
    const QString shortFile = dir.filePath(QStringLiteral("short.ctl"));
    QFile f(shortFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header announces four entries but one follows, so the reader has to notice the missing
    // ones instead of accepting a partial list.
    f.write("FileVersion: 1\n\nNrOfEntries: 4\n\"a.smp\" \"a.ssm\" 1\n");
    f.close();
    feedback.fileAnswers = {shortFile};
    dlg->LoadGroupListBtn->click();
    EXPECT_TRUE(feedback.lastMessageText().startsWith(QStringLiteral("ERROR - Can not read cortical thickness group file")));
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(dlg->m_GroupIDs, QStringList{"3"});
    // A folder that can not be written: a warning.
    feedback.fileAnswers = {dir.filePath(QStringLiteral("none/x.ctl"))};
    dlg->SaveGroupListBtn->click();
    EXPECT_TRUE(feedback.lastMessageText().startsWith(QStringLiteral("ERROR - Can not write cortical thickness group file")));
    dlg->ClearGroupListBtn->click();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(dlg->m_SMPFileNames.isEmpty());
}

TEST_F(ThicknessAnalysis, PoiTableMeansFileAndStatistics)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // Two POIs on the common mesh.
    SurfaceMesh poiMesh;
    // No geometry is needed: a POI is a list of vertex numbers, and the vertex count matches that
    // of the common mesh.
    poiMesh.surfaceType = 0;
    poiMesh.nrOfVertices = kV;
    std::vector<std::int32_t> a, b;
    for (int v = 0; v < kV; ++v)
        (v % 2 ? a : b).push_back(v);
    // The order of these two calls is the order of the table columns and of the two selection
    // boxes. Each POI holds 20 of the 40 vertices.
    ensurePatches(poiMesh).appendPOI(QStringLiteral("Odd"), a);
    ensurePatches(poiMesh).appendPOI(QStringLiteral("Even"), b);
    const QString poiFile = dir.filePath(QStringLiteral("two.poi"));
    ASSERT_TRUE(savePOIFile(poiMesh, poiFile));

    // The group list supplies the rows and the POI file the columns, so both are loaded before the
    // table is looked at.
    loadList();
    feedback.fileAnswers = {poiFile};
    dlg->LoadPOIFileBtn->click();
    QTableWidget* table = dlg->SubjectsPOIsThicknessTableWdg;
    EXPECT_EQ(headers(table, Qt::Horizontal), (QStringList{"Group", "Odd", "Even"}));
    EXPECT_EQ(headers(table, Qt::Vertical), (QStringList{"S1", "S2", "S3", "S4", "S5", "S6"}));
    EXPECT_EQ(dlg->SelectPOI1CmBx->currentText(), QStringLiteral("Odd"));
    EXPECT_EQ(dlg->SelectPOI2CmBx->currentText(), QStringLiteral("Even"));

    // The table has headers by now but no values, and averaging must refuse instead of opening a
    // window.
    dlg->AveragePOIsThicknessBtn->click();   // before a fill
    EXPECT_TRUE(feedback.lastMessageText().startsWith(QStringLiteral("INFO - Before using this function")));
    dlg->POIVertexInclusionThresholdSpBx->setValue(2.0);
    dlg->POIVertexInclusionUpperThresholdSpBx->setValue(3.0);
    dlg->FillPOIsThicknessTableBtn->click();
    // Six subjects times two POIs, stored row by row: subject s and POI j are at s * 2 + j, so S5
    // and "Even" are at 4 * 2 + 1 = 9.
    ASSERT_EQ(dlg->m_SubjectsPOIsValues.size(), 12u);
    for (int s = 0; s < 6; ++s)
        for (int j = 0; j < 2; ++j) {
            const std::vector<std::int32_t>& poi = j == 0 ? a : b;
            // Uses the subject's own values and mapping with the two limits set above, so a dialog
            // that swapped subjects, POIs or limits would differ.
            const float expected = poiMeanThickness(subjects[size_t(s)].own, subjects[size_t(s)].mapping, poi.data(),
                                                    int(poi.size()), 2.0f, 3.0f);
            EXPECT_EQ(dlg->m_SubjectsPOIsValues[size_t(s * 2 + j)], expected);
            // Column 0 holds the group, hence j + 1. The cell shows six significant digits, while
            // m_SubjectsPOIsValues keeps the float itself.
            EXPECT_EQ(table->item(s, j + 1)->text(), QString::number(double(expected), 'g', 6));
        }

    feedback.fileAnswers = {dir.filePath(QStringLiteral("table.txt"))};
    dlg->SaveSubjPoiTableBtn->click();
    // The ending ".dat" is added to the typed name and does not replace ".txt".
    QFile dat(dir.filePath(QStringLiteral("table.txt.dat")));
    ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
    EXPECT_EQ(dat.readAll(), subjectsPOIsTableText(dlg->m_SubjectsPOIsValues, 6, 2));

    // Group IDs 2, 2, 2, 1, 1, 1 from the top: average rows in that order, with the SD.
    for (int s = 0; s < 6; ++s)
        table->item(s, 0)->setText(s < 3 ? QStringLiteral("2") : QStringLiteral("1"));
    table->item(1, 1)->setText(QStringLiteral("99"));   // an edited value counts for nothing
    dlg->IncludeSDevInAverageTableOp->setChecked(true);
    dlg->AveragePOIsThicknessBtn->click();
    dlg->ComparePOIsBetweenGroupsBtn->click();
    dlg->ComparePOIsWithinGroupsBtn->click();
    const QList<DataTableDlg*> windows = resultWindows();
    // The refusal before the fill opened no window, so the three clicks above account for all of
    // them, in click order.
    ASSERT_EQ(windows.size(), 3);
    const DataTableDlg* average = windows[0];
    EXPECT_EQ(average->windowTitle(), QStringLiteral(" Average Cortical Thickness of Patches-Of-Interest"));
    EXPECT_TRUE(average->hasRowLabels);
    // The average table lists the groups as they first occur from the top, so G2 comes before G1;
    // the comparison window below puts G1 first.
    EXPECT_EQ(headers(average->TableWdg, Qt::Vertical), (QStringList{"Mean G2", "Mean G1", "SDev G2", "SDev G1"}));
    EXPECT_EQ(headers(average->TableWdg, Qt::Horizontal), (QStringList{"Odd", "Even"}));
    const DataTableDlg* between = windows[1];
    EXPECT_EQ(headers(between->TableWdg, Qt::Vertical), (QStringList{"Mean G1", "Mean G2", "StdErr", "t", "p"}));
    const DataTableDlg* within = windows[2];
    EXPECT_EQ(headers(within->TableWdg, Qt::Horizontal),
              (QStringList{"Mean of POI: Odd", "Mean of POI: Even", "StdErr   ", "t        ", "p        "}));
    // One row: the paired test is made for the one selected group, not for each group in the
    // table.
    EXPECT_EQ(headers(within->TableWdg, Qt::Vertical), QStringList{"G1"});

    // The cells against scipy, two significant digits.
    QStringList columns;
    // One argument per POI with the values of all six subjects, at nine digits so that the floats
    // survive the trip through text.
    for (int j = 0; j < 2; ++j) {
        QStringList x;
        for (int s = 0; s < 6; ++s)
            x << QString::number(double(dlg->m_SubjectsPOIsValues[size_t(s * 2 + j)]), 'g', 9);
        columns << x.join(',');
    }
    // The group IDs were exchanged above, so group 1 is now rows 3 to 5 and group 2 rows 0 to 2.
    // Groups are compared with the independent test, the two POIs of one group with the paired
    // test, because each pair comes from the same subject.
    const std::vector<std::vector<double>> ref = referenceLines(QStringLiteral(R"(
import sys
import numpy as np
from scipy import stats
odd, even = (np.array([float(v) for v in c.split(",")]) for c in sys.argv[1:3])
g1, g2 = slice(3, 6), slice(0, 3)
print(odd[g2].mean(), even[g2].mean(), np.std(odd[g2], ddof=1), np.std(even[g1], ddof=1))
t = stats.ttest_ind(odd[g1], odd[g2])
print(t.statistic, t.pvalue)
r = stats.ttest_rel(odd[g1], even[g1])
print(odd[g1].mean(), even[g1].mean(), r.statistic, r.pvalue)
)"),
                                                                 columns);
    ASSERT_EQ(ref.size(), 3u);
    // Narrows to float before formatting, so the reference is rounded from the same precision as
    // the POI values.
    auto cell = [](double v) { return QString::number(double(float(v)), 'g', 2); };
    EXPECT_EQ(row(average, 0), (QStringList{cell(ref[0][0]), cell(ref[0][1])}));
    // Rows 2 and 3 are "SDev G2" and "SDev G1", which is why the script prints the deviation of
    // "Odd" in group 2 and of "Even" in group 1.
    EXPECT_EQ(average->TableWdg->item(2, 0)->text(), cell(ref[0][2]));
    EXPECT_EQ(average->TableWdg->item(3, 1)->text(), cell(ref[0][3]));
    // Rows 3 and 4 of this table are t and p, after the two means and the standard error.
    EXPECT_EQ(between->TableWdg->item(3, 0)->text(), cell(ref[1][0]));
    EXPECT_EQ(between->TableWdg->item(4, 0)->text(), cell(ref[1][1]));
    EXPECT_EQ(row(within, 0)[0], cell(ref[2][0]));
    EXPECT_EQ(row(within, 0)[3], cell(ref[2][2]));
    EXPECT_EQ(row(within, 0)[4], cell(ref[2][3]));

    // A subject whose SSM is gone: the fill stops with a message and the table stays unfilled.
    QFile::remove(entries[4].ssmFile);
    dlg->FillPOIsThicknessTableBtn->click();
    EXPECT_TRUE(feedback.lastMessageText().contains(QStringLiteral("S5.ssm")));
    // The values of the earlier, complete fill are dropped too; otherwise the comparisons could go
    // on with numbers the table no longer shows.
    EXPECT_TRUE(dlg->m_SubjectsPOIsValues.empty());
    EXPECT_EQ(table->item(0, 1), nullptr);
    dlg->ComparePOIsBetweenGroupsBtn->click();
    EXPECT_TRUE(feedback.lastMessageText().startsWith(QStringLiteral("INFO - Before using this function")));
    // The refused comparison opened no fourth window.
    EXPECT_EQ(resultWindows().size(), 3);
}

TEST_F(ThicknessAnalysis, NoMeshOrNoDocumentGiveAnInformationBox)
{
    loadList();
    host.hasMesh = false;
    dlg->AverageGroupSMPsBtn->click();
    EXPECT_TRUE(feedback.lastMessageText().startsWith(QStringLiteral("INFO - There is no mesh")));
    dlg->FillPOIsThicknessTableBtn->click();
    // The missing mesh is reported ahead of the missing POIs: neither exists here, and the POI
    // message comes once the mesh is back.
    EXPECT_TRUE(feedback.lastMessageText().startsWith(QStringLiteral("INFO - There is no mesh")));
    host.hasMesh = true;
    dlg->FillPOIsThicknessTableBtn->click();
    EXPECT_EQ(feedback.lastMessageText(),
              QStringLiteral("INFO - No POIs defined, use the \"Load POIs...\" button to load POIs from disk."));

    // GO: nothing without the two files; with them but no document, the box.
    const QString vmp = dir.filePath(QStringLiteral("CG_WMGM_Thickness.vmp")), srf = dir.filePath(QStringLiteral("wm.srf"));
    // Opening for writing creates two empty files. That is enough for this test: the fake host
    // does not read the mesh, and the document is given the map file's name by hand.
    for (const QString& name : {vmp, srf}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Emptied so that the next check can tell that GO without file names stays silent.
    feedback.messages.clear();
    dlg->ComputeThicknessBtn->click();
    EXPECT_TRUE(feedback.messages.empty());
    dlg->m_GradientsVMPFileName = vmp;
    dlg->m_SRFFileName = srf;
    dlg->ComputeThicknessBtn->click();
    EXPECT_TRUE(feedback.lastMessageText().startsWith(QStringLiteral("INFO - The 3D window is not linked")));
    // The document is checked before any work starts, so the host was not asked for a map.
    EXPECT_TRUE(host.thicknessCalls.isEmpty());

    // With a document holding that map file: the mesh is loaded, the map made, saved and shown.
    CerebrixZnDoc doc;
    doc.cmpFileName = vmp;
    host.doc = &doc;
    // A name without a folder: the file is expected in the same folder as the mesh and the map
    // file.
    dlg->ThicknessSMPFileEd->setText(QStringLiteral("wm_Thickness.smp"));
    dlg->NearestNeighborIntegrationOp->click();
    dlg->ComputeThicknessBtn->click();
    EXPECT_EQ(host.meshFile, srf);
    // Folded on, trilinear off: the second digit follows the nearest-neighbour option clicked
    // above.
    EXPECT_EQ(host.thicknessCalls, QStringList{"1 0"});
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("wm_Thickness.smp"))));
    EXPECT_EQ(host.shown, 0);
    EXPECT_TRUE(surfaceMapsOf(host.mesh)->maps[0].smpLUTName.endsWith(QStringLiteral("MapLUTs/Thickness.olt")));
}

TEST_F(ThicknessAnalysis, TheViewOpensTheDialogOnItsMesh)
{
    CXZNOpenGLView view;
    // Filled by the callback and checked afterwards, as the dialog's widgets are not to be used
    // once it has been closed.
    QString objectName, srf, smp;
    bool trilinear = false;
    // Registered before the dialog is opened: the modal call does not return until the dialog
    // closes, so the callback has to read the fields and click Close.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<CorticalThicknessAnalysisDlg*>(w);
        ASSERT_NE(d, nullptr);
        objectName = d->objectName();
        trilinear = d->TrilinearIntegrationOp->isChecked();
        srf = d->SRFFileEd->text();
        smp = d->ThicknessSMPFileEd->text();
        d->CloseBtn->click();
    });
    // Just the name is set and no such file is written in this test; the suggested map name comes
    // from it, "CG_WM.srf" giving "CG_WM_Thickness.smp".
    view.scene().currentFileName = dir.filePath(QStringLiteral("CG_WM.srf"));
    view.analyzeCortexThickness();
    // Without this check a dialog that never appeared would leave the expectations inside the
    // callback unexecuted and unnoticed.
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(objectName, QStringLiteral("CorticalThicknessAnalysisDlg"));
    EXPECT_TRUE(trilinear);
    EXPECT_EQ(srf, QStringLiteral("CG_WM.srf"));
    EXPECT_EQ(smp, QStringLiteral("CG_WM_Thickness.smp"));
}

TEST_F(ThicknessAnalysis, OnTheViewGoWritesTheThicknessMapAndTheTTestMapsTheGroup)
{
    // The two-sphere VMR with its Laplace maps, and a white-matter sphere mesh.
    const TestVolume v = twoSpherePhantom(48, 10.0, 15.0);
    const QString vmr = dir.filePath(QStringLiteral("CG_WMGM.vmr"));
    ASSERT_TRUE(gSaveVMR(vmr, 48, 48, 48, v.data.data()));
    CerebrixZnDoc* doc = window->openFile(vmr, false);
    ASSERT_NE(doc, nullptr);
    // The maps have to exist before they are saved; the dialog later shows the name of the saved
    // file in its gradients field.
    ASSERT_TRUE(doc->createCortexThicknessVMPUsingLaplaceApproach(true));
    const QString vmp = dir.filePath(QStringLiteral("CG_WMGM_Thickness.vmp"));
    doc->saveCMPs(vmp);
    SurfaceMesh sphere;
    QString why;
    // Centred on the phantom's centre 48 / 2 = 24 with radius 10.5, just beyond the white ball of
    // radius 10, so the vertices lie at the inner edge of the grey-matter shell.
    ASSERT_TRUE(buildSphereMesh(3, 10.5f, 24.0f, 24.0f, 24.0f, sphere, why)) << why.toStdString();
    const QString srf = dir.filePath(QStringLiteral("CG_WM.srf"));
    ASSERT_TRUE(writeSrfFile(srf, sphere, why)) << why.toStdString();
    CXZNOpenGLView view;
    // The document is linked before the dialog opens, since GO needs it for the Laplace maps.
    view.setAssociatedDoc(doc, nullptr);
    ASSERT_TRUE(view.slotLoadMesh(srf));

    // Two groups of two subjects on this mesh, mapped one to one.
    const int n = sphere.nrOfVertices;
    std::vector<ThicknessGroupEntry> group;
    for (int s = 0; s < 4; ++s) {
        SurfaceMapSet set;
        set.maps = newSurfaceMaps(0, 1, false, n);
        // Group 1 lies between 3.00 and 3.06, group 2 between 2.00 and 2.06. Neighbouring values
        // of s give different remainders, so no vertex has zero variance within a group and t
        // stays finite.
        for (int k = 0; k < n; ++k)
            set.maps[0].smpData[size_t(k)] = 2.0f + 0.01f * float((k + s) % 7) + (s < 2 ? 1.0f : 0.0f);
        const QString smp = dir.filePath(QStringLiteral("G%1.smp").arg(s)), ssm = dir.filePath(QStringLiteral("G%1.ssm").arg(s));
        ASSERT_TRUE(writeSmpFile(smp, set, n, why));
        ASSERT_TRUE(saveIdentitySSMFile(n, ssm, why));
        group.push_back({smp, ssm, QString::number(s < 2 ? 1 : 2)});
    }
    const QString list = dir.filePath(QStringLiteral("sphere.ctl"));
    ASSERT_TRUE(writeThicknessGroupList(list, group, why));

    QString shownSmp;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<CorticalThicknessAnalysisDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GradientsVMPFileEd->text(), QStringLiteral("CG_WMGM_Thickness.vmp"));
        shownSmp = d->ThicknessSMPFileEd->text();
        // GO comes first because it writes the map file that is read back below; the t-test
        // afterwards replaces the thickness map on the view's mesh.
        d->ComputeThicknessBtn->click();
        feedback.fileAnswers = {list};
        d->LoadGroupListBtn->click();
        d->CompareGroupsWitthTTestBtn->click();
        d->CloseBtn->click();
    });
    view.analyzeCortexThickness();
    ASSERT_TRUE(dialog.ran());
    EXPECT_EQ(shownSmp, QStringLiteral("CG_WM_Thickness.smp"));
    // Read from the file, since the mesh in the view holds the t map by now.
    const SmpReadResult written = readSmpFile(dir.filePath(QStringLiteral("CG_WM_Thickness.smp")), n, 0);
    ASSERT_EQ(written.status, SmpReadStatus::Ok);
    ASSERT_EQ(written.maps.size(), 1u);
    EXPECT_EQ(written.maps[0].smpMapName, QStringLiteral("Cortical Thickness"));
    // A copy, because nth_element reorders the values.
    std::vector<float> t = written.maps[0].smpData;
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    EXPECT_GT(t[t.size() / 2], 2.0f);   // a shell five voxels thick
    EXPECT_LT(t[t.size() / 2], 8.0f);
    // The t map of group 1 (one thicker) against group 2 on the view's mesh.
    const SurfaceMap& tMap = surfaceMapsOf(*view.scene().current())->maps[0];
    EXPECT_EQ(tMap.smpMapName, QStringLiteral("<Group T-Test>"));
    // Two subjects per group: 2 + 2 - 2 = 2 degrees of freedom.
    EXPECT_EQ(tMap.smpDF1, 2);
    // The smallest value over all vertices is tested: group 1 minus group 2 must be positive
    // everywhere, which also fixes the sign of t.
    EXPECT_GT(*std::min_element(tMap.smpData.begin(), tMap.smpData.end()), 2.0f);
}

}  // namespace
