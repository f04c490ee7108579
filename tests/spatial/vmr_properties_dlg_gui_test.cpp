// The volume properties window: fields in Dicom/Talairach axes, the list of
// past transformations, reading back, reframing and cropping the volume, and
// the options window's results.
#include "spatial/dialogs/vmr_properties_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/when_modal_shows.h"

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the dialog goes first, while the document it was
// given by pointer and the recorder still exist. Keep dlg declared last.
class VmrProperties : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.TypeExtension = QStringLiteral(".vmr");
        // The three sizes, offsets and voxel sizes all differ, so a test that reads the wrong axis
        // gets a wrong number instead of passing by chance.
        doc.ResolutionX = 20;   // internal x
        doc.ResolutionY = 16;   // internal y
        doc.DimZ = 12;          // internal z
        doc.OffsetX = 1;
        doc.OffsetY = 2;
        doc.OffsetZ = 3;
        doc.VoxelSizeX = 1.5f;
        doc.VoxelSizeY = 2.0f;
        doc.VoxelSizeZ = 0.75f;
        doc.VMRData.assign(size_t(20 * 16 * 12), 0);
        dlg.setDocument(&doc);
    }
    // Internal x runs fastest, then y, then z: voxel(10, 8, 6) is element (6 * 16 + 8) * 20 + 10 =
    // 2090. The index uses the document's current sizes, so after a reframe or crop the same call
    // addresses the new volume. Coordinates must lie inside those sizes.
    unsigned char& voxel(int x, int y, int z) { return doc.VMRData[size_t((z * doc.ResolutionY + y) * doc.ResolutionX + x)]; }

    RecordingFeedback rec;
    CerebrixZnDoc doc;
    VMRPropertiesDlg dlg{nullptr, "VMRPropertiesDlg", true};
};

}   // namespace

TEST_F(VmrProperties, FieldsFollowTheDicomAxesAndReadBack)
{
    dlg.setDocValues();
    // The window's X shows internal z (12), its Y internal x (20) and its Z internal y (16).
    // Offsets and voxel sizes follow the same rotation, so OffsetXEd shows OffsetZ.
    EXPECT_EQ(dlg.m_DimX->text(), QStringLiteral("12"));
    EXPECT_EQ(dlg.m_DimY->text(), QStringLiteral("20"));
    EXPECT_EQ(dlg.m_DimZ->text(), QStringLiteral("16"));
    EXPECT_EQ(dlg.OffsetXEd->text(), QStringLiteral("3"));
    EXPECT_EQ(dlg.m_ResX->text(), QStringLiteral("0.75"));
    EXPECT_EQ(dlg.m_ResY->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(dlg.m_RadiologicalConvention->isChecked());
    // No stored transformations: 0, disabled with " Re-apply...".
    EXPECT_EQ(dlg.m_SelectPastSpTRF->value(), 0);
    EXPECT_FALSE(dlg.m_SelectPastSpTRF->isEnabled());
    EXPECT_FALSE(dlg.ReApplyTRFsBtn->isEnabled());

    dlg.m_NeurologicalConvention->setChecked(true);
    // Text that is no number reads back as 0. The window's Z is internal y, so it is VoxelSizeY
    // that becomes 0, while m_ResX below lands in VoxelSizeZ.
    dlg.m_ResZ->setText(QStringLiteral("abc"));
    dlg.m_ResX->setText(QStringLiteral("1.25"));
    dlg.FramingCubeDimEd->setText(QStringLiteral("384"));
    dlg.writeBack();
    EXPECT_FALSE(doc.RadiologicalConvention);
    EXPECT_EQ(doc.VoxelSizeY, 0.0f);
    EXPECT_EQ(doc.VoxelSizeZ, 1.25f);
    EXPECT_EQ(doc.FramingCubeDim, 384);
}

TEST_F(VmrProperties, TheNewestTransformationIsShownFirst)
{
    // The lists run in parallel, one entry per step. Each step owns nine values in the shared
    // array, starting at 0, 9 and 18. Step 1 holds 0 to 8 and step 3 holds 20 to 28.
    for (int i = 0; i < 3; ++i) {
        doc.NameOfSpatialTransformation << QStringLiteral("step %1").arg(i + 1);
        doc.TypeOfSpatialTransformation.push_back(1);
        doc.AppliedToFileName << QStringLiteral("v%1.vmr").arg(i);
        doc.NrOfTransformationValues.push_back(9);
        doc.TransformationValuesStart.push_back(9 * i);
        for (int k = 0; k < 9; ++k)
            doc.TransformationValues.push_back(float(10 * i + k));
    }
    // The count is stored apart from the lists and has to agree with their length.
    doc.NrOfPastSpatialTransformations = 3;
    dlg.setDocValues();
    // The selector counts from 1, so 3 is list index 2, the step added last.
    EXPECT_EQ(dlg.m_SelectPastSpTRF->value(), 3);
    EXPECT_EQ(dlg.m_NameOfPastSpTRF->text(), QStringLiteral("step 3"));
    // Changing the selector is enough to refresh the fields; setDocValues is not called again.
    dlg.m_SelectPastSpTRF->setValue(1);
    EXPECT_EQ(dlg.m_NameOfPastSpTRF->text(), QStringLiteral("step 1"));
    EXPECT_EQ(dlg.m_AppliedToVMR->text(), QStringLiteral("v0.vmr"));
    // Nine values print as three rows of three, tabs between them and a newline after each row,
    // the last included.
    EXPECT_EQ(dlg.m_TransformationValues->toPlainText(), QStringLiteral("0\t1\t2\n3\t4\t5\n6\t7\t8\n"));
    EXPECT_TRUE(dlg.ReApplyTRFsBtn->isEnabled());
}

TEST_F(VmrProperties, ReframingCentresTheVolumeAndMovesTheOffsets)
{
    voxel(10, 8, 6) = 77;
    // The arguments are in internal x, y, z order, unlike the fields. Shrinking x from 20 to 10
    // cuts 5 from each side, so OffsetX grows by 5; growing z from 12 to 18 adds 3 on each side,
    // so OffsetZ drops by 3. y keeps its size and offset.
    dlg.makeNewDimensions(10, 16, 18);
    EXPECT_EQ(doc.ResolutionX, 10);
    EXPECT_EQ(doc.DimZ, 18);
    EXPECT_EQ(doc.OffsetX, 1 + 5);
    EXPECT_EQ(doc.OffsetY, 2);
    EXPECT_EQ(doc.OffsetZ, 3 - 3);
    // The framing cube now equals the largest of the three new sizes, and the cross stands at half
    // the new z size.
    EXPECT_EQ(doc.FramingCubeDim, 18);
    EXPECT_EQ(doc.CrossZ, 9.0f);
    // The marked voxel moves with its surroundings: x 10 - 5 = 5, y stays 8, z 6 + 3 = 9.
    EXPECT_EQ(voxel(5, 8, 9), 77);
    EXPECT_EQ(dlg.m_DimX->text(), QStringLiteral("18"));
}

TEST_F(VmrProperties, CroppingKeepsTheDataBoxWithItsFringe)
{
    // These two voxels span x 5 to 7, y 4 to 9 and z 3 to 4. The fringe of 2 widens that to the
    // ranges noted at the size checks.
    voxel(5, 4, 3) = 100;
    voxel(7, 9, 4) = 200;
    // It sits in the far corner, so counting it would stretch the box to the end of every axis.
    voxel(19, 15, 11) = 250;   // outside the range asked for
    dlg.minimizeDimensions(1, 210, 2);
    EXPECT_EQ(doc.ResolutionX, 7);   // 3 .. 9
    EXPECT_EQ(doc.ResolutionY, 10);  // 2 .. 11
    EXPECT_EQ(doc.DimZ, 6);          // 1 .. 6
    EXPECT_EQ(doc.OffsetX, 1 + 3);
    EXPECT_EQ(doc.OffsetY, 2 + 2);
    EXPECT_EQ(doc.OffsetZ, 3 + 1);
    // Positions drop by the slices cut at the low end, 3, 2 and 1, the same amounts the offsets
    // gained.
    EXPECT_EQ(voxel(2, 2, 2), 100);
    EXPECT_EQ(voxel(4, 7, 3), 200);
    // Half of 7 is cut to a whole voxel, 3.
    EXPECT_EQ(doc.CrossX, 3.0f);

    const auto before = doc.VMRData;
    dlg.minimizeDimensions(251, 255, 0);
    // A single message in total also shows that the successful crop before it reported nothing.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text,
              QStringLiteral("INFO - No values in specified range found, dimension minimization cancelled"));
    EXPECT_EQ(doc.VMRData, before);
}

TEST_F(VmrProperties, MapsStayWhenTheCropFindsNothingAndGoWhenItCrops)
{
    voxel(5, 4, 3) = 100;
    doc.VMPs.resize(1);
    doc.vmpNrOfMaps = 1;
    // The callback is set up before invokeOptionsDlg, because that call does not return until the
    // dialog has closed. ran() then tells a dialog that was handled from one that never appeared.
    const auto cropWithRange = [&](int low, int high) {
        const ModalCheck dialog = whenModalShows([low, high](QWidget* w) {
            auto* options = qobject_cast<VMRPropertiesOptionsDlg*>(w);
            ASSERT_NE(options, nullptr);
            options->MinDimsIntensityMinSpBx->setValue(low);
            options->MinDimsIntensityMaxSpBx->setValue(high);
            // With no fringe, the single marked voxel crops to a volume one voxel wide; the
            // default of 5 would leave more.
            options->FringeSpBx->setValue(0);
            options->MinimizeDimsBtn->click();
        });
        dlg.invokeOptionsDlg();
        EXPECT_TRUE(dialog.ran());
    };
    cropWithRange(251, 255);   // no voxel in range: nothing changes
    EXPECT_EQ(doc.vmpNrOfMaps, 1);
    EXPECT_EQ(doc.VMPs.size(), 1u);
    rec.saveChoices.push_back(SaveChoice::Discard);   // the maps no file holds: asked before they go
    cropWithRange(1, 255);
    // An empty queue proves the question was really asked and used up the answer.
    EXPECT_TRUE(rec.saveChoices.empty());
    EXPECT_EQ(doc.ResolutionX, 1);
    EXPECT_EQ(doc.vmpNrOfMaps, 0);
    EXPECT_TRUE(doc.VMPs.empty());
}

TEST(VmrPropertiesOptions, ButtonsCloseWithTheirResults)
{
    // Lambdas without captures convert to plain function pointers, so each row can name a button
    // of a dialog that does not exist yet.
    struct Case {
        QPushButton* (*button)(VMRPropertiesOptionsDlg&);
        int result;
    } cases[] = {
        {[](VMRPropertiesOptionsDlg& d) { return d.MinimizeDimsBtn; }, VMRPropertiesOptionsDlg::Minimize},
        {[](VMRPropertiesOptionsDlg& d) { return d.MakeNewDimsBtn; }, VMRPropertiesOptionsDlg::Frame},
        {[](VMRPropertiesOptionsDlg& d) { return d.buttonOk; }, VMRPropertiesOptionsDlg::Ok},
        {[](VMRPropertiesOptionsDlg& d) { return d.buttonCancel; }, VMRPropertiesOptionsDlg::Cancelled},
    };
    for (const Case& c : cases) {
        VMRPropertiesOptionsDlg dlg;
        // open() shows the dialog without blocking, so the click can follow directly; exec() would
        // wait here.
        dlg.open();
        c.button(dlg)->click();
        EXPECT_EQ(dlg.result(), c.result);
    }
    VMRPropertiesOptionsDlg defaults;
    EXPECT_EQ(defaults.FringeSpBx->value(), 5);
    EXPECT_EQ(defaults.MinDimsIntensityMinSpBx->value(), 1);
    EXPECT_EQ(defaults.MinDimsIntensityMaxSpBx->value(), 255);
    // A spin box clamps to its maximum, which Qt sets to 99 by default, so this holds only while
    // the dialog raises that limit to at least 300.
    defaults.NewDimXSpBx->setValue(300);
    EXPECT_EQ(defaults.NewDimXSpBx->value(), 300);
}
