#pragma once
// The pattern analysis of one document: single-trial maps (Prepare), the
// kernel classifier inside one VOI (ROI-SVM), and the choice of map and
// radius for the searchlight that the main window runs after Go.
//
//   MultiVoxelPatternAnalysisDlg dlg(main);
//   dlg.docType = PatternAnalysisDocType::Anatomical; dlg.doc = doc; dlg.initDlg();
//   if (runDialogOver(dlg, doc).accepted()) run(dlg.selectedMapIndex, dlg.SphereRadiusDSpBx->value());

#include "multivariate/nr_containers.h"
#include "ui_multi_voxel_pattern_analysis_dlg.h"

#include <QDialog>
#include <QPointer>
#include <QVector>

class CerebrixZn;
class CerebrixZnDoc;
class QAbstractButton;
struct VoiList;

// The kinds of document the dialog works on (docType).
namespace PatternAnalysisDocType {
inline constexpr int Functional = 1;   // a functional slice project
inline constexpr int Anatomical = 2;   // an anatomical project with its VTC
inline constexpr int Unused = 3;       // tested in places, never set
} // namespace PatternAnalysisDocType

class MultiVoxelPatternAnalysisDlg : public QDialog, public Ui_MultiVoxelPatternAnalysisDlg
{
    Q_OBJECT

public:
    explicit MultiVoxelPatternAnalysisDlg(QWidget* parent = nullptr);

    QPointer<CerebrixZnDoc> doc;
    int docType = PatternAnalysisDocType::Anatomical;
    int selectedMapIndex = -1;
    // The main window's VOI list and loader; null in a dialog without one.
    CerebrixZn* mainWindow = nullptr;

    void initDlg();
    void fillROIList();
    int getSelectedVOIs(QStringList& names, QVector<int>& rows);
    void getConditionNamesFromNrVMP(QStringList& names, QVector<int>& counts);

public slots:
    void btnInBoxClicked(QAbstractButton* button);
    void fillVMPList();
    void go();
    void runSingleTrialGLM();
    void loadTrainingData();
    void loadTestData();
    void loadROIs();
    void trainSVM();
    void testTrainSVM();
    void plotTrainingData();

private:
    VoiList* voiList() const;
    void fillClassBoxes();
    // The preconditions of training and plotting; the VOI row when they hold.
    int checkedVoiRow(QString& first, QString& second);
    // The training matrix of the selected VOI once the preconditions hold.
    bool buildTrainingData(NRmatrix<double>& data, NRvector<double>& labels);
};
