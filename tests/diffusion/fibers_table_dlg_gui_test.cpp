// The fibres table and the fibre selection of a 3D view, offscreen by object
// name: opening resets the display, the property fields by selection,
// immediate edits against Set Properties (both limited alike), FBR load into
// the list, Delete All; the selection's filling, Apply and OK.
#include "diffusion/dialogs/fibers_table_dlg.h"
#include "diffusion/dialogs/select_fibers_from_roi_dlg.h"
#include "emeg/fibres/fbr_file.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/recording_feedback.h"
#include "surface/view/cxzn_opengl_view.h"
#include "ui_fibers_table_dlg.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Returns a group holding one fibre of two points, one unit apart along x near 128. Only name,
// colour and thickness vary, so a test that needs fibres in different places has to move them
// itself.
FiberGroup group(const char* name, ColorRGB color, float thickness)
{
    FiberGroup g;
    g.name = name;
    g.color = color;
    g.thickness = thickness;
    Fiber f;
    f.append({128, 128, 128}, {1, 2, 3});
    f.append({129, 128, 128}, {1, 2, 3});
    g.fibers.push_back(f);
    return g;
}

// Members are built in the order they are declared: dlg takes the address of view, and u and store
// are references into dlg and view. Moving either reference above its owner would bind it to an
// object that does not exist yet.
struct TableFixture
{
    RecordingFeedback rec;
    CXZNOpenGLView view;
    FibersTableDlg dlg{&view};
    Ui::FibersTableDlg& u = dlg.form();
    FiberStore& store = view.fibers();

    TableFixture()
    {
        store.fiberGroups = {group("one", {1, 2, 3}, 0.3f), group("two", {4, 5, 6}, 1.5f)};
        // These three values differ from what opening has to set (mode 1, mode 1, visible), so the
        // reset can be told apart from untouched state. They must be in place before initDlg runs.
        store.fiberDisplayMode = 2;
        store.fiberColorMode = 2;
        store.fibersVisible = false;
        dlg.setView(&view);
        dlg.initDlg();
    }
    // Selects the given rows and makes the first one current. The Select flag adds the current row
    // to the selection, where a plain setCurrentRow could drop the other rows. The list must not
    // be empty, because its first element is read.
    void select(std::initializer_list<int> rows)
    {
        u.FibersLsWdg->clearSelection();
        for (int r : rows)
            u.FibersLsWdg->item(r)->setSelected(true);
        u.FibersLsWdg->setCurrentRow(*rows.begin(), QItemSelectionModel::Select);
        dlg.showProperties(u.FibersLsWdg->currentRow());
    }
    // setText alone does not emit editingFinished, so the signal is sent by hand, as Return or a
    // loss of focus would do.
    void edit(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        emit e->editingFinished();
    }
};

}  // namespace

TEST(FibersTableDialog, OpeningResetsTheDisplayAndFillsTheFields)
{
    TableFixture f;
    EXPECT_TRUE(f.store.fibersVisible);
    EXPECT_EQ(f.store.fiberDisplayMode, 1);
    EXPECT_EQ(f.store.fiberColorMode, 1);
    EXPECT_TRUE(f.u.FibersAsLinesOp->isChecked() && !f.u.FibersAsTubesOp->isChecked());
    ASSERT_EQ(f.u.FibersLsWdg->count(), 2);
    EXPECT_EQ(f.u.FibersLsWdg->item(1)->text(), QStringLiteral("two"));
    EXPECT_TRUE(f.u.AnimateFiberOp->isHidden());
    EXPECT_TRUE(f.u.HighlightFibersBtn->isHidden());

    // With one group selected the fields show its own values: green 5 of {4, 5, 6} and thickness
    // 1.5.
    f.select({1});
    EXPECT_EQ(f.u.FiberColorGEd->text(), QStringLiteral("5"));
    EXPECT_EQ(f.u.FiberThicknessEd->text(), QStringLiteral("1.5"));
    // Two groups with different colours and thicknesses have no common value to show, so the
    // fields go empty, while the visibility box still shows a state.
    f.select({0, 1});
    EXPECT_TRUE(f.u.FiberColorREd->text().isEmpty());
    EXPECT_TRUE(f.u.FiberThicknessEd->text().isEmpty());
    EXPECT_TRUE(f.u.FiberVisibleOp->isChecked());

    // Switching lines off draws tubes.
    f.u.FibersAsLinesOp->click();
    EXPECT_EQ(f.store.fiberDisplayMode, 2);
    EXPECT_TRUE(f.u.FibersAsTubesOp->isChecked());
}

TEST(FibersTableDialog, ImmediateEditsAndSetPropertiesLimitAlike)
{
    // Each row: the text typed, then the channel or thickness both paths store.
    struct Case
    {
        const char* text;
        int red;
        float thickness;
    };
    // One text goes into both fields, which have different upper limits: "300" becomes 255 as a
    // channel but 100 as a thickness. Negative numbers stop at 0, text that is no number counts as
    // 0, and blanks around a number are ignored.
    const Case cases[] = {{"300", 255, 100.0f}, {"-5", 0, 0.0f}, {"abc", 0, 0.0f}, {" 17 ", 17, 17.0f}};
    for (const Case& c : cases) {
        for (bool immediate : {true, false}) {
            TableFixture f;
            f.select({0});
            f.u.SetPropertiesImmediatelyOp->setChecked(immediate);
            f.edit(f.u.FiberColorREd, QLatin1String(c.text));
            f.edit(f.u.FiberThicknessEd, QLatin1String(c.text));
            // A reference into the store, so the checks after the click see the new values without
            // fetching the group again.
            const FiberGroup& g = f.store.fiberGroups[0];
            if (!immediate) {
                EXPECT_EQ(g.color.r, 1) << "nothing until Set Properties";
                EXPECT_FLOAT_EQ(g.thickness, 0.3f);
                f.u.SetPropertiesBtn->click();
            }
            EXPECT_EQ(g.color.r, c.red) << c.text << " immediate " << immediate;
            EXPECT_FLOAT_EQ(g.thickness, c.thickness) << c.text << " immediate " << immediate;
            // Green keeps the fixture's 2 on both paths, so writing red must not disturb the other
            // channels.
            EXPECT_EQ(g.color.g, 2);
            EXPECT_EQ(f.store.fiberGroups[1].color.r, 4) << "unselected group unchanged";
        }
    }

    // Set Properties with empty fields on two groups: only visibility, animation off.
    TableFixture f;
    // Both start values differ from the expected -1 and 1, which shows that the button wrote them.
    f.store.fiberGroups[0].animate = 3;
    f.store.fiberGroups[1].visible = 0;
    f.select({0, 1});
    f.u.SetPropertiesBtn->click();
    EXPECT_EQ(f.store.fiberGroups[0].animate, -1);
    EXPECT_EQ(f.store.fiberGroups[1].visible, 1);
    // An empty field leaves the colour alone, unlike "abc" above, which is stored as 0.
    EXPECT_EQ(f.store.fiberGroups[1].color, (ColorRGB{4, 5, 6}));
}

TEST(FibersTableDialog, LoadRefillsTheListAndDeleteAllCloses)
{
    TableFixture f;
    QTemporaryDir dir;
    QString why;
    // The file has three groups and the fixture two, so a count of 3 proves that loading replaces
    // the list; appending would give 5.
    ASSERT_TRUE(writeFbrFile(dir.filePath("three.fbr"), {group("a", {}, 1), group("b", {}, 1), group("c", {}, 1)}, 2,
                             {128, 128, 128}, why));
    // The answer has to be queued before the click, because the file name is asked for while the
    // click is being handled.
    f.rec.fileAnswers.push_back(dir.filePath("three.fbr"));
    f.u.LoadFBRBtn->click();
    ASSERT_EQ(f.u.FibersLsWdg->count(), 3);
    EXPECT_EQ(f.u.FibersLsWdg->item(2)->text(), QStringLiteral("c"));

    // The name is given without an extension, and the file is then expected as saved.fbr.
    f.rec.fileAnswers.push_back(dir.filePath("saved"));
    f.u.SaveFBRBtn->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("saved.fbr")));

    int result = -1;
    // exec() blocks in its own event loop, so the click is queued first and runs once that loop
    // starts. If Delete All did not close the dialog, exec() would not return.
    QTimer::singleShot(0, &f.dlg, [&] { f.u.DeleteAllFibersBtn->click(); });
    result = f.dlg.exec();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(f.store.nrOfFiberGroups(), 0);
}

TEST(FiberSelectionDialog, FillsFromTheViewAppliesAndKeepsOnOK)
{
    RecordingFeedback rec;
    CXZNOpenGLView view;
    FiberStore& store = view.fibers();
    // The store is still empty here, so the call has to end in the message checked next.
    view.slotFiberSelectionFromROIs();
    EXPECT_EQ(rec.lastMessageText(),
              QStringLiteral("INFO: No fibers available !\n\nTo use this option, please first load a \".FBR\" file."));

    store.fiberGroups = {group("near", {1, 2, 3}, 1), group("far", {1, 2, 3}, 1)};
    // Moves the second fibre to x 178 and 179, far outside the sphere of radius 2 used below.
    for (Fiber& f : store.fiberGroups[1].fibers)
        for (float& x : f.x)
            x += 50;
    store.fiberROIRadius = 5.5f;   // rounds half up
    store.fiberROIEndPointsOnly = true;
    // Values chosen for rounding: 20.5 becomes 21, where rounding to even would give 20, and -3.6
    // becomes -4.
    store.fiberROI.center = {10.4f, 20.5f, -3.6f};
    SelectFibersFromROIDlg dlg(nullptr, "SelectFibersFromROIDlg", true);
    dlg.fillFrom(store);
    EXPECT_EQ(dlg.m_DistanceFromROISpinBox->value(), 6);
    EXPECT_TRUE(dlg.m_CheckBeginEndOfFibers->isChecked());
    EXPECT_EQ(dlg.m_ROI1YSpinBox->value(), 21);
    EXPECT_EQ(dlg.m_ROI1ZSpinBox->value(), -4);
    // A spin box clamps to its range, so with a minimum of 0 the -4 above would have been shown as
    // 0.
    EXPECT_EQ(dlg.m_ROI1XSpinBox->minimum(), -1024);

    // Apply: all points, a sphere on the first group's fibre, green; the sphere is drawn yellow.
    dlg.setView(&view);
    // Replaces the end-points choice that fillFrom took from the store; Apply has to write the
    // change back as false.
    dlg.m_CheckAllFiberPoints->setChecked(true);
    dlg.m_ROI1XSpinBox->setValue(128), dlg.m_ROI1YSpinBox->setValue(128), dlg.m_ROI1ZSpinBox->setValue(128);
    dlg.m_DistanceFromROISpinBox->setValue(2);
    dlg.m_FoundFibersR->setValue(0), dlg.m_FoundFibersG->setValue(255), dlg.m_FoundFibersB->setValue(0);
    // The near fibre's points lie 0 and 1 from the centre, within radius 2, so its group turns
    // green. The far group keeps its colour.
    dlg.ApplyBtn->click();
    EXPECT_EQ(store.fiberGroups[0].color, (ColorRGB{0, 255, 0}));
    EXPECT_EQ(store.fiberGroups[1].color, (ColorRGB{1, 2, 3}));
    EXPECT_EQ(store.fiberROI.color, (std::array<int, 3>{255, 255, 0}));
    EXPECT_FALSE(store.fiberROIEndPointsOnly);
    EXPECT_EQ(store.nrOfFiberROIs, 1);
    EXPECT_FLOAT_EQ(store.fiberROI.radius, 2.0f);
}
