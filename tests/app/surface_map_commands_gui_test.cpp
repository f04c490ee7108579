// The surface maps of a 3D window offscreen: the view's map service reads the
// window's document and redraws through the view; SMP files load, add and
// save through the view's slots, keep the maps on a bad file, colour the mesh
// when shown and undo; the colouring dialog opens from the Meshes menu; the
// tool box's threshold buttons step the shown map of a 3D window.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/surface_commands.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "surface/maps/mesh_coloring_dlg.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/color_codes.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class SurfaceMapCommands : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        vmr = window->newMDIWindow(true);
        vmr->doc->TypeExtension = QStringLiteral(".vmr");
        scene = window->newMDIWindowOpenGL(vmr);
        view = openGLViewOf(scene->glView);
        ASSERT_NE(view, nullptr);
        SurfaceMesh sphere;
        QString why;
        ASSERT_TRUE(buildSphereMesh(3, 40.0f, 0, 0, 0, sphere, why)) << why.toStdString();
        ASSERT_TRUE(view->scene().placeBuiltMesh(std::move(sphere), false));
        // A t map: 6 on the upper cap, 0 elsewhere.
        const SurfaceMesh& m = mesh();
        for (int v = 0; v < m.nrOfVertices; ++v)
            t.push_back(m.vertexZ[size_t(v)] > 20.0f ? 6.0f : 0.0f);
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(scene->parentWidget()));
        QApplication::processEvents();
    }
    SurfaceMesh& mesh() { return *view->scene().current(); }
    int mapCount() { return nrOfSurfaceMaps(mesh()); }
    bool call(const char* slot, const QString& fileName)
    {
        bool ok = false;
        EXPECT_TRUE(QMetaObject::invokeMethod(view, slot, Q_RETURN_ARG(bool, ok), Q_ARG(QString, fileName))) << slot;
        return ok;
    }
    QAction* action(const char* name) { return window->findChild<QAction*>(QLatin1String(name)); }

    RecordingFeedback rec;
    MDIWindow* vmr = nullptr;
    MDIWindowOpenGL* scene = nullptr;
    CXZNOpenGLView* view = nullptr;
    std::vector<float> t;
};

}  // namespace

TEST_F(SurfaceMapCommands, FilesShowUndoThroughTheView)
{
    SurfaceMapService& maps = view->maps();
    EXPECT_EQ(&maps, &SurfaceMapService::of(view->scene()));
    EXPECT_EQ(maps.document(), vmr->doc.data());
    ASSERT_TRUE(maps.refreshWindow && maps.rebuildCurrentMesh);

    const QString good = dir.filePath(QStringLiteral("run.smp"));
    const QString bad = dir.filePath(QStringLiteral("bad.smp"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x05\x00\x10", 3);   // cut short after the version
    }
    EXPECT_FALSE(call("saveSMPs", good));   // no maps: nothing written
    EXPECT_FALSE(QFile::exists(good));
    maps.createSMPFromData(t.data(), 1, QStringLiteral("t map"), 20, 0, 0, false, 0);
    ASSERT_TRUE(call("saveSMPs", good));
    ASSERT_TRUE(call("addSMPs", good));
    EXPECT_EQ(mapCount(), 2);
    EXPECT_FALSE(call("loadSMPs", bad));   // refused, the maps stay
    EXPECT_EQ(mapCount(), 2);
    EXPECT_FALSE(call("addSMPs", bad));
    EXPECT_EQ(mapCount(), 2);
    // The two maps together are in no file: the load asks first, Discard lets it replace them.
    rec.saveChoices = {SaveChoice::Discard};
    ASSERT_TRUE(call("loadSMPs", good));
    EXPECT_TRUE(rec.saveChoices.empty()) << "the load replaced unsaved maps without a question";
    ASSERT_EQ(mapCount(), 1);
    EXPECT_EQ(surfaceMapsOf(mesh())->maps[0].smpMapName, QStringLiteral("t map"));

    // Shown, the map colours the cap and nothing else; undo brings the base back.
    const std::vector<int> before = mesh().colorCodes;
    ASSERT_TRUE(QMetaObject::invokeMethod(view, "showSMP", Q_ARG(int, 0)));
    int coloured = 0;
    for (int v = 0; v < mesh().nrOfVertices; ++v) {
        const int code = mesh().colorCodes[size_t(v)];
        if (t[size_t(v)] > 0.0f) {
            coloured += code >= colorcode::kPackedBase ? 1 : 0;
        } else {
            EXPECT_EQ(code, before[size_t(v)]) << v;
        }
    }
    EXPECT_GT(coloured, 20);
    ASSERT_TRUE(QMetaObject::invokeMethod(view, "slotMeshColorUndo"));
    EXPECT_EQ(mesh().colorCodes, before);
    // The undo copy is taken again on request.
    mesh().colorCodes[0] = colorcode::packed(1, 2, 3);
    ASSERT_TRUE(QMetaObject::invokeMethod(view, "slotSaveMeshColorsForUndo"));
    EXPECT_EQ(mesh().colorCodesUndo[0], colorcode::packed(1, 2, 3));
}

TEST_F(SurfaceMapCommands, ColouringDialogFromTheMeshesMenu)
{
    const SurfaceCommand* command = surfaceCommandForSlot("slotMeshSurfaceFunctions");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(surfaceCommandBuilt(*command));
    view->slotSaveMeshColorsForUndo();
    QString name;
    bool undoEnabled = false;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        name = w->objectName();
        if (auto* undo = w->findChild<QPushButton*>(QStringLiteral("UndoBtn")))
            undoEnabled = undo->isEnabled();
        qobject_cast<QDialog*>(w)->reject();
    });
    EXPECT_TRUE(window->runSurfaceCommand(QStringLiteral("slotMeshSurfaceFunctions")));
    ASSERT_TRUE(dialog.ran());
    EXPECT_EQ(name, QStringLiteral("MeshColoringDlg"));
    EXPECT_TRUE(undoEnabled);
}

TEST_F(SurfaceMapCommands, MapsDialogFromTheMeshesMenu)
{
    const SurfaceCommand* command = surfaceCommandForSlot("slotSurfaceMaps");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(surfaceCommandBuilt(*command));
    view->maps().createSMPFromData(t.data(), 1, QStringLiteral("t map"), 20, 0, 0, false, 0);
    QString name;
    int rows = -1;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        name = w->objectName();
        if (auto* list = w->findChild<QTreeWidget*>(QStringLiteral("SMPTreeWdg")))
            rows = list->topLevelItemCount();
        qobject_cast<QDialog*>(w)->reject();
    });
    EXPECT_TRUE(window->runSurfaceCommand(QStringLiteral("slotSurfaceMaps")));
    ASSERT_TRUE(dialog.ran());
    EXPECT_EQ(name, QStringLiteral("SurfaceMapsDlg"));
    EXPECT_EQ(rows, 1);
}

TEST_F(SurfaceMapCommands, ThresholdButtonsStepTheShownSurfaceMap)
{
    QAction* up = action("toolBoxIncreaseThresholdAction");
    QAction* down = action("toolBoxDecreaseThresholdAction");
    ASSERT_TRUE(up && down);
    view->maps().createSMPFromData(t.data(), 1, QStringLiteral("t map"), 20, 0, 0, false, 0);
    SurfaceMap& map = surfaceMapsOf(mesh())->maps[0];
    const float start = map.smpThreshMin;
    up->trigger();
    EXPECT_EQ(map.smpThreshMin, start);   // no map shown: nothing steps
    EXPECT_EQ(window->checkDocWithMap(), nullptr);
    const std::vector<int> base = mesh().colorCodes;
    view->showSMP(0);
    EXPECT_NE(mesh().colorCodes, base);
    EXPECT_EQ(window->checkDocWithMap(), vmr->doc.data());
    up->trigger();
    EXPECT_FLOAT_EQ(map.smpThreshMin, start + 0.5f);
    // Stepped above every value: the cap loses its colour.
    for (int k = 0; k < 4; ++k)
        up->trigger();
    EXPECT_FLOAT_EQ(map.smpThreshMin, start + 2.5f);
    EXPECT_EQ(mesh().colorCodes, base);
    down->trigger();
    down->trigger();
    EXPECT_FLOAT_EQ(map.smpThreshMin, start + 1.5f);
    EXPECT_FALSE(vmr->doc->mapOverlayShown);   // the document's own maps are untouched
}
