// The 16-bit tools window: which controls a document and its 16-bit volume
// enable, the volume made from the 8-bit one, shifting and mirroring through
// the buttons in both axis conventions, loading (refused files change
// nothing; edited voxels are asked about first), and the iso-voxel scales
// with their refusal of bad sizes.
#include "spatial/dialogs/v16_tools_dlg.h"

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/v16_file.h"
#include "foundation/recording_feedback.h"
#include "spatial/dialogs/anatomical_option_dlgs.h"
#include "spatial/spatial_hooks.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/contrast_brightness_v16_vmr_dlg.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace {

// The tests click the buttons of a real tools window and compare the document's 8-bit and 16-bit
// volumes before and after. File choosers and questions are answered by the recorder, so answers
// are queued before the click. A click that opens a modal window does not return until that window
// closes, so the callback acting on it is installed first and its findings are checked afterwards.
// The three sizes differ, so mixed-up axes show.
constexpr int kX = 3, kY = 4, kZ = 5;

// Members are destroyed in reverse order, so the window goes before the document it points to.
class V16Tools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks are global. They are reset before and after each test because a test may
        // install one that refers to its own local variables.
        resetSpatialHooks();
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.ResolutionX = kX;
        doc.ResolutionY = kY;
        doc.DimZ = kZ;
        doc.VMRData.assign(size_t(kX * kY * kZ), 0);
        // Even voxels hold 5 plus their index, at most 63, and odd ones hold 200, so the volume is
        // neither uniform nor symmetric.
        for (size_t i = 0; i < doc.VMRData.size(); ++i)
            doc.VMRData[i] = static_cast<unsigned char>(i % 2 == 0 ? 5 + i : 200);
    }
    void TearDown() override { resetSpatialHooks(); }

    void giveV16()
    {
        // Each voxel holds 100 plus its index, 100 to 159. No two are alike and none is 0, so a
        // value tells where it came from and a 0 can only have been filled in.
        doc.V16Data.resize(size_t(kX * kY * kZ));
        std::iota(doc.V16Data.begin(), doc.V16Data.end(), std::uint16_t(100));
    }
    // X runs fastest, then y, then z: (1, 2, 3) is index (3 * 4 + 2) * 3 + 1 = 43, which giveV16()
    // fills with 143.
    size_t at(int x, int y, int z) const { return size_t((z * kY + y) * kX + x); }
    // Check boxes and radio buttons are abstract buttons too, so they are listed as well. Sorting
    // makes the result independent of the order in which the window creates its children.
    QStringList enabledButtons() const
    {
        QStringList on;
        for (QAbstractButton* b : dlg.findChildren<QAbstractButton*>())
            if (b->isEnabled())
                on << b->objectName();
        on.sort();
        return on;
    }
    void open(CerebrixZnDoc* d)
    {
        // The document has to be set before the enabled states are worked out from it. The
        // convention is chosen through its handler, since clicking a disabled button does nothing
        // and without a document that button is disabled.
        dlg.setDocument(d);
        dlg.clickedTALAxesConvention();
        dlg.checkEnabledState();
    }

    RecordingFeedback rec;
    CerebrixZnDoc doc;
    V16ToolsDlg dlg{nullptr, "V16ToolsDlg", true};
    QTemporaryDir tmp;
};

}   // namespace

TEST_F(V16Tools, ControlsFollowTheDocumentAndItsSixteenBitVolume)
{
    open(nullptr);
    EXPECT_EQ(enabledButtons(), (QStringList{"CloseBtn", "LoadV16Btn"}));
    // The convention is selected although its button is missing from the enabled list above.
    EXPECT_TRUE(dlg.TalairachAxesConventionOp->isChecked());

    open(&doc);
    EXPECT_EQ(enabledButtons(), (QStringList{"CloseBtn", "LoadV16Btn", "VMRToV16Btn"}));
    // The step size is no button, so the list does not cover it and it is checked on its own.
    EXPECT_FALSE(dlg.m_StepSize->isEnabled());

    giveV16();
    // The volume was filled behind the window's back, so the window has to be opened on the
    // document again to notice it.
    open(&doc);
    const QStringList on = enabledButtons();
    EXPECT_FALSE(on.contains("VMRToV16Btn"));
    for (const char* name : {"FlipXAxisBtn", "ShiftZBtn", "ExportV16Btn", "TalScaleV16Btn", "IsoVoxelBtn", "ToSAGBtn",
                             "SaveV16Btn", "ClearV16MemBtn", "m_ApplyCyclic", "m_SincInterpolation",
                             "CXAxesConventionOp", "LoadV16Btn", "CloseBtn"})
        EXPECT_TRUE(on.contains(name)) << name;
    EXPECT_FALSE(dlg.m_CubicSplineInterpolation->isEnabled());
    EXPECT_TRUE(dlg.m_SincR->isEnabled());

    // From here on the button's own handler must refresh the controls; open() is not called again.
    dlg.ClearV16MemBtn->click();
    EXPECT_TRUE(doc.V16Data.empty());
    EXPECT_TRUE(dlg.VMRToV16Btn->isEnabled());
    EXPECT_FALSE(dlg.SaveV16Btn->isEnabled());
}

TEST_F(V16Tools, MadeFromTheEightBitVolume)
{
    // The four values lie on both sides of the point where the 16-bit result leaves 0.
    doc.VMRData[0] = 0;
    doc.VMRData[1] = 10;
    doc.VMRData[2] = 11;
    doc.VMRData[3] = 225;
    // Both flags are set beforehand so that the conversion can be seen to clear them.
    doc.V16FromFile = true;
    open(&doc);
    dlg.setFromFile(true);
    dlg.VMRToV16Btn->click();
    ASSERT_EQ(doc.V16Data.size(), doc.VMRData.size());
    // Values up to 10 give 0, and above that each step adds 32: 11 gives (11 - 10) * 32 = 32 and
    // 225 gives 215 * 32 = 6880.
    EXPECT_EQ((std::vector<std::uint16_t>(doc.V16Data.begin(), doc.V16Data.begin() + 4)),
              (std::vector<std::uint16_t>{0, 0, 32, 6880}));
    EXPECT_FALSE(doc.V16FromFile);
    EXPECT_FALSE(dlg.fromFile());
    EXPECT_FALSE(dlg.VMRToV16Btn->isEnabled());
    EXPECT_TRUE(dlg.FlipXAxisBtn->isEnabled());
}

TEST_F(V16Tools, ShiftButtonsMoveAlongTheirAxesAndRederiveTheEightBitVolume)
{
    giveV16();
    open(&doc);
    const GrowingVolume<std::uint16_t> old = doc.V16Data;
    const std::vector<unsigned char> oldVmr = doc.VMRData;
    dlg.m_StepSize->setValue(1);
    dlg.m_ApplyCyclic->setChecked(true);
    // In the Talairach convention the shown X, Y and Z are the internal z, x and y. A cyclic step
    // of 1 brings the last slice round to the first, so (1, 2, 0) receives 155 from (1, 2, 4).
    dlg.ShiftXBtn->click();   // whole slices: z
    EXPECT_EQ(doc.V16Data[at(1, 2, 0)], old[at(1, 2, kZ - 1)]);
    EXPECT_EQ(doc.V16Data[at(1, 2, 3)], old[at(1, 2, 2)]);
    // The 8-bit volume has to follow each change of the 16-bit one.
    EXPECT_NE(doc.VMRData, oldVmr);

    // Every shift starts again from the original voxels, so the expected values never depend on
    // the shift before.
    doc.V16Data = old;
    dlg.m_ApplyCyclic->setChecked(false);
    dlg.ShiftYBtn->click();   // along x
    // Without the cyclic option the voxels that are vacated become 0, while (2, 1, 1) receives 116
    // from its neighbour at x = 1.
    EXPECT_EQ(doc.V16Data[at(0, 1, 1)], 0);
    EXPECT_EQ(doc.V16Data[at(2, 1, 1)], old[at(1, 1, 1)]);

    doc.V16Data = old;
    dlg.m_StepSize->setValue(99);   // beyond the axis: all 0
    dlg.ShiftZBtn->click();
    // The original holds no 0, so a count of all 60 voxels means that nothing was left in place.
    EXPECT_EQ(std::count(doc.V16Data.begin(), doc.V16Data.end(), 0), std::ptrdiff_t(old.size()));
}

TEST_F(V16Tools, FlipButtonsReverseTheAxisOfTheirConvention)
{
    giveV16();
    open(&doc);
    const GrowingVolume<std::uint16_t> old = doc.V16Data;
    // Each button is listed once per convention with the internal axis it must reverse. The same X
    // button reverses z in one and x in the other.
    const struct {
        QPushButton* button;
        bool tal;
        VolumeAxis reversed;
    } cases[] = {
        {dlg.FlipXAxisBtn, true, VolumeAxis::Z}, {dlg.FlipYAxisBtn, true, VolumeAxis::X},
        {dlg.FlipZAxisBtn, true, VolumeAxis::Y}, {dlg.FlipXAxisBtn, false, VolumeAxis::X},
        {dlg.FlipYAxisBtn, false, VolumeAxis::Y}, {dlg.FlipZAxisBtn, false, VolumeAxis::Z},
    };
    for (const auto& c : cases) {
        (c.tal ? dlg.TalairachAxesConventionOp : dlg.CXAxesConventionOp)->click();
        doc.V16Data = old;
        c.button->click();
        GrowingVolume<std::uint16_t> expected;
        // The expected volume comes from the flip function itself, so this test is about which
        // axis a button picks, not about how a flip is carried out.
        ASSERT_TRUE(flipVolume16(old.data(), {kX, kY, kZ}, c.reversed, expected));
        EXPECT_EQ(doc.V16Data, expected) << c.button->objectName().toStdString() << " tal " << c.tal;
        // Flipping twice along one axis gives the original back.
        c.button->click();
        EXPECT_EQ(doc.V16Data, old);
    }
    // The last cases chose the other convention, which must have released this one.
    EXPECT_FALSE(dlg.TalairachAxesConventionOp->isChecked());
}

TEST_F(V16Tools, LoadReadsAMatchingFileAndARefusedOneChangesNothing)
{
    std::vector<std::uint16_t> fileVoxels(size_t(kX * kY * kZ), 4000);
    QString why;
    const QString good = tmp.filePath(QStringLiteral("good.v16"));
    ASSERT_TRUE(writeV16File(good, fileVoxels.data(), kX, kY, kZ, why));
    const QString other = tmp.filePath(QStringLiteral("other.v16"));
    // The sizes are swapped to 5, 4, 3. The voxel count is still 60, so comparing counts alone
    // would let this file through.
    ASSERT_TRUE(writeV16File(other, fileVoxels.data(), kZ, kY, kX, why));

    giveV16();
    open(&doc);
    const auto v16 = doc.V16Data;
    const auto vmr = doc.VMRData;
    rec.fileAnswers = {other};
    dlg.LoadV16Btn->click();
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("Dimensions of .v16 file do not match")));
    // The refusal has to come before either volume is touched, and the flag must not claim a file
    // as the source.
    EXPECT_EQ(doc.V16Data, v16);
    EXPECT_EQ(doc.VMRData, vmr);
    EXPECT_FALSE(doc.V16FromFile);

    rec.fileAnswers = {good};
    dlg.LoadV16Btn->click();
    // No question is asked on the way, as the document has not been marked as modified.
    EXPECT_EQ(doc.V16Data, fileVoxels);
    EXPECT_TRUE(doc.V16FromFile);
    EXPECT_TRUE(dlg.fromFile());
    // The 8-bit volume is derived from the loaded one: all voxels alike.
    EXPECT_EQ(std::count(doc.VMRData.begin(), doc.VMRData.end(), doc.VMRData[0]), std::ptrdiff_t(vmr.size()));

    // Without a document a missing file stops before anything is made.
    V16ToolsDlg lone(nullptr, "V16ToolsDlg", true);
    // This window never gets a document, so the load would have to make one; it must fail before
    // that.
    rec.fileAnswers = {tmp.filePath(QStringLiteral("missing.v16"))};
    lone.LoadV16Btn->click();
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("Can not open specified 16 bit")));
    EXPECT_EQ(lone.document(), nullptr);
}

// Loading puts the file's volume over the document's voxels: edits no file
// holds are asked about as closing the document asks; Cancel keeps them (and
// the 16-bit volume), Discard loads.
TEST_F(V16Tools, LoadingOverEditedVoxelsAsksFirstAndCancelKeepsThem)
{
    std::vector<std::uint16_t> fileVoxels(size_t(kX * kY * kZ), 4000);
    QString why;
    const QString good = tmp.filePath(QStringLiteral("good.v16"));
    ASSERT_TRUE(writeV16File(good, fileVoxels.data(), kX, kY, kZ, why)) << why.toStdString();
    giveV16();
    doc.DocumentName = QStringLiteral("edited.vmr");
    // The flag is what makes the load ask; the voxels themselves need not differ from any file.
    doc.setModifiedFlag(true);
    open(&doc);
    const auto v16 = doc.V16Data;
    const auto vmr = doc.VMRData;
    // Cancel comes first because it leaves the document modified and unchanged, so the second pass
    // starts from the same state.
    for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
        SCOPED_TRACE(answer == SaveChoice::Cancel ? "Cancel" : "Discard");
        rec.clear();
        rec.defaultSaveChoice = answer;
        rec.fileAnswers = {good};
        dlg.LoadV16Btn->click();
        // Exactly one message is allowed: the question itself, with no error or second question
        // after it.
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].kind, MessageKind::SaveDiscardCancel);
        EXPECT_EQ(rec.messages[0].text, QStringLiteral("\"edited.vmr\" has been modified. Do you want to save the "
                                                       "changes before replacing it?"));
        if (answer == SaveChoice::Cancel) {
            EXPECT_EQ(doc.VMRData, vmr);
            EXPECT_EQ(doc.V16Data, v16);
            EXPECT_FALSE(doc.V16FromFile);
            EXPECT_TRUE(doc.isModified());
        } else {
            EXPECT_EQ(doc.V16Data, fileVoxels);
            // Discarding replaces the 8-bit volume too, since it is derived again from the loaded
            // voxels.
            EXPECT_NE(doc.VMRData, vmr);
        }
    }
}

TEST_F(V16Tools, IsoVoxelScalesPairEachSourceSizeWithItsAxisAndAreResetAfterwards)
{
    giveV16();
    doc.VoxelResolutionVerified = true;
    doc.VoxelSizeX = 2.0f;   // internal x: shown as Y
    doc.VoxelSizeY = 4.0f;   // internal y: shown as Z
    doc.VoxelSizeZ = 0.5f;   // internal z: shown as X
    // The transformation starts away from zero so that the reset after the export can be seen.
    doc.translationX = 7.0f;
    doc.rotationZ = 30.0f;
    open(&doc);
    // Another method is chosen first, so the trilinear click is a real change of selection.
    dlg.m_SincInterpolation->click();
    dlg.m_TriLinearInterpolation->click();   // trilinear: the 256-cube output stays quick
    // The kernel size is handed to the document even though trilinear is the method in use, as
    // checked below.
    dlg.m_SincR->setValue(4);
    QString shownX, shownY, shownZ;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* iso = qobject_cast<IsoVoxelDlg*>(w);
        ASSERT_NE(iso, nullptr);
        shownX = iso->m_VoxelSizeX->text();
        shownY = iso->m_VoxelSizeY->text();
        shownZ = iso->m_VoxelSizeZ->text();
        iso->m_TargetVoxelSizeX->setText(QStringLiteral("1"));
        iso->m_TargetVoxelSizeY->setText(QStringLiteral("2"));
        iso->m_TargetVoxelSizeZ->setText(QStringLiteral("1"));
        iso->accept();
    });
    std::vector<std::array<float, 3>> scalesSeen;
    // The hook runs once with the scales of the export in place and once after the reset, so it
    // catches values that are gone by the time the click returns. It refers to the local vector;
    // TearDown removes it.
    g_SpatialHooks.updateVolumeTools = [&](CerebrixZnDoc* d) { scalesSeen.push_back({d->scaleX, d->scaleY, d->scaleZ}); };
    const QString out = tmp.filePath(QStringLiteral("iso"));
    rec.fileAnswers = {out};
    dlg.IsoVoxelBtn->click();
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(shownX, QStringLiteral("0.5"));
    EXPECT_EQ(shownY, QStringLiteral("2"));
    EXPECT_EQ(shownZ, QStringLiteral("4"));
    ASSERT_EQ(scalesSeen.size(), 2u);
    // scaleX = 256 tX / (size of internal x), scaleY = 256 tY / (y), scaleZ = 256 tZ / (z).
    EXPECT_FLOAT_EQ(scalesSeen[0][0], 256.0f * 1.0f / 2.0f);
    EXPECT_FLOAT_EQ(scalesSeen[0][1], 256.0f * 2.0f / 4.0f);
    EXPECT_FLOAT_EQ(scalesSeen[0][2], 256.0f * 1.0f / 0.5f);
    // 256 is the neutral scale, factor 1.
    EXPECT_EQ(scalesSeen[1], (std::array<float, 3>{256.0f, 256.0f, 256.0f}));
    EXPECT_EQ(doc.translationX, 0.0f);
    EXPECT_EQ(doc.rotationZ, 0.0f);
    EXPECT_TRUE(doc.trilinearInterpolation);
    EXPECT_EQ(doc.sincInterpolation, 0);
    EXPECT_EQ(doc.sincKernelSize, 4);
    // The name was answered without an ending, so the export has to add it.
    EXPECT_EQ(doc.ExportTargetName, out + QStringLiteral(".v16"));
    int dx = 0, dy = 0, dz = 0;
    QString why;
    ASSERT_TRUE(readV16Dimensions(out + QStringLiteral(".v16"), dx, dy, dz, why)) << why.toStdString();
    EXPECT_EQ(dx, 256);
}

TEST_F(V16Tools, IsoVoxelRefusesSizesThatAreNoPositiveNumbers)
{
    giveV16();
    doc.translationX = 7.0f;
    open(&doc);
    // The first and last are no numbers; the other two parse but are not positive. The size is the
    // divisor of the scale, so 0 must never reach that calculation.
    for (const char* bad : {"abc", "0", "-1", ""}) {
        const ModalCheck dialog = whenModalShows([bad](QWidget* w) {
            auto* iso = qobject_cast<IsoVoxelDlg*>(w);
            ASSERT_NE(iso, nullptr);
            // Only one field is spoiled, so a single bad size is enough for a refusal.
            iso->m_VoxelSizeY->setText(QLatin1String(bad));
            iso->accept();
        });
        // Messages of the previous pass would otherwise satisfy the check below.
        rec.messages.clear();
        dlg.IsoVoxelBtn->click();
        EXPECT_TRUE(dialog.ran()) << bad;
        EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("voxel size"))) << bad;
        // A refusal must come before the transformation is reset or scaled for the export.
        EXPECT_EQ(doc.translationX, 7.0f) << bad;
        EXPECT_EQ(doc.scaleX, 256.0f) << bad;
    }
}

namespace {

class V16ToolsInMainWindow : public MainWindowSuite {};

}   // namespace

TEST_F(V16ToolsInMainWindow, TheMenuOpensTheWindowAndALoadWithoutDocumentMakesOne)
{
    RecordingFeedback rec;
    std::vector<std::uint16_t> voxels(size_t(kX * kY * kZ), 3000);
    QString why;
    const QString path = dir.filePath(QStringLiteral("head.v16"));
    ASSERT_TRUE(writeV16File(path, voxels.data(), kX, kY, kZ, why));

    QString name;
    bool onlyLoadAndClose = false;
    CerebrixZnDoc* made = nullptr;
    rec.fileAnswers = {path};
    // The whole session runs in this callback, because trigger() returns only after the window has
    // closed. What is needed later is copied out, as the window may be gone by then.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* tools = qobject_cast<V16ToolsDlg*>(w);
        ASSERT_NE(tools, nullptr);
        name = tools->objectName();
        // This is read before the load, which gives the window a document and so enables more
        // controls.
        onlyLoadAndClose = tools->LoadV16Btn->isEnabled() && tools->CloseBtn->isEnabled() &&
                           !tools->VMRToV16Btn->isEnabled() && !tools->FlipXAxisBtn->isEnabled();
        tools->LoadV16Btn->click();
        made = tools->document();
        // Closing comes last, since it ends the modal loop that trigger() is waiting in.
        tools->CloseBtn->click();
    });
    auto* action = window->findChild<QAction*>(QStringLiteral("v16ToolsAction"));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(name, QStringLiteral("V16ToolsDlg"));
    EXPECT_TRUE(onlyLoadAndClose);
    ASSERT_NE(made, nullptr);
    // The new document is named after the 16-bit file, with the ending of the 8-bit volume.
    EXPECT_EQ(made->FileName, dir.filePath(QStringLiteral("head.vmr")));
    EXPECT_EQ(made->ResolutionX, kX);
    EXPECT_EQ(made->DimZ, kZ);
    EXPECT_EQ(made->V16Data, voxels);
    EXPECT_TRUE(made->V16FromFile);
    // The document must also have become the main window's current one, not just the tools
    // window's.
    EXPECT_EQ(window->checkDocIsVMR(), made);
}

TEST_F(V16Tools, ToSagittalWritesThroughTheChosenTurnAndKeepsTheChosenFraming)
{
    giveV16();
    open(&doc);
    C3dMatrix chosen;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* orient = qobject_cast<ToStandardOrientationDlg*>(w);
        ASSERT_NE(orient, nullptr);
        orient->RotateZPlus90Btn->click();
        orient->KeepOrigDimsOp->click();
        // The matrix is taken after the turn is chosen and before the window closes, for
        // comparison with what the document receives.
        chosen = orient->rotationMatrix();
        orient->accept();
    });
    const QString out = tmp.filePath(QStringLiteral("sag.v16"));
    rec.fileAnswers = {out};
    dlg.ToSAGBtn->click();
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(doc.trfMatrix, chosen);
    // Without this, the comparison above would also pass if the turn had no effect and both
    // matrices were the identity.
    EXPECT_FALSE(chosen.isIdentity());
    int d[3] = {0, 0, 0};
    QString why;
    ASSERT_TRUE(readV16Dimensions(out, d[0], d[1], d[2], why)) << why.toStdString();
    // "Keep original dimensions": the turned volume keeps its three sizes, not a 256 cube.
    std::sort(std::begin(d), std::end(d));
    EXPECT_EQ((std::array<int, 3>{d[0], d[1], d[2]}), (std::array<int, 3>{kX, kY, kZ}));

    // Cancelled: the matrix stays, nothing is written.
    const C3dMatrix before = doc.trfMatrix;
    const ModalCheck dialog2 = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // A name is ready, so if the export went on despite the cancel it would have somewhere to
    // write and the file check would catch it.
    rec.fileAnswers = {tmp.filePath(QStringLiteral("never.v16"))};
    dlg.ToSAGBtn->click();
    EXPECT_TRUE(dialog2.ran());
    EXPECT_EQ(doc.trfMatrix, before);
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("never.v16"))));
}

TEST_F(V16Tools, BrightnessWindowCancelRestoresAndOkMapsTheWholeVolume)
{
    giveV16();
    // The voxels were filled in directly, so the value range that a load would have worked out has
    // to be computed here.
    doc.computeV16MinMaxMedian();
    doc.V16FromFile = true;   // as after loading a V16 file
    open(&doc);
    dlg.setFromFile(true);
    // Clicking a disabled button does nothing, so the modal window would never show.
    ASSERT_TRUE(dlg.ContrastBrightnessBtn->isEnabled());
    const std::vector<unsigned char> shown = doc.VMRData;
    // Both defaults are global and OK changes the contrast, so they are kept here for the
    // comparison after Cancel and for putting back at the end.
    const int contrast = g_DefaultContrast, brightness = g_DefaultBrightness;
    QString title;
    bool saveOptionsHidden = false;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* c = qobject_cast<ContrastBrightnessV16VMRDlg*>(w);
        ASSERT_NE(c, nullptr);
        title = c->windowTitle();
        saveOptionsHidden = c->SaveChangesChkBx->isHidden() && c->SaveV16ChkBx->isHidden();
        c->ContrastSpinBox->setValue(90);
        // Adjust applies the new contrast before the window is closed, so the reject that follows
        // has something to undo.
        c->AdjustBtn->click();
        c->reject();
    });
    dlg.ContrastBrightnessBtn->click();
    EXPECT_TRUE(dialog.ran());
    EXPECT_EQ(title, QStringLiteral(" Contrast And Brightness [16 bit -> 8 bit]"));
    EXPECT_TRUE(saveOptionsHidden);
    // Cancel has to bring back the voxels as well as both global defaults.
    EXPECT_EQ(doc.VMRData, shown);
    EXPECT_EQ(g_DefaultContrast, contrast);
    EXPECT_EQ(g_DefaultBrightness, brightness);

    // The same steps run again but end in OK, so the different outcome is due to the way of
    // closing alone.
    const ModalCheck dialog2 = whenModalShows([](QWidget* w) {
        auto* c = qobject_cast<ContrastBrightnessV16VMRDlg*>(w);
        ASSERT_NE(c, nullptr);
        c->ContrastSpinBox->setValue(90);
        c->AdjustBtn->click();
        c->accept();
    });
    dlg.ContrastBrightnessBtn->click();
    EXPECT_TRUE(dialog2.ran());
    EXPECT_EQ(g_DefaultContrast, 90);
    EXPECT_NE(doc.VMRData, shown);
    // The checks after the second click are EXPECT, which do not leave the test on failure, so
    // these lines still run and later tests see the old defaults.
    g_DefaultContrast = contrast;
    g_DefaultBrightness = brightness;
}
