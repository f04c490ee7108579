/*
 * Prepares and tries out pattern classification on a document's volume maps: maps come from a
 * single-trial GLM or a VMP file, their names yield the conditions, and one selected VOI together
 * with two conditions yields the training matrix and labels for an SVM. initDlg needs doc and
 * docType set beforehand. The maps and VOIs are not held here but in the document and the main
 * window, so the lists and class boxes are copies that must be refilled after a load. Training and
 * plotting both pass through checkedVoiRow and buildTrainingData, while go only records a map
 * index for the caller's searchlight.
 */
#include "multivariate/dialogs/multi_voxel_pattern_analysis_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "multivariate/document_single_trial.h"
#include "multivariate/svm.h"
#include "multivariate/training_data.h"
#include "plots/matrix_plotter.h"
#include "roi/voi_file.h"
#include "roi/voi_list.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// One log line per row. Each value takes a blank and at least ten characters with four decimals,
// so columns line up until a value needs more room, as 100000.0000 does with eleven.
void logMatrix(const QString& title, const NRmatrix<double>& m)
{
    appendLogLine(title);
    for (int r = 0; r < m.nrows(); ++r) {
        QString line;
        for (int c = 0; c < m.ncols(); ++c)
            line += QString::asprintf(" %10.4f", m[r][c]);
        appendLogLine(line);
    }
    appendLogLine(QStringLiteral(" "));
}

// Opens a window that does not block: show returns at once and the window deletes itself when
// closed. An empty lut keeps the plotter's own colours, and a null lines pointer adds no lines.
void showMatrixWindow(QWidget* parent, const QString& title, NRmatrix<double>& m, const QString& lut,
                      NRvector<int>* lines)
{
    auto* window = new QDialog(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window);
    auto* plot = new MatrixPlotter;
    if (!lut.isEmpty())
        plot->setLUTFile(lut);
    plot->setMatrix(m);
    if (lines)
        plot->setExtraHorzLines(*lines);
    // Adding the plotter to the layout makes it a child of the window, so it is deleted along with
    // it.
    layout->addWidget(plot);
    window->show();
}

} // namespace

MultiVoxelPatternAnalysisDlg::MultiVoxelPatternAnalysisDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // Null when the parent is not the main window; voiList then returns null, and its callers have
    // to test for that.
    mainWindow = qobject_cast<CerebrixZn*>(parent);
    connect(RunSingleTrialGLMBtn, &QPushButton::clicked, this, &MultiVoxelPatternAnalysisDlg::runSingleTrialGLM);
    connect(LoadTrainingDataBtn, &QPushButton::clicked, this, &MultiVoxelPatternAnalysisDlg::loadTrainingData);
    connect(LoadTestDataBtn, &QPushButton::clicked, this, &MultiVoxelPatternAnalysisDlg::loadTestData);
    connect(LoadROIsBtn, &QPushButton::clicked, this, &MultiVoxelPatternAnalysisDlg::loadROIs);
    connect(PlotTrainingDataBtn, &QPushButton::clicked, this, &MultiVoxelPatternAnalysisDlg::plotTrainingData);
    connect(TrainSVMBtn, &QPushButton::clicked, this, &MultiVoxelPatternAnalysisDlg::trainSVM);
    connect(GoBtn, &QPushButton::clicked, this, &MultiVoxelPatternAnalysisDlg::go);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

VoiList* MultiVoxelPatternAnalysisDlg::voiList() const
{
    return mainWindow ? &mainWindow->voiList : nullptr;
}

void MultiVoxelPatternAnalysisDlg::initDlg()
{
    if (!doc)
        return;
    fillROIList();
    // The searchlight list is filled here, so Go has a map to choose.
    fillVMPList();
    const QString prt = doc->protocolFileName;
    if (!prt.isEmpty() && prt != QLatin1String("<none>")) {
        InputProtocolEd->setText(prt);
        InputProtocolEd->setReadOnly(true);
        if (docType != PatternAnalysisDocType::Unused) {
            // A functional document is its own time course; otherwise the linked VTC supplies the
            // name.
            const QString source = docType == PatternAnalysisDocType::Functional ? doc->FileName : doc->LinkedVTCFile;
            TimeCourseProtocolEd->setText(getFileNameFromFullFileName(source));
            TimeCourseProtocolEd->setReadOnly(true);
        }
    }
}

// Rebuilt from the main window's VOI list and therefore called again after a VOI file is loaded.
// The first VOI is selected at once, so checkedVoiRow finds a selection without a click.
void MultiVoxelPatternAnalysisDlg::fillROIList()
{
    VOIsLsWdg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VOIsLsWdg->clear();
    if (VoiList* list = voiList())
        VOIsLsWdg->addItems(list->voiNames);
    if (VOIsLsWdg->count() > 0) {
        VOIsLsWdg->setCurrentRow(0);
        VOIsLsWdg->item(0)->setSelected(true);
    }
}

void MultiVoxelPatternAnalysisDlg::fillVMPList()
{
    if (docType != PatternAnalysisDocType::Anatomical || !doc)
        return;
    GLMContrastVMPsLsWdg->clear();
    // Bounded by the map count and by the vector's size, so a difference between the two cannot
    // lead past the end. Rows equal map indices, which go relies on.
    for (int m = 0; m < doc->cmpNrOfMaps && size_t(m) < doc->CMPs.size(); ++m)
        GLMContrastVMPsLsWdg->addItem(doc->CMPs[size_t(m)].cmpMapName);
    // A row is preselected only when exactly one map is shown, and only if its index lies within
    // the list.
    if (doc->cmpNrOfShownMaps == 1 && !doc->cmpShownMaps.empty() && doc->cmpShownMaps[0] >= 0 &&
        doc->cmpShownMaps[0] < GLMContrastVMPsLsWdg->count())
        GLMContrastVMPsLsWdg->setCurrentRow(doc->cmpShownMaps[0]);
}

// Appends to names and rows without clearing them, so callers pass empty containers. Both stay
// parallel, and the return value is the number of VOIs added by this call.
int MultiVoxelPatternAnalysisDlg::getSelectedVOIs(QStringList& names, QVector<int>& rows)
{
    int found = 0;
    for (int r = 0; r < VOIsLsWdg->count(); ++r)
        if (VOIsLsWdg->item(r)->isSelected()) {
            names << VOIsLsWdg->item(r)->text();
            rows << r;
            ++found;
        }
    return found;
}

// The conditions are worked out from the map names on each call, so the result fits the maps now
// loaded. With fewer than two maps the arguments stay untouched, which callers see as empty lists
// because they pass empty ones.
void MultiVoxelPatternAnalysisDlg::getConditionNamesFromNrVMP(QStringList& names, QVector<int>& counts)
{
    if (!doc || doc->cmpNrOfMaps < 2)
        return;
    QStringList mapNames;
    for (int m = 0; m < doc->cmpNrOfMaps && size_t(m) < doc->CMPs.size(); ++m)
        mapNames << doc->CMPs[size_t(m)].cmpMapName;
    const MapConditions c = conditionNamesOfMaps(mapNames);
    names = c.names;
    counts = QVector<int>(c.counts.begin(), c.counts.end());
}

void MultiVoxelPatternAnalysisDlg::btnInBoxClicked(QAbstractButton* button)
{
    if (button == buttonBox->button(QDialogButtonBox::Ok))
        go();
    reject();
}

// currentRow is -1 when no row is current, and the dialog then ends as cancelled. The caller reads
// selectedMapIndex after the dialog has ended, so it is stored before accept.
void MultiVoxelPatternAnalysisDlg::go()
{
    selectedMapIndex = GLMContrastVMPsLsWdg->currentRow();
    if (selectedMapIndex >= 0)
        accept();
    else
        reject();
}

void MultiVoxelPatternAnalysisDlg::runSingleTrialGLM()
{
    if (!doc)
        return;
    SingleTrialChoice choice;
    // Betas are the fallback when neither of the other two buttons is checked.
    choice.kind = CreateSingleTrialEstimatesAsTsOp->isChecked()         ? SingleTrialKind::TValues
                  : CreateSingleTrialEstimatesAsPercBetasOp->isChecked() ? SingleTrialKind::PercentBetas
                                                                         : SingleTrialKind::Betas;
    choice.excludeBelow = float(ExcludeValuesSmallerSpBx->value());
    choice.pre = PreOnsetSpBx->value();
    choice.post = PostOnsetSpBx->value();
    if (docType == PatternAnalysisDocType::Functional) {
        showInfoMessageBox(tr("INFO - Single-trial maps are computed for an anatomical project with a linked VTC."), this);
        return;
    }
    SingleTrialResult r = runSingleTrialGLMOnDocument(*doc, true, choice);
    if (!r.message.isEmpty())
        showInfoMessageBox(r.message, this);
    // A message may come with or without a design; only the missing design ends the command here.
    if (!r.designMade)
        return;
    // The design comes as one flat array with two values per time point, row after row: time point
    // 3 is read from entries 6 and 7.
    NRmatrix<double> X(r.design.n, 2);
    for (int t = 0; t < r.design.n; ++t) {
        X[t][0] = r.design.X[size_t(t) * 2];
        X[t][1] = r.design.X[size_t(t) * 2 + 1];
    }
    logMatrix(QStringLiteral("Trial design matrix"), X);
    // Only a completed run has given the document new maps, so the class boxes and the views are
    // renewed just then. The design matrix is logged and shown in either case.
    if (r.ran) {
        TrainingDataFileEd->setText(doc->cmpFileName);
        fillClassBoxes();
        doc->emitVolumeMapsChangedSignal();
    }
    showMatrixWindow(mainWindow ? static_cast<QWidget*>(mainWindow) : parentWidget(), tr("Design Matrix"), X,
                     QStringLiteral("grey.olt"), nullptr);
}

// Must follow each change of the training maps. With two or more conditions the boxes start on
// different ones; with a single condition both show the same name, which checkedVoiRow refuses.
void MultiVoxelPatternAnalysisDlg::fillClassBoxes()
{
    QStringList names;
    QVector<int> counts;
    getConditionNamesFromNrVMP(names, counts);
    SelectedClass1CmBx->clear();
    SelectedClass1CmBx->addItems(names);
    SelectedClass1CmBx->setCurrentIndex(0);
    SelectedClass2CmBx->clear();
    SelectedClass2CmBx->addItems(names);
    SelectedClass2CmBx->setCurrentIndex(names.size() > 1 ? 1 : 0);
    // Only the counts of conditions that exist are shown.
    NrOfTrialsClass1Ed->setText(counts.size() > 0 ? QString::number(counts[0]) : QString());
    NrOfTrialsClass2Ed->setText(counts.size() > 1 ? QString::number(counts[1]) : QString());
}

void MultiVoxelPatternAnalysisDlg::loadTrainingData()
{
    const QString name = chooseOpenFileName(this, tr("Open VMP File"), getCurrentDir(),
                                                      tr("Native resolution volume map files (*.vmp)"));
    if (name.isEmpty() || !doc)
        return;
    TrainingDataFileEd->setText(name);
    showBusyCursor();
    doc->loadCMPs(name, false);
    hideBusyCursor();
    doc->emitVolumeMapsChangedSignal();
    // Only after the load, since the condition names come from the document's maps.
    fillClassBoxes();
}

void MultiVoxelPatternAnalysisDlg::loadTestData()
{
    const QString name = chooseOpenFileName(this, tr("Open VMP File"), getCurrentDir(),
                                                      tr("Native resolution volume map files (*.vmp)"));
    if (name.isEmpty() || !doc)
        return;
    showBusyCursor();
    doc->loadCMPs(name, false);
    hideBusyCursor();
    doc->emitVolumeMapsChangedSignal();
    TestDataFileEd->setText(name);
}

void MultiVoxelPatternAnalysisDlg::loadROIs()
{
    const QString name =
        chooseOpenFileName(this, tr("Select VOI File"), getCurrentDir(), tr("VOI definition files (*.voi)"));
    // mayReplaceVOIs comes last, so it is asked only once a file has been chosen and there is a
    // main window.
    if (name.isEmpty() || !mainWindow || !mayReplaceVOIs(mainWindow->voiList))
        return;
    // A named object, so it lasts to the end of the function and spans the load below; an unnamed
    // temporary would be gone before it.
    const VoisReplaceGranted asked(mainWindow->voiList);
    if (mainWindow->loadVOIFile(name, false))
        fillROIList();
    else
        mainWindow->voiList.voiFileName.clear();
}

// The common gate for training and plotting: returns the row of the single selected VOI and fills
// in the two class names, or returns -1. A row of 0 or more also guarantees that doc is set and
// has at least two maps.
int MultiVoxelPatternAnalysisDlg::checkedVoiRow(QString& first, QString& second)
{
    if (VOIsLsWdg->count() == 0) {
        showInfoMessageBox(tr("INFO - You must load VOIs and select at least one for ROI-SVM!"), this);
        return -1;
    }
    QStringList names;
    QVector<int> rows;
    // Exactly one VOI has to be selected, because only rows[0] is handed back.
    if (getSelectedVOIs(names, rows) != 1)
        return -1;
    if (!doc || doc->cmpNrOfMaps < 2 || doc->CMPs.empty()) {
        showInfoMessageBox(tr("INFO - Can not continue: A VMP with multiple estimates per voxel is required as input!"),
                           this);
        return -1;
    }
    first = SelectedClass1CmBx->currentText();
    second = SelectedClass2CmBx->currentText();
    // Also catches empty boxes, whose texts are equal too.
    if (first == second) {
        showInfoMessageBox(tr("INFO - You must select two different conditions for SVM training!"), this);
        return -1;
    }
    QStringList conditions;
    QVector<int> counts;
    getConditionNamesFromNrVMP(conditions, counts);
    // The boxes keep the names of their last filling, while the document's maps may have been
    // loaded anew since, so both names are checked against the present maps.
    if (!conditions.contains(first) || !conditions.contains(second))
        return -1;
    return rows[0];
}

namespace {

// Copies one VOI's voxels out of the list's shared coordinate array, along with the document
// settings that go with them. A row outside either index vector gives a region with its settings
// but no voxels.
TrainingRegion regionOf(const VoiList& list, int row, const CerebrixZnDoc& doc)
{
    TrainingRegion region;
    region.talairach = list.voiCoordsTAL;
    region.centre = {float(doc.acPoint.x), float(doc.acPoint.y), float(doc.acPoint.z)};
    region.leftRight = doc.RadiologicalConvention;
    if (row < 0 || size_t(row) >= list.voiNrOfVoxels.size() || size_t(row) >= list.voiFirstVoxel.size())
        return region;
    const std::int64_t first = list.voiFirstVoxel[size_t(row)];
    const std::int64_t count = list.voiNrOfVoxels[size_t(row)];
    // Positions count voxels, not array entries: a VOI with first 2 and count 3 covers voxels 2 to
    // 4, that is entries 6 to 14. If the array held only 12 entries, the loop would stop after
    // voxel 3.
    for (std::int64_t v = first; v < first + count && size_t(3 * v + 2) < list.voiVoxels.size(); ++v)
        region.voxels.push_back({list.voiVoxels[size_t(3 * v)], list.voiVoxels[size_t(3 * v + 1)],
                                 list.voiVoxels[size_t(3 * v + 2)]});
    return region;
}

} // namespace

// checkedVoiRow runs first, and its success is what allows doc to be dereferenced below. On
// failure the arguments must not be used; a reason given by fillTrainingData is shown to the user.
bool MultiVoxelPatternAnalysisDlg::buildTrainingData(NRmatrix<double>& data, NRvector<double>& labels)
{
    QString first, second;
    const int row = checkedVoiRow(first, second);
    if (row < 0 || !voiList())
        return false;
    QString why;
    if (!fillTrainingData(*doc, regionOf(*voiList(), row, *doc), first, second, data, labels, why)) {
        showInfoMessageBox(why, this);
        return false;
    }
    return true;
}

void MultiVoxelPatternAnalysisDlg::trainSVM()
{
    NRmatrix<double> data;
    NRvector<double> labels;
    if (!doc || !buildTrainingData(data, labels))
        return;
    logMatrix(QStringLiteral("SVM Input"), data);
    // Held through the base class so that one training path serves all kernels; the linear one is
    // used when neither other button is checked. Declared before svm, it is destroyed after it and
    // so outlives the object built on it.
    std::unique_ptr<Svmgenkernel> kernel;
    if (GaussianKernelOp->isChecked())
        kernel = std::make_unique<Svmgausskernel>(data, labels, GaussianKernelSigmaDSpBx->value());
    else if (PolynomialKernelOp->isChecked())
        kernel = std::make_unique<Svmpolykernel>(data, labels, PolyKernelASpBx->value(), PolyKernelBSpBx->value(),
                                                 PolyKernelDSpBx->value());
    else
        kernel = std::make_unique<Svmlinkernel>(data, labels);
    Svm svm(*kernel);
    trainSvmLoop(svm);
    // One column, so logMatrix can print it with one line per sample. The values are predictions
    // for the training rows themselves, in the order of the logged input.
    NRmatrix<double> decisions(labels.size(), 1);
    for (int i = 0; i < labels.size(); ++i)
        decisions[i][0] = svm.predict(i);
    logMatrix(QStringLiteral("SVM Output"), decisions);
}

void MultiVoxelPatternAnalysisDlg::testTrainSVM()
{
    NRmatrix<double> data(4, 2);
    NRvector<double> labels(4);
    // Each row holds two coordinates and a label. The label is 1 when exactly one coordinate is 1,
    // a pattern no straight line can separate, which calls for a non-linear kernel.
    const double points[4][3] = {{0, 0, -1}, {1, 0, 1}, {0, 1, 1}, {1, 1, -1}};
    for (int i = 0; i < 4; ++i) {
        data[i][0] = points[i][0];
        data[i][1] = points[i][1];
        labels[i] = points[i][2];
    }
    Svmgausskernel kernel(data, labels, 0.2);
    Svm svm(kernel);
    trainSvmLoop(svm);
    for (int i = 0; i < 4; ++i)
        svm.predict(i);
}

// Uses the same checks and the same matrix as trainSVM, so the plot shows what training would
// receive for the current choices.
void MultiVoxelPatternAnalysisDlg::plotTrainingData()
{
    NRmatrix<double> data;
    NRvector<double> labels;
    if (!buildTrainingData(data, labels))
        return;
    QStringList conditions;
    QVector<int> counts;
    getConditionNamesFromNrVMP(conditions, counts);
    NRvector<int> lines(1);
    lines[0] = counts.isEmpty() ? 0 : counts[0];
    showMatrixWindow(mainWindow, tr("SVM Training Data"), data, {}, &lines);
}
