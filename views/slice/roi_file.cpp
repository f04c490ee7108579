/*
 * Turns region records into text and back, and adds up the time courses of listed pixels. Reading
 * goes from readRoiFile to parseRoiText, which walks one TokenReader through four header values
 * and then lets readPlot consume each region block. Meaning comes from position alone, so the
 * order of the reads has to match the order in which roiFileText writes. Counts are compared with
 * the tokens left before memory is set aside for them. The parsed record reaches the caller only
 * once the last region has been accepted.
 */
#include "views/slice/roi_file.h"

#include "foundation/regular_file.h"

#include "foundation/safe_write.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

// Whitespace-separated tokens of the file, read front to back.
class TokenReader
{
public:
    // Keeps a reference and no copy, so the byte array has to outlive the reader.
    explicit TokenReader(const QByteArray& text) : m_text(text) {}

    // Tokens not yet read (counted once, on first use).
    qint64 remaining()
    {
        // The total covers the whole text whatever the current position, so tokens already read
        // are subtracted at the end. The scan runs once, and later calls cost nothing more.
        if (m_total < 0) {
            m_total = 0;
            bool inToken = false;
            for (char c : m_text) {
                const bool space = isSpace(c);
                // A token is counted at its first character, where a non-space follows a space or
                // the start of the text.
                if (!space && !inToken)
                    ++m_total;
                inToken = !space;
            }
        }
        return m_total - m_read;
    }

    // Steps over white space, then takes everything up to the next white space. At the end of the
    // text it returns false and leaves token as it was.
    bool next(QByteArray& token)
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
        if (m_pos >= m_text.size())
            return false;
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !isSpace(m_text[m_pos]))
            ++m_pos;
        token = m_text.mid(start, m_pos - start);
        ++m_read;
        return true;
    }

private:
    // A fixed set of characters, so splitting does not depend on the locale.
    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

    const QByteArray& m_text;
    qsizetype m_pos = 0;
    qint64 m_total = -1;
    qint64 m_read = 0;
};

// value changes only on success; the reason names the item through what.
bool readInt(TokenReader& in, int& value, const char* what, QString& why)
{
    QByteArray token;
    if (!in.next(token)) {
        why = QStringLiteral("the file ends before %1").arg(QLatin1String(what));
        return false;
    }
    bool ok = false;
    const qlonglong v = token.toLongLong(&ok);
    // The whole token has to be a number, so "12.5" and "12abc" fail. Parsing in 64 bits lets a
    // value such as 3000000000 be caught here instead of being cut down to an int.
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        why = QStringLiteral("%1 is not a whole number (\"%2\")").arg(QLatin1String(what), QString::fromLatin1(token.left(40)));
        return false;
    }
    value = int(v);
    return true;
}

// One keyword line: the keyword token is skipped, the number after it read.
bool readKeywordInt(TokenReader& in, int& value, const char* what, QString& why)
{
    // The keyword has to be a single token set off from its number by white space. In
    // "FromSlice:3" the number would be swallowed with the keyword, and the next token would be
    // taken as the value.
    QByteArray keyword;
    if (!in.next(keyword)) {
        why = QStringLiteral("the file ends before %1").arg(QLatin1String(what));
        return false;
    }
    return readInt(in, value, what, why);
}

// Reads one region block and must consume exactly its tokens, since the next block starts wherever
// this one stops. On failure plot may be partly filled; the caller then drops the whole record.
bool readPlot(TokenReader& in, const RoiSliceGrid& grid, const RoiFileRecord& header, int index, RoiPlotEntry& plot,
              QString& why)
{
    const QString at = QStringLiteral("region %1: ").arg(index + 1);
    // The short-circuit chain reads the six values in file order and stops at the first failure,
    // whose reason then gets the region number in front.
    if (!readKeywordInt(in, plot.nrOfTCs, "NrOfTCs", why) || !readKeywordInt(in, plot.fromSlice, "FromSlice", why) ||
        !readKeywordInt(in, plot.left, "Left", why) || !readKeywordInt(in, plot.right, "Right", why) ||
        !readKeywordInt(in, plot.top, "Top", why) || !readKeywordInt(in, plot.bottom, "Bottom", why)) {
        why = at + why;
        return false;
    }
    if (plot.nrOfTCs != 1) {
        why = at + QStringLiteral("holds %1 time courses; a region holds one").arg(plot.nrOfTCs);
        return false;
    }
    if (plot.fromSlice < 1 || plot.fromSlice > grid.nrOfSlices) {
        why = at + QStringLiteral("slice %1 is outside the project's slices 1 to %2").arg(plot.fromSlice).arg(grid.nrOfSlices);
        return false;
    }
    // Without pixel lists the block ends after the rectangle, so there is nothing to sum and the
    // file is refused.
    if (!header.savePixels) {
        why = at + QStringLiteral("the file holds no pixel lists, so no time course can be computed");
        return false;
    }
    int n = 0;
    if (!readKeywordInt(in, n, "NrOfPixels", why)) {
        why = at + why;
        return false;
    }
    if (n < 1) {
        why = at + QStringLiteral("holds %1 pixels").arg(n);
        return false;
    }
    // Every pixel needs two tokens. Testing this before the resize keeps a mistyped count from
    // claiming memory the file could never fill, and the 64-bit product cannot overflow.
    if (qint64(n) * 2 > in.remaining()) {
        why = at + QStringLiteral("the file ends before its %1 pixels").arg(n);
        return false;
    }
    plot.pixelsX.resize(size_t(n));
    plot.pixelsY.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        int x = 0, y = 0;
        if (!readInt(in, x, "a pixel column", why) || !readInt(in, y, "a pixel row", why)) {
            why = at + why;
            return false;
        }
        // Pixels count from 0, so a 64-wide slice accepts columns 0 to 63. Slices, checked above,
        // count from 1.
        if (x < 0 || x >= grid.width || y < 0 || y >= grid.height) {
            why = at + QStringLiteral("pixel (%1, %2) lies outside the %3 x %4 slice").arg(x).arg(y).arg(grid.width).arg(grid.height);
            return false;
        }
        plot.pixelsX[size_t(i)] = x;
        plot.pixelsY[size_t(i)] = y;
    }
    if (header.saveMaxPSC) {
        // A peak value follows: read and not used.
        QByteArray keyword, value;
        // Both tokens must be consumed even though the value is dropped, or the next region would
        // start reading at this keyword.
        bool ok = in.next(keyword) && in.next(value);
        if (ok)
            value.toFloat(&ok);
        if (!ok) {
            why = at + QStringLiteral("the peak value is missing or no number");
            return false;
        }
    }
    return true;
}

}  // namespace

// Each keyword is written as one token followed by its number, the form readKeywordInt expects;
// the padding and blank lines are only for the eye.
QByteArray roiFileText(const RoiFileRecord& record)
{
    QByteArray out;
    out += "FileVersion:      3\n\n";
    out += "SavePixelsInROIs: 1\n\n";
    out += "SaveROIMaxPSC:    0\n\n";
    out += QString::asprintf("NrOfTCPlots:      %i\n\n", int(record.plots.size())).toLatin1();
    for (const RoiPlotEntry& p : record.plots) {
        // The shorter of the two lists decides, so the count written always matches the number of
        // pixel lines.
        const size_t n = std::min(p.pixelsX.size(), p.pixelsY.size());
        out += QString::asprintf("NrOfTCs:          %i\n", 1).toLatin1();
        out += QString::asprintf("FromSlice:        %i\n", p.fromSlice).toLatin1();
        out += QString::asprintf("Left:             %i\n", p.left).toLatin1();
        out += QString::asprintf("Right:            %i\n", p.right).toLatin1();
        out += QString::asprintf("Top:              %i\n", p.top).toLatin1();
        out += QString::asprintf("Bottom:           %i\n", p.bottom).toLatin1();
        out += QString::asprintf("NrOfPixels:       %i\n", int(n)).toLatin1();
        // The width of 3 is a minimum: larger numbers take more room, and the space between the
        // two keeps them apart.
        for (size_t i = 0; i < n; ++i)
            out += QString::asprintf("%3i %3i\n", p.pixelsX[i], p.pixelsY[i]).toLatin1();
        out += '\n';
    }
    return out;
}

bool writeRoiFile(const QString& path, const RoiFileRecord& record, QString& why)
{
    return saveBytesSafely(path, roiFileText(record), why);
}

bool parseRoiText(const QByteArray& text, const RoiSliceGrid& grid, RoiFileRecord& out, QString& why)
{
    TokenReader in(text);
    RoiFileRecord rec;
    int savePixels = 0, saveMaxPSC = 0, plots = 0;
    // The order of these four reads is the file's header order; swapping two would silently
    // exchange their values.
    if (!readKeywordInt(in, rec.fileVersion, "FileVersion", why) ||
        !readKeywordInt(in, savePixels, "SavePixelsInROIs", why) ||
        !readKeywordInt(in, saveMaxPSC, "SaveROIMaxPSC", why) || !readKeywordInt(in, plots, "NrOfTCPlots", why))
        return false;
    rec.savePixels = savePixels != 0;
    rec.saveMaxPSC = saveMaxPSC != 0;
    if (plots < 0) {
        why = QStringLiteral("the number of regions is %1").arg(plots);
        return false;
    }
    // Each region takes at least twelve tokens: no count beyond that is believed.
    if (qint64(plots) * 12 > in.remaining()) {
        why = QStringLiteral("the file ends before its %1 regions").arg(plots);
        return false;
    }
    rec.plots.resize(size_t(plots));
    for (int i = 0; i < plots; ++i)
        if (!readPlot(in, grid, rec, i, rec.plots[size_t(i)], why))
            return false;
    // Reached only when every region was accepted, so a refused file leaves out unchanged.
    out = std::move(rec);
    return true;
}

bool readRoiFile(const QString& path, const RoiSliceGrid& grid, RoiFileRecord& out, QString& why)
{
    // Far above the pixels of every slice of a large volume.
    constexpr qint64 kMaxRoiFileSize = qint64(256) << 20;
    QFile file(path);
    if (!openRegularFile(file, why, kMaxRoiFileSize)) {
        // A missing file gets its own message; for other failures the reason from openRegularFile
        // stands.
        if (!QFileInfo::exists(path))
            why = QStringLiteral("can not open %1").arg(path);
        return false;
    }
    const QByteArray text = file.readAll();
    // readAll gives back whatever it got, even after a read error, so the error state has to be
    // asked for separately. Otherwise a cut-off text would be parsed as if it were whole.
    if (file.error() != QFileDevice::NoError) {
        why = QStringLiteral("can not read %1").arg(path);
        return false;
    }
    return parseRoiText(text, grid, out, why);
}

void addSlicePixelTimeCourses(const std::vector<std::int16_t>& sliceData, int width, int height, int volumes,
                              const std::vector<int>& xs, const std::vector<int>& ys, std::vector<float>& sums)
{
    // Also keeps the plane size above zero for the division below.
    if (width <= 0 || height <= 0 || volumes <= 0)
        return;
    const size_t plane = size_t(width) * size_t(height);
    // The smallest of the three limits wins: with 12 volumes and 12 sums but data for 10 images,
    // the last two sums stay as they are.
    const size_t images = std::min({size_t(volumes), sums.size(), sliceData.size() / plane});
    std::vector<size_t> offsets;
    offsets.reserve(std::min(xs.size(), ys.size()));
    // Positions are worked out once and reused for every image. A pixel listed twice is added
    // twice, and if one list is longer, its surplus is ignored.
    for (size_t i = 0; i < std::min(xs.size(), ys.size()); ++i)
        if (xs[i] >= 0 && xs[i] < width && ys[i] >= 0 && ys[i] < height)
            offsets.push_back(size_t(ys[i]) * size_t(width) + size_t(xs[i]));
    for (size_t t = 0; t < images; ++t) {
        const std::int16_t* image = sliceData.data() + t * plane;
        double sum = 0.0;   // exact for any region of a slice
        for (size_t o : offsets)
            sum += image[o];
        // Adds to what is already there, so the caller has to start with zeros to get the sum of
        // this region alone.
        sums[t] += float(sum);
    }
}
