/*
 * Stores an ANCOVA result as a binary stream and restores it. A stream holds version, data type
 * and design code, then a block whose shape depends on that code, then file names, the resolution
 * and grid data, and last the maps as plain floats up to the end. Little in it describes itself,
 * so the switch in writeAvaBytes and the one in readStream must list the same fields in the same
 * order and width. The reader derives the size of the maps from the counts and accepts them only
 * if they fill the rest exactly.
 */
#include "ancova/ava_file.h"
#include "foundation/regular_file.h"

#include "ancova/ancova_design.h"
#include "document/functional_data_type.h"
#include "foundation/binary_stream.h"
#include "foundation/safe_write.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

// Latin-1 bytes of a name, '?' for what Latin-1 cannot hold, cut to the longest name.
QByteArray nameBytes(const QString& name)
{
    // Latin-1 conversion gives one byte per UTF-16 unit, which keeps bytes[i] and name[i] in step
    // for the loop below.
    QByteArray bytes = name.left(kAvaMaxNameLength).toLatin1();
    // Names end at a zero byte in the stream, so a zero inside one would cut it short and make the
    // reader take its remainder for the next field.
    for (int i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0' || (name[i].unicode() > 0xff))
            bytes[i] = '?';
    return bytes;
}

void writeName(BinaryWriter& out, const QString& name)
{
    const QByteArray b = nameBytes(name);
    out.writeRaw(b.constData(), b.size());
    // The terminating zero; an empty name is this one byte alone.
    out.writeRaw("", 1);
}

// Writes exactly count names, with empty ones for those missing and none beyond it, because the
// reader takes their number from the counts and not from the list.
void writeNames(BinaryWriter& out, const QStringList& names, int count)
{
    for (int i = 0; i < count; ++i)
        writeName(out, i < names.size() ? names[i] : QString());
}

// Limits of the counts a file may hold; the dialog offers less.
constexpr qint32 kMaxLevels = 1000;
constexpr qint32 kMaxSubjects = 10000000;
constexpr qint32 kMaxCovariates = 1000;
constexpr qint32 kMaxStudies = 1000000;

QString convertSlashes(QString s)
{
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

} // namespace

// Fits the state against its grid before the first byte, so a refused result leaves the device
// unwritten. Lists and tables shorter than their counts are filled up with empty names and zeros.
bool writeAvaBytes(QIODevice& device, const ANCOVAState& s, int dataType, std::int64_t vertices, QString& why)
{
    const int code = s.ancovaDesignType;
    const int a = s.ancovaNrOfLevels[0], b = s.ancovaNrOfLevels[1], c = s.ancovaNrOfLevels[2];
    const int G = s.ancovaNrOfGroups[0], C = s.ancovaNrOfCovariates, n = s.ancovaNrOfSubjects;
    const int V = s.ancovaNrOfConditions;
    const auto& f = s.ancovaFactorFlags;
    const AncovaGrid grid = ancovaGridFor(s, dataType, vertices);
    const std::int64_t nMaps = nrOfMapsFor(s);
    // The stream holds no length for the maps; the reader computes it from the same two functions.
    // With 3 maps on a grid of 1000 the vector must hold 3000 floats, or the result could not be
    // read back.
    if (std::int64_t(s.ancovaMaps.size()) != nMaps * grid.nVox || grid.nVox <= 0) {
        why = QStringLiteral("ERROR: The ANCOVA result does not fit its design and grid!");
        return false;
    }
    BinaryWriter out(&device);
    out.write(qint16(2));
    out.write(qint32(dataType));
    out.write(qint32(code));
    // Fixes each int at 32 bits, the width that count and flag read.
    auto i32 = [&](int v) { out.write(qint32(v)); };
    // Row by row without a size in front, so rows and cols have to follow from counts already
    // written.
    auto floatTable = [&](const std::vector<std::vector<float>>& t, int rows, int cols) {
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < cols; ++k)
                out.write(r < int(t.size()) && k < int(t[r].size()) ? t[r][k] : 0.0f);
    };
    // The code tells the factors: 1, 2 and 5 have one, two and three within factors; 3 and 9 add a
    // between factor to one or two within; 6 has a between factor alone; 7 and 11 join it with
    // covariates; 4 has covariates only. Counts come first, then flags, then tables, then names.
    switch (code) {
    case 1:
        i32(a); i32(n); i32(V); i32(f[0]);
        writeName(out, s.ancovaWithinFactorNames[0]);
        writeNames(out, s.ancovaLevelNames[0], a);
        break;
    case 2:
        i32(a); i32(b); i32(n); i32(V); i32(f[0]); i32(f[1]);
        writeName(out, s.ancovaWithinFactorNames[0]);
        writeName(out, s.ancovaWithinFactorNames[1]);
        writeNames(out, s.ancovaLevelNames[0], a);
        writeNames(out, s.ancovaLevelNames[1], b);
        break;
    case 5:
        i32(a); i32(b); i32(c); i32(n); i32(V); i32(f[0]); i32(f[1]); i32(f[2]);
        for (int k = 0; k < 3; ++k)
            writeName(out, s.ancovaWithinFactorNames[k]);
        writeNames(out, s.ancovaLevelNames[0], a);
        writeNames(out, s.ancovaLevelNames[1], b);
        writeNames(out, s.ancovaLevelNames[2], c);
        break;
    case 3:
        // With a between factor, its group count, its flag f[3] and its names come before those of
        // the within factors.
        i32(G); i32(a); i32(n); i32(V); i32(f[3]); i32(f[0]);
        writeName(out, s.ancovaBetweenFactorNames[0]);
        writeName(out, s.ancovaWithinFactorNames[0]);
        writeNames(out, s.ancovaGroupNames[0], G);
        writeNames(out, s.ancovaLevelNames[0], a);
        break;
    case 9:
        i32(G); i32(a); i32(b); i32(n); i32(V); i32(f[3]); i32(f[0]); i32(f[1]);
        writeName(out, s.ancovaBetweenFactorNames[0]);
        writeName(out, s.ancovaWithinFactorNames[0]);
        writeName(out, s.ancovaWithinFactorNames[1]);
        writeNames(out, s.ancovaGroupNames[0], G);
        writeNames(out, s.ancovaLevelNames[0], a);
        writeNames(out, s.ancovaLevelNames[1], b);
        break;
    case 6:
        i32(G); i32(n); i32(V); i32(f[3]);
        writeName(out, s.ancovaBetweenFactorNames[0]);
        writeNames(out, s.ancovaGroupNames[0], G);
        break;
    case 7:
        i32(G); i32(C); i32(n); i32(V); i32(f[3]);
        floatTable(s.ancovaCovariateGroupMeans, C, G);
        // One value per covariate, directly after the group means; design 11 has no such row.
        for (int k = 0; k < C; ++k)
            out.write(k < int(s.ancovaCovariateWithinSS.size()) ? s.ancovaCovariateWithinSS[k] : 0.0f);
        writeName(out, s.ancovaBetweenFactorNames[0]);
        writeNames(out, s.ancovaGroupNames[0], G);
        writeNames(out, s.ancovaCovariateNames, C);
        break;
    case 11:
        i32(G); i32(C); i32(n); i32(V); i32(f[3]);
        // The matrix is square over groups and covariates together: G = 2 and C = 1 give 9 floats,
        // followed by 2 group means.
        floatTable(s.ancovaInverseXtX, G + C, G + C);
        floatTable(s.ancovaCovariateGroupMeans, C, G);
        writeName(out, s.ancovaBetweenFactorNames[0]);
        writeNames(out, s.ancovaGroupNames[0], G);
        writeNames(out, s.ancovaCovariateNames, C);
        break;
    case 4:
        // This design stores neither a condition count nor a factor flag, so its block is shorter
        // than the others.
        i32(C); i32(n);
        writeName(out, s.ancovaContrastName);
        writeNames(out, s.ancovaCovariateNames, C);
        break;
    default:
        break;
    }
    // From here on the layout no longer depends on the design, only on the data type.
    writeName(out, s.ancovaGLMFileName);
    i32(int(s.ancovaStudyFiles.size()));
    for (const QString& study : s.ancovaStudyFiles)
        writeName(out, study);
    out.write(qint16(s.ancovaResolution));
    // A VTC stream carries its box as six 16-bit numbers, an MTC stream its vertex count; for
    // another type nothing stands between the resolution and the maps.
    if (dataType == FunctionalDataType::VTC) {
        for (int v : {s.ancovaXStart, s.ancovaXEnd, s.ancovaYStart, s.ancovaYEnd, s.ancovaZStart, s.ancovaZEnd})
            out.write(qint16(v));
    } else if (dataType == FunctionalDataType::MTC) {
        i32(int(vertices));
    }
    // Must stay last: the reader treats everything after the grid data as maps.
    out.writeArray(s.ancovaMaps.data(), qint64(s.ancovaMaps.size()));
    if (!out.ok()) {
        why = QStringLiteral("ERROR: Unable to write ANCOVA file!");
        return false;
    }
    return true;
}

// The reason is set on failure only.
bool writeAvaFile(const QString& path, const ANCOVAState& s, int dataType, std::int64_t vertices, QString& why)
{
    QString detail;
    const bool ok = saveFileSafely(
        path, [&](QIODevice& d, QString& w) { return writeAvaBytes(d, s, dataType, vertices, w); }, detail);
    // Reasons from writeAvaBytes start with "ERROR" and pass through unchanged; any other text
    // from the save is replaced by the general message.
    if (!ok)
        why = detail.startsWith(QStringLiteral("ERROR")) ? detail
                                                         : QStringLiteral("ERROR: Unable to open ANCOVA file for writing!");
    return ok;
}

namespace {

// Fills the state while it reads, so after any status but Read it may hold part of a file. The
// total size must be that of the whole stream, since the length of the maps is judged by it.
AvaReadStatus readStream(BinaryReader& in, qint64 totalBytes, int expectedType, std::int64_t vertices,
                         ANCOVAState& s, QString& why)
{
    const auto damaged = [&] {
        why = QStringLiteral("ERROR: The ANCOVA file is damaged or truncated!");
        return AvaReadStatus::Damaged;
    };
    qint16 version = 0;
    qint32 dataType = 0, code = 0;
    in.read(version);
    in.read(dataType);
    if (!in.ok())
        return damaged();
    // Stored before the type is compared, so a caller that gets WrongType can still see version
    // and type in the state.
    s.ancovaFileVersion = version;
    s.ancovaDataType = dataType;
    if (dataType != expectedType) {
        why = QStringLiteral("ERROR - ANCOVA type does not fit to current document type!\n\nThe file contains a %1, "
                             "but the document expects a %2.")
                  .arg(ancovaDataTypeName(dataType), ancovaDataTypeName(expectedType));
        return AvaReadStatus::WrongType;
    }
    if (!in.read(code))
        return damaged();
    s.ancovaDesignType = code;
    // Only the two-within design is turned away for version 1; the other designs are read with one
    // layout for versions 1 and 2.
    if (version == 1 && code == 2) {
        why = QStringLiteral("INFO - The structure of two-within factor designs has changed and is no longer "
                             "compatible!\n\nPlease recalculate AVA file.");
        return AvaReadStatus::OldTwoWithin;
    }
    if (version != 1 && version != 2)
        return damaged();

    bool countsOk = true;
    // A value out of range only lowers countsOk and is stored all the same. Each case must
    // therefore test countsOk before a count sizes a table or a list: 0 levels with a lower limit
    // of 1 ends as a damaged file.
    auto count = [&](int& field, qint32 low, qint32 high) {
        qint32 v = 0;
        in.read(v);
        if (v < low || v > high)
            countsOk = false;
        field = v;
    };
    // Flags are taken as they come, as no size depends on them.
    auto flag = [&](int& field) {
        qint32 v = 0;
        in.read(v);
        field = v;
    };
    auto name = [&](QString& field) {
        QString t;
        in.readZString(t, kAvaMaxNameLength);
        field = t;
    };
    // Appends, so the lists have to be empty at the start. The loop stops with the stream, so a
    // truncated file with a high count does not grow the list to that count.
    auto names = [&](QStringList& list, int k) {
        for (int i = 0; i < k && in.ok(); ++i) {
            QString t;
            in.readZString(t, kAvaMaxNameLength);
            list.append(t);
        }
    };
    // Allocates the full table before reading, so the limits bound the memory: 1000 groups and
    // 1000 covariates make 2000 x 2000 floats, about 16 MB.
    auto floatTable = [&](std::vector<std::vector<float>>& t, int rows, int cols) {
        t.assign(size_t(rows), std::vector<float>(size_t(cols), 0.0f));
        for (int r = 0; r < rows && in.ok(); ++r)
            in.readArray(t[size_t(r)].data(), cols);
    };
    // References into the state: count fills the fields themselves, and the sizes used further
    // down are read back from there.
    auto& L = s.ancovaNrOfLevels;
    auto& f = s.ancovaFactorFlags;
    int& G = s.ancovaNrOfGroups[0];
    int& C = s.ancovaNrOfCovariates;
    int& n = s.ancovaNrOfSubjects;
    int& V = s.ancovaNrOfConditions;
    // The condition count sizes nothing in the switch, so it only has to be non-negative.
    const int maxV = std::numeric_limits<qint32>::max();
    switch (code) {
    case 1:
        // The number of factors is not in the stream; it follows from the design code and is set
        // here and in the cases below.
        s.ancovaNrOfWithinFactors = 1;
        count(L[0], 1, kMaxLevels); count(n, 0, kMaxSubjects); count(V, 0, maxV); flag(f[0]);
        // Leaves the switch only; the test after it reports the damage.
        if (!countsOk) break;
        name(s.ancovaWithinFactorNames[0]);
        names(s.ancovaLevelNames[0], L[0]);
        break;
    case 2:
        s.ancovaNrOfWithinFactors = 2;
        count(L[0], 1, kMaxLevels); count(L[1], 1, kMaxLevels); count(n, 0, kMaxSubjects); count(V, 0, maxV);
        flag(f[0]); flag(f[1]);
        if (!countsOk) break;
        name(s.ancovaWithinFactorNames[0]); name(s.ancovaWithinFactorNames[1]);
        names(s.ancovaLevelNames[0], L[0]); names(s.ancovaLevelNames[1], L[1]);
        break;
    case 5:
        s.ancovaNrOfWithinFactors = 3;
        count(L[0], 1, kMaxLevels); count(L[1], 1, kMaxLevels); count(L[2], 1, kMaxLevels);
        count(n, 0, kMaxSubjects); count(V, 0, maxV);
        flag(f[0]); flag(f[1]); flag(f[2]);
        if (!countsOk) break;
        for (int k = 0; k < 3; ++k)
            name(s.ancovaWithinFactorNames[k]);
        for (int k = 0; k < 3; ++k)
            names(s.ancovaLevelNames[k], L[k]);
        break;
    case 3:
        s.ancovaNrOfWithinFactors = 1; s.ancovaNrOfBetweenFactors = 1;
        count(G, 1, kMaxLevels); count(L[0], 1, kMaxLevels); count(n, 0, kMaxSubjects); count(V, 0, maxV);
        flag(f[3]); flag(f[0]);
        if (!countsOk) break;
        name(s.ancovaBetweenFactorNames[0]); name(s.ancovaWithinFactorNames[0]);
        names(s.ancovaGroupNames[0], G); names(s.ancovaLevelNames[0], L[0]);
        break;
    case 9:
        s.ancovaNrOfWithinFactors = 2; s.ancovaNrOfBetweenFactors = 1;
        count(G, 1, kMaxLevels); count(L[0], 1, kMaxLevels); count(L[1], 1, kMaxLevels);
        count(n, 0, kMaxSubjects); count(V, 0, maxV);
        flag(f[3]); flag(f[0]); flag(f[1]);
        if (!countsOk) break;
        name(s.ancovaBetweenFactorNames[0]); name(s.ancovaWithinFactorNames[0]); name(s.ancovaWithinFactorNames[1]);
        names(s.ancovaGroupNames[0], G); names(s.ancovaLevelNames[0], L[0]); names(s.ancovaLevelNames[1], L[1]);
        break;
    case 6:
        s.ancovaNrOfBetweenFactors = 1;
        count(G, 1, kMaxLevels); count(n, 0, kMaxSubjects); count(V, 0, maxV); flag(f[3]);
        if (!countsOk) break;
        name(s.ancovaBetweenFactorNames[0]);
        names(s.ancovaGroupNames[0], G);
        break;
    case 7:
    case 11:
        s.ancovaNrOfBetweenFactors = 1;
        count(G, 1, kMaxLevels); count(C, 1, kMaxCovariates); count(n, 0, kMaxSubjects); count(V, 0, maxV);
        flag(f[3]);
        if (!countsOk) break;
        // The counts are shared, but the tables differ: 11 has the matrix before the group means,
        // 7 has the within sums after them. Taking the wrong branch would shift all names behind
        // them.
        if (code == 11) {
            floatTable(s.ancovaInverseXtX, G + C, G + C);
            floatTable(s.ancovaCovariateGroupMeans, C, G);
        } else {
            floatTable(s.ancovaCovariateGroupMeans, C, G);
            s.ancovaCovariateWithinSS.assign(size_t(C), 0.0f);
            in.readArray(s.ancovaCovariateWithinSS.data(), C);
        }
        name(s.ancovaBetweenFactorNames[0]);
        names(s.ancovaGroupNames[0], G);
        names(s.ancovaCovariateNames, C);
        break;
    case 4:
        count(C, 1, kMaxCovariates); count(n, 0, kMaxSubjects);
        if (!countsOk) break;
        name(s.ancovaContrastName);
        names(s.ancovaCovariateNames, C);
        break;
    // An unlisted code reads no design block, just as the writer writes none. Whether such a file
    // gets through is decided by the map count and the length test further down.
    default:
        break;
    }
    // Catches a short stream and a bad count together, before anything after the design block is
    // interpreted.
    if (!in.ok() || !countsOk)
        return damaged();

    QString glm;
    name(glm);
    s.ancovaGLMFileName = convertSlashes(glm);
    qint32 studies = 0;
    in.read(studies);
    // Zero studies are valid. The upper limit keeps a corrupt number from driving the loop below.
    if (!in.ok() || studies < 0 || studies > kMaxStudies)
        return damaged();
    for (int i = 0; i < studies && in.ok(); ++i) {
        QString t;
        in.readZString(t, kAvaMaxNameLength);
        s.ancovaStudyFiles.append(convertSlashes(t));
    }
    qint16 resolution = 0;
    in.read(resolution);
    s.ancovaResolution = resolution;
    if (dataType == FunctionalDataType::VTC) {
        // Start and end alternate for x, y and z, in the order the writer uses.
        qint16 box[6] = {};
        in.readArray(box, 6);
        s.ancovaXStart = box[0]; s.ancovaXEnd = box[1];
        s.ancovaYStart = box[2]; s.ancovaYEnd = box[3];
        s.ancovaZStart = box[4]; s.ancovaZEnd = box[5];
    }
    // Stays 0 for types other than MTC, and is passed to ancovaGridFor in that form.
    qint32 fileVertices = 0;
    if (dataType == FunctionalDataType::MTC)
        in.read(fileVertices);
    if (!in.ok())
        return damaged();
    // Tested before the grid is built, so a file made for another mesh gets its own message and
    // not the one for damage.
    if (dataType == FunctionalDataType::MTC && fileVertices != vertices) {
        why = QStringLiteral("ERROR: Number of vertices in ANCOVA file does not fit with number of vertices of current "
                             "mesh !");
        return AvaReadStatus::VertexMismatch;
    }
    if (dataType == FunctionalDataType::FMR) // no grid of its own in the file
        return damaged();
    const AncovaGrid grid = ancovaGridFor(s, dataType, fileVertices);
    const std::int64_t nMaps = nrOfMapsFor(s);
    if (grid.nVox <= 0 || nMaps <= 0)
        return damaged();
    // The maps must be all that is left of the file: nothing is allocated for data it does not hold.
    const qint64 left = totalBytes - in.pos();
    // Dividing first keeps the product in the second test from overflowing. With 24000 bytes left
    // and a grid of 1000, 6 maps pass both tests and 7 fail the first. With 24001 bytes, 6 maps
    // pass the first, as the division rounds down, and fail the second.
    if (nMaps > left / 4 / grid.nVox || nMaps * grid.nVox * 4 != left)
        return damaged();
    // A file of the right length can still be larger than the free memory. The status is then
    // Damaged as well, and only the text tells the two cases apart.
    try {
        s.ancovaMaps.assign(size_t(nMaps * grid.nVox), 0.0f);
    } catch (const std::bad_alloc&) {
        s.ancovaMaps.clear();
        why = QStringLiteral("ERROR: Insufficient memory for creating ANCOVA data structure!");
        return AvaReadStatus::Damaged;
    }
    if (!in.readArray(s.ancovaMaps.data(), qint64(s.ancovaMaps.size())))
        return damaged();
    return AvaReadStatus::Read;
}

} // namespace

// Reads from memory with the same rules as readAvaFile, but leaves setting ancovaFileName to the
// caller. The state in out is replaced whatever the status.
AvaReadStatus readAvaBytes(const QByteArray& bytes, int expectedType, std::int64_t vertices, const ANCOVAState& block,
                           ANCOVAState& out, QString& why)
{
    // QBuffer wants a non-const array; the copy shares its data with the argument.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    out = block;
    removeAncovaBlock(out);
    BinaryReader in(&buffer);
    return readStream(in, copy.size(), expectedType, vertices, out, why);
}

// If the file cannot be opened, out is left alone; after that it is replaced by the cleared copy
// of block and filled as far as the reading gets.
AvaReadStatus readAvaFile(const QString& path, int expectedType, std::int64_t vertices, const ANCOVAState& block,
                          ANCOVAState& out, QString& why)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        why = QStringLiteral("ERROR: Unable to open ANCOVA file for reading!");
        return AvaReadStatus::CannotOpen;
    }
    out = block;
    removeAncovaBlock(out);
    BinaryReader in(&file);
    const AvaReadStatus status = readStream(in, file.size(), expectedType, vertices, out, why);
    // The path is recorded for a complete read only, so a failed one does not name a file it did
    // not load.
    if (status == AvaReadStatus::Read)
        out.ancovaFileName = path;
    return status;
}
