#pragma once
// The region GLM dialog: the design file (SDM, RTC or MDM), the outputs, the
// time-course transformation, the multi-study and random-effects options and
// the contrasts; "Fit GLM" fits the mean time course of the region (the plot
// window's region, a VOI or a patch of interest) over the studies of the
// design, or runs the per-subject fit and its random-effects page. The
// design, options and contrasts live in the document; the numbers come from
// roi/region_glm.h, the texts and plot fields from roi/region_glm_report.h
// and roi/region_glm_outputs.h.
//
//   ROIGLMDlg dlg(plot);
//   dlg.setObjectName("ROIGLMDlg"); dlg.dataType = FunctionalDataType::VTC; dlg.doc = doc; dlg.plotDlg = plot;
//   dlg.m_ROIGLMFile->clear(); dlg.init();
//   (void)runDialogOver(dlg, doc);   // MTC data: over DialogWatch(viewOfMesh(mesh), &dlg)

#include "document/functional_data_type.h"
#include "roi/region_glm.h"
#include "ui_roi_glm_dlg.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>

#include <memory>
#include <vector>

class CerebrixZnDoc;
class HTMLInfosDlg;
class Plot2DDlg;
class QTreeWidgetItem;
class TimeCoursePlotDlg;
struct Plot2DData;
struct SurfaceMesh;

class ROIGLMDlg : public QDialog, public Ui::ROIGLMDlg
{
    Q_OBJECT

public:
    explicit ROIGLMDlg(QWidget* parent = nullptr);
    ~ROIGLMDlg() override;

    void init();
    bool updateNewGLMRTCFile(QString designFile, bool keepOptions);
    void checkRandomEffectsOption();
    void updateDesignMatrix();
    void createPredictorNames();
    QString getPredictorName(int index) const;
    // Removes the all-zero columns of the rows x predictors matrix (row after
    // row) in place and records them; returns the remaining count.
    int removeZeroPredictors(int nrOfPredictors, int nrOfRows, std::vector<float>& designMatrix);
    void removeZeroPredictorNames();
    bool fitRFXGLMForANCOVA(int regionIndex, QString designFile);
    bool showRFXGLMResults();

    // Contrasts.
    void updatePredictorList();
    void showContrast(int c);
    void deleteAllContrasts();
    QString createRFXContrastNameFromPredictorNames(int c, int n) const;

    int dataType = FunctionalDataType::VTC;
    SurfaceMesh* mesh = nullptr;       // not owned
    CerebrixZnDoc* doc = nullptr;      // not owned
    TimeCoursePlotDlg* plotDlg = nullptr;
    bool calledFromROIDlg = false;
    int voiIndex = -1;
    bool lastVOIToProcess = false;
    bool singleVOIGLMFromROIDlg = false;
    int nrOfZeroPredictors = 0;
    int nrOfPredictorsBeforeRemoval = 0;
    std::vector<int> zeroPredictorIndices;

    // Where engine-mode fits leave their results: the main window's store
    // when there is a main window, else the dialog's own.
    RegionGlmStore* resultStore = nullptr;
    // The last fit (for the callers that read more than the store) and its
    // transformed region time course.
    RegionGlmResult lastResult;
    std::vector<float> lastTimeCourse;
    // Windows the last fit opened (owned by the main window or by nobody;
    // each deletes itself when closed).
    QList<QPointer<Plot2DDlg>> lastPlots;
    QPointer<HTMLInfosDlg> lastReport;

public slots:
    bool slotFitGLM(bool CalledFromROIDlg = false, int VOI_Index = -1, bool LastVOIToProcess = false,
                    bool SingleVOIGLMFromROIDlg = false);
    bool slotCallFitGLM();
    void slotCancel();
    void slotBrowseGLMRTCFile();
    void slotClickedPredictorList(QTreeWidgetItem* item, int column);
    void slotAddContrast();
    void slotChangeCurrentContrast();
    void slotChangeContrastName(const QString& text);
    void slotDeselectAllPredictors();
    void slotDeleteAllContrasts();
    void slotBalanceContrast();
    void slotShowConfounds();
    void slotSeparateSubjectPredictors();
    void slotSeparateStudyPredictors();
    void slotCheckPrerequisitesForRandomEffectsAnalysis();
    void slotZTransformEachStudy();
    void slotZTransformUsingBaselineOnly();
    void clickedRFXGLM();
    void clickedPSCTransformationOption();
    void slotLoadContrasts();
    void slotSaveContrasts();
    void slotSpecifyRandomEffectsGroups();

private:
    void separatePredictorsClicked();
    int currentContrast() const { return m_CurrentContrast->value() - 1; }
    int listedPredictors() const;
    void refreshContrastCount();
    void renameFromTree(int c);
    bool readRegionTimeCourses(bool engineMode, int region, std::vector<float>& y);
    bool readStudyTimeCourse(bool engineMode, int region, int study, const QString& file, std::vector<float>& out);
    QWidget* outputParent() const;
    QPoint workspaceOrigin() const;
    Plot2DDlg* showPlot(const Plot2DData& fields, const QSize& size, const QPoint& at);
    void showOutputs(const RegionGlmResult& r, const std::vector<float>& y, bool engineMode, bool report);
    QString regionHeading(bool named, const char* what) const;
    bool writeAndShowHtml(const QString& name, const QString& html, const QSize& size);

    QPixmap m_stateIcons[3];
    int m_lastPressX = -1;   // viewport x of the last press in the predictor tree
    RegionGlmStore m_ownStore;
};

struct RegionGlmCallerOptions;

// The dialog of a region caller (data kind 2 VOIs, 3 patches of mesh): the
// options into the document and the boxes, then the design file with the
// options kept. Null when the design is refused.
std::unique_ptr<ROIGLMDlg> presetRegionGlmDialog(QWidget* parent, CerebrixZnDoc* doc, const QString& designFile,
                                                 const RegionGlmCallerOptions& options, int dataType, SurfaceMesh* mesh);
// The per-subject fit of region `region` on an MDM design, hidden; the
// results in the main window's region GLM store.
bool fitRegionRFXGLMForANCOVA(QWidget* parent, CerebrixZnDoc* doc, int region, const QString& designFile,
                              const RegionGlmCallerOptions& options, int dataType, SurfaceMesh* mesh);
