// The volume tools window offscreen: the form as one table, the round trip
// between document and controls, Talairach typing and landmarks, the
// two-volume display, keys, rendering, and the main window's command with
// its placement and the refresh protocol of the slice view.

#include "volumetools/volume_tools_dlg.h"

#include "app/command_hold.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"
#include "app/workspace_zn.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_view_globals.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using D = VolumeToolsDlg;
using Check = std::function<bool(D&)>;

// True when `slot` was connected to the signal of the control (and cuts it).
template <class W, class Signal, class Slot>
Check linked(W* Ui_VolumeToolsDlg::*control, Signal signal, Slot slot)
{
    // disconnect returns true only if exactly this signal was connected to this slot. It also
    // removes the connection, so a second check of the same control on the same window would fail.
    return [=](D& d) { return QObject::disconnect(d.*control, signal, &d, slot); };
}
// True when a click of the control runs `slot` as one of the window's commands.
template <class W>
Check clicks(W* Ui_VolumeToolsDlg::*control, void (D::*slot)())
{
    // Click slots are wrapped as commands and so are judged by runsCommand instead of a direct
    // disconnect from the slot.
    return [=](D& d) { return runsCommand(d.*control, slot); };
}
// Shorthand for the integer boxes. QDoubleSpinBox has its own valueChanged signal, so m_XTransl
// uses linked() directly in the table.
Check spins(QSpinBox* Ui_VolumeToolsDlg::*control, void (D::*slot)())
{
    return linked(control, &QSpinBox::valueChanged, slot);
}

// One row of the form table. A spin box row states its range and start value; for other classes
// the three numbers stay 0 and are not compared.
struct Control {
    const char* name;
    const char* cls;
    int min = 0, max = 0, value = 0;   // spin boxes only
    Check connected;                     // null: no connection
};

// Checks the form before init() has run, so the ranges and start values are those of the form
// itself and not of a document. A control that is renamed, retyped or rewired needs its row
// changed here.
TEST(VolumeToolsForm, ControlsClassesRangesStartValuesAndSlots)
{
    // The numbers are minimum, maximum and start value. A start value cannot lie outside its
    // range, because QSpinBox clamps it; that is why boxes that begin at 1 also start at 1.
    const Control controls[] = {
        {"m_ZCoordMiniTools", "QSpinBox", 0, 4096, 0, spins(&Ui_VolumeToolsDlg::m_ZCoordMiniTools, &D::slotChangeZCoordMiniTools)},
        {"m_XCoordMiniTools", "QSpinBox", 0, 4096, 0, spins(&Ui_VolumeToolsDlg::m_XCoordMiniTools, &D::slotChangeXCoordMiniTools)},
        {"m_YCoordMiniTools", "QSpinBox", 0, 4096, 0, spins(&Ui_VolumeToolsDlg::m_YCoordMiniTools, &D::slotChangeYCoordMiniTools)},
        {"MiniToolsQuitBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::MiniToolsQuitBtn, &D::slotQuit)},
        {"FullToolsBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::FullToolsBtn, &D::slotSwitchToFullDialog)},
        {"LinkCrossAcrossVMRsOp", "QCheckBox", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::LinkCrossAcrossVMRsOp, &D::slotUpdateCrossLinking)},
        {"m_ZCoord", "QSpinBox", 0, 4096, 0, spins(&Ui_VolumeToolsDlg::m_ZCoord, &D::slotChangeZCoord)},
        {"m_XCoord", "QSpinBox", 0, 4096, 0, spins(&Ui_VolumeToolsDlg::m_XCoord, &D::slotChangeXCoord)},
        {"m_YCoord", "QSpinBox", 0, 4096, 0, spins(&Ui_VolumeToolsDlg::m_YCoord, &D::slotChangeYCoord)},
        {"m_ApplyImmediately", "QCheckBox", 0, 0, 0, nullptr},
        {"m_ShowCross", "QCheckBox", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::m_ShowCross, &D::slotShowCross)},
        {"ApplyBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::ApplyBtn, &D::slotApplySettings)},
        {"MiniToolBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::MiniToolBtn, &D::slotSwitchToMiniDialog)},
        {"m_TalXCoord", "QSpinBox", -1024, 1024, 0, spins(&Ui_VolumeToolsDlg::m_TalXCoord, &D::slotChangeTalXCoord)},
        {"m_TalYCoord", "QSpinBox", -1024, 1024, 0, spins(&Ui_VolumeToolsDlg::m_TalYCoord, &D::slotChangeTalYCoord)},
        {"m_CrossLength", "QSpinBox", 0, 512, 0, spins(&Ui_VolumeToolsDlg::m_CrossLength, &D::slotChangeCrossLength)},
        {"m_CrossGapSize", "QSpinBox", 0, 256, 0, spins(&Ui_VolumeToolsDlg::m_CrossGapSize, &D::slotChangeCrossGapSize)},
        {"m_CrossThickness", "QSpinBox", 1, 100, 1, spins(&Ui_VolumeToolsDlg::m_CrossThickness, &D::slotChangeCrossThickness)},
        {"m_LineThickness", "QSpinBox", 1, 100, 1, spins(&Ui_VolumeToolsDlg::m_LineThickness, &D::slotChangeLineThickness)},
        {"VMRArrangement3Btn", "QToolButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::VMRArrangement3Btn, &D::slotVMRArrangement3)},
        {"m_ZFOV", "QSpinBox", 0, 1024, 0, spins(&Ui_VolumeToolsDlg::m_ZFOV, &D::slotChangeZFOV)},
        {"m_XTransl", "QDoubleSpinBox", 0, 0, 0,
         linked(&Ui_VolumeToolsDlg::m_XTransl, &QDoubleSpinBox::valueChanged, &D::slotChangeXTranslation)},
        {"m_SingleVMRTransformationMode", "QCheckBox", 0, 0, 0,
         clicks(&Ui_VolumeToolsDlg::m_SingleVMRTransformationMode, &D::slotSingleVMRTransformationMode)},
        {"m_MosaicDisplay", "QRadioButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::m_MosaicDisplay, &D::slotMosaicDisplay)},
        {"SetTranslationBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::SetTranslationBtn, &D::slotSetTranslationFromPoint)},
        {"ExportAMRBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::ExportAMRBtn, &D::slotExportAMR)},
        {"m_ShowVMPAsVMR", "QCheckBox", 0, 0, 0, nullptr},
        {"m_BlendPrimarySecondaryVMR2", "QRadioButton", 0, 0, 0,
         clicks(&Ui_VolumeToolsDlg::m_BlendPrimarySecondaryVMR2, &D::slotShowBlendPrimarySecondaryVMR2)},
        {"m_ShowVTCVolSpinBox", "QSpinBox", 1, 100000, 1, spins(&Ui_VolumeToolsDlg::m_ShowVTCVolSpinBox, &D::slotChangeShowVTCVolume)},
        {"m_NearestNeighborInterpolation", "QRadioButton", 0, 0, 0,
         clicks(&Ui_VolumeToolsDlg::m_NearestNeighborInterpolation, &D::slotNearestNeighborInterpolation)},
        {"VolRendBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::VolRendBtn, &D::renderVolume)},
        {"VolRendSamplingDepth", "QLineEdit", 0, 0, 0, nullptr},
        {"m_UseSubjectTALPoints", "QRadioButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::m_UseSubjectTALPoints, &D::slotSubjectTALPoints)},
        {"m_TALPoints", "QComboBox", 0, 0, 0,
         linked(&Ui_VolumeToolsDlg::m_TALPoints, &QComboBox::activated, &D::slotNewTALPointSelected)},
        {"ShowTALPointBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::ShowTALPointBtn, &D::slotShowTALPoint)},
        {"m_ClusterRange", "QSpinBox", 1, 255, 1, spins(&Ui_VolumeToolsDlg::m_ClusterRange, &D::slotChangeClusterRange)},
        {"SpreadClusterOptionsBtn", "QPushButton", 0, 0, 0,
         clicks(&Ui_VolumeToolsDlg::SpreadClusterOptionsBtn, &D::slotClusterRangeOptions)},
        {"CombineDataSetsBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::CombineDataSetsBtn, &D::slotCombineDataSets)},
        {"SurfaceModuleBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::SurfaceModuleBtn, &D::slotSurfaceModule)},
        {"MiniToolsSurfaceModuleBtn", "QPushButton", 0, 0, 0,
         clicks(&Ui_VolumeToolsDlg::MiniToolsSurfaceModuleBtn, &D::slotSurfaceModule)},
        {"m_MinIntensityValue", "QSpinBox", 0, 255, 100, spins(&Ui_VolumeToolsDlg::m_MinIntensityValue, &D::slotChangeMinIntensityValue)},
        {"m_NewMarkValue", "QSpinBox", 0, 255, 240, spins(&Ui_VolumeToolsDlg::m_NewMarkValue, &D::slotChangeNewMarkValue)},
        {"m_MaxZValue", "QSpinBox", 0, 255, 255, nullptr},
        {"m_FWHM", "QSpinBox", 2, 100, 2, nullptr},
        {"m_SigmaFilterRangeValue", "QSpinBox", 1, 255, 20, nullptr},
        {"m_MousePenWidth", "QSpinBox", 1, 100, 1, spins(&Ui_VolumeToolsDlg::m_MousePenWidth, &D::slotDrawWithMouse)},
        {"MiniToolInSegTabBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::MiniToolInSegTabBtn, &D::slotSwitchToMiniDialog)},
        // Coregistration and Spatial Transf commands.
        {"m_VMRVMRAlignmentMode", "QCheckBox", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::m_VMRVMRAlignmentMode, &D::slotVMRVMRAlignmentMode)},
        {"SelectFMRorAMRFileBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::SelectFMRorAMRFileBtn, &D::slotSelectFMRFileForFMR2VMRAlignment)},
        {"StartFMRVMRCoregBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::StartFMRVMRCoregBtn, &D::slotStartFMRVMRCoregistration)},
        {"LoadSecondaryVMRBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::LoadSecondaryVMRBtn, &D::slotSelectVMRFileForVMR2VMRAlignment)},
        {"AlignVMR2VMRBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::AlignVMR2VMRBtn, &D::slotStartVMRVMRCoregistration)},
        {"SelectPointsBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::SelectPointsBtn, &D::slotInvokeCorrespondingPointsDlg)},
        {"AlignCorrespondingPointsBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::AlignCorrespondingPointsBtn, &D::slotStartCorrespondingPointsAlignment)},
        {"CoregistrationOptionsBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::CoregistrationOptionsBtn, &D::slotCoregistrationOptions)},
        {"LoadTRFBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::LoadTRFBtn, &D::slotLoadTransformation)},
        {"SaveTRFBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::SaveTRFBtn, &D::slotSaveTransformation)},
        {"ExportVMRBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::ExportVMRBtn, &D::slotApplyTRFAndExportVMR)},
        {"ExportVMPBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::ExportVMPBtn, &D::slotApplyTRFAndExportVMP)},
        {"ExportDICOMBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::ExportDICOMBtn, &D::slotExportDicom)},
        {"IsoVoxelBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::IsoVoxelBtn, &D::slotIsoVoxelTransformation)},
        {"ToSAGBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::ToSAGBtn, &D::slotToStandardOrientation)},
        // Normalisation and segmentation commands.
        {"FindACBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::FindACBtn, &D::slotFindACPoint)},
        {"FindPCBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::FindPCBtn, &D::slotFindPCPoint)},
        {"ACPCTransformBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::ACPCTransformBtn, &D::slotSaveAndApplyACPCTransformation)},
        {"LoadTALPointsBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::LoadTALPointsBtn, &D::slotLoadTALPoints)},
        {"SaveTALPointsBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::SaveTALPointsBtn, &D::slotSaveTALPoints)},
        {"TALScalingBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::TALScalingBtn, &D::slotTALScalingOfVMRVMP)},
        {"UnTALScalingBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::UnTALScalingBtn, &D::slotUnTALVMRVMP)},
        {"m_MaxIntensityValue", "QSpinBox", 0, 255, 255, spins(&Ui_VolumeToolsDlg::m_MaxIntensityValue, &D::slotChangeMaxIntensityValue)},
        {"SegmentationOptionsBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::SegmentationOptionsBtn, &D::slotSegmentationOptionsDlg)},
        {"AutoSegmentationBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::AutoSegmentationBtn, &D::slotAutomaticSegmentationDlg)},
        {"SetRangeBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::SetRangeBtn, &D::slotMarkVoxelsInIntensityRange)},
        {"GrowRegionBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::GrowRegionBtn, &D::slotGrowRegion)},
        {"SetRegionBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::SetRegionBtn, &D::slotMarkVoxelsInBoundingBox)},
        {"ExpandSegmentationBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::ExpandSegmentationBtn, &D::slotExpandSegmentation)},
        {"SmoothGaussianBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::SmoothGaussianBtn, &D::slotSmoothGaussian)},
        {"SigmaFilterBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::SigmaFilterBtn, &D::slotSigmaFilter)},
        {"DilateBorderBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::DilateBorderBtn, &D::slotDilateBorder)},
        {"SmoothBorderBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::SmoothBorderBtn, &D::slotSmoothBorder)},
        {"ReloadMarkedBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::ReloadMarkedBtn, &D::slotReloadMarkedSegment)},
        {"ReloadNonMarkedBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::ReloadNonMarkedBtn, &D::slotReloadNonMarkedSegment)},
        {"ReloadAllBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::ReloadAllBtn, &D::slotReloadVMR)},
        {"m_DrawWithMouse", "QCheckBox", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::m_DrawWithMouse, &D::slotDrawWithMouse)},
        {"DrawWithMouse2DOp", "QRadioButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::DrawWithMouse2DOp, &D::slotDrawWithMouse)},
        {"DrawWithMouse3DOp", "QRadioButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::DrawWithMouse3DOp, &D::slotDrawWithMouse)},
        {"PrepareReconstructionBtn", "QPushButton", 0, 0, 0, clicks(&Ui_VolumeToolsDlg::PrepareReconstructionBtn, &D::slotPrepareForReconstruction)},
    };
    D dlg;
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        // Looks the control up by object name and not by member, so a control whose name was not
        // set fails here as well.
        auto* w = dlg.findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(w, nullptr);
        // The class name must match exactly; a subclass with its own meta object would fail even
        // though a qobject_cast would accept it.
        EXPECT_STREQ(w->metaObject()->className(), c.cls);
        // Null for a QDoubleSpinBox, which is no QSpinBox, so the zeros in the m_XTransl row are
        // not tested. The limits of the double boxes are checked separately below.
        if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            EXPECT_EQ(spin->minimum(), c.min);
            EXPECT_EQ(spin->maximum(), c.max);
            EXPECT_EQ(spin->value(), c.value);
        }
        // A null entry skips the check; it does not prove that the control has no connection.
        if (c.connected) {
            EXPECT_TRUE(c.connected(dlg));
        }
    }
    EXPECT_TRUE(QObject::disconnect(dlg.VolumeToolsTabs, &QTabWidget::currentChanged, &dlg, &D::pageChanged));

    // Frame: the full page and "3D Coords" before init; texts of the form.
    EXPECT_EQ(dlg.objectName(), "VolumeToolsDlg");
    EXPECT_EQ(dlg.windowTitle(), "3D Volume Tools");
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::Tool));
    // This is the state before init(); the fixture below calls init() and then finds the mini
    // page.
    EXPECT_EQ(dlg.VolumeToolsStackedWidgets->currentWidget(), dlg.FullVolumeToolsPage);
    EXPECT_EQ(dlg.VolumeToolsTabs->count(), 6);
    EXPECT_EQ(dlg.VolumeToolsTabs->tabText(5), "Segmentation");
    // The box called Z carries the label x: the system Z axis of the volume is the Talairach x
    // axis, as the conversions in the Talairach test show.
    EXPECT_EQ(dlg.ZCoordLbl->text(), "x:");
    EXPECT_EQ(dlg.ExportAMRBtn->text(), " Export .AMR... ");
    EXPECT_EQ(dlg.SetTALPointBtn->shortcut(), QKeySequence(QStringLiteral("Alt+E")));
    EXPECT_TRUE(dlg.m_InterpolateShowVolume->isChecked());
    EXPECT_TRUE(dlg.m_TalairachFileName->isReadOnly());
    EXPECT_DOUBLE_EQ(dlg.m_ZRot->maximum(), 360.0);
    EXPECT_DOUBLE_EQ(dlg.m_YTransl->singleStep(), 0.5);
    EXPECT_EQ(dlg.m_YTransl->decimals(), 1);
    for (QToolButton* b : {dlg.VMRArrangement1Btn, dlg.VMRArrangement2Btn, dlg.VMRArrangement3Btn}) {
        EXPECT_FALSE(b->isChecked());
        EXPECT_FALSE(b->icon().isNull());
    }
    // value(0) gives an invalid size instead of failing when the icon has no pixmap, so the
    // comparison also covers a missing image.
    EXPECT_EQ(dlg.VMRArrangement3Btn->icon().availableSizes().value(0), QSize(29, 22));

    // Setting the texts again must replace the landmark entries and not append them: after two
    // more calls the list still holds 8 entries. The landmark test relies on index 6 being RP and
    // index 7 being LP.
    dlg.retranslateUi(&dlg);
    dlg.retranslateUi(&dlg);
    ASSERT_EQ(dlg.m_TALPoints->count(), 8);
    EXPECT_EQ(dlg.m_TALPoints->itemText(6), "RP");
    EXPECT_EQ(dlg.m_TALPoints->itemText(7), "LP");
}

// Buttons from six groups are switched in turn. Within a group a new choice clears the old one,
// and at the end one button of each group must still be on, which fails if two groups share a
// parent without separate button groups.
TEST(VolumeToolsForm, RadioButtonsExcludeEachOtherOnlyWithinTheirGroup)
{
    D dlg;
    dlg.m_ShowTransformedVMR->setChecked(true);
    dlg.m_ShowPrimaryVMR->setChecked(true);
    dlg.m_ReplaceWhenLoadingTRF->setChecked(true);
    dlg.m_MosaicDisplay->setChecked(true);
    EXPECT_FALSE(dlg.m_ShowTransformedVMR->isChecked());
    dlg.m_BlendPrimarySecondaryVMR2->setChecked(true);
    EXPECT_FALSE(dlg.m_ShowPrimaryVMR->isChecked());
    dlg.m_AppendWhenLoadingTRF->setChecked(true);
    EXPECT_FALSE(dlg.m_ReplaceWhenLoadingTRF->isChecked());
    dlg.m_UseSubjectTALPoints->setChecked(true);
    dlg.DrawWithMouse2DOp->setChecked(true);
    dlg.m_NearestNeighborInterpolation->setChecked(true);
    for (QRadioButton* r : {dlg.m_MosaicDisplay, dlg.m_BlendPrimarySecondaryVMR2, dlg.m_AppendWhenLoadingTRF,
                            dlg.m_UseSubjectTALPoints, dlg.DrawWithMouse2DOp, dlg.m_NearestNeighborInterpolation})
        EXPECT_TRUE(r->isChecked()) << r->objectName().toStdString();
}

// A window over a document without a view (nothing is drawn).
class VolumeToolsDoc : public testing::Test {
protected:
    // A 256 cube with 1 mm voxels and the cross at 128, the point where the Talairach coordinates
    // are 0. Many expected numbers below are distances from this centre.
    void SetUp() override
    {
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
        doc.VoxelSizeX = doc.VoxelSizeY = doc.VoxelSizeZ = 1.0f;
        doc.CrossX = doc.CrossY = doc.CrossZ = 128.0f;
        dlg.bindDocument(&doc);
        dlg.init();
    }
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    D dlg;
};

// Document values go into the controls through updateVolumeTools and come back through the apply.
// Because an apply writes the controls back together, fields nobody touched must survive it too.
TEST_F(VolumeToolsDoc, RoundTripOfDocumentStates)
{
    EXPECT_EQ(dlg.VolumeToolsStackedWidgets->currentWidget(), dlg.MiniVolumeToolsPage);
    EXPECT_EQ(dlg.MiniVolumeToolsSystemCoordsGrp->title(), "System coords");
    EXPECT_EQ(dlg.VolRendToPointZ->text(), "128");

    // The field of view box holds whole numbers, so 255.7 is shown as 255. The next apply writes
    // that number back, which is why scaleX is 255 further down.
    doc.scaleX = 255.7f;
    doc.trfMode = 2;
    doc.showCross = false;
    doc.crossGapSize = 12;
    doc.rotationY = -12.5f;
    // This flag is a global shared with other tests, so the last line of the test has to reset it.
    g_3DToolsQuadrantArrangement2 = true;
    doc.talairachFileName = QStringLiteral("/data/s1/subject.tal");
    dlg.updateVolumeTools(false);
    EXPECT_EQ(dlg.m_TalairachFileName->text(), "subject.tal");
    EXPECT_EQ(dlg.m_TalairachFileName->toolTip(), "/data/s1/subject.tal");
    EXPECT_EQ(dlg.m_XFOV->value(), 255);   // truncated
    // trfMode 2 corresponds to the Append button, and the apply below must turn the button back
    // into 2.
    EXPECT_TRUE(dlg.m_AppendWhenLoadingTRF->isChecked());
    EXPECT_FALSE(dlg.m_ShowCross->isChecked());
    EXPECT_EQ(dlg.m_CrossGapSize->value(), 12);
    EXPECT_DOUBLE_EQ(dlg.m_YRot->value(), -12.5);
    EXPECT_TRUE(dlg.VMRArrangement1Btn->isChecked());   // the global without two rows
    EXPECT_TRUE(dlg.m_ApplyImmediately->isChecked());

    // A coordinate past the volume is clamped by the apply.
    dlg.m_XCoord->setValue(300);
    // 300 lies beyond the last voxel of a 256 cube, so the cross stops at 256 - 1 = 255.
    EXPECT_FLOAT_EQ(doc.CrossX, 255.0f);
    EXPECT_EQ(doc.trfMode, 2);
    EXPECT_FLOAT_EQ(doc.scaleX, 255.0f);
    EXPECT_FALSE(doc.showCross);

    // "Apply immediately" off: changes wait for "&Apply", even the Talairach echo.
    dlg.enableTalCoordValues();
    // The cross is at Z = 128, so the Talairach x box holds 128 - 128 = 0. Z = 60 would make it
    // 68, but with the immediate apply off it must stay as it is.
    const int talX = dlg.m_TalXCoord->value();
    dlg.m_ApplyImmediately->setChecked(false);
    dlg.m_ZCoord->setValue(60);
    dlg.m_CrossGapSize->setValue(3);
    EXPECT_FLOAT_EQ(doc.CrossZ, 128.0f);
    EXPECT_EQ(doc.crossGapSize, 12);
    EXPECT_EQ(dlg.m_TalXCoord->value(), talX);
    // One click brings over both waiting changes, the coordinate and the gap size.
    dlg.ApplyBtn->click();
    EXPECT_FLOAT_EQ(doc.CrossZ, 60.0f);
    EXPECT_EQ(doc.crossGapSize, 3);
    // The refresh checks the box again.
    dlg.updateVolumeTools(false);
    EXPECT_TRUE(dlg.m_ApplyImmediately->isChecked());
    g_3DToolsQuadrantArrangement2 = false;
}

// The boxes follow three mirrored axes: Talairach x = 128 - Z, y = 128 - X and z = 128 - Y. With
// the cross at (100, 140, 160) this gives x = -32, y = 28 and z = -12. Typing in either system
// must update the other without starting an endless echo.
TEST_F(VolumeToolsDoc, TalairachTypingLandmarksAndGrids)
{
    doc.CrossX = 100.0f;
    doc.CrossY = 140.0f;
    doc.CrossZ = 160.0f;
    dlg.updateVolumeTools(false);
    // Switching a grid on also turns on the Talairach displays, including the mini page.
    dlg.m_ShowPartialTALGrid->click();
    EXPECT_TRUE(doc.talairachCoordsShown);
    EXPECT_TRUE(doc.showPartialTALGrid);
    EXPECT_EQ(dlg.m_TalXCoord->value(), -32);
    EXPECT_EQ(dlg.m_TalYCoord->value(), 28);
    EXPECT_EQ(dlg.m_TalZCoord->value(), -12);
    EXPECT_EQ(dlg.MiniVolumeToolsSystemCoordsGrp->title(), "Talairach coords");
    // The mini X box now shows Talairach y, 128 - 100 = 28, and no longer the system coordinate
    // 100.
    EXPECT_EQ(dlg.m_XCoordMiniTools->value(), 28);

    // Back from Talairach: X = 128 - 10 = 118. Typing 28 again must return to exactly 100, so the
    // conversion does not drift.
    dlg.m_TalYCoord->setValue(10);
    EXPECT_EQ(dlg.m_XCoord->value(), 118);
    dlg.m_TalYCoord->setValue(28);
    EXPECT_EQ(dlg.m_XCoord->value(), 100);
    EXPECT_FLOAT_EQ(doc.CrossX, 100.0f);
    dlg.m_ZCoordMiniTools->setValue(-30);   // the mini box holds Talairach x
    // 128 - (-30) = 158.
    EXPECT_EQ(dlg.m_ZCoord->value(), 158);

    // Neurological volume: "Set point" with LP stores RP; "Show point" RP shows it.
    doc.RadiologicalConvention = false;
    dlg.m_TALPoints->setCurrentIndex(7);   // LP
    // Stores the cross at (100, 140, 158). The volume is not radiological, so the chosen left
    // landmark goes into the right one.
    dlg.SetTALPointBtn->click();
    EXPECT_EQ(doc.talRP, (TalairachPoint{100, 140, 158}));
    // The left landmark keeps its standard value, so the swap wrote to one side and not to both.
    EXPECT_EQ(doc.talLP, (TalairachPoint{128, 128, 196}));
    // Takes the cross away from the stored point, so that finding 158 again can come from the
    // landmark alone.
    doc.CrossX = doc.CrossY = doc.CrossZ = 0.0f;
    dlg.updateVolumeTools(false);
    dlg.m_TALPoints->setCurrentIndex(6);   // RP
    // Shows talRP with Z = 158; the left landmark would have given 196.
    dlg.ShowTALPointBtn->click();
    EXPECT_FLOAT_EQ(doc.CrossZ, 158.0f);

    // Talairach millimetres keep the displays on when the grid goes off.
    doc.VoxelResolutionInTALmm = true;
    // The grid was on, so this click turns it off. The coordinate boxes still stay enabled,
    // because VoxelResolutionInTALmm is set.
    dlg.m_ShowPartialTALGrid->click();
    EXPECT_FALSE(doc.showPartialTALGrid);
    EXPECT_TRUE(doc.talairachCoordsShown);
    EXPECT_TRUE(dlg.m_TalXCoord->isEnabled());
    doc.VoxelResolutionInTALmm = false;
    // The first click turns the full grid on and the second turns it off. With neither a grid nor
    // Talairach millimetres left, the coordinate displays go off as well.
    dlg.m_ShowFullTALGrid->click();
    dlg.m_ShowFullTALGrid->click();
    EXPECT_FALSE(doc.talairachCoordsShown);
    EXPECT_FALSE(dlg.m_TalXCoord->isEnabled());
}

// Subject landmarks need a readable TAL file. The two failures differ in what happens to the
// landmarks: without a file name they are kept, and with an unreadable file they become the
// standard set.
TEST_F(VolumeToolsDoc, SubjectPointsFallBackToTheStandardSet)
{
    // A value unlike the standard one, so that keeping and resetting can be told apart.
    doc.talPP = {200, 128, 128};
    // Without a TAL file: back to "Standard TAL points", partial grid on, landmarks as they were.
    dlg.m_UseSubjectTALPoints->click();
    EXPECT_TRUE(dlg.m_UseTALReferencePoints->isChecked());
    EXPECT_FALSE(doc.useSubjectTALPoints);
    EXPECT_TRUE(doc.showPartialTALGrid);
    EXPECT_TRUE(doc.talairachCoordsShown);
    EXPECT_EQ(doc.talPP.x, 200);

    // A TAL file that cannot be read: the standard set, not the old landmarks.
    dlg.setTALFileName(QStringLiteral("/nonexistent/subject.tal"));
    dlg.m_UseSubjectTALPoints->click();
    EXPECT_TRUE(dlg.m_UseTALReferencePoints->isChecked());
    EXPECT_FALSE(doc.useSubjectTALPoints);
    // A default-constructed set holds the standard landmarks, so the 200 from above must be gone.
    EXPECT_EQ(doc.landmarks(), TalairachLandmarks{});
    EXPECT_FALSE(rec.messages.empty());
}

// Walks one document through the display choices, so each block starts from the state the block
// before it left. The order of the blocks cannot be changed freely.
TEST_F(VolumeToolsDoc, TwoVolumeDisplayAndLiveTransformation)
{
    // Without a secondary volume every two-volume choice is off.
    EXPECT_FALSE(dlg.m_ShowPrimaryVMR->isEnabled());
    EXPECT_FALSE(dlg.m_TransparentOverlay->isEnabled());
    // A full 256 cube, the size of the primary volume; its being there is what enables the
    // two-volume choices.
    doc.SecondaryVMRData.assign(size_t(256) * 256 * 256, 0);
    dlg.updateVolumeTools(false);
    EXPECT_TRUE(dlg.m_ShowPrimaryVMR->isChecked());

    // The rows run in order and depend on each other. A second click on the active choice returns
    // to the primary volume with blend 0, so the repeated rows must directly follow their first
    // click.
    const struct {
        QRadioButton* button;
        bool showSecondary;
        int blend;
        QRadioButton* checked;
    } steps[] = {
        {dlg.m_BlendPrimarySecondaryVMR1, true, 1, dlg.m_BlendPrimarySecondaryVMR1},
        {dlg.m_BlendPrimarySecondaryVMR1, false, 0, dlg.m_ShowPrimaryVMR},   // twice: primary again
        {dlg.m_BlendPrimarySecondaryVMR2, true, 2, dlg.m_BlendPrimarySecondaryVMR2},
        {dlg.m_ShowSecondaryVMR, true, 0, dlg.m_ShowSecondaryVMR},            // unblended
        {dlg.m_ShowSecondaryVMR, false, 0, dlg.m_ShowPrimaryVMR},             // toggles
    };
    for (const auto& s : steps) {
        // A radio button that is already checked still emits clicked, which is how the slot can
        // treat the second click as switching off.
        s.button->click();
        EXPECT_EQ(doc.ShowSecondaryVMR, s.showSecondary);
        EXPECT_EQ(doc.SecondaryBlendMode, s.blend);
        EXPECT_TRUE(s.checked->isChecked()) << s.checked->objectName().toStdString();
    }

    // An alignment mode without an edge volume: "Blend: Edges" stays off.
    doc.fmrVmrAlignmentMode = true;
    // Asked for without edge data: the refresh must clear the flag in the document and not merely
    // disable the button.
    doc.blendEdgesDisplay = true;
    dlg.updateVolumeTools(false);
    EXPECT_TRUE(dlg.m_TransparentOverlay->isEnabled());
    EXPECT_FALSE(dlg.m_BlendEdgesDisplay->isEnabled());
    EXPECT_FALSE(doc.blendEdgesDisplay);
    // With edge data present, the same refresh makes the choice available.
    doc.GradientVolume.assign(size_t(256) * 256 * 256, 0);
    dlg.updateVolumeTools(false);
    EXPECT_TRUE(dlg.m_BlendEdgesDisplay->isEnabled());
    // "Blend: Transparent" redraws even with "Apply immediately" off; "Blend: Mosaic" waits.
    dlg.m_ApplyImmediately->setChecked(false);
    dlg.m_TransparentOverlay->click();
    EXPECT_TRUE(doc.transparentDisplay);
    dlg.m_MosaicDisplay->click();
    EXPECT_TRUE(doc.mosaicDisplay);       // the slot sets the flag itself
    EXPECT_FALSE(doc.transparentDisplay);
    // The refresh also checks "Apply immediately" again, which the coordinate changes below depend
    // on.
    dlg.updateVolumeTools(false);

    // "Set Translation" moves the point under the cross to the centre.
    dlg.m_XCoord->setValue(100);
    dlg.m_YCoord->setValue(140);
    dlg.m_ZCoord->setValue(128);
    // The shift is the centre minus the cross: 128 - 100 = 28, 128 - 140 = -12 and 128 - 128 = 0.
    // The cross then moves to 128, where the chosen point now lies.
    dlg.SetTranslationBtn->click();
    EXPECT_FLOAT_EQ(doc.translationX, 28.0f);
    EXPECT_FLOAT_EQ(doc.translationY, -12.0f);
    EXPECT_FLOAT_EQ(doc.translationZ, 0.0f);
    EXPECT_FLOAT_EQ(doc.CrossX, 128.0f);
    EXPECT_FLOAT_EQ(doc.CrossY, 128.0f);

    // The rotation boxes turn the source live.
    dlg.m_ZRot->setValue(7.5);
    EXPECT_FLOAT_EQ(doc.rotationZ, 7.5f);

    // "Single VMR": other modes off, the transformed volume shown.
    dlg.m_ApplyImmediately->setChecked(false);
    // Works with the immediate apply off, so the slot sets the mode itself. It must also end the
    // FMR alignment mode set above, as the modes exclude each other.
    dlg.m_SingleVMRTransformationMode->click();
    EXPECT_TRUE(doc.singleVMRTransformationMode);
    EXPECT_FALSE(doc.fmrVmrAlignmentMode);
    EXPECT_TRUE(dlg.m_ShowTransformedVMR->isChecked());

    // VTC of 200 volumes: 250 becomes 200.
    doc.VTCNrOfVolumes = 200;
    // The box alone would accept 250, since its form range reaches 100000; the limit comes from
    // the number of volumes in the document.
    dlg.m_ShowVTCVolSpinBox->setValue(250);
    EXPECT_EQ(dlg.m_ShowVTCVolSpinBox->value(), 200);
}

// The mode is refused first, with no FMR name and no secondary volume, and accepted once both are
// there.
TEST_F(VolumeToolsDoc, FMRVMRModeNeedsASourceAndASecondaryVolume)
{
    // The click checks the box, and the slot has to uncheck it again on refusal so that control
    // and document agree.
    dlg.m_FMRVMRAlignmentMode->click();
    EXPECT_FALSE(dlg.m_FMRVMRAlignmentMode->isChecked());
    EXPECT_FALSE(doc.fmrVmrAlignmentMode);
    // Sixteen bytes suffice because the document has no view that would draw them.
    doc.SecondaryVMRData.assign(16, 0);
    dlg.setFMRFileName(QStringLiteral("run.fmr"));
    dlg.m_FMRVMRAlignmentMode->click();
    EXPECT_TRUE(doc.fmrVmrAlignmentMode);
    EXPECT_TRUE(doc.transparentDisplay);
    EXPECT_TRUE(dlg.m_TransparentOverlay->isChecked());
}

// A QDialog hides on Escape through reject() unless the key is caught, so the key must leave the
// window open, while close() still works.
TEST_F(VolumeToolsDoc, EscapeNeverClosesTheWindow)
{
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    // Closing clears this flag as well as hiding the window.
    EXPECT_FALSE(dlg.m_ShowWithVMR);
}

// The button reads its parameters from the text fields; the same numbers passed directly to
// renderVolume must give an identical picture.
TEST_F(VolumeToolsDoc, RenderingFromTheStartingTextsEqualsTheDirectCall)
{
    // A block of 40 x 80 x 56 voxels with values from 80 to 179 in an empty cube. The first voxel
    // has x + y + z = 110 + 90 + 100 = 300, which is 0 modulo 100, so it gets 80.
    std::vector<unsigned char> volume(size_t(256) * 256 * 256, 0);
    for (int z = 100; z < 156; ++z)
        for (int y = 90; y < 170; ++y)
            for (int x = 110; x < 150; ++x)
                volume[(size_t(z) * 256 + y) * 256 + x] = static_cast<unsigned char>(80 + (x + y + z) % 100);
    doc.VMRData = volume;
    dlg.VolRendBtn->click();
    ASSERT_FALSE(doc.renderImage.isNull());
    // Kept for the comparison; QImage shares its data until one copy changes, so the second
    // rendering does not alter this one.
    const QImage viaWindow = doc.renderImage;

    // A second document with the same sizes, cross and voxels. The target point is set by hand to
    // 128, because here no window copies the cross into it.
    CerebrixZnDoc direct;
    direct.TypeExtension = QStringLiteral(".vmr");
    direct.ResolutionX = direct.ResolutionY = direct.DimZ = 256;
    direct.CrossX = direct.CrossY = direct.CrossZ = 128.0f;
    direct.VMRData = volume;
    direct.renderToPointX = direct.renderToPointY = direct.renderToPointZ = 128;
    // These arguments repeat the starting texts of the rendering fields. A changed start text in
    // the form has to be changed here and in the second call below.
    direct.renderVolume(200, 1, 1, 1, 60, 225, false, 0, 225, 1.0f, 1.0f, 1.0f, 1, 30, 1.0f, false, 10);
    EXPECT_EQ(viaWindow, direct.renderImage);

    // Letters read as 0: an ambient light of 0 changes the picture.
    dlg.VolRendAmbientLightIntensity->setText(QStringLiteral("abc"));
    dlg.VolRendBtn->click();
    // Just the fourteenth argument differs from the first call, 0 in place of 30: the unreadable
    // text counts as 0 and the rendering still takes place.
    direct.renderVolume(200, 1, 1, 1, 60, 225, false, 0, 225, 1.0f, 1.0f, 1.0f, 1, 0, 1.0f, false, 10);
    EXPECT_EQ(doc.renderImage, direct.renderImage);
}

// With the main window: the command, the placement and the view's refresh.
class VolumeToolsWindow : public MainWindowSuite {
protected:
    // Writes a 200 cube filled with one grey value. Different values for two volumes, 100 and 180
    // in the tests below, let a blend of them differ from either one.
    QString writeVolume(const QString& name = QStringLiteral("head.vmr"), unsigned char value = 100)
    {
        VmrFileRecord rec;
        rec.dimX = rec.dimY = rec.dimZ = 200;
        rec.voxels.assign(size_t(200) * 200 * 200, value);
        const QString path = dir.filePath(name);
        QString why;
        EXPECT_TRUE(writeVmrFile(path, rec, why)) << why.toStdString();
        return path;
    }
    // Asks the main window each time, so it is null until the tools window has been created.
    D* tools() const { return qobject_cast<D*>(window->followedDialog(FollowedDialog::VolumeTools)); }
    // Opens the volume; the window comes up on its own shortly after.
    void openWithTools(CerebrixZnDoc*& doc, D*& t)
    {
        // The results go out through reference parameters because the ASSERT macros need a void
        // function. They are set before being asserted, and the caller has to stop on a fatal
        // failure.
        doc = window->openFile(writeVolume(), false);
        ASSERT_NE(doc, nullptr);
        // Gives the event loop up to 100 * 20 ms = 2 s to bring the window up.
        for (int i = 0; i < 100 && !tools(); ++i)
            QTest::qWait(20);
        t = tools();
        ASSERT_NE(t, nullptr);
    }
    RecordingFeedback rec;
};

// Follows one tools window from its automatic appearance to closing and reopening. The middle part
// replaces a global hook for a while, so the order of saving, replacing and restoring it matters.
TEST_F(VolumeToolsWindow, OpeningAVolumeBringsTheMiniWindowBesideIt)
{
    CerebrixZnDoc* doc = nullptr;
    D* t = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithTools(doc, t));
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->document(), doc);
    EXPECT_EQ(t->VolumeToolsStackedWidgets->currentWidget(), t->MiniVolumeToolsPage);
    // The right edge must not pass the usable screen area and the top must not lie above it,
    // wherever the volume window stands.
    const QRect screen = t->screen()->availableGeometry();
    EXPECT_LE(t->x() + t->geometry().width(), screen.x() + screen.width());
    EXPECT_GE(t->y(), screen.y());

    // Talairach y = 28 puts the cross at X = 100.
    t->m_ShowPartialTALGrid->click();
    t->m_XCoordMiniTools->setValue(28);
    EXPECT_FLOAT_EQ(doc->CrossX, 100.0f);

    // The view refreshes the window after drawing, except while the window redraws.
    int refreshes = 0;
    bool flagDuringRefresh = false;
    // Kept both for forwarding and for restoring. The wrapper below calls it, so it must not be
    // empty.
    const auto installed = g_SliceViewHooks.updateVolumeTools;
    ASSERT_TRUE(installed);
    // Counts the refreshes, notes the follow flag at that moment and then passes the call on, so
    // the window is still updated. The wrapper refers to local variables and must be taken out
    // before they end; an ASSERT that returned early before that point would leave it in the
    // global hook.
    g_SliceViewHooks.updateVolumeTools = [&](QObject* d) {
        ++refreshes;
        flagDuringRefresh = doc->volumeToolsFollowView;
        installed(d);
    };
    // The window itself causes this redraw. A refresh now would write document values back into
    // controls that are just being applied, so none may arrive.
    t->applySettings(false);
    EXPECT_EQ(refreshes, 0);
    // The flag that held back the refresh must be on again afterwards, or the window would stop
    // following the view.
    EXPECT_TRUE(doc->volumeToolsFollowView);
    // Changed directly in the document, so the box can learn about 50 only through the refresh
    // after the drawing.
    doc->CrossY = 50.0f;
    window->windowOfDocument(doc)->sliceView()->render3DVolumeAndRepaint();
    // At least one, since the redraw may paint more than once.
    EXPECT_GE(refreshes, 1);
    EXPECT_TRUE(flagDuringRefresh);
    EXPECT_EQ(t->m_YCoord->value(), 50);

    // Layout 3 sets both flags; the view shows two rows.
    t->VMRArrangement3Btn->click();
    EXPECT_TRUE(window->windowOfDocument(doc)->sliceView()->twoRowLayout);
    EXPECT_TRUE(g_3DToolsQuadrantArrangement2);
    // Layout 2 has to clear both the view's row flag and the global one, which the buttons read in
    // the refresh.
    t->VMRArrangement2Btn->click();
    EXPECT_FALSE(window->windowOfDocument(doc)->sliceView()->twoRowLayout);
    EXPECT_FALSE(g_3DToolsQuadrantArrangement2);
    // Restored before the counters captured by the wrapper go out of scope.
    g_SliceViewHooks.updateVolumeTools = installed;

    // "Link VMRs" on the mini page links the crosses and checks its twin.
    t->LinkCrossAcrossVMRsOp->click();
    EXPECT_TRUE(g_linkCrossAcrossVMRs);
    EXPECT_TRUE(t->LinkCrossAcrossVMRs2Op->isChecked());
    // The twin on the full page must undo the link made on the mini page; both boxes stand for one
    // global flag, which is off again after this click.
    t->LinkCrossAcrossVMRs2Op->click();
    EXPECT_FALSE(g_linkCrossAcrossVMRs);
    EXPECT_FALSE(t->LinkCrossAcrossVMRsOp->isChecked());

    // Closed, the window stays hidden; the command shows it again.
    t->QuitBtn->click();
    EXPECT_FALSE(t->isVisible());
    // The same window object is shown again; t is used on without being fetched anew.
    window->slotVolumeTools();
    EXPECT_TRUE(t->isVisible());
    auto* toolBox = window->findChild<QAction*>(QStringLiteral("toolBoxVolumeToolsAction"));
    ASSERT_NE(toolBox, nullptr);
    EXPECT_TRUE(toolBox->isEnabled());
    EXPECT_TRUE(toolBox->isChecked());
}

// A loaded secondary volume blends in and turns live with the rotation boxes.
TEST_F(VolumeToolsWindow, SecondaryVolumeBlendsAndTurnsLive)
{
    CerebrixZnDoc* doc = nullptr;
    D* t = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithTools(doc, t));
    // Filled with 180, while the primary volume holds 100.
    doc->loadSecondaryVMR(writeVolume(QStringLiteral("second.vmr"), 180), false, true);
    ASSERT_FALSE(doc->SecondaryVMRData.empty());
    t->updateVolumeTools(false);
    // A click on a disabled button does nothing, so the test stops here instead of failing further
    // on for an unclear reason.
    ASSERT_TRUE(t->m_BlendPrimarySecondaryVMR1->isEnabled());
    t->m_BlendPrimarySecondaryVMR1->click();
    EXPECT_TRUE(doc->ShowSecondaryVMR);
    EXPECT_EQ(doc->SecondaryBlendMode, 1);

    CerebrixZnView* view = window->windowOfDocument(doc)->sliceView();
    // This mode also switches the view to two rows, which the comparison of the second buffer
    // needs.
    t->m_SingleVMRTransformationMode->click();
    EXPECT_TRUE(doc->singleVMRTransformationMode);
    EXPECT_TRUE(view->twoRowLayout);
    // A snapshot taken after the mode change, so the difference below comes from the rotation
    // alone.
    const QImage before = view->secondBuffer;
    t->m_ZRot->setValue(30.0);
    EXPECT_FLOAT_EQ(doc->rotationZ, 30.0f);
    EXPECT_NE(view->secondBuffer, before);   // the lower row shows the turned volume
    // The two-row layout also lives in a global, which is put back for the tests that follow.
    g_3DToolsQuadrantArrangement2 = false;
}

// The slice project opens only when it was written: a failed reslicing
// must not open an older file of that name.
TEST_F(VolumeToolsWindow, ExportedSliceProjectOpensOnlyWhenWritten)
{
    CerebrixZnDoc* doc = nullptr;
    D* t = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithTools(doc, t));
    // Counts the open document windows at the moment of the call.
    auto windows = [this] { return int(window->workspaceZN()->subWindowList().size()); };
    const int before = windows();
    // The missing folder comes first and must open nothing, so the count taken before the loop is
    // still the right base for the second case.
    const struct {
        QString name;
        int opened;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing/folder/slices.amr")), 0},
        {dir.filePath(QStringLiteral("slices.amr")), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const size_t messages = rec.messages.size();
        // Fills in the slice dialog by the object names of its controls and starts the generation;
        // the click on the export button returns once the dialog has closed.
        const ModalCheck dialog = whenModalShows([&c](QWidget* w) {
            w->findChild<QSpinBox*>(QStringLiteral("NrOfSlicesSpinBox"))->setValue(4);
            w->findChild<QLineEdit*>(QStringLiteral("AMRFileNameEd"))->setText(c.name);
            w->findChild<QPushButton*>(QStringLiteral("GenerateAMRBtn"))->click();
        });
        t->ExportAMRBtn->click();
        ASSERT_TRUE(dialog.ran());
        EXPECT_EQ(windows(), before + c.opened);
        // The file and its window go together: both are there in the second case and both are
        // missing in the first.
        EXPECT_EQ(QFile::exists(c.name), c.opened == 1);
        EXPECT_EQ(rec.messages.size() > messages, c.opened == 0);   // the failed save says so
    }
}

}  // namespace
