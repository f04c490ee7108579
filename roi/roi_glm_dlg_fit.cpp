// The fits of the region GLM dialog: the region fit over the studies of the
// design with its plots, report and result store, the per-subject fit and
// its random-effects page. The numbers come from roi/region_glm.h.
#include "roi/roi_glm_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/html_infos_dlg.h"
#include "app/info_rich_text.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "glm/glm_publish.h"
#include "plots/plot2d_dlg.h"
#include "plots/time_course_plot_dlg.h"
#include "plots/time_course_plot_hooks.h"
#include "protocols/time_course_region.h"
#include "roi/region_glm_outputs.h"
#include "roi/region_glm_report.h"

#include <QPalette>

namespace {

const QString kBrowseHint = QStringLiteral("\n\nUse the \"Browse..\" button in the \"Design matrix file\" field to "
                                           "select a RTC or MDM file, then click this button.");
const QString kNoVariance = QStringLiteral("WARNING: overdetermined matrix or no variance in time series !");
const QString kNoMeshTimeCourses =
    QStringLiteral("ERROR: Mesh time courses are not available - the surface view has not been linked.");

}  // namespace

QWidget* ROIGLMDlg::outputParent() const
{
    return cxznMainWnd();
}

// Screen position of the workspace's top left corner, from which the output windows are laid out.
// Without a main window or workspace it is the screen origin.
QPoint ROIGLMDlg::workspaceOrigin() const
{
    CerebrixZn* main = cxznMainWnd();
    if (QWidget* workspace = main ? main->workspaceZN() : nullptr)
        return workspace->mapToGlobal(QPoint(0, 0));
    return QPoint(0, 0);
}

// Reads the region's time course in one study into out. The source depends on the data kind and on
// engineMode: in engine mode `region` selects the VOI or patch, otherwise the region comes from
// the plot window.
bool ROIGLMDlg::readStudyTimeCourse(bool engineMode, int region, int study, const QString& file,
                                    std::vector<float>& out)
{
    CerebrixZnDoc& d = *doc;
    if (dataType == FunctionalDataType::MTC) {
        const QString ssm = d.StudySSMNames.value(study);
        const bool ok = engineMode ? g_RegionGlmMeshHooks.poiTimeCourse &&
                                         g_RegionGlmMeshHooks.poiTimeCourse(mesh, region, file, ssm, study, out)
                                   : plotDlg && g_TimeCoursePlotHooks.regionTimeCourseOfMTCRun &&
                                         g_TimeCoursePlotHooks.regionTimeCourseOfMTCRun(&d, file, ssm, plotDlg, study, out);
        // The message is shown only when the needed hook is not installed; a hook that is there
        // but fails just makes this return false.
        if (!ok && !(engineMode ? bool(g_RegionGlmMeshHooks.poiTimeCourse)
                                : bool(g_TimeCoursePlotHooks.regionTimeCourseOfMTCRun)))
            showWarningMessageBox(kNoMeshTimeCourses);
        return ok;
    }
    // Tested ahead of the engine-mode branch, so a .dat file is read the same way in both modes
    // and without a region.
    if (dataType == FunctionalDataType::VTC && file.endsWith(QLatin1String(".dat"))) {
        if (!d.getTimeCourseOfDAT(file))
            return false;
    } else if (dataType == FunctionalDataType::VTC && engineMode) {
        if (!d.getVOITimeCourseOfVTC(file, region))
            return false;
    } else {
        // FMR data ends up here in engine mode too, so it needs a plot window whatever the caller.
        if (plotDlg == nullptr) {
            showWarningMessageBox(QStringLiteral("ERROR: The region GLM of this data needs the region of a time "
                                                 "course window."));
            return false;
        }
        // At least 1, because std::clamp below requires its upper bound not to be less than its
        // lower one; a window with no curves would otherwise give the range 1 to 0.
        const int regions = std::max(1, plotDlg->nrOfCurves);
        const TimeCourseRegionRecord record = plotDlg->regionRecord(
            std::clamp(plotDlg->m_CurrentTC->value(), 1, regions), plotDlg->m_AverageTCs->isChecked());
        if (dataType == FunctionalDataType::VTC) {
            if (!d.getROITimeCourseOfVTC(file, record))
                return false;
        } else {
            // The pixels have to be set in the document first, since getROITimeCourseOfFMR() is
            // given nothing but the file name. Pixels held by the plot window take precedence over
            // those from the map.
            if (!plotDlg->roiPixelsX.empty())
                d.getROIPixels(record);
            else
                d.getROIPixelsFromMap(record);
            if (!d.getROITimeCourseOfFMR(file))
                return false;
        }
    }
    // The document readers above all deliver through this one member, which the next study
    // overwrites, so the values are copied out now.
    out = d.RegionTimeCourse;
    return true;
}

// Collects the time courses of all listed studies, one after the other, into y. On success y has
// exactly one value per design row.
bool ROIGLMDlg::readRegionTimeCourses(bool engineMode, int region, std::vector<float>& y)
{
    // Binds the mode and the region, so the stacking code only has to ask for a study by number
    // and file.
    const RegionStudyReader read = [&](int study, const QString& file, std::vector<float>& values) {
        return readStudyTimeCourse(engineMode, region, study, file, values);
    };
    std::vector<int> points = doc->listedStudyNrOfTimePoints;
    // Brings the list to one entry per listed study; studies without a known length get 0.
    points.resize(size_t(std::max(0, doc->nrOfListedStudies)), 0);
    QString error;
    if (!stackRegionTimeCourses(doc->StudyNames, points, read, y, error)) {
        if (!error.isEmpty())
            showWarningMessageBox(error);
        return false;
    }
    // The fit receives y as a bare pointer with the row count of the design, so a shorter y would
    // be read past its end. Two studies of 150 points need a design of 300 rows.
    if (int(y.size()) != doc->glmNrOfTimePoints) {
        showWarningMessageBox(QStringLiteral("ERROR: The studies have %1 time points; the design has %2 rows.")
                                  .arg(y.size())
                                  .arg(doc->glmNrOfTimePoints));
        return false;
    }
    return true;
}

Plot2DDlg* ROIGLMDlg::showPlot(const Plot2DData& fields, const QSize& size, const QPoint& at)
{
    auto* plot = new Plot2DDlg(outputParent());
    // Assigns only the Plot2DData part of the dialog and leaves its widget part alone. The fields
    // that must survive init() are written again after it.
    static_cast<Plot2DData&>(*plot) = fields;
    const QStringList names = fields.curveNames;
    const auto symbols = fields.ShowCurveSymbol;
    const auto bars = fields.ShowErrorBars;
    plot->init();   // renames the curves and resets their flags
    plot->curveNames = names;
    plot->ShowCurveSymbol = symbols;
    plot->ShowErrorBars = bars;
    plot->m_SymbolSize = fields.m_SymbolSize;
    plot->m_SymbolColorR = fields.m_SymbolColorR;
    plot->m_SymbolColorG = fields.m_SymbolColorG;
    plot->m_SymbolColorB = fields.m_SymbolColorB;
    plot->resize(size);
    plot->move(at);
    plot->show();
    // Held as a QPointer, so the entry turns null when the window is destroyed.
    lastPlots.append(plot);
    return plot;
}

// Gives the plain text for an unnamed region, else prefixes it with the POI or VOI name, as in
// "VOI abc - GLM Results". An index outside the VOI list leaves the name empty.
QString ROIGLMDlg::regionHeading(bool named, const char* what) const
{
    if (!named)
        return QString::fromLatin1(what);
    QString name;
    if (dataType == FunctionalDataType::MTC) {
        if (g_RegionGlmMeshHooks.poiName)
            name = g_RegionGlmMeshHooks.poiName(mesh, voiIndex);
        return QStringLiteral("POI %1 - ").arg(name) + QString::fromLatin1(what);
    }
    if (CerebrixZn* main = cxznMainWnd()) {
        const VoiList& v = main->voiList;
        // Subject-specific VOIs have a separate name list; both lists are indexed by voiIndex.
        const QStringList& names = v.subjectSpecificVOIs ? v.voiPureNames : v.voiNames;
        name = names.value(voiIndex);
    }
    return QStringLiteral("VOI %1 - ").arg(name) + QString::fromLatin1(what);
}

bool ROIGLMDlg::writeAndShowHtml(const QString& name, const QString& html, const QSize& size)
{
    // The name is appended without a separator, so the folder text has to end with one.
    const QString path = getCurrentDir() + name;
    QString why;
    // The viewer loads the page from disk, so it must be written first. The bytes are Latin-1;
    // characters outside that set are not preserved.
    if (!saveBytesSafely(path, html.toLatin1(), why)) {
        showInfoMessageBox(QStringLiteral("ERROR: Can not save HTML table file - Write protection ?"));
        return false;
    }
    auto* viewer = new HTMLInfosDlg(outputParent());
    viewer->setWindowTitle(path);
    viewer->viewer()->useFile(path);
    QPalette black = viewer->viewer()->palette();
    black.setBrush(QPalette::Base, QBrush(Qt::black));
    viewer->viewer()->setPalette(black);
    viewer->resize(size);
    viewer->show();
    lastReport = viewer;
    return true;
}

// Opens the windows chosen by the check boxes, tiled from the workspace corner: data and
// autocorrelation plots side by side, their corrected versions 300 pixels lower. The report
// follows, and designs with deconvolution predictors get their beta plots last.
void ROIGLMDlg::showOutputs(const RegionGlmResult& r, const std::vector<float>& y, bool engineMode, bool report)
{
    const QPoint o = workspaceOrigin();
    const int n = r.ols.n;
    // The second set of plots needs both the check box and a fit that really produced the
    // corrected model.
    const bool corrected = m_OutputAllAfterSerCorrCorrection->isChecked() && r.arFitted;
    Plot2DData fields;
    if (m_OutputGLMGraphs->isChecked()) {
        regionDataModelResidualPlot(r.ols, y, n / 10, QStringLiteral("GLM - Data, Model and Residuals"), fields);
        showPlot(fields, QSize(600, 300), o);
    }
    if (m_OutputAutocorrGraphs->isChecked()) {
        regionAutocorrelationPlot(r.acf, QStringLiteral("Autocorrelation Function of Residuals"), fields);
        showPlot(fields, QSize(400, 300), o + QPoint(600, 0));
    }
    if (corrected && m_OutputGLMGraphs->isChecked()) {
        // One value shorter than y, since each value needs its predecessor. The test keeps the
        // unsigned size from wrapping round when y is empty.
        std::vector<float> ys(y.size() > 0 ? y.size() - 1 : 0);
        // Applies the same serial-correlation correction to the data that the plotted model is
        // based on. With rho = 0.5 the values 10, 12, 11 become 12 - 5 = 7 and 11 - 6 = 5.
        for (size_t t = 0; t < ys.size(); ++t)
            ys[t] = y[t + 1] - r.rho * y[t];
        regionDataModelResidualPlot(r.ar, ys, n / 10, QStringLiteral("GLM - Data, Model and Residuals II"), fields);
        showPlot(fields, QSize(600, 300), o + QPoint(0, 300));
    }
    if (corrected && m_OutputAutocorrGraphs->isChecked()) {
        regionAutocorrelationPlot(r.acfCorrected, QStringLiteral("Autocorrelation Function of Residuals II"), fields);
        showPlot(fields, QSize(400, 300), o + QPoint(600, 300));
    }
    if (report && m_OutputGLMTables->isChecked()) {
        const std::vector<RegionGlmContrast> contrasts = regionContrastsOf(*doc);
        QString rfx;
        if (m_RandomEffectsAnalysis->isChecked()) {
            // The subject count is brought up to date first, because the predictors of interest
            // are split into that many subject blocks below.
            updateGlmNrOfSubjects(*doc);
            const int c = r.ols.c;
            const auto blocks = regionSubjectBlocks(doc->PredictorNames, r.ols.p - c, std::max(0, doc->glmNrOfSubjects));
            QString error;
            // A failure here costs only the random-effects section: the user is told, the text is
            // emptied and the rest of the report is still written.
            if (!regionRfxSectionHtml(r.ols.b, blocks, contrasts, doc->rfxTwoGroups, doc->rfxSubjectGroup, rfx, error)) {
                showWarningMessageBox(error);
                rfx.clear();
            }
        }
        RegionGlmReportOptions options;
        // The region's name appears only for a single region fitted in engine mode; otherwise the
        // heading just says which kind of time course was used.
        const bool named = engineMode && singleVOIGLMFromROIDlg;
        options.heading = regionHeading(named, named                                 ? "GLM Results"
                                               : dataType == FunctionalDataType::MTC ? "POI Time Course - GLM Results"
                                                                                     : "ROI Time Course - GLM Results");
        options.nrOfStudies = doc->NrOfStudies;
        options.showConfounds = m_ShowConfounds->isChecked();
        options.afterCorrection = m_OutputAllAfterSerCorrCorrection->isChecked();
        writeAndShowHtml(QStringLiteral("ROI_GLM_Info.html"),
                         regionGlmReportHtml(r, doc->PredictorNames, contrasts, options, rfx), QSize(680, 600));
    }
    // Deconvolution designs: the betas of each condition over its lags.
    const auto conditions = regionDeconvolutionConditions(doc->PredictorNames, r.ols.p - r.ols.c);
    // Ordinary designs end here. The plots below depend on the predictor names alone, not on the
    // graph check boxes.
    if (conditions.empty())
        return;
    // Number of repetitions of the conditions: one per subject when predictors are separated by
    // subject, one per study when separated by study, else a single group. It never falls below 1.
    int groups = 1;
    if (doc->mdmSeparatePredictors == 2) {
        updateGlmNrOfSubjects(*doc);
        groups = std::max(1, doc->glmNrOfSubjects);
    } else if (doc->mdmSeparatePredictors == 1) {
        groups = std::max(1, doc->NrOfStudies);
    }
    QStringList protocolNames;
    std::vector<std::array<int, 3>> protocolColors;
    // Names and colours are collected in parallel, so the same index refers to the same protocol
    // condition.
    for (const ProtocolCondition& pc : doc->conditions) {
        protocolNames << pc.name;
        protocolColors.push_back({pc.red, pc.green, pc.blue});
    }
    const auto colors = regionDeconvolutionColors(conditions, protocolNames, protocolColors, groups);
    regionDeconvolutionPlot(r.ols, conditions, colors, QStringLiteral("Event-Related Deconvolution Plot"), fields);
    showPlot(fields, QSize(400, 500), o);
    if (corrected) {
        regionDeconvolutionPlot(r.ar, conditions, colors,
                                QStringLiteral("Event-Related Deconvolution Plot after correction of serial "
                                               "correlations"),
                                fields);
        showPlot(fields, QSize(400, 500), o + QPoint(400, 0));
    }
}

// Fits the region over all studies of the loaded design: check the input, read and transform the
// time courses, fit, then either show the outputs or fill the result store. The design matrix is
// taken from the document, not read again from the named file, so the design has to be loaded
// beforehand. True is returned only after a completed fit.
bool ROIGLMDlg::slotFitGLM(bool CalledFromROIDlg, int VOI_Index, bool LastVOIToProcess, bool SingleVOIGLMFromROIDlg)
{
    const bool engine = CalledFromROIDlg;
    // Only a fit started from the dialog needs an output selected. The autocorrelation box alone
    // is not enough. In engine mode the results can go to the store, so the boxes are not checked.
    if (!engine && !m_OutputGLMGraphs->isChecked() && !m_OutputGLMTables->isChecked()) {
        showWarningMessageBox(QStringLiteral("INFO: Nothing to show - neither graphs nor tables selected."));
        return false;
    }
    const QString file = m_ROIGLMFile->text();
    if (file.isEmpty()) {
        showWarningMessageBox(QStringLiteral("ERROR: No design matrix file specified.") + kBrowseHint);
        return false;
    }
    if (!tryOpen(file)) {
        showWarningMessageBox(QStringLiteral("ERROR: Design matrix file does not exist!") + kBrowseHint);
        return false;
    }
    if (doc == nullptr)
        return false;
    CerebrixZnDoc& d = *doc;
    // Takes place before the contrasts are collected for the fit, and changes the document even if
    // a later step fails.
    d.removeAllZeroContrasts();
    const bool showConfounds = m_ShowConfounds->isChecked();
    const int n = d.glmNrOfTimePoints, p = d.NrOfPredictors;
    // Limited to 0 up to the number of predictors, so p - c below can not turn negative for a
    // valid design.
    const int c = std::clamp(glmNrOfConfounds(d), 0, std::max(p, 0));
    // Number of predictors passed on to the store: with 12 predictors of which 2 are confounds, 12
    // when confounds are shown, else 10.
    const int P = showConfounds ? p : p - c;
    // Ensures that the copy below stays inside the matrix. The factors are widened before
    // multiplying, so a large design does not overflow int.
    if (n < 1 || p < 1 || d.GLMDesignMatrix.size() < size_t(n) * size_t(p)) {
        showWarningMessageBox(QStringLiteral("ERROR: The design holds no predictors - select a design matrix file."));
        return false;
    }
    // A copy of the n x p values, stored row after row; the later steps work on it while the
    // readers go on using the document.
    const std::vector<float> X(d.GLMDesignMatrix.begin(), d.GLMDesignMatrix.begin() + ptrdiff_t(size_t(n) * p));
    if (!engine) {
        QString why;   // a design text that cannot be written is left out without a word
        (void)writeRegionDesignText(getCurrentDir() + QStringLiteral("DesignMatrixROI.txt"), X.data(), n, p, why);
    }
    std::vector<float> y;
    if (!readRegionTimeCourses(engine, VOI_Index, y))
        return false;
    std::vector<int> points = d.listedStudyNrOfTimePoints;
    points.resize(size_t(std::max(0, d.nrOfListedStudies)), 0);
    RegionTransformOptions transform;
    transform.zTransformation = d.mdmZTransformation;
    transform.baselineThreshold = d.BaselineZThreshold;
    transform.psc = d.glmPSCTransformation;
    // Works on y in place, study by study using the point counts, and must precede the fit. The
    // design is passed along for the baseline mode, which uses the threshold set above.
    transformRegionTimeCourses(y, points, X.data(), p, d.NrOfStudies, transform);

    RegionGlmResult r;
    QString error;
    if (!fitRegionGlm(y.data(), X.data(), n, p, c, regionContrastsOf(d), r, error, d.PredictorNames)) {
        showWarningMessageBox(error);
        return false;
    }
    // This is a warning only: the results are still shown or stored.
    if (r.ols.noVariance || (r.arFitted && r.ar.noVariance))
        showWarningMessageBox(kNoVariance);
    // A single region gets its windows even in engine mode, and the store is then left as it was.
    // Only the fits of a series write to the store here.
    const bool report = !engine || SingleVOIGLMFromROIDlg;
    if (report) {
        showOutputs(r, y, engine, true);
    } else {
        const int subjects = d.getNrOfGLMSubjects();
        *resultStore = regionFitStore(r, P, m_OutputAllAfterSerCorrCorrection->isChecked(), d.PredictorNames, subjects,
                                      d.NrOfStudies, d.subjectIDs, d.studySubjectIndex);
    }
    // r and y are emptied by the moves, so everything that reads them has to come before this
    // point.
    lastResult = std::move(r);
    lastTimeCourse = std::move(y);
    // Within a series the dialog stays open until the last region, so the caller can fit one
    // region after another with the same settings.
    if (!engine || LastVOIToProcess)
        accept();
    return true;
}

// Fits one region separately for every subject of an MDM design and leaves the results in the
// store, from which showRFXGLMResults() builds its page. Each study is read, transformed and
// paired with its own design, then grouped under its subject; the fit runs once all are collected.
bool ROIGLMDlg::fitRFXGLMForANCOVA(int regionIndex, QString designFile)
{
    if (designFile.isEmpty() || doc == nullptr)
        return false;
    if (getExtension(designFile).toUpper() != QLatin1String("MDM")) {
        showInfoMessageBox(QStringLiteral("INFO - Only multi-subject design matrix (MDM) files can be used for ROI RFX "
                                          "GLMs!"));
        return false;
    }
    if (!tryOpen(designFile)) {
        showInfoMessageBox(QStringLiteral("ERROR - Can not open specified design matrix file: \"%1\".").arg(designFile));
        return false;
    }
    if (dataType == FunctionalDataType::FMR) {
        showInfoMessageBox(QStringLiteral("INFO - The RFX GLM of a region needs volume (VTC) or mesh (MTC) time "
                                          "courses."));
        return false;
    }
    CerebrixZnDoc& d = *doc;
    m_ROIGLMFile->setText(designFile);
    d.roiGLMDesignFile = designFile;
    d.removeAllZeroContrasts();
    // Fills the study lists and the predictor data used by all the steps below, so it has to
    // succeed before the subjects can be sorted out.
    if (!d.fillMultiStudyDesignMatrix(dataType, mesh, true))
        return false;
    if (!d.fillSubjectStudyList() || d.glmNrOfSubjects < 1) {
        showInfoMessageBox(QStringLiteral("ERROR - The subjects of the design can not be told apart: every data file "
                                          "name must begin with its subject and \"_\"."));
        return false;
    }
    // Predictors per study. It also serves further down as the number of predictors of interest
    // for designs read from RTC files.
    const int K = d.msPredictorsPerStudy;
    if (!d.getSubjectPredictorNamesFromGLMStudies(K))
        return false;
    d.getSubjectToStudiesMapGLM();
    const QStringList names = d.msStudyPredictorNames;
    const bool psc = d.glmPSCTransformation;
    int zMode = d.mdmZTransformation;   // a baseline fallback holds for this call only
    // Taken from the requested settings, before a baseline fallback can change zMode.
    const bool untransformed = zMode == 0 && !psc;
    const int S = d.glmNrOfSubjects;
    std::vector<std::vector<RegionSubjectStudy>> subjects(static_cast<size_t>(S));
    for (int s = 0; s < S; ++s) {
        // subjectStudyIndices is one flat list in which each subject owns a run of entries. With 2
        // and 3 studies the runs start at 0 and 2, so the second study of the second subject is
        // entry 3.
        const int first = d.subjectFirstStudy[size_t(s)];
        for (int j = 0; j < d.subjectNrOfStudies[size_t(s)]; ++j) {
            const int k = d.subjectStudyIndices[size_t(first + j)];
            if (k < 0 || k >= d.StudyNames.size() || size_t(k) >= d.listedStudyNrOfTimePoints.size())
                return false;
            const int N = d.listedStudyNrOfTimePoints[size_t(k)];
            RegionSubjectStudy st;
            if (!readStudyTimeCourse(calledFromROIDlg, regionIndex, k, d.StudyNames[k], st.y))
                return false;
            // Too few points are refused, while surplus ones are cut off below: 152 points for a
            // design of 150 rows lose the last 2.
            if (int(st.y.size()) < N) {
                showWarningMessageBox(QStringLiteral("ERROR: The region time course of \"%1\" has %2 time points; the "
                                                     "design of this study has %3.")
                                          .arg(d.StudyNames[k])
                                          .arg(st.y.size())
                                          .arg(N));
                return false;
            }
            st.y.resize(size_t(N));
            // Each study is passed as a list of its own with N points, so its scaling does not
            // depend on the other studies. Percent signal change comes before the z
            // transformation.
            if (psc)
                transformRegionTimeCourses(st.y, {N}, nullptr, 0, 1, {0, 0.0f, true});
            if (zMode == 1)
                transformRegionTimeCourses(st.y, {N}, nullptr, 0, 1, {1, 0.0f, false});
            const QString design = d.studyDesignFiles.value(k);
            const bool sdm = design.toLower().endsWith(QLatin1String(".sdm"));
            // Either reader puts the design into the same document members, which the next study
            // overwrites; hence the copies into st right after.
            if (!(sdm ? d.readSingleRunDesignMatrix(design, N) : d.readFileRTC(design, 1, nullptr, N)))
                return false;
            st.nrOfPredictors = d.designNrOfPredictors;
            st.includesConstant = d.designIncludesConstant;
            // An SDM design states where its confounds begin; for an RTC file the per-study
            // predictor count is used instead.
            st.nrOfPredictorsOfInterest = sdm ? d.designFirstConfoundPredictor : K;
            st.predictorNames = d.designPredictorNames;
            // The copy ends at N values per predictor, or earlier if the design delivered fewer.
            st.designValues.assign(d.designPredictorValues.begin(),
                                   d.designPredictorValues.begin() +
                                       ptrdiff_t(std::min(d.designPredictorValues.size(), size_t(N) * st.nrOfPredictors)));
            if (zMode == 2) {
                // A design without a constant gets one extra column. The matrix starts out as all
                // ones and the loop fills only the design's own columns, so the last one remains
                // the constant: 4 predictors without a constant give C = 5.
                const int C = st.nrOfPredictors + (st.includesConstant ? 0 : 1);
                std::vector<float> X(size_t(N) * C, 1.0f);
                // Converts from column after column to row after row. With N = 150 and C = 5,
                // predictor 2 at point 10 moves from position 310 to position 52.
                for (int t = 0; t < N; ++t)
                    for (int q = 0; q < st.nrOfPredictors && size_t(q) * N + t < st.designValues.size(); ++q)
                        X[size_t(t) * C + q] = st.designValues[size_t(q) * N + t];
                // The mode handed back replaces zMode, so a fallback also applies to the studies
                // that follow.
                zMode = transformRegionTimeCourses(st.y, {N}, X.data(), C, 1, {2, d.BaselineZThreshold, false});
            }
            subjects[size_t(s)].push_back(std::move(st));
        }
    }
    std::vector<float> values;
    QString error;
    if (!fitRegionSubjects(names, subjects, untransformed, values, error)) {
        showWarningMessageBox(error);
        return false;
    }
    // Assembled separately and assigned only after the fit has succeeded, so a failed run leaves
    // the earlier results in place.
    RegionGlmStore store;
    store.kind = RegionGlmStore::Kind::PerSubject;
    store.roiGLMPredictorNames = names;
    store.roiGLMResults = std::move(values);
    store.roiGLMNrOfSubjects = S;
    // One constant beta for each subject.
    store.roiGLMNrOfConstantBetas = S;
    store.roiGLMStudySubjectIndex = d.studySubjectIndex;
    store.roiGLMSubjectIDs = d.subjectIDs;
    *resultStore = std::move(store);
    accept();
    return true;
}

// Builds the page from what the store holds, so the per-subject fit has to come first, while the
// contrasts and groups are taken from the document as they are now. Returns true when tables are
// switched off, since having nothing to show is not a failure.
bool ROIGLMDlg::showRFXGLMResults()
{
    if (!m_OutputGLMTables->isChecked() || doc == nullptr)
        return true;
    const QString title = regionHeading(calledFromROIDlg, "RFX GLM Results");
    QString html, error;
    if (!regionRfxGlmPageHtml(*resultStore, title, regionContrastsOf(*doc), doc->rfxTwoGroups, doc->rfxSubjectGroup,
                              html, error)) {
        showInfoMessageBox(error);
        return false;
    }
    writeAndShowHtml(QStringLiteral("ROI_RFXGLM_Info.html"), html, QSize(500, 600));
    return true;
}
