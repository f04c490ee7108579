/*
 * Turns the text of a PAR file into a header record and works out which REC image belongs to each
 * slice of each volume. Reading goes in one pass: general lines and the column definitions come
 * first, because the image lines can only be decoded once their columns are known. The layout step
 * then works on the collected image lines alone; it picks one echo, image type and sequence and
 * accepts only a full grid of slices by volumes. It hands its errors back as text, while the file
 * reader shows its own warning.
 */
#include "import/headers/philips_par.h"

#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "foundation/string_helpers.h"
#include "import/headers/text_numbers.h"
#include "platform/platform.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <map>
#include <cmath>
#include <cstring>

namespace {

// Upper bound of the gradient table: a table row needs an image line, and
// an image line at least 15 words, so a file can not fill more rows than this.
constexpr qint64 kMinImageLineBytes = 30;

// Keeps at most N - 1 bytes, so the field always ends in a zero. The fill also clears what a
// longer earlier value would leave behind.
template <size_t N>
void setText(std::array<char, N>& field, const QString& text)
{
    field.fill(0);
    const QByteArray b = text.toLatin1();
    std::memcpy(field.data(), b.constData(), std::min<size_t>(size_t(b.size()), N - 1));
}

// Holds the word position of each item in an image line, counted from 0, or -1 while the
// definition block has not named it. For items of several columns it is the position of the first.
struct Columns {
    int sliceNumber = -1;
    int echoNumber = -1;
    int dynamicNumber = -1;
    int cardiacPhase = -1;
    int imageType = -1;
    int sequence = -1;
    int recIndex = -1;
    int bNumber = -1;
    int gradient = -1;
    int label = -1;
    int imagePixelSize = -1;
    int reconResolution = -1;   // two columns
    int sliceOrientation = -1;
    int offcentre = -1;         // three columns
    int sliceThickness = -1;
    int sliceGap = -1;
    int pixelSpacing = -1;      // two columns
    int bFactor = -1;
    int diffusion = -1;         // three columns
    int rescaleIntercept = -1;
    int rescaleSlope = -1;
};

// Columns occupied by an item whose last word is `word`.
int columnCount(const QString& word)
{
    // Reads the digit after the opening bracket: "(integer)" has 9 characters and means one
    // column, while "(2*integer)" is longer and gives 2. Only one digit is read, so counts end at
    // 9.
    auto counted = [&](int longerThan) { return word.size() > longerThan ? word.mid(1, 1).toInt() : 1; };
    if (word.endsWith(QLatin1String("integer)")))
        return counted(9);
    if (word.endsWith(QLatin1String("float)")))
        return counted(7);
    if (word.endsWith(QLatin1String("string)")))
        return counted(8);
    // A line without a known type takes no column, so the next item gets the same position.
    return 0;
}

// Handles one line of the definition block. nextIndex is carried from line to line by the caller
// and must start at 0 for the block.
void defineColumn(const QString& line, Columns& cols, int& nextIndex)
{
    // Drops the leading # and reduces runs of blanks to one, so the keys below match however the
    // file aligns its text.
    QString text = line.mid(1).simplified();
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString& last = words.last();
    const int count = columnCount(last);
    const int index = nextIndex;
    // Advances for unknown items too, otherwise all later columns would be off. If "recon
    // resolution" with two integers stands at 9, it covers 9 and 10 and the next item starts at
    // 11.
    nextIndex += count;
    // A key counts only with the expected type. String items match neither branch and merely use
    // up their columns.
    const bool isInt = last.endsWith(QLatin1String("integer)"));
    const bool isFloat = last.endsWith(QLatin1String("float)"));
    auto starts = [&](const char* key) { return text.startsWith(QLatin1String(key)); };
    if (isInt) {
        if (starts("slice number"))
            cols.sliceNumber = index;
        else if (starts("dynamic scan number"))
            cols.dynamicNumber = index;
        else if (starts("echo number"))
            cols.echoNumber = index;
        else if (starts("cardiac phase number"))
            cols.cardiacPhase = index;
        else if (starts("image_type_mr"))
            cols.imageType = index;
        else if (starts("scanning sequence"))
            cols.sequence = index;
        else if (starts("index in REC file"))
            cols.recIndex = index;
        else if (starts("diffusion b value number"))
            cols.bNumber = index;
        else if (starts("gradient orientation number"))
            cols.gradient = index;
        else if (starts("label type"))
            cols.label = index;
        else if (starts("image pixel size"))
            cols.imagePixelSize = index;
        else if (starts("recon resolution"))
            cols.reconResolution = index;
        else if (starts("slice orientation"))
            cols.sliceOrientation = index;
    } else if (isFloat) {
        // The bracket in the key "diffusion (" keeps the three direction columns apart from
        // "diffusion_b_factor".
        if (starts("image offcentre"))
            cols.offcentre = index;
        else if (starts("slice thickness"))
            cols.sliceThickness = index;
        else if (starts("slice gap"))
            cols.sliceGap = index;
        else if (starts("pixel spacing"))
            cols.pixelSpacing = index;
        else if (starts("diffusion_b_factor"))
            cols.bFactor = index;
        else if (starts("diffusion ("))
            cols.diffusion = index;
        else if (starts("rescale intercept"))
            cols.rescaleIntercept = index;
        else if (starts("rescale slope"))
            cols.rescaleSlope = index;
    }
}

QString restOfLine(const QString& line, qsizetype colon)
{
    return cleanString(line.mid(colon + 1), true);
}

// Stores one general line of the form ". key : value". Lines without a colon and unknown keys are
// ignored.
void readGeneralLine(const QString& line, philipshdr& hdr)
{
    const qsizetype dot = line.indexOf(QLatin1Char('.'));
    // Takes the first colon after the dot, so a value may contain colons itself, such as a time of
    // 10:20:30.
    const qsizetype colon = line.indexOf(QLatin1Char(':'), dot + 1);
    if (dot < 0 || colon < 0)
        return;
    const QString key = cleanString(line.mid(dot + 1, colon - dot - 1), true);
    const QString value = restOfLine(line, colon);
    const QByteArray number = value.toLatin1();
    // Compares only the start of the key, so a unit after the name, as in "Scan Duration [sec]",
    // does no harm.
    auto is = [&](const char* k) { return key.startsWith(QLatin1String(k)); };
    if (is("Patient name"))
        setText(hdr.PatientName, value);
    else if (is("Examination name"))
        setText(hdr.ExaminationName, value);
    else if (is("Protocol name"))
        setText(hdr.ProtocolName, value);
    else if (is("Examination date/time"))
        setText(hdr.ExaminationDateTime, value);
    else if (is("Scan Duration"))
        hdr.ScanDuration = leadingFloat(number);
    else if (is("Acquisition nr"))
        hdr.AcquisitionNr = leadingInt(number);
    else if (is("FOV (ap,fh,rl)"))
        setText(hdr.FOVText, value);
    else if (is("Image pixel size"))
        hdr.ImagePixelSize = leadingInt(number);
    else if (is("Max. number of slices"))
        hdr.NrOfSlices = leadingInt(number);
    else if (is("Max. number of dynamics"))
        hdr.NrOfDynamics = leadingInt(number);
    else if (is("Slice thickness"))
        hdr.SliceThickness = leadingFloat(number);
    else if (is("Slice gap"))
        hdr.SliceGap = leadingFloat(number);
    else if (is("Recon resolution")) {
        // In other versions this line is skipped and the resolution comes from the columns of the
        // first image line. The version must therefore have been read before this line.
        if (hdr.Version == 3) {
            // QStringList::value gives an empty string when the second number is missing, so a
            // short line causes no access past the end.
            const QStringList w = value.simplified().split(QLatin1Char(' '));
            hdr.ReconResolutionX = leadingInt(w.value(0).toLatin1());
            hdr.ReconResolutionY = leadingInt(w.value(1).toLatin1());
        }
    } else if (is("Repetition time [ms]") || is("Repetition time [msec]")) {   // V4.2 files use either
        // A value past the int range (or not a number) is no repetition time.
        const float tr = std::floor(leadingFloat(number) + 0.5f);
        // Adding 0.5 and taking the floor rounds to the nearest whole number: 2999.6 becomes
        // 3000.1 and then 3000. The limit is tested before the cast, because converting a float
        // outside the int range is undefined.
        hdr.TR = std::isfinite(tr) && std::fabs(tr) < 2.0e9f ? int(tr) : 0;
    } else if (is("Angulation midslice"))
        setText(hdr.AngulationMidslice, value);
    else if (is("Off Centre midslice"))
        setText(hdr.OffCentreMidslice, value);
    else if (is("Dynamic scan"))
        hdr.DynamicScan = leadingInt(number);
    else if (is("Diffusion   "))   // three blanks: not "Diffusion echo time"
        hdr.Diffusion = leadingInt(number);
    else if (is("Max. number of gradient orients")) {
        // In a diffusion scan each gradient direction counts as a dynamic, so 16 orients make
        // NrOfDynamics 16. This works only if the Diffusion line comes earlier in the text.
        hdr.NrOfGradientOrients = leadingInt(number);
        if (hdr.Diffusion == 1)
            hdr.NrOfDynamics = hdr.NrOfGradientOrients;
    }
}

}  // namespace

void initPhilipsHeader(philipshdr* hdr)
{
    *hdr = philipshdr{};
}

// Fills the record from the whole text in three steps: general lines and definitions, then the
// image lines, then the field of view. It reports no error; text without image lines leaves
// hdr.Images empty, which philipsRecLayout refuses.
void readPhilipsHeaderText(const QByteArray& text, philipshdr& hdr)
{
    // Image lines and gradients are appended below, so a record used before must be emptied or it
    // would hold both files.
    initPhilipsHeader(&hdr);
    // Version 3 holds until a # line ends in a later version. The versions are stored as 3, 4, 41
    // and 42, so they also compare in that order.
    hdr.Version = 3;
    // Stays -1 if no repetition time line follows; a line with an unusable number sets 0.
    hdr.TR = -1;
    const QList<QByteArray> lines = text.split('\n');
    // Shared by all the loops below: each goes on at the line where the one before it stopped.
    qsizetype li = 0;
    Columns cols;
    bool imageLinesFollow = false;

    // Main loop: version, definition block, general information.
    for (; li < lines.size() && !imageLinesFollow; ++li) {
        const QString line = cleanString(QString::fromLatin1(lines[li]), false);
        // Only lines that begin with # or a dot matter in this part.
        if (line.isEmpty() || (line[0] != QLatin1Char('#') && line[0] != QLatin1Char('.')))
            continue;
        if (line[0] == QLatin1Char('.')) {
            readGeneralLine(line, hdr);
            continue;
        }
        const QString trimmedEnd = cleanString(line, true);
        if (trimmedEnd.endsWith(QLatin1String("V4.2")))
            hdr.Version = 42;
        else if (trimmedEnd.endsWith(QLatin1String("V4.1")))
            hdr.Version = 41;
        else if (trimmedEnd.endsWith(QLatin1String("V4")))
            hdr.Version = 4;
        // The longer heading marks the start of the block; the next heading with just "IMAGE
        // INFORMATION" in it ends the inner loop.
        if (line.contains(QLatin1String("IMAGE INFORMATION DEFINITION"))) {
            int nextIndex = 0;
            // Steps past the heading first. The outer loop then steps past the closing heading; if
            // the block runs to the end of the text, li lies beyond the last line and the later
            // loops do not start.
            for (++li; li < lines.size(); ++li) {
                const QString def = cleanString(QString::fromLatin1(lines[li]), true);
                if (def.isEmpty())
                    continue;
                if (def.contains(QLatin1String("IMAGE INFORMATION")))
                    break;
                defineColumn(def, cols, nextIndex);
            }
            continue;
        }
        // The line of column titles, which starts with "sl", ends this part. The loop still
        // advances li once, so the next loop begins just below the titles.
        if (line.startsWith(QLatin1String("#sl")) || line.startsWith(QLatin1String("# sl")) ||
            line.startsWith(QLatin1String("#  sl")))
            imageLinesFollow = true;
    }

    // Both values come from general lines, so this can be decided only after the first loop.
    const bool diffusionTable = hdr.Diffusion == 1 && hdr.NrOfGradientOrients > 1;
    // The count named in the header is capped by what the text could hold: with 3000 bytes, at
    // most 3000 / 30 + 1 = 101 rows, even if the header names 5000.
    const qint64 maxRows = std::min<qint64>(hdr.NrOfGradientOrients, text.size() / kMinImageLineBytes + 1);
    bool firstFound = false;
    bool lastFound = false;
    int lineIndex = 0;
    auto word = [](const QStringList& w, int index) { return w.value(index).toLatin1(); };
    for (; li < lines.size(); ++li) {
        // With single blanks left, split gives exactly one entry per word, so the word index
        // equals the column index.
        const QString line = QString::fromLatin1(lines[li]).simplified();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList w = line.split(QLatin1Char(' '));
        // Shorter lines are not image lines; they do not advance lineIndex either.
        if (w.size() < 15)
            continue;
        // Only columns that the line holds are read.
        auto has = [&](int index, int width) { return index >= 0 && index + width <= w.size(); };
        // An item with no column, or one beyond the end of the line, counts as 0. Files that lack
        // an item thus have the same value in every line, and it does not split volumes later.
        auto key = [&](int column) { return has(column, 1) ? leadingInt(word(w, column)) : 0; };
        const int slice = key(cols.sliceNumber);
        const int dynamic = key(cols.dynamicNumber);
        PhilipsImageLine image;
        image.slice = slice;
        image.echo = key(cols.echoNumber);
        image.dynamic = dynamic;
        image.phase = key(cols.cardiacPhase);
        image.type = key(cols.imageType);
        image.sequence = key(cols.sequence);
        image.bNumber = key(cols.bNumber);
        image.gradient = key(cols.gradient);
        image.label = key(cols.label);
        // Without an index column, the images are taken to lie in the REC file in the order of
        // their lines, counted from 0.
        image.recIndex = has(cols.recIndex, 1) ? key(cols.recIndex) : lineIndex;
        image.orientation = key(cols.sliceOrientation);
        // Without a rescale column, the image keeps the default of its own type.
        if (has(cols.rescaleIntercept, 1))
            image.rescaleIntercept = leadingFloat(word(w, cols.rescaleIntercept));
        if (has(cols.rescaleSlope, 1))
            image.rescaleSlope = leadingFloat(word(w, cols.rescaleSlope));
        hdr.Images.push_back(image);
        // Size, spacing and orientation are taken from the first image line for the whole series.
        // They replace values from general lines where the column exists.
        if (lineIndex == 0) {
            if (has(cols.imagePixelSize, 1))
                hdr.ImagePixelSize = leadingInt(word(w, cols.imagePixelSize));
            if (has(cols.reconResolution, 2)) {
                hdr.ReconResolutionX = leadingInt(word(w, cols.reconResolution));
                hdr.ReconResolutionY = leadingInt(word(w, cols.reconResolution + 1));
            }
            if (has(cols.sliceThickness, 1))
                hdr.SliceThickness = leadingFloat(word(w, cols.sliceThickness));
            if (has(cols.sliceGap, 1))
                hdr.SliceGap = leadingFloat(word(w, cols.sliceGap));
            if (has(cols.sliceOrientation, 1))
                hdr.SliceOrientation = leadingInt(word(w, cols.sliceOrientation));
            if (has(cols.pixelSpacing, 2)) {
                hdr.PixelSpacingX = leadingFloat(word(w, cols.pixelSpacing));
                hdr.PixelSpacingY = leadingFloat(word(w, cols.pixelSpacing + 1));
            }
        } else if (lineIndex == 1) {
            // The second image line shows which number runs faster: slice 2 of dynamic 1 gives
            // order 1, slice 1 of dynamic 2 gives order 2. Anything else, such as a second echo of
            // slice 1, leaves the initial value.
            if (slice == 2 && dynamic == 1)
                hdr.ImageOrder = 1;
            else if (slice == 1 && dynamic == 2)
                hdr.ImageOrder = 2;
        }
        // Only the first matching line of dynamic 1 counts for each end of the stack, so later
        // echoes or image types do not overwrite it. With a single slice the same line supplies
        // both ends.
        if (has(cols.offcentre, 3) && dynamic == 1) {
            if (slice == 1 && !firstFound) {
                firstFound = true;
                hdr.FirstSliceOffcentreAP = leadingFloat(word(w, cols.offcentre));
                hdr.FirstSliceOffcentreFH = leadingFloat(word(w, cols.offcentre + 1));
                hdr.FirstSliceOffcentreRL = leadingFloat(word(w, cols.offcentre + 2));
            }
            if (slice == hdr.NrOfSlices && !lastFound) {
                lastFound = true;
                hdr.LastSliceOffcentreAP = leadingFloat(word(w, cols.offcentre));
                hdr.LastSliceOffcentreFH = leadingFloat(word(w, cols.offcentre + 1));
                hdr.LastSliceOffcentreRL = leadingFloat(word(w, cols.offcentre + 2));
            }
        }
        // Adds one row for each line of slice 1 until the limit is reached. A row is four floats,
        // hence the factor: 16 rows end at 64 values.
        if (diffusionTable && slice == 1 && has(cols.bFactor, 1) && has(cols.diffusion, 3) &&
            qint64(hdr.GradientTable.size()) < 4 * maxRows) {
            // The order within a row is fixed: the three direction components as listed in the
            // file, then the b factor.
            hdr.GradientTable.push_back(leadingFloat(word(w, cols.diffusion)));
            hdr.GradientTable.push_back(leadingFloat(word(w, cols.diffusion + 1)));
            hdr.GradientTable.push_back(leadingFloat(word(w, cols.diffusion + 2)));
            hdr.GradientTable.push_back(leadingFloat(word(w, cols.bFactor)));
        }
        ++lineIndex;
    }
    // Comes last, because the resolution may come from a general line or from the first image
    // line. 128 pixels of 1.75 give 224.
    hdr.FoVX = float(hdr.ReconResolutionX) * hdr.PixelSpacingX;
    hdr.FoVY = float(hdr.ReconResolutionY) * hdr.PixelSpacingY;
}

namespace {

// Lists the different values of one member in rising order, so 3, 1, 3 gives "1, 3". Sorting comes
// first because std::unique removes only neighbouring duplicates. philipsRecLayout splits the
// result at ", ", so that separator must not change on its own.
QString distinctValues(const std::vector<PhilipsImageLine>& images, qint32 PhilipsImageLine::*key)
{
    std::vector<qint32> v;
    for (const PhilipsImageLine& im : images)
        v.push_back(im.*key);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    QStringList t;
    for (qint32 x : v)
        t << QString::number(x);
    return t.join(QStringLiteral(", "));
}

}  // namespace

// On success, layout holds one REC index and rescale pair per cell, volume after volume, with the
// slices of each in rising order. On failure, why holds the message and layout must not be used,
// since it may be partly filled.
bool philipsRecLayout(const philipshdr& par, PhilipsRecLayout& layout, QString& why)
{
    layout = PhilipsRecLayout{};
    const std::vector<PhilipsImageLine>& all = par.Images;
    if (all.empty()) {
        why = QStringLiteral("ERROR: The PAR file lists no images!");
        return false;
    }
    // Sums up what the file lists, for the error texts and the log line. It is worked out only
    // when called.
    const auto holds = [&]() {
        return QStringLiteral("The file holds slices %1; echoes %2; dynamics %3; image types %4; scanning sequences %5.")
            .arg(distinctValues(all, &PhilipsImageLine::slice), distinctValues(all, &PhilipsImageLine::echo),
                 distinctValues(all, &PhilipsImageLine::dynamic), distinctValues(all, &PhilipsImageLine::type),
                 distinctValues(all, &PhilipsImageLine::sequence));
    };
    // A survey's slices lie in several orientations: no one stack holds them.
    const qint32 orientation = all.front().orientation;
    if (std::any_of(all.begin(), all.end(), [&](const auto& im) { return im.orientation != orientation; })) {
        QStringList names;
        // The codes arrive as text and are compared as text: "1, 3" becomes "transversal,
        // coronal". An unknown code is shown as its number.
        for (const QString& n : distinctValues(all, &PhilipsImageLine::orientation).split(QStringLiteral(", ")))
            names << (n == QLatin1String("1")   ? QStringLiteral("transversal")
                      : n == QLatin1String("2") ? QStringLiteral("sagittal")
                      : n == QLatin1String("3") ? QStringLiteral("coronal")
                                                : n);
        why = QStringLiteral("ERROR: The slices of this PAR/REC series change orientation (%1); only a series of "
                             "one slice orientation can be made into a project!")
                  .arg(names.join(QStringLiteral(", ")));
        return false;
    }
    // The first echo; of several image types the magnitude (type 0); of several sequences the first listed.
    qint32 echo = all.front().echo;
    // The lowest echo number is used, which need not be 1: echoes 2 and 3 give 2.
    for (const PhilipsImageLine& im : all)
        echo = std::min(echo, im.echo);
    const bool severalTypes = std::any_of(all.begin(), all.end(), [&](const auto& im) { return im.type != all.front().type; });
    // A single type is accepted whatever it is, so a file of type 3 alone is read. Types 0 and 3
    // give 0, while 1 and 3 leave nothing to take and end in the error below.
    const qint32 type = severalTypes ? 0 : all.front().type;
    const qint32 sequence = all.front().sequence;
    // These pointers refer to par.Images, which does not change during the call.
    std::vector<const PhilipsImageLine*> taken;
    for (const PhilipsImageLine& im : all)
        if (im.echo == echo && im.type == type && im.sequence == sequence)
            taken.push_back(&im);
    if (taken.empty()) {
        why = QStringLiteral("ERROR: The PAR file holds no magnitude images, and only one image type can be read. ") +
              holds();
        return false;
    }
    std::vector<qint32> sliceNumbers;
    std::map<std::array<qint32, 5>, int> volumes;   // key -> place, in the order first listed
    const auto volumeKey = [](const PhilipsImageLine& im) {
        // Images that agree in all five numbers belong to one volume and should differ only in
        // their slice.
        return std::array<qint32, 5>{im.dynamic, im.phase, im.bNumber, im.gradient, im.label};
    };
    for (const PhilipsImageLine* im : taken) {
        sliceNumbers.push_back(im->slice);
        // try_emplace leaves a known key alone, and a new one gets the present size as its place,
        // so volumes are numbered 0, 1, 2 as they appear.
        volumes.try_emplace(volumeKey(*im), int(volumes.size()));
    }
    std::sort(sliceNumbers.begin(), sliceNumbers.end());
    sliceNumbers.erase(std::unique(sliceNumbers.begin(), sliceNumbers.end()), sliceNumbers.end());
    // 20 slices in 3 volumes need 60 images, and 59 are refused. The count alone does not prove a
    // full grid, since a doubled image can hide a gap; the last loop finds that case.
    const qint64 cells = qint64(sliceNumbers.size()) * qint64(volumes.size());
    if (cells != qint64(taken.size())) {
        why = QStringLiteral("ERROR: The PAR file does not list one image for each of its %1 slices in each of its %2 "
                             "volumes. ")
                  .arg(sliceNumbers.size())
                  .arg(volumes.size()) +
              holds();
        return false;
    }
    layout.slices = int(sliceNumbers.size());
    layout.volumes = int(volumes.size());
    // -1 marks a cell that no image has filled yet.
    layout.recIndex.assign(size_t(cells), -1);
    layout.rescaleSlope.assign(size_t(cells), 1.0f);
    layout.rescaleIntercept.assign(size_t(cells), 0.0f);
    for (const PhilipsImageLine* im : taken) {
        // Turns a slice number into its place among those present: with slices 2, 4 and 6, number
        // 4 gets place 1.
        const auto s = std::lower_bound(sliceNumbers.begin(), sliceNumbers.end(), im->slice) - sliceNumbers.begin();
        const qint64 v = volumes.at(volumeKey(*im));
        // Cells run through all slices of a volume before the next: with 20 slices, volume 2 and
        // slice place 1 give cell 41.
        int& cell = layout.recIndex[size_t(v * qint64(sliceNumbers.size()) + s)];
        // There are as many images as cells, so if no cell is hit twice, every cell is filled at
        // the end. A negative index is refused too, because it would look like a free cell.
        if (cell >= 0 || im->recIndex < 0) {
            why = QStringLiteral("ERROR: The PAR file lists slice %1 of a volume twice. ").arg(im->slice) + holds();
            return false;
        }
        cell = im->recIndex;
        // The distance from the start of the vector gives the cell number again, so the rescale
        // values land at the same place as the index.
        const size_t at = size_t(&cell - layout.recIndex.data());
        layout.rescaleSlope[at] = im->rescaleSlope;
        layout.rescaleIntercept[at] = im->rescaleIntercept;
    }
    // Logs only when a higher echo or another image type was left out.
    if (echo != std::max_element(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.echo < b.echo; })->echo ||
        severalTypes)
        appendLogLine(QStringLiteral("// INFO: Of the PAR/REC images the first echo (%1) and image type %2 are read. ")
                          .arg(echo)
                          .arg(type) +
                      holds());
    return true;
}

// False means that the file could not be opened, and *hdr is then unchanged. True says nothing
// about the contents, as text that is no PAR header also passes.
bool readPhilipsHeader(const QString& fileName, philipshdr* hdr)
{
    QFile file(fileName);
    QString reason;
    if (!openRegularFile(file, reason, kMaxProjectTextFileSize)) {
        showWarningMessageBox(
            withOpenReason(QStringLiteral("ERROR: Can not open PHILIPS file \"%1\" !").arg(fileName), fileName, reason));
        return false;
    }
    readPhilipsHeaderText(file.readAll(), *hdr);
    return true;
}

// Works both ways: a name ending in .par, in any case, leads to .REC, and any other name to .PAR.
// completeBaseName drops only the last suffix, so "scan.1.par" looks for "scan.1.REC".
QString philipsCompanionFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    const bool isPar = info.suffix().compare(QLatin1String("par"), Qt::CaseInsensitive) == 0;
    return platform::findFileCaseInsensitive(info.absolutePath(),
                                             info.completeBaseName() + (isPar ? QStringLiteral(".REC") : QStringLiteral(".PAR")));
}
