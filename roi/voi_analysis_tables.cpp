/*
 * Builds table contents and file bytes from a VOI list, region GLM fits and the document's VTCs
 * and maps. The table and block builders that can fail fill a local object and move it to the
 * caller's output at the end, so a failed call leaves that output as it was. Failure is a false
 * return with a reason text, which stays empty in some cases. The VGD and VVD writers build the
 * full byte array first and then hand it to a save helper. Functions that take a non-const
 * document switch its VTC or replace its secondary volume, and that change can outlast a later
 * failure.
 */
#include "roi/voi_analysis_tables.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/msk_file.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "maps/map_statistics.h"
#include "roi/voi_maps.h"
#include "roi/voi_queries.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// printf "%.<digits>g" in the C locale into buf; returns the length.
int gChars(char* buf, int size, double v, int digits)
{
    // to_chars writes no terminating zero, so the returned length is the only end mark. A buffer
    // that is too small gives length 0, an empty text instead of a cut one.
    const auto r = std::to_chars(buf, buf + size, v, std::chars_format::general, digits);
    return r.ec == std::errc() ? int(r.ptr - buf) : 0;
}

// Indexed by the number of decimals in floatValueChars, which runs from 0 (values from 100000) to
// 9 (values below 0.001), hence ten entries.
constexpr std::uint64_t kPow10[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

QString gText(double v, int digits)
{
    char buf[64];
    return QString::fromLatin1(buf, gChars(buf, sizeof buf, v, digits));
}

// Appends text right-aligned in `width` (longer text whole).
void appendPadded(QByteArray& out, const char* text, int length, int width)
{
    if (length < width)
        out.append(width - length, ' ');
    out.append(text, length);
}

// Latin-1 takes one byte per character, so the byte count passed on is also the visible width that
// the padding relies on.
void appendPadded(QByteArray& out, const QString& text, int width)
{
    const QByteArray t = text.toLatin1();
    appendPadded(out, t.constData(), int(t.size()), width);
}

// The quotes keep a name with blanks in one field: V1 and left FFA become "V1" "left FFA". An
// empty list gives an empty text.
QByteArray quotedList(const QStringList& names)
{
    QByteArray out;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += '"' + names[i].toLatin1() + '"';
    }
    return out;
}

QByteArray yesNo(bool v) { return v ? QByteArrayLiteral("yes") : QByteArrayLiteral("no"); }

// The extension is appended, not exchanged: with vgd, run.VGD stays as it is and run.txt becomes
// run.txt.vgd.
QString withExtension(const QString& chosen, const char* ext)
{
    if (getExtension(chosen).compare(QLatin1String(ext), Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + QLatin1String(ext);
}

}  // namespace

// ---- Shared ----

int floatValueChars(char* out, float value)
{
    const double a = std::fabs(double(value));
    // The condition is a negated range test because both comparisons are false for nan, which this
    // way lands in the general formatter. Inside the range 'g' with 6 digits uses plain decimal
    // notation, except for values that round up to 1000000, handled below.
    if (!(a >= 1e-4 && a < 1e6))   // zero, exponent forms, nan and inf
        return gChars(out, 32, double(value), 6);
    // 10^e <= a < 10^(e+1); no float lies between a power of ten and its double.
    int e = -4;
    // Each power of ten reached adds one to the exponent: 0.05 passes 1e-3 and 1e-2, so e goes
    // from -4 to -2.
    for (const double p : {1e-3, 1e-2, 1e-1, 1.0, 1e1, 1e2, 1e3, 1e4, 1e5})
        e += a >= p;
    // Six significant digits need 5 - e decimals: 123.456 has e = 2 and 3 decimals, which makes
    // the scaled integer 123456.
    int decimals = 5 - e;
    // The float is m 2^-shift exactly (normal here, shift 4 .. 37), so
    // m 10^decimals 2^-shift is rounded half to even in integers, as printf does.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    // The mantissa with its implicit leading bit is below 2^24 and the largest power of ten is
    // below 2^30, so the product in rounded() stays below 2^54 and cannot overflow 64 bits.
    const std::uint64_t m = (bits & 0x7fffffu) | 0x800000u;
    const int shift = 150 - int((bits >> 23) & 0xffu);
    auto rounded = [&](int d) {
        const std::uint64_t n = m * kPow10[d];
        std::uint64_t q = n >> shift;
        const std::uint64_t rest = n & ((std::uint64_t(1) << shift) - 1), half = std::uint64_t(1) << (shift - 1);
        // A tie goes to the even neighbour: 100000.5 gives 100000, while 100001.5 gives 100002.
        if (rest > half || (rest == half && (q & 1u)))
            ++q;
        return q;
    };
    std::uint64_t r = rounded(decimals);
    // For example 9.999999 scales to about 999999.9 and rounds to 1000000, which has seven digits.
    // Raising e to 1 and rounding the exact value again with 4 decimals gives 100000, printed as
    // 10.
    if (r >= 1000000u) {   // rounded up into the next decade
        // From 999999.5 on the rounded value is 1000000, where 'g' changes to the exponent form,
        // so the general formatter writes 1e+06. Leaving here also keeps decimals from becoming
        // negative as a table index.
        if (++e >= 6)
            return gChars(out, 32, double(value), 6);
        r = rounded(--decimals);
    }
    char digits[6];
    std::uint64_t n = r;
    // r lies between 100000 and 999999 at this point, so it fills the six places exactly, without
    // a leading zero.
    for (int i = 5; i >= 0; --i, n /= 10)
        digits[i] = char('0' + n % 10);
    char* p = out;
    if (value < 0)
        *p++ = '-';
    // This equals e + 1. A negative value counts the zeros needed between the point and the first
    // significant digit.
    int integerDigits = 6 - decimals;   // <= 0 below 1
    if (integerDigits > 0) {
        std::memcpy(p, digits, size_t(integerDigits));
        p += integerDigits;
    } else {
        *p++ = '0';
    }
    // The loop stops at the integer part, so 120000 keeps its zeros and gets no decimal point.
    int last = 6;   // trailing zeros of the fraction go
    while (last > std::max(integerDigits, 0) && digits[last - 1] == '0')
        --last;
    if (last > std::max(integerDigits, 0)) {
        *p++ = '.';
        // For 0.05 the digits are 500000 and integerDigits is -1: after "0." one zero is written,
        // then the 5 that is left after trimming, giving 0.05.
        for (int z = integerDigits; z < 0; ++z)
            *p++ = '0';
        const int from = std::max(integerDigits, 0);
        std::memcpy(p, digits + from, size_t(last - from));
        p += last - from;
    }
    return int(p - out);
}

// Table cells use this function and the VVD file uses floatValueChars. Both have to give the same
// text for the same float, so a change of digits or notation belongs in both.
QString voiValueText(double v) { return gText(v, 6); }

// A true result means that out holds at least one name. The selected name is taken as given,
// without looking it up in the list's own VTC files.
bool voiAnalysisVtcSet(const VoiList& list, bool useSelectedVTC, const QString& selectedVTC, QStringList& out,
                       QString& info)
{
    out.clear();
    info.clear();
    if (useSelectedVTC) {
        if (selectedVTC.isEmpty()) {
            info = QStringLiteral("INFO: No VTC file selected!<br><br>Select a VTC file in the \"<b>Time course (VTC) "
                                  "Files</b>\" list box and then repeat this operation.");
            return false;
        }
        out << selectedVTC;
        return true;
    }
    if (list.voiVTCFiles.isEmpty()) {
        info = QStringLiteral("No VTC file available");
        return false;
    }
    out = list.voiVTCFiles;
    return true;
}

// ---- VOI GLM table and VGD file ----

VoiGlmDesign voiGlmDesignKind(const QString& designFile)
{
    // Only the extension decides; the file is not opened here, so a wrong or missing file shows up
    // later, in the fit.
    const QString ext = getExtension(designFile).toUpper();
    if (ext == QLatin1String("SDM") || ext == QLatin1String("RTC"))
        return VoiGlmDesign::SingleStudy;
    if (ext == QLatin1String("MDM"))
        return VoiGlmDesign::MultiStudy;
    return VoiGlmDesign::Unsupported;
}

bool checkVoiGlmRequest(const QString& designFile, int voi, bool checkVoi, QString& info)
{
    info.clear();
    // The design file is checked before the VOI, so when both are lacking the user is told about
    // the design file.
    if (designFile.isEmpty()) {
        info = QStringLiteral("INFO: You must specify a design matrix file before running this function!");
        return false;
    }
    if (checkVoi && voi < 0) {
        info = QStringLiteral("INFO: You must select a VOI before running this function!");
        return false;
    }
    return voiGlmDesignKind(designFile) != VoiGlmDesign::Unsupported;
}

// serialCorrection in the arguments is not read here: the caller's afterCorrection decides.
// voiGlmCallerOptions is the one that passes serialCorrection on in its place.
RegionGlmCallerOptions singleVoiGlmCallerOptions(const VoiGlmArguments& a, bool graphs, bool tables,
                                                 bool autocorrelationGraphs, bool afterCorrection)
{
    RegionGlmCallerOptions o;
    o.graphs = graphs;
    o.tables = tables;
    o.autocorrelationGraphs = autocorrelationGraphs;
    o.afterCorrection = afterCorrection;
    o.showConfounds = a.includeConfounds;
    o.zTransformation = a.zTransformation;
    o.baselineThreshold = a.baselineThreshold;
    o.psc = a.psc;
    o.separatePredictors = a.separateSubjectPredictors ? 2 : (a.separateStudyPredictors ? 1 : 0);
    return o;
}

RegionGlmCallerOptions voiGlmCallerOptions(const VoiGlmArguments& a)
{
    return singleVoiGlmCallerOptions(a, false, false, false, a.serialCorrection);
}

// mid takes a length of -1 as everything to the end, so the count is clamped at 0 to turn a
// negative one into an empty list. A count above the number of names just yields the names there
// are.
QStringList voiGlmRegionNames(const VoiList& list)
{
    if (list.subjectSpecificVOIs)
        return list.voiPureNames.mid(0, std::max(0, list.nrOfPureVOIs));
    return list.voiNames.mid(0, std::max(0, list.nrOfVOIs));
}

bool voiGlmTable(const QStringList& regionNames, const std::vector<RegionGlmStore>& fits, bool betaStatistics,
                 DataTableContents& out, QString& why)
{
    if (fits.empty() || regionNames.size() != qsizetype(fits.size())) {
        why = QStringLiteral("There is no region GLM fit for every VOI.");
        return false;
    }
    // Each predictor has four consecutive results in a fit: b, SE, t and p. The first fit sets P
    // for the whole table; a later fit with more predictors is accepted and its surplus is not
    // shown.
    const size_t P = fits.front().roiGLMResults.size() / 4;
    if (P == 0) {
        why = QStringLiteral("The region GLM reported no predictor.");
        return false;
    }
    for (const RegionGlmStore& f : fits)
        if (f.roiGLMResults.size() < 4 * P) {
            why = QStringLiteral("A region GLM fit reported fewer predictors than the first one.");
            return false;
        }
    const int blocks = betaStatistics ? 4 : 1;
    static const char* const kBlock[4] = {" b", " SE", " t", " p"};
    DataTableContents t;
    t.hasRowLabels = true;
    t.columnTitles = regionNames;
    const QStringList& names = fits.front().roiGLMPredictorNames;
    t.cells.resize(size_t(blocks) * P);
    for (int s = 0; s < blocks; ++s)
        for (size_t j = 0; j < P; ++j) {
            // Rows are grouped by statistic, not by predictor. With P = 3, the t value (s = 2) of
            // the second predictor (j = 1) is row 7, labelled 8 and ending in t2, and is read from
            // index 4 * 1 + 2 = 6 of each fit.
            const size_t row = size_t(s) * P + j;
            // A predictor without a name gets an empty one; its row is still identified by the row
            // and predictor numbers in the label.
            const QString name = qsizetype(j) < names.size() ? names[qsizetype(j)] : QString();
            t.rowTitles << QStringLiteral("%1  %2 %3%4").arg(row + 1).arg(name).arg(QLatin1String(kBlock[s])).arg(j + 1);
            QStringList& cells = t.cells[row];
            for (const RegionGlmStore& f : fits)
                cells << voiValueText(double(f.roiGLMResults[4 * j + size_t(s)]));
        }
    out = std::move(t);
    return true;
}

QString vgdFileName(const QString& chosen) { return withExtension(chosen, "vgd"); }

QByteArray vgdFileBytes(const DataTableContents& table, const VoiGlmArguments& a)
{
    const qsizetype R = table.cells.size();
    // The number of betas is recovered from the row count, so the table must have been built with
    // the same betaStatistics setting as in the arguments: 12 rows mean 3 betas with statistics
    // and 12 without.
    const qsizetype P = a.betaStatistics ? R / 4 : R;
    QByteArray out;
    out += "\n<header>\n";
    out += "NrOfVOIs:         " + QByteArray::number(table.columnTitles.size()) + '\n';
    out += "NrOfBetas:        " + QByteArray::number(P) + '\n';
    out += "BetaStatistics:   " + yesNo(a.betaStatistics) + '\n';
    out += "IncludeConfounds: " + yesNo(a.includeConfounds) + '\n';
    out += "SepSubjPreds:     " + yesNo(a.separateSubjectPredictors) + '\n';
    out += "SepStudyPreds:    " + yesNo(a.separateStudyPredictors) + '\n';
    // The file records just whether a z transformation was used; modes 1 and 2 both become yes.
    out += "zTransformation:  " + yesNo(a.zTransformation != 0) + '\n';
    out += "RowLabels: " + quotedList(table.rowTitles) + '\n';
    out += "</header>\n\n";
    out += quotedList(table.columnTitles) + '\n';
    for (const QStringList& row : table.cells) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            // The blank comes in addition to the padding, so neighbouring values stay apart even
            // when a text fills or exceeds its 10 characters.
            if (c > 0)
                out += ' ';
            appendPadded(out, row[c], 10);
        }
        out += '\n';
    }
    return out;
}

bool writeVGDFile(const QString& path, const DataTableContents& table, const VoiGlmArguments& a, QString& why)
{
    if (!saveBytesSafely(path, vgdFileBytes(table, a), why)) {
        // The old reason is read before the new text is assigned to the same variable. Passing
        // both strings in one arg call keeps a percent sign and digit in the path from being taken
        // as the place of the reason.
        why = QStringLiteral("ERROR: Could not write VGD file \"%1\": %2").arg(path, why);
        return false;
    }
    return true;
}

// ---- VOI time-course tables and VVD file ----

bool voiTimeCourseBlock(const VoiList& list, const QString& vtcFile, CerebrixZnDoc& doc, VoiTimeCourseBlock& out,
                        QString& why)
{
    why.clear();
    // The switch has to come first: the volume count and the linked file name read below are those
    // of the document's current VTC. A failure here returns with an empty reason.
    if (!doc.switchToVTC(vtcFile, false, 2))
        return false;
    const int T = doc.VTCNrOfVolumes, V = std::max(0, list.nrOfVOIs);
    if (T < 1) {
        why = QStringLiteral("ERROR: The VTC file \"%1\" holds no volume.").arg(vtcFile);
        return false;
    }
    VoiTimeCourseBlock b;
    b.vtcFile = vtcFile;
    b.nrOfVolumes = T;
    b.nrOfVOIs = V;
    std::vector<float> tc;
    try {
        b.values.assign(size_t(T) * size_t(V), 0.0f);
        tc.resize(size_t(T));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    // The time-course reader gets the file name that the document has linked; the requested name
    // stands in when the document gives none.
    const QString linked = doc.LinkedVTCFile.isEmpty() ? vtcFile : doc.LinkedVTCFile;
    for (int k = 0; k < V; ++k) {
        // The buffer is shared by the VOIs, so it is cleared to keep the previous VOI's course
        // from showing through where the reader leaves elements unwritten.
        std::fill(tc.begin(), tc.end(), 0.0f);
        if (getVOITC(list, k, linked, doc, tc.data(), false) < 0)
            return false;
        // Values are stored volume by volume, the row order of the table and file: with 2 VOIs,
        // volume 2 of VOI 1 (both from 0) goes to index 2 * 2 + 1 = 5.
        for (int t = 0; t < T; ++t)
            b.values[size_t(t) * V + size_t(k)] = tc[size_t(t)];
    }
    out = std::move(b);
    return true;
}

QString voiTimeCourseTableTitle(const QString& vtcFile)
{
    return QStringLiteral(" VOI-VTC Data Table - ") + getFileNameFromFullFileName(vtcFile);
}

// The block's values must match its counts, as voiTimeCourseBlock leaves them. The names are taken
// as column titles unchanged, so they should be in the order of the VOIs in the block.
DataTableContents voiTimeCourseTable(const QStringList& voiNames, const VoiTimeCourseBlock& block)
{
    DataTableContents t;
    t.columnTitles = voiNames;
    t.cells.resize(size_t(std::max(0, block.nrOfVolumes)));
    for (int r = 0; r < block.nrOfVolumes; ++r) {
        t.rowTitles << QString::number(r + 1);
        for (int k = 0; k < block.nrOfVOIs; ++k)
            t.cells[size_t(r)] << voiValueText(double(block.values[size_t(r) * block.nrOfVOIs + size_t(k)]));
    }
    return t;
}

QString vvdFileName(const QString& chosen) { return withExtension(chosen, "vvd"); }

QByteArray vvdFileBytes(const QStringList& voiNames, const std::vector<VoiTimeCourseBlock>& blocks, bool header)
{
    QByteArray out;
    qsizetype values = 0;
    for (const VoiTimeCourseBlock& b : blocks) {
        // The counts are checked before anything is written because the loops below read through
        // raw pointers. An empty result can serve as the error sign, since a valid one holds at
        // least the line end after the names.
        if (b.nrOfVolumes < 0 || b.nrOfVOIs < 0 || b.values.size() != size_t(b.nrOfVolumes) * size_t(b.nrOfVOIs))
            return {};
        values += qsizetype(b.values.size());
    }
    if (header) {
        out += "\n<header>\n";
        out += "NrOfVOIs: " + QByteArray::number(voiNames.size()) + '\n';
        out += "NrOfVTCs: " + QByteArray::number(qsizetype(blocks.size())) + '\n';
        for (size_t i = 0; i < blocks.size(); ++i)
            out += "VTC-File-" + QByteArray::number(qsizetype(i + 1)) + ": \tNrOfVolumes: " +
                   QByteArray::number(blocks[i].nrOfVolumes) + "\tFileName: \"" +
                   getFileNameFromFullFileName(blocks[i].vtcFile).toLatin1() + "\"\n";
        out += "</header>\n\n";
    }
    out += quotedList(voiNames) + '\n';
    // Rows straight into the buffer: a value takes at most 13 characters with its blank.
    qsizetype rows = 0;
    for (const VoiTimeCourseBlock& b : blocks)
        rows += b.nrOfVolumes;
    const qsizetype start = out.size();
    // Reserves 16 characters per value and one line end per row. The longest value text has 12
    // characters, such as -0.000123457, and a short one is padded to 10.
    out.resize(start + values * 16 + rows + 16);
    // The pointer is taken after the resize, which may move the buffer.
    char* p = out.data() + start;
    for (const VoiTimeCourseBlock& b : blocks)
        for (int t = 0; t < b.nrOfVolumes; ++t) {
            const float* row = b.values.data() + size_t(t) * size_t(b.nrOfVOIs);
            for (int k = 0; k < b.nrOfVOIs; ++k) {
                if (k > 0)
                    *p++ = ' ';
                char text[32];
                const int length = floatValueChars(text, row[k]);
                // Gives the same layout as appendPadded: right-aligned in 10 characters, with
                // longer text written whole.
                for (int pad = length; pad < 10; ++pad)
                    *p++ = ' ';
                std::memcpy(p, text, size_t(length));
                p += length;
            }
            *p++ = '\n';
        }
    // Cuts the generous estimate back to the characters written; without this the file would end
    // in leftover bytes.
    out.resize(p - out.data());
    return out;
}

// The time courses of the whole set are read before the file is touched, so a VTC that fails
// leaves an existing file alone. The price is that the blocks are in memory together, and the
// document ends on the last VTC of the set.
bool writeVVDFile(const QString& path, const VoiList& list, const QStringList& vtcFiles, bool header,
                  CerebrixZnDoc& doc, QString& why)
{
    std::vector<VoiTimeCourseBlock> blocks;
    blocks.reserve(size_t(vtcFiles.size()));
    for (const QString& vtc : vtcFiles) {
        VoiTimeCourseBlock b;
        if (!voiTimeCourseBlock(list, vtc, doc, b, why))
            return false;
        blocks.push_back(std::move(b));
    }
    // Cut to the VOI count because each block has that many columns.
    const QStringList names = list.voiNames.mid(0, std::max(0, list.nrOfVOIs));
    const QByteArray bytes = vvdFileBytes(names, blocks, header);
    if (bytes.isEmpty()) {
        why = QStringLiteral("ERROR: The VOI time courses do not fit their VTCs.");
        return false;
    }
    // Temporary file and rename without waiting for the disk: a failure still keeps the old file.
    if (!saveBytesByRename(path, bytes, why)) {
        why = QStringLiteral("ERROR: Could not write VVD file \"%1\": %2").arg(path, why);
        return false;
    }
    return true;
}

// ---- Peak and centre-of-gravity tables ----

int voiPeakMapIndex(const CerebrixZnDoc& doc)
{
    if (doc.vmpNrOfMaps < 1 || doc.vmpNrOfShownMaps < 1 || doc.vmpShownMaps.empty())
        return -1;
    const int map = doc.vmpShownMaps.front();
    // The shown index is checked against both the map count and the vector, since voiPeakTable
    // uses it to index the maps directly. The -1 given otherwise makes voiPeakTable fail with its
    // single-map message.
    return map >= 0 && map < doc.vmpNrOfMaps && size_t(map) < doc.VMPs.size() ? map : -1;
}

QString voiPeakTableTitle() { return QStringLiteral(" Cluster Peak Table  [Talairach Coordinates]"); }

bool voiPeakTable(const VoiList& list, const CerebrixZnDoc& doc, int map, DataTableContents& out, QString& why)
{
    if (map < 0 || map >= doc.vmpNrOfMaps || size_t(map) >= doc.VMPs.size()) {
        why = QStringLiteral("INFO - This function requires that a single map is shown.\n\nSelect only one map and try again.");
        return false;
    }
    const VolumeMapAR& m = doc.VMPs[size_t(map)];
    DataTableContents t;
    t.hasRowLabels = true;
    QString statistic = QStringLiteral("value");
    for (int k = 0; k < list.nrOfVOIs; ++k) {
        t.rowTitles << list.voiNames.value(k);
        QStringList row;
        VoiMapPeak peak;
        if (getMapPeakInVOI(list, k, &doc, map, peak) && peak.voxels > 0) {
            float p = 0.0f;
            // The call serves to get the statistic's name for the column title; the p cell below
            // shows peak.p, not the p filled in here.
            pForStatValue(peak.value, m.vmpMapType, m.vmpDF1, m.vmpDF2, p, statistic);
            // Peak value and p use fixed notation with six decimals, unlike the 'g' texts of the
            // other tables, so a p of 0.0000004 reads 0.000000.
            row << QString::number(peak.x) << QString::number(peak.y) << QString::number(peak.z)
                << QString::number(double(peak.value), 'f', 6) << QString::number(double(peak.p), 'f', 6);
        } else {
            row << QString() << QString() << QString() << QString() << QString();   // no voxel in the map box
        }
        t.cells.push_back(row);
    }
    t.columnTitles = QStringList{QStringLiteral("Peak X"), QStringLiteral("Peak Y"), QStringLiteral("Peak Z"),
                                 statistic.isEmpty() ? QStringLiteral("value") : statistic, QStringLiteral("p")};
    out = std::move(t);
    return true;
}

// With two digits, -42.4 becomes -42 and 3.14 becomes 3.1. From 99.5 on 'g' changes to the
// exponent form, so 120 reads 1.2e+02.
QString centreOfGravityText(double v) { return gText(v, 2); }

QString voiCentreOfGravityTitle(bool acrossSubjects)
{
    return acrossSubjects ? QStringLiteral(" Across Subjects VOI Center-Of-Gravity Table  [Talairach coordinates]")
                          : QStringLiteral(" VOI Center-Of-Gravity Table  [Talairach coordinates]");
}

namespace {

// Shared by both centre tables, which append their cells by position: three means, three
// deviations, then the voxel count. A new or moved column must be followed in both.
QStringList centreColumns()
{
    return {QStringLiteral("mean x"),  QStringLiteral("mean y"),  QStringLiteral("mean z"),    QStringLiteral("stdev x"),
            QStringLiteral("stdev y"), QStringLiteral("stdev z"), QStringLiteral("NrOfVoxels")};
}

}  // namespace

DataTableContents voiCentreOfGravityTable(const VoiList& list, const CerebrixZnDoc& doc)
{
    DataTableContents t;
    t.hasRowLabels = true;
    t.columnTitles = centreColumns();
    for (int k = 0; k < list.nrOfVOIs; ++k) {
        t.rowTitles << list.voiNames.value(k);
        VoiCentre c;
        QStringList row;
        if (getCenterOfGravityOfVOI(list, k, doc, c))
            for (double v : {c.meanX, c.meanY, c.meanZ, c.sdX, c.sdY, c.sdZ})
                row << centreOfGravityText(v);
        else
            row = QStringList(6, QString());
        // The voxel count is written even when no centre was found; that row then has six empty
        // cells before it.
        row << QString::number(list.voiNrOfVoxels[size_t(k)]);
        t.cells.push_back(row);
    }
    return t;
}

bool voiCentreOfGravityAcrossSubjectsTable(const VoiList& list, const CerebrixZnDoc& doc, DataTableContents& out,
                                           QStringList& missing, QString& info)
{
    missing.clear();
    info.clear();
    if (!list.subjectSpecificVOIs) {
        info = QStringLiteral("INFO - This option works only in subject-specific VOI mode.");
        return false;
    }
    DataTableContents t;
    t.hasRowLabels = true;
    t.columnTitles = centreColumns();
    // The names are indexed directly below, so the smaller of the stated count and the list length
    // limits the loops.
    const int R = std::min<int>(list.nrOfPureVOIs, int(list.voiPureNames.size()));
    const int S = std::min<int>(list.nrOfVOISubjects, int(list.voiSubjects.size()));
    for (int r = 0; r < R; ++r) {
        const QString& pure = list.voiPureNames[r];
        t.rowTitles << pure;
        double sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0}, voxels = 0;
        int n = 0;
        for (int s = 0; s < S; ++s) {
            const QString name = joinVoiName(list.voiSubjects[s], pure, list.voiNamingVOISubj);
            const int voi = list.getVOIIndexFromVOIName(name);
            VoiCentre c;
            // A name is reported as missing both when the list has no such VOI and when the VOI is
            // there but yields no centre.
            if (voi < 0 || !getCenterOfGravityOfVOI(list, voi, doc, c)) {
                missing << name;
                continue;
            }
            const double m[3] = {c.meanX, c.meanY, c.meanZ};
            // Sums and squares of the subjects' mean positions are collected, so each subject
            // weighs the same whatever the size of its VOI.
            for (int a = 0; a < 3; ++a) {
                sum[a] += m[a];
                sq[a] += m[a] * m[a];
            }
            voxels += list.voiNrOfVoxels[size_t(voi)];
            ++n;
        }
        QStringList row;
        if (n == 0) {
            row = QStringList(7, QString());
        } else {
            for (int a = 0; a < 3; ++a)
                row << centreOfGravityText(sum[a] / n);
            // The deviation is that between subjects, divided by n. Means of 10 and 14 give sum 24
            // and squares 296, so (296 - 288) / 2 = 4 and a deviation of 2. Clamping at 0 keeps a
            // tiny negative rounding result from turning into nan, and a single subject gives 0.
            for (int a = 0; a < 3; ++a)
                row << centreOfGravityText(std::sqrt(std::max(0.0, (sq[a] - sum[a] * sum[a] / n) / n)));
            // The mean voxel count is rounded half up: 10 and 13 voxels give 11.5, shown as 12.
            row << QString::number(qint64(std::floor(voxels / n + 0.5)));
        }
        t.cells.push_back(row);
    }
    out = std::move(t);
    return true;
}

QString missingSubjectVoisWarning(const QStringList& missing)
{
    if (missing.isEmpty())
        return {};
    return QStringLiteral("WARNING - No VOI of these names in the VOI list; the subjects are left out of their rows:\n%1")
        .arg(missing.join(QStringLiteral(", ")));
}

// Reference point and voxel size are reordered to z, x, y for the Talairach axes, while offset and
// bounds keep the document's own X, Y, Z order. The two groups must not be mixed.
PeakVoxelFrame peakVoxelFrameOf(const CerebrixZnDoc& doc)
{
    PeakVoxelFrame f;
    // Talairach X runs along the slices, Y along the columns, Z along the rows.
    f.talReference = {doc.acPoint.z, doc.acPoint.x, doc.acPoint.y};
    f.voxelResolution = {doc.VoxelSizeZ, doc.VoxelSizeX, doc.VoxelSizeY};
    f.offset = {float(doc.OffsetX), float(doc.OffsetY), float(doc.OffsetZ)};
    f.bounds = {doc.ResolutionX, doc.ResolutionY, doc.DimZ};
    return f;
}

std::array<float, 3> peakCrossPointOf(const CerebrixZnDoc& doc, const std::array<int, 3>& talairach)
{
    std::array<int, 3> t = talairach;
    // The frame's rule is the radiological one: a neurological volume has X mirrored.
    if (!doc.RadiologicalConvention)
        t[0] = -t[0];
    return peakVoxelToCrossPoint(t, peakVoxelFrameOf(doc));
}

// ---- Mask file ----

namespace {

// Makes a compact list of the chosen VOIs in the order of the selection. Just the coordinate flag,
// voxels, counts and names are carried over; another list field needed for building the mask would
// have to be copied here too.
VoiList selectedVois(const VoiList& list, const std::vector<int>& selected)
{
    VoiList out;
    out.voiCoordsTAL = list.voiCoordsTAL;
    for (int i : selected) {
        if (!list.validVoi(i))
            continue;
        // Voxel positions are counted in voxels but stored as three numbers each: a VOI starting
        // at voxel 100 with 20 voxels takes elements 300 to 359.
        const size_t first = size_t(list.voiFirstVoxel[size_t(i)]) * 3;
        const size_t n = size_t(list.voiNrOfVoxels[size_t(i)]);
        // Must be taken before the insert below, while the size still marks the place where this
        // VOI begins.
        out.voiFirstVoxel.push_back(std::int32_t(out.voiVoxels.size() / 3));
        out.voiNrOfVoxels.push_back(std::int32_t(n));
        out.voiVoxels.insert(out.voiVoxels.end(), list.voiVoxels.begin() + std::ptrdiff_t(first),
                             list.voiVoxels.begin() + std::ptrdiff_t(first + 3 * n));
        out.voiNames << list.voiNames.value(i);
        ++out.nrOfVOIs;
    }
    return out;
}

}  // namespace

bool createMaskFileFromVOIs(const VoiList& list, const std::vector<int>& selected, bool allVOIs, int resolution,
                            CerebrixZnDoc& doc, const QString& path, int& nrOfMaskCells, QString& why)
{
    why.clear();
    if (list.nrOfVOIs < 1 || !isDocumentKind(doc.TypeExtension, DocumentKind::VMR))
        return false;
    // With allVOIs the copy is saved: chosen stays empty and the original list goes to the mask
    // builder.
    const VoiList chosen = allVOIs ? VoiList() : selectedVois(list, selected);
    // Indices that selectedVois dropped as invalid do not count, so a selection made up of such
    // indices is treated as no selection. The check comes before the document is changed.
    if (!allVOIs && chosen.nrOfVOIs < 1) {
        why = QStringLiteral("INFO: You must select a VOI before running this function!");
        return false;
    }
    const size_t dim = size_t(std::max(0, doc.ResolutionX)) * size_t(std::max(0, doc.ResolutionY)) *
                       size_t(std::max(0, doc.DimZ));
    // clear alone would keep the memory; releasing it first avoids holding the old and new volumes
    // together. From here on the previous secondary volume is gone, even if the mask or its file
    // fails later.
    doc.SecondaryVMRData.clear();
    doc.SecondaryVMRData.shrink_to_fit();
    try {
        doc.SecondaryVMRData.assign(dim, 0);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    doc.SecondaryDimZ = doc.DimZ;
    doc.SecondaryVMRName = QStringLiteral("MaskFromVOIs.vmr");
    doc.SecondaryVMRFileName = combinePathAndFileName(getPathFromFullFileName(doc.FileName), doc.SecondaryVMRName);
    doc.ShowSecondaryVMR = false;
    // The linked VTC's grid when there is one, else the default box at the chosen resolution.
    const bool useVTCBox = doc.VTCResolution >= 1 && doc.VTCNrOfVolumes >= 1;
    MskFileRecord mask;
    int cells = 0;
    if (!createMaskFromVOIs(allVOIs ? list : chosen, resolution, useVTCBox, doc, mask, cells))
        return false;
    if (!writeMskFile(withExtension(path, "msk"), mask, why)) {
        why = QStringLiteral("ERROR: Could not write MSK file \"%1\": %2").arg(withExtension(path, "msk"), why);
        return false;
    }
    // The count is handed out after the file has been written, so the caller's value is unchanged
    // on failure.
    nrOfMaskCells = cells;
    return true;
}

QString maskFromVOIsReport(int nrOfMaskCells)
{
    return QStringLiteral("<html><head></head><body><br><h3>VTC mask created from VOIs</h3><p>%1 voxels im mask.</p><br><br>")
        .arg(nrOfMaskCells);
}

// ---- Voxel-level time-course tables ----

QString voiVoxelLevelTitle(const QString& voiName, const QString& vtcFile)
{
    return QStringLiteral(" Voxel-Level Data Table [VOI: %1, VTC: %2]").arg(voiName, getFileNameFromFullFileName(vtcFile));
}

bool voiVoxelLevelTable(const VoiList& list, int voi, const QString& vtcFile, int coordinateRows, CerebrixZnDoc& doc,
                        DataTableContents& out, QString& why)
{
    why.clear();
    // Checked before the switch, so an invalid VOI does not change the document's current VTC.
    if (!list.validVoi(voi)) {
        why = QStringLiteral("INFO: You must select a VOI before running this function!");
        return false;
    }
    if (!doc.switchToVTC(vtcFile, false, 2))
        return false;
    const int T = doc.VTCNrOfVolumes;
    if (T < 1) {
        why = QStringLiteral("ERROR: The VTC file \"%1\" holds no volume.").arg(vtcFile);
        return false;
    }
    const std::vector<VoiVoxel> stored = voiStoredVoxels(list, voi);
    // Both lists describe the same voxels in the same order, so index v means one voxel in either.
    // The internal coordinates locate the time course; the stored ones are just for display.
    const std::vector<VoiVoxel> internal = voiInternalVoxels(list, voi, doc.acPoint, doc.RadiologicalConvention);
    const int W = int(internal.size());
    const int head = coordinateRows == 1 || coordinateRows == 2 ? 3 : 0;
    DataTableContents t;
    t.hasRowLabels = true;
    std::vector<std::int16_t> tc;
    try {
        // The rows are created up front because the table is filled column by column, with each
        // voxel appending one cell to each row.
        t.cells.assign(size_t(head + T), QStringList());
        tc.resize(size_t(T));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    for (int v = 1; v <= W; ++v)
        t.columnTitles << QString::number(v);
    if (head)
        t.rowTitles << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral("z");
    for (int r = 1; r <= T; ++r)
        t.rowTitles << QString::number(r);
    bool onDisk = false;
    // The grid is taken from the document and therefore has to be built after the VTC switch.
    const RegionGrid grid = voiQueryGrid(doc, false, onDisk);
    const QString linked = doc.LinkedVTCFile.isEmpty() ? vtcFile : doc.LinkedVTCFile;
    for (int v = 0; v < W; ++v) {
        const VoiVoxel& in = internal[size_t(v)];
        if (head) {
            const VoiVoxel& c = coordinateRows == 1 ? stored[size_t(v)] : in;
            t.cells[0] << QString::number(c.x);
            t.cells[1] << QString::number(c.y);
            t.cells[2] << QString::number(c.z);
        }
        // A voxel outside the VTC box has no time course: its cells stay empty.
        const bool inside = grid.insideMargin(in.x, in.y, in.z) && grid.functionalIndex(in.x, in.y, in.z) >= 0;
        if (inside && !getVoxelTC(in.x, in.y, in.z, linked, doc, tc.data(), false))
            return false;
        // An outside voxel must still append an empty cell here; skipping it would shift later
        // voxels into the wrong column. The offset passes the coordinate rows, so with head = 3
        // the first volume is row 3.
        for (int r = 0; r < T; ++r)
            t.cells[size_t(head + r)] << (inside ? QString::number(tc[size_t(r)]) : QString());
    }
    out = std::move(t);
    return true;
}
