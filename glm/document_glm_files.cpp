// The document's design, reference and contrast files: records from
// glm/design_files.h, checked before the document changes; the cortex-based
// mask a GLM is restricted to.
#include "document/cerebrix_zn_doc.h"
#include "document/msk_file.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"
#include "glm/design_files.h"
#include "glm/design_model.h"
#include "glm/document_glm_run.h"
#include "glm/glm_publish.h"
#include "glm/glm_text.h"

#include <QFile>

#include <algorithm>

namespace {

// The first name that cannot stand between double quotes, reported; true when all can.
bool namesWritable(const QStringList& names)
{
    for (const QString& n : names)
        if (!quotableName(n)) {
            showWarningMessageBox(QStringLiteral("ERROR: The name \"%1\" holds a double quote and can not be "
                                                 "written to the file.")
                                      .arg(n));
            return false;
        }
    return true;
}

// Takes the finished text, so content is checked by the callers before this point. The failure
// message is the caller's, followed by the reason after a blank line when there is one.
bool writeText(const QString& file, const QByteArray& text, const QString& failure)
{
    QString why;
    if (saveBytesSafely(file, text, why))
        return true;
    showWarningMessageBox(failure + (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why));
    return false;
}

// Gives one vector per predictor, each designNrOfTimePoints long, with the values fetched through
// getPredTCValue. A negative count gives an empty result.
std::vector<std::vector<float>> designCourses(const GLMState& g, int count)
{
    std::vector<std::vector<float>> courses(size_t(std::max(count, 0)));
    for (int p = 0; p < count; ++p) {
        courses[size_t(p)].resize(size_t(g.designNrOfTimePoints));
        for (int t = 0; t < g.designNrOfTimePoints; ++t)
            courses[size_t(p)][size_t(t)] = getPredTCValue(g, p, t);
    }
    return courses;
}

}  // namespace

bool CerebrixZnDoc::saveSingleRunDesignMatrix(const QString& file)
{
    const int P = designNrOfPredictors, T = designNrOfTimePoints;
    // Brought to exactly P entries: surplus names are cut and missing ones become empty, so that
    // names and predictors stay paired.
    QStringList names = designPredictorNames.mid(0, P);
    while (names.size() < P)
        names.append(QString());
    if (!namesWritable(names))
        return false;
    SdmRecord sdm;
    sdm.nrOfPredictors = P;
    sdm.nrOfDataPoints = T;
    sdm.includesConstant = designIncludesConstant;
    // The document counts predictors from 0 and the file from 1: index 4 is written as 5, and
    // readSdmDesign subtracts the 1 again.
    sdm.firstConfoundPredictor = designFirstConfoundPredictor + 1;
    sdm.colors = designPredictorColors;
    // Predictors without a colour are written as black.
    sdm.colors.resize(size_t(P), {0, 0, 0});
    sdm.names = names;
    // Values lie predictor after predictor: with 50 time points, predictor 2 at time 7 goes to
    // 2*50+7=107.
    sdm.values.assign(size_t(P) * size_t(T), 0.0f);
    for (int p = 0; p < P; ++p)
        for (int t = 0; t < T; ++t)
            sdm.values[size_t(p) * size_t(T) + size_t(t)] = ::getPredTCValue(*this, p, t);
    QString why;
    if (writeSdmFile(file, sdm, why))
        return true;
    showWarningMessageBox(QStringLiteral("WARNING: Can not open single-run design matrix (.SDM) file: %1").arg(file) +
                          (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why));
    return false;
}

bool glmrun::readSdmDesign(const QString& file, int expectedTimePoints, SingleStudyDesign& out)
{
    SdmRecord sdm;
    QString why;
    // This first pass serves only the length check: a design with the wrong number of time points
    // is refused here, and the values are taken from the second read below.
    if (!readSdmFile(file, sdm, why, true)) {
        showWarningMessageBox(why);
        return false;
    }
    if (sdm.nrOfDataPoints != expectedTimePoints) {
        showWarningMessageBox(QStringLiteral("ERROR - Number of time points in design matrix file (%1) does not "
                                             "match with expected number (%2)!")
                                  .arg(sdm.nrOfDataPoints)
                                  .arg(expectedTimePoints));
        return false;
    }
    if (!readSdmFile(file, sdm, why)) {
        showWarningMessageBox(why);
        return false;
    }
    // Reached only after every check has passed, so a caller's design is unchanged when false is
    // returned.
    out.nrOfPredictors = sdm.nrOfPredictors;
    out.nrOfTimePoints = expectedTimePoints;
    out.includesConstant = sdm.includesConstant;
    out.firstConfoundPredictor = sdm.firstConfoundPredictor - 1;
    out.hasColors = true;
    out.colors = std::move(sdm.colors);
    out.names = std::move(sdm.names);
    out.values = std::move(sdm.values);
    return true;
}

bool CerebrixZnDoc::readSingleRunDesignMatrix(const QString& file, int expectedTimePoints)
{
    // Read into a local design first; the document's own design is replaced only after the file
    // has proved readable and of the right length.
    SingleStudyDesign design;
    if (!glmrun::readSdmDesign(file, expectedTimePoints, design))
        return false;
    setSingleStudyDesign(*this, design);
    return true;
}

QString CerebrixZnDoc::readPredNamesFromSDM(const QString& file, bool onlyPredictorsOfInterest)
{
    SdmRecord sdm;
    QString why;
    if (!readSdmFile(file, sdm, why)) {
        showWarningMessageBox(why);
        return {};
    }
    int n = sdm.nrOfPredictors;
    // The file's confound position counts from 1, so the predictors of interest are those before
    // it: with 5 predictors and the first confound at 4, 3 names remain.
    if (onlyPredictorsOfInterest)
        n = std::min(n, sdm.firstConfoundPredictor - 1);
    // The lower bound matters, because mid takes a length of -1 to mean the rest of the list and
    // would return all names instead of none.
    return sdm.names.mid(0, std::max(n, 0)).join(QStringLiteral(", "));
}

// Fills the three counts only on success. The extension, in any case, decides between .sdm and
// .rtc reading.
bool CerebrixZnDoc::getNrOfPredsAndTimePointsFromSingleRunDM(const QString& file, int& nrOfPredictorsOfInterest,
                                                             int& nrOfConfounds, int& nrOfTimePoints)
{
    QString why;
    if (file.toLower().endsWith(QLatin1String(".sdm"))) {
        SdmRecord sdm;
        if (!readSdmFile(file, sdm, why, true)) {
            showWarningMessageBox(why);
            return false;
        }
        nrOfPredictorsOfInterest = sdm.firstConfoundPredictor - 1;
        // A constant the file does not include is counted as one more confound. With 6 predictors
        // and the first confound at 5 there are 4 of interest, and 2 confounds with the constant
        // included or 3 without it.
        nrOfConfounds = sdm.nrOfPredictors - nrOfPredictorsOfInterest + (sdm.includesConstant ? 0 : 1);
        nrOfTimePoints = sdm.nrOfDataPoints;
        return true;
    }
    // The one failure here that is not reported: the caller just gets false.
    if (!isRegularFile(file))
        return false;
    RtcRecord rtc;
    if (!readRtcFile(file, rtc, why, true)) {
        showWarningMessageBox(QStringLiteral("Error reading file: Unknown file format!"));
        return false;
    }
    // An RTC does not mark confounds, so all its time courses count as predictors of interest, and
    // the 1 below is a fixed value.
    nrOfPredictorsOfInterest = rtc.count;
    nrOfConfounds = 1;
    nrOfTimePoints = rtc.nrOfDataPoints;
    return true;
}

bool CerebrixZnDoc::saveFileRTC(const QString& file, int type)
{
    const bool reference = type == 2;
    // Type 2 writes a single reference, the first predictor. The minimum also lets an empty design
    // through as 0, which the next test refuses.
    const int count = reference ? std::min(designNrOfPredictors, 1) : designNrOfPredictors;
    if (count < 1) {   // the reader takes no file without a time course
        showWarningMessageBox(QStringLiteral("ERROR: The design holds no predictor: there is no time course to write "
                                             "to the .rtc file."));
        return false;
    }
    QStringList names = designPredictorNames.mid(0, count);
    while (names.size() < count)
        names.append(QString());
    if (!namesWritable(names))
        return false;
    const std::vector<std::vector<float>> courses = designCourses(*this, count);
    // All courses are looked at before anything is written, so an infinite or NaN value leaves an
    // existing file as it was.
    for (const std::vector<float>& course : courses)
        if (!allFinite(course)) {
            showWarningMessageBox(QString::fromLatin1(kNotFiniteValue));
            return false;
        }
    if (!writeText(file, rtcText(names, courses, designNrOfTimePoints, reference),
                   QStringLiteral("ERROR: Can not open .rtc file !")))
        return false;
    // Set only after a successful write, so that the document never names a file that was not
    // saved.
    rtcFileName = currentPathFileName(file);
    return true;
}

namespace {

// The time courses of an RTC of E time points; false after the message.
bool readRtcCourses(const QString& file, int E, RtcRecord& rtc)
{
    QString why;
    // As with the .sdm files, a first pass for the length check and a second for the courses.
    if (!readRtcFile(file, rtc, why, true)) {
        showWarningMessageBox(why);
        return false;
    }
    if (rtc.nrOfDataPoints != E || E < 0) {
        showWarningMessageBox(QStringLiteral("ERROR: Different number of time course values expected!"));
        return false;
    }
    // Success guarantees at least one course; readFileRTC and rtcDesignOf take the first one
    // without testing again.
    if (!readRtcFile(file, rtc, why) || rtc.courses.empty()) {
        showWarningMessageBox(why);
        return false;
    }
    return true;
}

// The design of an RTC read in mode 1 (all courses) or 2 (the reference);
// its confound and constant entries only when they are set (mode 1, version 1).
struct RtcDesign
{
    SingleStudyDesign design;
    bool setsConfounds = false;
    bool namesTheFile = false; // the file becomes the reference time course file
};
// Expects a record that has passed readRtcCourses with the same E: the copy below relies on each
// course filling its E places.
RtcDesign rtcDesignOf(const RtcRecord& rtc, int E, int mode)
{
    RtcDesign r;
    SingleStudyDesign& d = r.design;
    const bool v1 = rtc.version == 1;
    // Mode 1 takes all courses; any other takes only the first, as the reference.
    const int count = mode == 1 ? int(rtc.courses.size()) : 1;
    // Version 1 courses get made-up names, "P 1", "P 2" and so on. For later versions value(k)
    // gives an empty name when the list is too short. The reference has a fixed name in either
    // version.
    for (int k = 0; k < count; ++k) {
        if (mode == 2)
            d.names.append(v1 ? QStringLiteral("Reference") : QStringLiteral("CorrelationReference"));
        else
            d.names.append(v1 ? QStringLiteral("P %1").arg(k + 1) : rtc.names.value(k));
    }
    d.nrOfTimePoints = E;
    d.nrOfPredictors = count;
    d.values.assign(size_t(count) * size_t(E), 0.0f);
    // Course k starts at k*E, so with 150 time points the third one begins at 300.
    for (int k = 0; k < count; ++k)
        std::copy(rtc.courses[size_t(k)].begin(), rtc.courses[size_t(k)].end(),
                  d.values.begin() + ptrdiff_t(size_t(k) * size_t(E)));
    // For a reference from a later version this stays false, and readFileRTC then keeps the
    // document's confound and constant entries.
    r.setsConfounds = mode == 1 || v1;
    // One past the last predictor, meaning that none of them is a confound: 3 courses give index
    // 3.
    d.firstConfoundPredictor = count;
    d.includesConstant = false;
    r.namesTheFile = v1 || (mode == 2 && rtc.type == QLatin1String("CorrelationReference"));
    return r;
}

} // namespace

// Fills a design without touching the document. rtcFile is set only for an .rtc that becomes the
// reference file, so callers must give it a sensible value beforehand; an .sdm leaves it alone.
bool glmrun::readStudyDesign(const QString& file, int expectedTimePoints, SingleStudyDesign& out, QString& rtcFile)
{
    if (file.toLower().endsWith(QLatin1String(".sdm")))
        return readSdmDesign(file, expectedTimePoints, out);
    if (!isRegularFile(file)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open file !"));
        return false;
    }
    RtcRecord rtc;
    if (!readRtcCourses(file, expectedTimePoints, rtc))
        return false;
    RtcDesign r = rtcDesignOf(rtc, expectedTimePoints, 1);
    out = std::move(r.design);
    if (r.namesTheFile)
        rtcFile = currentPathFileName(file);
    return true;
}

// Mode 1 makes all courses the design, mode 2 the first one as reference, and mode 3 copies the
// first course to the buffer. Any other mode returns true without reading, provided the file
// exists.
bool CerebrixZnDoc::readFileRTC(const QString& file, int mode, float* buffer, int expectedTimePoints)
{
    if (!isRegularFile(file)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open file !"));
        return false;
    }
    if (mode < 1 || mode > 3)
        return true;
    // In modes 1 and 2 an expected length of 0 stands for the document's current design length;
    // mode 3 uses the caller's number as given.
    const int E =
        mode == 3 ? expectedTimePoints : (expectedTimePoints != 0 ? expectedTimePoints : designNrOfTimePoints);
    RtcRecord rtc;
    if (!readRtcCourses(file, E, rtc))
        return false;
    const bool v1 = rtc.version == 1;
    // The buffer must have room for expectedTimePoints floats, as the whole course is copied. The
    // design's predictors and values stay as they are, but a version 1 file still sets its
    // confound and constant entries.
    if (mode == 3) {
        if (buffer == nullptr)
            return false;
        std::copy(rtc.courses.front().begin(), rtc.courses.front().end(), buffer);
        if (v1) {
            designFirstConfoundPredictor = 1;
            designIncludesConstant = false;
        }
        return true;
    }
    const RtcDesign r = rtcDesignOf(rtc, E, mode);
    // The record is already checked at this point, so the names, counts and values change together
    // and keep agreeing with each other.
    designNrOfTimePoints = r.design.nrOfTimePoints;
    designNrOfPredictors = r.design.nrOfPredictors;
    designPredictorNames = r.design.names;
    designPredictorValues = r.design.values;
    if (r.setsConfounds) {
        designFirstConfoundPredictor = r.design.firstConfoundPredictor;
        designIncludesConstant = false;
    }
    if (r.namesTheFile)
        rtcFileName = currentPathFileName(file);
    return true;
}

// The result has three forms: the names joined by commas, a single blank when the file can not be
// read or has no names to give, and an empty string when the version is not 2.
QString CerebrixZnDoc::readPredNamesFromRTC(const QString& file)
{
    QByteArray bytes;
    QString reason;
    if (!readGlmTextFile(file, bytes, reason)) {
        showWarningMessageBox(withOpenReason(QStringLiteral("ERROR: Can not open file !"), file, reason));
        return QStringLiteral(" ");
    }
    GlmTextReader in(std::move(bytes));
    QByteArray first, type;
    in.token(first);
    // This older layout is a known one without names to return, so it gives the blank without a
    // message, unlike an unknown first word.
    if (first == "NrOfRTCs:")
        return QStringLiteral(" ");
    if (first != "FileVersion:") {
        showWarningMessageBox(QStringLiteral("Error reading file: Unknown file format!"));
        return QStringLiteral(" ");
    }
    int version = 0, count = 0, points = 0;
    if (!in.integer(version) || version != 2)
        return QString();
    if (!in.skip() || !in.token(type) || type != "DesignMatrix" || !in.pair(count) || !in.pair(points))
        return QStringLiteral(" ");
    QStringList names;
    // A name that can not be read discards those before it, so a partial list is never returned.
    for (int k = 0; k < count; ++k) {
        QString name;
        if (!in.quoted(name, 256))
            return QStringLiteral(" ");
        names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

bool CerebrixZnDoc::saveContrasts(const QString& file)
{
    // Having no contrasts is not reported; the caller only sees false.
    if (nrOfContrasts == 0)
        return false;
    CtrRecord ctr;
    ctr.nrOfContrasts = nrOfContrasts;
    ctr.nrOfValues = nrOfContrastValues;
    ctr.names = contrastNames.mid(0, nrOfContrasts);
    while (ctr.names.size() < nrOfContrasts)
        ctr.names.append(QString());
    if (!namesWritable(ctr.names))
        return false;
    ctr.weights = contrastValues;
    // One weight per contrast and value, zeros filling what is missing: 3 contrasts over 8 values
    // make 24 weights.
    ctr.weights.resize(size_t(nrOfContrasts) * size_t(nrOfContrastValues), 0);
    return writeText(file, ctrText(ctr), QStringLiteral("ERROR: Can not open CTR file \"%1\" for writing.").arg(file));
}

bool CerebrixZnDoc::loadContrasts(const QString& file)
{
    CtrRecord ctr;
    QString why;
    if (!readCtrFile(file, ctr, why)) {
        showWarningMessageBox(why);
        return false;
    }
    // Compared with the GLM's predictors, not the design's, because each contrast holds one weight
    // per GLM predictor. The old contrasts are cleared only after this test.
    if (ctr.nrOfValues != NrOfPredictors) {
        showWarningMessageBox(QStringLiteral("ERROR: Contrast file contains values for %1 predictors.\nThis number "
                                             "does not fit to current GLM model which has %2 predictors")
                                  .arg(ctr.nrOfValues)
                                  .arg(NrOfPredictors));
        return false;
    }
    ::clearContrasts(*this);
    nrOfContrasts = ctr.nrOfContrasts;
    nrOfContrastValues = NrOfPredictors;
    contrastNames = std::move(ctr.names);
    contrastValues = std::move(ctr.weights);
    return true;
}

// The file name comes from glmMaskFile. With check 1 or 2 the mask must fit the current VTC box,
// the two differing only in their message; with any other value it is taken whatever its box.
bool CerebrixZnDoc::loadCortexBasedMaskFile(int check)
{
    // Shared way out for the failures: it reports, turns the mask off and returns false, so
    // callers can return its result directly.
    auto off = [this](const QString& text) {
        showWarningMessageBox(text);
        turnGlmMaskOff(*this);
        return false;
    };
    MskFileRecord mask;
    QString why;
    if (!readMskFile(glmMaskFile, mask, why)) {
        // Only an unreadable file resets this count; a mask that does not fit leaves the vtcMask
        // fields as they were.
        vtcMaskNrOfVoxels = 0;
        return off(QStringLiteral("ERROR: Can not open VTC mask file - cortex-based statistics turned off !"));
    }
    // Resolution and all six bounds must agree, since a cell stands for the same voxel only when
    // both boxes are identical.
    const bool fits = mask.resolution == VTCResolution && mask.xStart == VTCXStart && mask.xEnd == VTCXEnd &&
                      mask.yStart == VTCYStart && mask.yEnd == VTCYEnd && mask.zStart == VTCZStart &&
                      mask.zEnd == VTCZEnd;
    if (check == 1 && !fits)
        return off(QStringLiteral("ERROR: Mask dimensions do not fit VTC file - cortex-based statistics turned off !"));
    if (check == 2 && !fits)
        return off(QStringLiteral("ERROR: Mask dimensions do not match VDW data - mask constraint turned off !"));
    vtcMask = std::move(mask.cells);
    vtcMaskResolution = mask.resolution;
    vtcMaskXStart = mask.xStart, vtcMaskXEnd = mask.xEnd;
    vtcMaskYStart = mask.yStart, vtcMaskYEnd = mask.yEnd;
    vtcMaskZStart = mask.zStart, vtcMaskZEnd = mask.zEnd;
    // Every cell that is not 0 counts as inside the mask: 1000 cells with 400 zeros give 600
    // voxels.
    vtcMaskNrOfVoxels = int(vtcMask.size() - std::size_t(std::count(vtcMask.begin(), vtcMask.end(), 0)));
    return true;
}
