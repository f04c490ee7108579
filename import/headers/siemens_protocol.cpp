#include "import/headers/siemens_protocol.h"

#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "foundation/string_helpers.h"
#include "import/headers/text_numbers.h"
#include "import/loaders/scanner_image.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A read takes at most 254 characters up to and including a line feed.
constexpr qsizetype kLineChars = 254;
constexpr qint64 kInfoCharLimit = 132000;

// Calls f(line) for each line of bytes[from, to); f returns false to stop.
// One pass: the next line feed is searched for once, not again for every
// 254-character piece of a long line.
template <typename F>
void forEachLine(const QByteArray& bytes, F f, qsizetype from = 0, qsizetype to = -1)
{
    qsizetype pos = from;
    const qsizetype n = to < 0 ? bytes.size() : std::min(to, bytes.size());
    qsizetype feed = -1;   // the next line feed at or after pos, n when none
    while (pos < n) {
        if (feed < pos) {
            feed = bytes.indexOf('\n', pos);
            if (feed < 0 || feed >= n)
                feed = n;
        }
        const qsizetype end = std::min(feed < n ? feed + 1 : n, pos + kLineChars);
        const QByteArray raw = bytes.mid(pos, end - pos);
        const qsizetype consumed = end - pos;
        pos = end;
        if (!f(cleanString(QString::fromLatin1(raw), true), consumed))
            return;
    }
}

// The protocol text of a mosaic file: its ASCCONV block when it has one
// (the keys lie there), else the whole file.
void protocolBlock(const QByteArray& bytes, qsizetype& from, qsizetype& to)
{
    from = 0;
    to = bytes.size();
    const qsizetype begin = bytes.indexOf("### ASCCONV BEGIN");
    if (begin < 0)
        return;
    const qsizetype end = bytes.indexOf("### ASCCONV END", begin);
    from = begin;
    if (end >= 0)
        to = end;
}

// The text two characters after the first "=".
QString lineValue(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 2);
}

float numberValue(const QString& line)
{
    return leadingFloat(lineValue(line).toLatin1());
}

int intValue(const QString& line)
{
    return leadingInt(lineValue(line).toLatin1());
}

// Microseconds to whole milliseconds; a value no int holds (or no number) is unknown, 0.
int roundedMilliseconds(const QString& line)
{
    const double x = std::floor(double(numberValue(line)) / 1000.0 + 0.5);
    return std::isfinite(x) && std::fabs(x) <= 2147483647.0 ? int(x) : 0;
}

// 1, 2 or 3 for "0x1", "0x2", "0x4"; 0 for any other value.
int sliceOrderCode(const QString& line)
{
    const QString v = lineValue(line).section(QLatin1Char(' '), 0, 0).section(QLatin1Char('\t'), 0, 0);
    if (v == QLatin1String("0x1"))
        return 1;
    if (v == QLatin1String("0x2"))
        return 2;
    if (v == QLatin1String("0x4"))
        return 3;
    return 0;
}

const QString kSliceBlockMarker = QStringLiteral("sSliceArray.asSlice[0].sPosition");

}  // namespace

void readSiemensProtocolValues(const QByteArray& bytes, SiemensProtocolValues& v)
{
    qint64 read = 0;
    bool inSliceBlock = false;
    forEachLine(bytes, [&](const QString& line, qsizetype consumed) {
        if (read > kInfoCharLimit)
            return false;
        read += consumed;
        if (!inSliceBlock && line.contains(kSliceBlockMarker))
            inSliceBlock = true;
        auto has = [&](const char* key) { return line.contains(QLatin1String(key)); };
        if (inSliceBlock) {
            if (has("lBaseResolution"))
                v.baseResolution = intValue(line);
            if (has("lPhaseEncodingLines"))
                v.phaseEncodingLines = intValue(line);
            if (has("lRepetitions ")) {
                const int repetitions = intValue(line);
                v.nrOfVolumes = repetitions < std::numeric_limits<int>::max() ? repetitions + 1 : 0;
            }
        }
        if (has("alTR[0]"))
            v.repetitionTime = roundedMilliseconds(line);
        if (has("alTE[0]"))
            v.echoTime = roundedMilliseconds(line);
        if (inSliceBlock) {
            if (has("sSliceArray.ucMode")) {
                if (const int code = sliceOrderCode(line))
                    v.sliceOrder = code;
            }
            if (has("sSliceArray.lSize"))
                v.nrOfSlices = intValue(line);
        }
        return true;
    });
}

void readMosaicProtocolPositions(const QByteArray& bytes, int nrOfSlices, ScanGeometry& geo)
{
    using namespace scanpos;
    for (int i = Slice1CenterX; i <= SliceNCenterZ; ++i)
        geo[i] = 0.0;
    bool inSliceBlock = false;
    bool stopMark = false;
    bool seen[3] = {false, false, false};   // x, y, z named once already
    qsizetype from = 0, to = 0;
    protocolBlock(bytes, from, to);
    forEachLine(bytes, [&](const QString& line, qsizetype) {
        auto has = [&](const char* key) { return line.contains(QLatin1String(key)); };
        if (!inSliceBlock && line.contains(kSliceBlockMarker))
            inSliceBlock = true;
        if (has("alTR[0]")) {
            geo.TR = float(roundedMilliseconds(line));
            geo.InterSliceTime = nrOfSlices > 0 ? std::trunc(geo.TR / float(nrOfSlices)) : 0.0f;
            stopMark = true;
        }
        if (!inSliceBlock) {
            if (has("alTE[0]"))
                geo.TE = float(roundedMilliseconds(line));
            return true;
        }
        if (has("asSlice")) {
            int axis = -1;
            if (has("sPosition.dCor"))
                axis = 1;
            else if (has("sPosition.dTra"))
                axis = 2;
            else if (has("sPosition.dSag"))
                axis = 0;
            if (axis >= 0) {
                const double value = numberValue(line);
                geo[(seen[axis] ? SliceNCenterX : Slice1CenterX) + axis] = value;
                seen[axis] = true;
            }
        }
        if (has("sSliceArray.ucMode")) {
            geo.SliceAcquisitionOrderVerified = true;
            if (const int code = sliceOrderCode(line))
                geo.SliceAcquisitionOrder = code;
            else
                geo.SliceAcquisitionOrderVerified = false;
            if (stopMark)
                return false;
        }
        return true;
    }, from, to);
    if (geo.SliceAcquisitionOrderVerified && geo.SliceAcquisitionOrder == 3 && nrOfSlices % 2 == 0)
        geo.SliceAcquisitionOrder = 5;
    // The protocol puts a slice's centre on its pixel (columns / 2, rows / 2);
    // DICOM's pixel-centre rule, and the single images, on ((columns - 1) / 2,
    // (rows - 1) / 2): half a pixel back along the row and the column.
    if (seen[0] || seen[1] || seen[2])
        for (int i = 0; i < 3; ++i) {
            const double shift = 0.5 * double(geo.InplaneResolutionX) * geo[RowDirX + i] +
                                 0.5 * double(geo.InplaneResolutionY) * geo[ColDirX + i];
            geo[Slice1CenterX + i] -= shift;
            geo[SliceNCenterX + i] -= shift;
        }
}

bool getSiemensDicomInfo(const QString& fileName, int* nrOfSlices, int* baseResolution, int* phaseEncodingLines,
                         int* nrOfVolumes, int* sliceOrder, int* repetitionTime, int* echoTime)
{
    QFile file(fileName);
    if (!openRegularFile(file)) {
        showWarningMessageBox(QStringLiteral("ERROR: File \"%1\" not found !").arg(fileName));
        return false;
    }
    // Lines of at most 254 characters past the limit are never looked at.
    const QByteArray bytes = file.read(kInfoCharLimit + 2 * kLineChars);
    SiemensProtocolValues v{*nrOfSlices,  *baseResolution, *phaseEncodingLines, *nrOfVolumes,
                            *sliceOrder,  *repetitionTime, *echoTime};
    readSiemensProtocolValues(bytes, v);
    *nrOfSlices = v.nrOfSlices;
    *baseResolution = v.baseResolution;
    *phaseEncodingLines = v.phaseEncodingLines;
    *nrOfVolumes = v.nrOfVolumes;
    *sliceOrder = v.sliceOrder;
    *repetitionTime = v.repetitionTime;
    *echoTime = v.echoTime;
    return true;
}
