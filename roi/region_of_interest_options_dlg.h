#pragma once
// " VOI Analysis Options": every option of the VOI analyses in five tabs and
// one button per analysis. It computes nothing: an analysis button records
// its request and accepts (result 1), " Create..." of the probability maps
// ends with 2, "&Close" with 0. The opener then reads request(). The design
// file, the subject and naming switches and the VOI transparency take
// effect at once; "Generate Plot" builds the multi-VOI averaging plot itself.
//
//   RegionOfInterestOptionsDlg dlg(roiDlg);
//   dlg.doc = doc;
//   if (runDialogOver(dlg, doc).accepted()) dispatchVoiAnalysis(dlg.request(), actions);

#include "roi/voi_analysis_dispatch.h"
#include "ui_region_of_interest_options_dlg.h"

#include <QDialog>

class CerebrixZnDoc;
class RegionOfInterestDlg;
struct VoiList;

class RegionOfInterestOptionsDlg : public QDialog, public Ui::RegionOfInterestOptionsDlg, public VoiAnalysisFlags
{
    Q_OBJECT

public:
    explicit RegionOfInterestOptionsDlg(QWidget* parent = nullptr);

    CerebrixZnDoc* doc = nullptr;   // not owned; may be none
    // The request flags (VoiAnalysisFlags) are all false until a button sets one.

    // The request flags and the values handed on, read from the widgets now.
    VoiAnalysisRequest request() const;

    void setDesignMatrixFile(QString filename, bool silent);
    void updateVOIGLMListBox();
    void updateVOIsForANCOVALsWdg();
    void updateVOIForVoxelLevelVTCListBox();
    // "Table..." of "Map Peak Voxels" (connected by hand: not a name-matched slot).
    void on_MapPeakVoxels();

public slots:
    void useSubjectSpecificVOIs();
    void useSubjectVOINamingConvention();
    void useVOISubjectNamingConvention();
    void browseGLMRTCFile();
    void useSeparateSubjectPreds();
    void useSeparateStudyPreds();
    void clickedZTransformation();
    void clickedPSCTransformation();
    void clickedBaselineBasedZTransformation();
    void includeBetaWeights();
    void createVOIGLMTable();
    void createVOIGLMFile();
    void fitVOIGLM();
    void clickedUseGLMAsInputForANCOVA();
    void clickedUseVMPAsInputForANCOVA();
    void browseMDMorVMPForANCOVA();
    void extractValuesForANCOVA();
    void useSelectedVTC();
    void useAllVTCs();
    void createFileOutput();
    void createTableOutput();
    void clickedIncludeVoxelTALCoords();
    void clickedIncludeVoxelSYSCoords();
    void createVOIVTCTablesAtVoxelLevel();
    void mirrorVOIsLeftRight();
    void verifyVOI();
    void clickedVOIDetails();
    void clickedTransparancy();
    void createSurfaceClusters();
    void clickedIndividualVOIsCoG();
    void clickedAcrossSubjectsCoG();
    void createCenterOfGravityTable();
    void clickedUseSelectedVOIsForMask();
    void clickedUseAllVOIsForMask();
    void createMaskFromVOIs();
    void createVOIProbabilityMap();
    void clickedBrowseAVGFile();
    void clickedGenerateMultiVOIEventRelatedAVGPlot();

private:
    VoiList& vois() const;
    RegionOfInterestDlg* analysisDlg() const;
    // The design-file check of the GLM buttons; false after the information.
    bool checkDesignFile();
    void requestAndAccept(bool& flag);
    void fillVoiList(QListWidget* list, bool pureNames, bool selectFirst);
};
