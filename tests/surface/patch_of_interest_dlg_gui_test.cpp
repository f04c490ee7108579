// The patch analysis window offscreen on a fake view: the window check, the
// "*" mark, MTC rows added once, deleting rows 2 and 4 of 5, moves, AND/OR
// with the naming dialog cancelled, and saves that fail or succeed.
#include "surface/patches/dialogs/patch_of_interest_dlg.h"

#include "foundation/color_chooser.h"
#include "foundation/recording_feedback.h"
#include "surface/patches/dialogs/poi_dialogs.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "tests/surface/mesh_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Builds a flat sheet of 6 by 6 vertices at z = 0 with 5 * 5 * 2 = 50 triangles. A vertex index is
// y * 6 + x, so 0 to 35 are valid and each grid row starts at a multiple of 6.
SurfaceMesh grid()
{
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<int, 3>> t;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            v.push_back({float(x), float(y), 0.0f});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // a is one corner of the cell, a + 1 its neighbour in x, a + 6 the one in y. Both
            // triangles share the diagonal from a to a + 7; for the last cell a = 28, so a + 7 =
            // 35 is the last vertex.
            const int a = y * 6 + x;
            t.push_back({a, a + 1, a + 7});
            t.push_back({a, a + 7, a + 6});
        }
    SurfaceMesh m = meshFrom(v, t);
    m.fileName = QStringLiteral("/data/grid.srf");
    return m;
}

// Stands in for the view. Loading and saving go through the real patch file functions on the
// current mesh, while time course requests are only logged as text, so a test can compare both
// their content and their order.
class FakeView : public PatchWindowHost
{
public:
    // Two meshes of equal shape but with separate patch stores, so a test can change the current
    // mesh under an open window.
    std::array<SurfaceMesh, 2> meshes{grid(), grid()};
    int current = 0;
    PatchOfInterestDlg* window = nullptr;
    std::vector<bool> shownRows;
    int showCalls = 0;
    bool saveFails = false;
    QStringList log;

    int currentMeshIndex() const override { return current; }
    // A negative index means no current mesh and gives null. The load and save calls below
    // dereference the result unchecked, so they need current to be 0 or 1.
    SurfaceMesh* currentMesh() override { return current >= 0 ? &meshes[size_t(current)] : nullptr; }
    // The leading :: is needed: inside the class the plain name finds this two-argument member,
    // which hides the free function.
    bool loadPOIFile(const QString& name, bool append) override { return ::loadPOIFile(*currentMesh(), name, append); }
    bool savePOIFile(const QString& name) override
    {
        // Logged before saveFails is looked at, so a refused save still leaves its entry; with
        // saveFails set, the && then keeps the file function from running and no file is written.
        log << QStringLiteral("save ") + name;
        return !saveFails && ::savePOIFile(*currentMesh(), name);
    }
    void showSelectedPOIsAsSRFOverlay(SurfaceMesh*) override
    {
        ++showCalls;
        // Copies the selection as it is at the moment of the call; a later call overwrites it, so
        // tests see the state of the last request.
        shownRows = window ? window->selectedPOIRows() : std::vector<bool>();
    }
    void showPOITimeCourse(SurfaceMesh*, int patch, bool newWindow, bool add) override
    {
        // The two bools print as 0 or 1: "plot 2 0 1" is patch 2, no new window, added to the
        // plot.
        log << QStringLiteral("plot %1 %2 %3").arg(patch).arg(newWindow).arg(add);
    }
    bool switchToMTC(const QString& name, bool) override
    {
        log << QStringLiteral("switch ") + name;
        return true;
    }
    bool hasSurfaceMaps(SurfaceMesh*) override { return false; }
    void updateCurrentMesh() override {}
    void refreshWindow() override {}
};

// Five patches on the first mesh: patch i holds vertices 6 i .. 6 i + 2.
MeshPatchesOfInterest& fivePatches(FakeView& view)
{
    // Each patch takes the first three vertices of one grid row, so its vertices identify it after
    // moves and deletions: {6, 7, 8} is P2 whatever row it stands in.
    MeshPatchesOfInterest& store = ensurePatches(view.meshes[0]);
    for (int i = 0; i < 5; ++i)
        store.appendPOI(QStringLiteral("P%1").arg(i + 1), {6 * i, 6 * i + 1, 6 * i + 2});
    return store;
}

QStringList rowsOf(const QListWidget* list)
{
    QStringList out;
    for (int r = 0; r < list->count(); ++r)
        out << list->item(r)->text();
    return out;
}

// Replaces the selection instead of adding to it. Each row must exist, because item() gives null
// for a row out of range.
void selectRows(QListWidget* list, std::initializer_list<int> rows)
{
    list->clearSelection();
    for (int r : rows)
        list->item(r)->setSelected(true);
}

// Closes the next modal dialog of that object name with accept or reject,
// after typing the name (when given).
void answerDialog(const QString& objectName, bool accept, const QString& name = QString())
{
    // A modal dialog blocks the click that opens it, so this must be called before that click; the
    // timer fires once the dialog's own event loop runs. The lambda copies its values because this
    // function has returned by then.
    QTimer::singleShot(0, [=] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == objectName && w->isVisible()) {
                // The test is for null, not empty: the default argument leaves the field as the
                // dialog filled it, while an empty but non-null name is typed in.
                if (auto* define = qobject_cast<DefinePOIDlg*>(w); define && !name.isNull())
                    define->m_NameOfPOI->setText(name);
                if (auto* edit = qobject_cast<EditPOIDlg*>(w); edit && !name.isNull())
                    edit->m_NameOfPOI->setText(name);
                // Ends the dialog's event loop, so the blocked click can return. The return after
                // it means one call answers one dialog.
                accept ? static_cast<QDialog*>(w)->accept() : static_cast<QDialog*>(w)->reject();
                return;
            }
        ADD_FAILURE() << "no dialog " << objectName.toStdString();
    });
}

// Sets up the window on the fake view and swaps the global colour chooser for the length of one
// test.
struct Fixture {
    RecordingFeedback feedback;
    FakeView* view = new FakeView;
    // QPointer turns null when the window deletes itself, so the destructor's delete then does
    // nothing instead of deleting twice.
    QPointer<PatchOfInterestDlg> dlg = new PatchOfInterestDlg;
    ColorChooser savedChooser = colorChooser();
    Fixture()
    {
        view->window = dlg;
        dlg->m_View = view;
        // Answers at once with an invalid colour, so no colour dialog opens and waits for a user.
        colorChooser() = [](QWidget*, const QColor&) { return QColor(); };
    }
    ~Fixture()
    {
        colorChooser() = savedChooser;
        // The window goes before the view, since it holds a pointer to it.
        delete dlg;
        delete view;
    }
};

}  // namespace

// One continuous story: MTC rows, selection and current mesh carry over from block to block, so
// the order of the steps matters.
TEST(PatchOfInterestWindow, WindowCheckMarkAndTimeCourseFiles)
{
    Fixture f;
    fivePatches(*f.view);
    f.dlg->initDlg();
    EXPECT_EQ(rowsOf(f.dlg->POIsLsWdg), (QStringList{"P1", "P2", "P3", "P4", "P5"}));
    EXPECT_EQ(f.dlg->m_POIFileName->text(), "");

    f.dlg->addMTCUnique("/runs/a.mtc");
    f.dlg->addMTCUnique("/runs/b.mtc");
    f.dlg->addMTCUnique("/runs/a.mtc");
    MeshPatchesOfInterest* store = patchesOf(f.view->meshes[0]);
    EXPECT_EQ(store->m_POIMTCFiles, (QStringList{"/runs/a.mtc", "/runs/b.mtc"}));
    // The store keeps the count apart from the list, so both are checked after the duplicate was
    // refused.
    EXPECT_EQ(store->m_NrOfPOIMTCs, 2);
    EXPECT_EQ(f.dlg->getSelectedMTCIndex(), 0) << "the existing row is selected again";
    EXPECT_TRUE(store->m_Modified);
    EXPECT_EQ(f.dlg->m_POIFileName->text(), "*");

    // Time courses: three patches share one plot, "In new window" gives one each.
    selectRows(f.dlg->POIsLsWdg, {0, 2, 4});
    f.view->log.clear();
    f.dlg->ShowTimeCourseBtn->click();
    // One switch to the selected MTC comes before the plots, and even the first patch is plotted
    // with add = 1.
    EXPECT_EQ(f.view->log, (QStringList{"switch /runs/a.mtc", "plot 0 0 1", "plot 2 0 1", "plot 4 0 1"}));
    f.dlg->ShowInNewWindowOp->setChecked(true);
    f.view->log.clear();
    f.dlg->ShowTimeCourseBtn->click();
    // mid(1) drops the leading "switch" entry.
    EXPECT_EQ(f.view->log.mid(1), (QStringList{"plot 0 1 0", "plot 2 1 0", "plot 4 1 0"}));
    f.dlg->MTCsLsWdg->clearSelection();
    f.view->log.clear();
    f.dlg->ShowTimeCourseBtn->click();
    EXPECT_TRUE(f.view->log.isEmpty());
    EXPECT_TRUE(f.feedback.hasMessageContaining("INFO: No MTC file selected!"));

    f.dlg->RestrictToSignificantVerticesOp->click();
    EXPECT_FALSE(f.dlg->RestrictToSignificantVerticesOp->isChecked()) << "no surface maps on this mesh";

    f.dlg->selectMTCFromIndex(1);
    f.dlg->RemoveVTCBtn->click();
    EXPECT_EQ(store->m_POIMTCFiles, (QStringList{"/runs/a.mtc"}));
    EXPECT_EQ(rowsOf(f.dlg->MTCsLsWdg), (QStringList{"/runs/a.mtc"}));

    // Another current mesh: the command only refills the window for it.
    f.view->current = 1;
    // Rows 0, 2 and 4 were selected for the plots above, so a deletion that went through would
    // show in the count of 5.
    f.dlg->DeletePOIBtn->click();
    EXPECT_EQ(store->m_NrOfPOIs, 5);
    EXPECT_EQ(f.dlg->m_Mesh, &f.view->meshes[1]);
    EXPECT_EQ(f.dlg->POIsLsWdg->count(), 0);
    ASSERT_NE(patchesOf(f.view->meshes[1]), nullptr) << "the window made the new mesh's store";

    // No current mesh: the window deletes itself.
    f.view->current = -1;
    f.dlg->ShowPOIsBtn->click();
    // A deferred deletion waits for an event loop, and none runs here, so it is delivered by hand
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.dlg.isNull());
}

// Checks names and vertices side by side, since a move or deletion has to keep them together for
// each patch.
TEST(PatchOfInterestWindow, DeleteMoveAndEdit)
{
    Fixture f;
    MeshPatchesOfInterest& store = fivePatches(*f.view);
    f.dlg->initDlg();
    f.dlg->addMTCUnique("/runs/a.mtc");
    f.dlg->addMTCUnique("/runs/b.mtc");

    // Moves: the first up and the last down do nothing; two rows ask for one.
    selectRows(f.dlg->POIsLsWdg, {0});
    f.dlg->MovePOIUpBtn->click();
    selectRows(f.dlg->POIsLsWdg, {4});
    f.dlg->MovePOIDownBtn->click();
    EXPECT_EQ(rowsOf(f.dlg->POIsLsWdg), (QStringList{"P1", "P2", "P3", "P4", "P5"}));
    EXPECT_TRUE(f.feedback.messages.empty());
    selectRows(f.dlg->POIsLsWdg, {1, 2});
    f.dlg->MovePOIDownBtn->click();
    EXPECT_TRUE(f.feedback.hasMessageContaining("INFO - More than one POI selected."));
    selectRows(f.dlg->POIsLsWdg, {0});
    f.dlg->MovePOIDownBtn->click();
    EXPECT_EQ(rowsOf(f.dlg->POIsLsWdg), (QStringList{"P2", "P1", "P3", "P4", "P5"}));
    // The selection follows the moved patch: P1 went from row 0 to row 1 and is still the selected
    // one.
    EXPECT_EQ(f.dlg->selectedPOIRows(), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(store.verticesOf(0), (std::vector<std::int32_t>{6, 7, 8}));

    // Deleting rows 2 and 4 of 5 (P1 and P4) keeps the others and the MTC row.
    f.dlg->selectMTCFromIndex(1);
    // The rows are not neighbours on purpose: once row 1 is gone, P4 sits at row 2 and P5 at row
    // 3, so deleting upwards with the old indices would remove P5.
    selectRows(f.dlg->POIsLsWdg, {1, 3});
    f.dlg->DeletePOIBtn->click();
    EXPECT_EQ(rowsOf(f.dlg->POIsLsWdg), (QStringList{"P2", "P3", "P5"}));
    EXPECT_EQ(store.verticesOf(0), (std::vector<std::int32_t>{6, 7, 8}));
    EXPECT_EQ(store.verticesOf(1), (std::vector<std::int32_t>{12, 13, 14}));
    EXPECT_EQ(store.verticesOf(2), (std::vector<std::int32_t>{24, 25, 26}));
    EXPECT_EQ(f.dlg->getSelectedMTCIndex(), 1);
    EXPECT_EQ(f.view->shownRows, (std::vector<bool>{false, false, false})) << "all patches hidden";

    // Editing the topmost of two selected rows; an empty name is numbered.
    selectRows(f.dlg->POIsLsWdg, {2, 1});
    answerDialog("EditPOIDlg", true, "");
    f.dlg->EditPOIBtn->click();
    EXPECT_EQ(store.m_POINames[1], "POI: 2");
    EXPECT_EQ(rowsOf(f.dlg->POIsLsWdg)[1], "POI: 2");
    answerDialog("EditPOIDlg", false, "ignored");
    f.dlg->EditPOIBtn->click();
    EXPECT_EQ(store.m_POINames[1], "POI: 2");

    // A picked reference vertex with one row selected; ignored with two.
    selectRows(f.dlg->POIsLsWdg, {2});
    // Vertex 30 is not among P5's own 24 to 26 and is accepted all the same.
    f.dlg->setReferenceVertexForCurrentPOI(30);
    EXPECT_EQ(store.m_LabelVertices[2], 30);
    selectRows(f.dlg->POIsLsWdg, {0, 2});
    f.dlg->setReferenceVertexForCurrentPOI(31);
    EXPECT_EQ(store.m_LabelVertices[2], 30);
    EXPECT_EQ(store.m_LabelVertices[0], 6);
}

TEST(PatchOfInterestWindow, CombineSaveAndNew)
{
    QTemporaryDir dir;
    // Choosing a file moves the process-wide current folder into the temporary one, so the start
    // folder is kept and restored at the end for later tests.
    const QString startFolder = QDir::currentPath();
    Fixture f;
    MeshPatchesOfInterest& store = ensurePatches(f.view->meshes[0]);
    // The two patches share no vertex, so AND has an empty result and OR has 3 + 2 = 5 vertices.
    store.appendPOI("a", {0, 1, 2});
    store.appendPOI("b", {20, 21});
    f.dlg->initDlg();

    selectRows(f.dlg->POIsLsWdg, {0});
    f.dlg->OrBtn->click();
    EXPECT_TRUE(f.feedback.hasMessageContaining("INFO: You must select at least two POIs"));
    selectRows(f.dlg->POIsLsWdg, {0, 1});
    f.dlg->AndBtn->click();
    EXPECT_TRUE(f.feedback.hasMessageContaining("ERROR: No voxels in computed POI! POI will not be added!"));
    EXPECT_EQ(store.m_NrOfPOIs, 2);

    // Cancel on naming keeps the union, numbered by its place.
    selectRows(f.dlg->POIsLsWdg, {0, 1});
    answerDialog("DefinePOIDlg", false, "");
    f.dlg->OrBtn->click();
    ASSERT_EQ(store.m_NrOfPOIs, 3);
    EXPECT_EQ(store.verticesOf(2), (std::vector<std::int32_t>{0, 1, 2, 20, 21}));
    EXPECT_EQ(rowsOf(f.dlg->POIsLsWdg), (QStringList{"a", "b", "POI: 3"}));
    // The store keeps one info text entry per patch, so the list has to grow with the added union.
    EXPECT_EQ(store.m_InfoTextFiles.size(), 3);
    EXPECT_EQ(f.dlg->m_POIFileName->text(), "*");

    // A failed save keeps the mark, and "New" then keeps the set.
    f.view->saveFails = true;
    // Answers are queued before the click that uses them: a file name without extension, which
    // gets ".poi" added, and a yes to the question.
    f.feedback.fileAnswers.push_back(dir.filePath("set"));
    f.feedback.answers.push_back(true);
    f.dlg->NewBtn->click();
    EXPECT_EQ(f.view->log, (QStringList{"save " + dir.filePath("set.poi")}));
    // Compares addresses, so the store must be the same object and not just an equal one.
    ASSERT_EQ(patchesOf(f.view->meshes[0]), &store) << "a failed save keeps the set";
    EXPECT_TRUE(store.m_Modified);

    // A name whose extension is "POI" stays; the saved set reads back unchanged.
    f.view->saveFails = false;
    f.feedback.fileAnswers.push_back(dir.filePath("set.POI"));
    f.dlg->SavePOIFileBtn->click();
    EXPECT_FALSE(store.m_Modified);
    EXPECT_EQ(f.dlg->m_POIFileName->text(), "set.POI");
    // A copy, because "New" below removes the store; the reference named store must not be used
    // after that.
    const std::vector<std::int32_t> unionVertices = store.verticesOf(2);

    f.dlg->NewBtn->click();
    EXPECT_EQ(patchesOf(f.view->meshes[0]), nullptr);
    EXPECT_EQ(f.dlg->POIsLsWdg->count(), 0);

    f.feedback.fileAnswers.push_back(dir.filePath("set.POI"));
    f.dlg->BrowsePOIFileBtn->click();
    MeshPatchesOfInterest* again = patchesOf(f.view->meshes[0]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(rowsOf(f.dlg->POIsLsWdg), (QStringList{"a", "b", "POI: 3"}));
    EXPECT_EQ(again->verticesOf(2), unionVertices);
    EXPECT_EQ(QDir::current().absolutePath(), QDir(dir.path()).absolutePath());

    f.feedback.fileAnswers.push_back(dir.filePath("missing.poi"));
    f.dlg->BrowsePOIFileBtn->click();
    EXPECT_TRUE(f.feedback.hasMessageContaining("ERROR: Can not open .POI file !"));
    EXPECT_EQ(f.dlg->POIsLsWdg->count(), 3) << "the shown set stays";
    QDir::setCurrent(startFolder);
}
