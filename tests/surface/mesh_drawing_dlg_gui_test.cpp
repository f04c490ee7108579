// The mesh drawing dialog on plain painting values: the mesh's own colours
// (index -1), entry editing, OK and Cancel, and BCL files saved and loaded
// through the dialog's buttons.

#include "foundation/recording_feedback.h"
#include "surface/mesh/dialogs/mesh_drawing_dlg.h"
#include "surface/scene/scene_picking.h"
#include "surface/scene/scene_render_state.h"
#include "tests/support/when_modal_shows.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Looks a widget up by object name and type, through all levels below the dialog. EXPECT is used
// because ASSERT needs a function that returns void; a wrong name is reported and null is
// returned.
template <typename T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Collects the dialog's input from default scene state and a mesh with a known convex colour.
// Index -1 selects the mesh's own colours, and 0 or more selects an entry of the paint table.
PaintingValues startValues(int index)
{
    SurfaceMesh mesh;
    mesh.convexColor = {0.5f, 0.0f, 1.0f, 0.3f};
    PickEditState edit;
    edit.paintColorIndex = index;
    return paintingValuesOf(SceneRenderState{}, edit, PaintColorTables{}, mesh);
}

}  // namespace

TEST(MeshDrawingDlg, OwnColoursEntriesOkAndCancel)
{
    PaintingValues v = startValues(-1);
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            auto* index = child<QSpinBox>(w, "m_FillIndexSpinBox");
            // Index -1 shows as this checked box. The spin box is then disabled and rests at 1,
            // its number for entry 0.
            EXPECT_TRUE(child<QCheckBox>(w, "m_FillWithBgndMeshColor")->isChecked());
            EXPECT_FALSE(index->isEnabled());
            EXPECT_EQ(index->value(), 1);
            // 0.5 * 255 = 127.5, which is rounded up rather than cut to 127.
            EXPECT_EQ(child<QSpinBox>(w, "m_Color1R")->value(), 128) << "0.5 shows as 128";
            EXPECT_FALSE(child<QPushButton>(w, "ShowUnfoldingVectorsBtn")->isEnabled());
            child<QSpinBox>(w, "m_Color1G")->setValue(64);  // edits the mesh's convex colour
            child<QPushButton>(w, "OkBtn")->click();
        });
        // The values go in by reference and are written back on OK, so v carries the edit into the
        // checks below.
        ASSERT_TRUE(runMeshDrawingDlg(nullptr, v, {}));
        ASSERT_TRUE(dialog.ran());
    }
    EXPECT_EQ(v.paintColorIndex, -1);
    EXPECT_EQ(v.colors.meshColors[1], 64);

    SurfaceMesh mesh;
    // The dialog shows no alpha. The target mesh gets its own here, to see that applying the
    // values replaces red, green and blue only.
    mesh.convexColor[3] = 0.3f;
    SceneRenderState render;
    PickEditState edit;
    PaintColorTables paint;
    applyPaintingValues(v, render, edit, paint, mesh);
    EXPECT_EQ(edit.paintColorIndex, -1);
    EXPECT_FLOAT_EQ(mesh.convexColor[1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(mesh.convexColor[3], 0.3f) << "alpha kept";

    // An entry: spin value 256 edits entry 255; deletion mode; Cancel drops everything.
    const PaintingValues before = v;
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            // Unchecks the own-colours box, which makes the index spin box usable; the entry has
            // to be chosen before its colour is edited.
            child<QCheckBox>(w, "m_FillWithBgndMeshColor")->click();
            // The spin box counts from 1 and the table from 0, so 256 is the last entry, 255.
            child<QSpinBox>(w, "m_FillIndexSpinBox")->setValue(256);
            child<QSpinBox>(w, "m_Color2B")->setValue(7);
            child<QCheckBox>(w, "m_FloodfillDeletionMode")->click();
            // The two flood fill modes exclude each other: choosing deletion clears colouring.
            EXPECT_FALSE(child<QCheckBox>(w, "m_FloodfillColoringMode")->isChecked());
            child<QPushButton>(w, "CancelBtn")->click();
        });
        EXPECT_FALSE(runMeshDrawingDlg(nullptr, v, {}));
        ASSERT_TRUE(dialog.ran());
    }
    EXPECT_EQ(v.colors.entries, before.colors.entries);
    EXPECT_EQ(v.paintColorIndex, -1);
    {
        // The same edits as in the cancelled run. Only the closing button differs, so it alone
        // decides whether they reach v.
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            child<QCheckBox>(w, "m_FillWithBgndMeshColor")->click();
            child<QSpinBox>(w, "m_FillIndexSpinBox")->setValue(256);
            child<QSpinBox>(w, "m_Color2B")->setValue(7);
            child<QCheckBox>(w, "m_FloodfillDeletionMode")->click();
            child<QPushButton>(w, "OkBtn")->click();
        });
        EXPECT_TRUE(runMeshDrawingDlg(nullptr, v, {}));
        ASSERT_TRUE(dialog.ran());
    }
    EXPECT_EQ(v.paintColorIndex, 255);
    // An entry holds six numbers, red, green and blue of the first colour and then of the second,
    // so the second blue is at position 5.
    EXPECT_EQ(v.colors.entries[255][5], 7);
    EXPECT_TRUE(v.deletionMode);
}

TEST(MeshDrawingDlg, SavedColoursLoadInAnotherDialog)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("set.txt"));  // ".bcl" is added
    PaintingValues first = startValues(3);
    {
        rec.fileAnswers.push_back(saved);
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            // Saving writes what the fields show, even before OK. The Cancel afterwards leaves the
            // caller's values as they were, which lets them serve as the reference for the mesh
            // colours at the end.
            child<QSpinBox>(w, "m_Color1R")->setValue(11);  // entry 3, not yet applied
            child<QPushButton>(w, "SaveColorsBtn")->click();
            child<QPushButton>(w, "CancelBtn")->click();
        });
        EXPECT_FALSE(runMeshDrawingDlg(nullptr, first, {}));
        ASSERT_TRUE(dialog.ran());
    }
    // The extension is appended and not exchanged, giving "set.txt.bcl".
    ASSERT_TRUE(QFile::exists(saved + QStringLiteral(".bcl")));

    // A refused file changes nothing and says why; the saved one is taken.
    const QString bad = dir.filePath(QStringLiteral("bad.bcl"));
    {
        // The block closes the file, so its text is on disk before the dialog opens it.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BCLversion: 1.1\nNrOfConvexConcaveColors: 2\n\n1 2 3 4 5 6\n1 2 3 4 5 6\n");
    }
    PaintingValues second = startValues(3);
    // The first click on Load gets the refused file and the second the saved one, in this order.
    rec.fileAnswers.push_back(bad);
    rec.fileAnswers.push_back(saved + QStringLiteral(".bcl"));
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        child<QPushButton>(w, "LoadColorsBtn")->click();
        // Shows that 11 was not there beforehand, so the 11 after the second load comes from the
        // saved file.
        EXPECT_NE(child<QSpinBox>(w, "m_Color1R")->value(), 11);
        child<QPushButton>(w, "LoadColorsBtn")->click();
        EXPECT_EQ(child<QSpinBox>(w, "m_Color1R")->value(), 11);
        child<QPushButton>(w, "OkBtn")->click();
    });
    EXPECT_TRUE(runMeshDrawingDlg(nullptr, second, {}));
    ASSERT_TRUE(dialog.ran());
    // The refusal has to name the file it concerns.
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("bad.bcl")));
    EXPECT_EQ(second.colors.entries[3][0], 11);
    EXPECT_EQ(second.colors.meshColors, first.colors.meshColors);
}
