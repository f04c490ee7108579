/*
 * Tells map files apart and reads the native-resolution layouts into a map store. The probe looks
 * at the magic number, the file suffix and the version word, and its answer picks the reader and
 * the magic argument it is called with. Both readers fill a local store, test counts and grid
 * before allocating value blocks and move the store out on success. The writer produces version 6
 * with the magic number, in the field order that the version 2 to 6 reader follows.
 */
#include "maps/vmp_native_file.h"
#include "foundation/regular_file.h"
#include "maps/map_type.h"

#include "foundation/binary_stream.h"
#include "foundation/safe_write.h"
#include "maps/map_store_ops.h"
#include "maps/vmp_stream.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

constexpr int kMaxCoordinate = 65535;

// The value blocks of the maps from the reader's position; false when the file ends first.
bool readValueBlocks(BinaryReader& in, std::int64_t voxels, std::vector<VolumeMapNR>& maps)
{
    // Allocates every block before reading it, so callers first make sure that the file is long
    // enough for all of them.
    for (VolumeMapNR& m : maps) {
        m.cmpData.resize(size_t(voxels));
        in.readArray(m.cmpData.data(), voxels);
    }
    return in.ok();
}

qint32 readInt(BinaryReader& in)
{
    return readNumber<qint32>(in);
}

qint8 readByte(BinaryReader& in)
{
    return readNumber<qint8>(in);
}

qint64 remaining(const BinaryReader& in, qint64 size)
{
    return size - in.pos();
}

// Record of one map as the version stores it; missing fields keep m's defaults.
void readRecord(BinaryReader& in, int version, qint64 size, VolumeMapNR& m, QString& why)
{
    // Version 2 records consist of a name and two colours; versions 3 and 4 run from the type to
    // the opacity, and the statistics follow from version 5.
    if (version >= 3) {
        m.cmpMapType = readInt(in);
        in.read(m.cmpThreshMin);
        in.read(m.cmpThreshMax);
    }
    in.readZString(m.cmpMapName, 100);
    m.cmpColorPosMin = readMapColor(in);
    m.cmpColorPosMax = readMapColor(in);
    if (version < 3)
        return;
    m.cmpColorNegMin = readMapColor(in);
    m.cmpColorNegMax = readMapColor(in);
    m.cmpUseMapColors = readByte(in) != 0;
    if (version >= 6)
        in.readZString(m.cmpLUTFileName, 399);
    in.read(m.cmpOpacity);
    if (version < 5)
        return;
    if (m.cmpMapType == kMapTypeCrossCorrelation) {
        m.cmpNrOfLags = readInt(in);
        m.cmpLagMin = readInt(in);
        m.cmpLagMax = readInt(in);
        m.cmpCCOverlay = readInt(in);
    }
    m.cmpClusterSize = readInt(in);
    m.cmpClusterCheck = readByte(in) != 0;
    m.cmpIncludeValuesGreaterMax = readInt(in);
    m.cmpDF1 = readInt(in);
    m.cmpDF2 = readInt(in);
    // One byte in this layout, where the anatomical-resolution file spends four on the same
    // setting.
    m.cmpShowPosNeg = readByte(in);
    m.cmpFDRNrOfPValues = readInt(in);
    const qint32 levels = readInt(in);
    // After a failed read the level count means nothing, so it is not judged; the caller finds the
    // failure through in.ok().
    if (!in.ok())
        return;
    // A level is three floats, or 12 bytes: 5 levels need 60 bytes and a table of 15 values. A
    // count beyond the rest of the file is refused before the resize, and the text in why is what
    // tells the caller.
    if (levels < 0 || qint64(levels) * 12 > remaining(in, size)) {
        why = QStringLiteral("map \"%1\" announces %2 FDR levels").arg(m.cmpMapName).arg(levels);
        return;
    }
    m.cmpFDRNrOfLevels = levels;
    m.cmpFDRTable.resize(size_t(levels) * 3);
    in.readArray(m.cmpFDRTable.data(), qint64(levels) * 3);
    m.cmpFDRLevelIndex = readInt(in);
}

bool gridIsSound(const MapStoreNR& s)
{
    // Tested first because the resolution divides below.
    if (s.cmpResolution < 1 || s.cmpResolution > 64)
        return false;
    // At least one whole step must fit on each axis: 57 to 60 at resolution 3 gives 1 and passes,
    // 57 to 59 gives 0 and does not. An end before its start fails the same test.
    for (const auto& [a, b] : {std::pair{s.cmpXStart, s.cmpXEnd}, std::pair{s.cmpYStart, s.cmpYEnd},
                               std::pair{s.cmpZStart, s.cmpZEnd}})
        if (a < 0 || a > kMaxCoordinate || b < 0 || b > kMaxCoordinate || (b - a) / s.cmpResolution < 1)
            return false;
    return true;
}

}  // namespace

MapFileProbe probeMapFile(const QString& path)
{
    MapFileProbe probe;
    QFile file(path);
    if (!openRegularFile(file))
        return probe;
    BinaryReader in(&file);
    quint32 magic = 0;
    qint16 version = 0;
    // Needs four bytes; a shorter file simply goes on to the tests below.
    if (in.read(magic) && magic == kVmpMagic) {
        probe.kind = in.read(version) ? MapFileKind::NativeWithMagic : MapFileKind::Unreadable;
        probe.version = version;
        return probe;
    }
    // The suffix has to decide here, as both layouts without the magic number begin with an int16
    // version and a 2, for example, is valid in either.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("vmp")) {
        probe.kind = MapFileKind::AnatomicalLayout;
        return probe;
    }
    // Starts over with a new reader, as the first one may already have failed on a file shorter
    // than four bytes.
    BinaryReader again(&file);
    if (!file.seek(0) || !again.read(version))
        return probe;
    probe.version = version;
    // Just version 1 has a layout of its own. Other values are passed on unjudged, and
    // readVmpFileNR refuses those outside 2 to 6.
    probe.kind = version == 1 ? MapFileKind::ComponentsOld : MapFileKind::NativeWithoutMagic;
    return probe;
}

VmpReadStatus readVmpFileNR(const QString& path, bool magic, MapStoreNR& out, int& version, QString& why,
                            int* vmrDims)
{
    QFile file(path);
    const qint64 size = openMapFile(file, why);
    if (size < 0)
        return VmpReadStatus::CannotOpen;
    BinaryReader in(&file);
    // The caller states whether the magic number is there; with the wrong answer, the version
    // would be read from the wrong bytes.
    if (magic) {
        quint32 word = 0;
        if (!in.read(word) || word != kVmpMagic) {
            why = QStringLiteral("the file does not begin with the map magic number");
            return VmpReadStatus::Failed;
        }
    }
    qint16 v16 = 0;
    if (!in.read(v16)) {
        why = QStringLiteral("the file is too short for a map header");
        return VmpReadStatus::Failed;
    }
    // Handed out before it is judged, so the caller learns the number of an unsupported version
    // too.
    version = v16;
    if (version > 6 || version < 2) {
        why = QStringLiteral("version %1").arg(version);
        return VmpReadStatus::UnsupportedVersion;
    }
    MapStoreNR s;
    // How maps are displayed is not stored in the file, so these four settings are carried over
    // from the store about to be replaced.
    s.cmpInterpolate = out.cmpInterpolate;
    s.cmpShowPositive = out.cmpShowPositive;
    s.cmpShowNegative = out.cmpShowNegative;
    s.cmpAddMode = out.cmpAddMode;
    if (version >= 3)
        in.skip(2);   // the kind word
    // Declarators in one declaration are evaluated left to right, so the three counts are read in
    // file order.
    const qint32 n = readInt(in), T = readInt(in), P = readInt(in);
    // Before version 4 no ranges are stored; the shown parameters then run from 0 to P.
    qint32 ranges[4] = {0, P, 0, 0};
    if (version >= 4)
        for (qint32& r : ranges)
            r = readInt(in);
    for (int* v : {&s.cmpXStart, &s.cmpXEnd, &s.cmpYStart, &s.cmpYEnd, &s.cmpZStart, &s.cmpZEnd, &s.cmpResolution})
        *v = readInt(in);
    qint32 dims[3] = {};
    for (qint32& d : dims)
        in.read(d);   // anatomical dimensions when saved
    // Written before the remaining checks, so the dimensions can change even when the read fails
    // later. A null pointer skips them.
    if (vmrDims)
        std::copy(std::begin(dims), std::end(dims), vmrDims);
    QString links[3];
    for (QString& text : links)
        in.readZString(text, 260);
    if (!in.ok()) {
        why = QStringLiteral("the file is too short for a map header");
        return VmpReadStatus::Failed;
    }
    if (n == 0)
        return VmpReadStatus::NoMaps;
    // A record holds at least its name's zero byte and two colours.
    if (n < 0 || T < 0 || P < 0 || qint64(n) * 7 > size || qint64(P) > size) {
        why = QStringLiteral("the header's counts (%1 maps, %2 time points, %3 parameters) do not fit the file")
                  .arg(n).arg(T).arg(P);
        return VmpReadStatus::Failed;
    }
    if (!gridIsSound(s)) {
        why = QStringLiteral("the grid %1-%2, %3-%4, %5-%6 at resolution %7 holds no voxels")
                  .arg(s.cmpXStart).arg(s.cmpXEnd).arg(s.cmpYStart).arg(s.cmpYEnd).arg(s.cmpZStart).arg(s.cmpZEnd)
                  .arg(s.cmpResolution);
        return VmpReadStatus::Failed;
    }
    // Called for 0 maps, because the loop below appends each one with its defaults before its
    // record is read.
    allocateCMPsMemory1(s, 0, T, P);
    s.cmpNrOfMaps = n;
    s.cmpShownMaps.assign(size_t(n), 0);
    s.cmpShowParamsFrom = ranges[0];
    s.cmpShowParamsTo = ranges[1];
    s.cmpFingerprintParamsFrom = ranges[2];
    s.cmpFingerprintParamsTo = ranges[3];
    s.cmpVTCFileName = links[0];
    s.cmpProtocolFileName = links[1];
    s.cmpVOIFileName = links[2];
    s.CMPs.reserve(size_t(n));
    // A text in why stops the loop, so it has to be empty on arrival. This is how a bad level
    // count in one record ends the whole read.
    for (int m = 0; m < n && in.ok() && why.isEmpty(); ++m) {
        s.CMPs.push_back(newVolumeMapNR(m));
        readRecord(in, version, size, s.CMPs.back(), why);
    }
    if (!why.isEmpty())
        return VmpReadStatus::Failed;
    const std::int64_t voxels = cmpGridVoxels(s);
    // Time courses, parameter values and values, all floats; the parameter names come on top.
    if (!in.ok() || remaining(in, size) < (std::int64_t(T) + P + voxels) * 4 * n) {
        why = QStringLiteral("the file is shorter than its %1 maps").arg(n);
        return VmpReadStatus::Failed;
    }
    if (T > 0)
        for (VolumeMapNR& m : s.CMPs) {
            m.cmpTimeCourses.resize(size_t(T));
            in.readArray(m.cmpTimeCourses.data(), T);
        }
    if (P > 0) {
        // The names stand once, ahead of the parameter values of all maps, since the maps share
        // them.
        s.cmpComponentParamNames.clear();
        for (int j = 0; j < P; ++j) {
            QString name;
            in.readZString(name, 50);
            s.cmpComponentParamNames << name;
        }
        for (VolumeMapNR& m : s.CMPs) {
            m.cmpComponentParams.resize(size_t(P));
            in.readArray(m.cmpComponentParams.data(), P);
        }
    }
    // Names vary in length and have used up an unknown part of the rest, so the value blocks are
    // measured again before they are allocated.
    if (!in.ok() || remaining(in, size) < voxels * 4 * n) {
        why = QStringLiteral("the file is shorter than its %1 maps").arg(n);
        return VmpReadStatus::Failed;
    }
    if (!readValueBlocks(in, voxels, s.CMPs)) {
        why = QStringLiteral("the file is shorter than its maps");
        return VmpReadStatus::Failed;
    }
    out = std::move(s);
    return VmpReadStatus::Read;
}

bool writeVmpFileVersion6(const QString& path, const MapStoreNR& s, int vmrDimX, int vmrDimY, int vmrDimZ,
                          QString& why)
{
    const std::int64_t voxels = cmpGridVoxels(s);
    const int n = s.cmpNrOfMaps;
    // Maps and names are indexed up to these counts below, so both lists must reach that far.
    if (n > int(s.CMPs.size()) || s.cmpNrOfComponentParams > s.cmpComponentParamNames.size()) {
        why = QStringLiteral("the map store is incomplete");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const VolumeMapNR& m = s.CMPs[size_t(i)];
        // Values must match the grid exactly, as the reader computes their number from it. Time
        // courses and parameters may be longer, because just the counted part is written; shorter
        // ones would be read past their end.
        if (std::int64_t(m.cmpData.size()) != voxels ||
            std::int64_t(m.cmpTimeCourses.size()) < s.cmpNrOfTimePoints ||
            std::int64_t(m.cmpComponentParams.size()) < s.cmpNrOfComponentParams) {
            why = QStringLiteral("map \"%1\" does not fill its grid").arg(m.cmpMapName);
            return false;
        }
    }
    return saveFileSafely(
        path,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            out.write(quint32(kVmpMagic));
            out.write(qint16(6));
            // The kind word, which the reader skips.
            out.write(qint16(1));
            // The counts, the four ranges, the grid and the anatomical dimensions, in the order
            // the reader takes them; moving one here means moving it there.
            for (int v : {n, s.cmpNrOfTimePoints, s.cmpNrOfComponentParams, s.cmpShowParamsFrom, s.cmpShowParamsTo,
                          s.cmpFingerprintParamsFrom, s.cmpFingerprintParamsTo, s.cmpXStart, s.cmpXEnd, s.cmpYStart,
                          s.cmpYEnd, s.cmpZStart, s.cmpZEnd, s.cmpResolution, vmrDimX, vmrDimY, vmrDimZ})
                out.write(qint32(v));
            for (const QString& text : {s.cmpVTCFileName, s.cmpProtocolFileName, s.cmpVOIFileName})
                out.writeZString(text.left(260));
            for (int i = 0; i < n; ++i) {
                const VolumeMapNR& m = s.CMPs[size_t(i)];
                out.write(qint32(m.cmpMapType));
                out.write(m.cmpThreshMin);
                out.write(m.cmpThreshMax);
                out.writeZString(m.cmpMapName.left(100));
                for (const MapColor& c : {m.cmpColorPosMin, m.cmpColorPosMax, m.cmpColorNegMin, m.cmpColorNegMax})
                    writeMapColor(out, c);
                out.write(qint8(m.cmpUseMapColors ? 1 : 0));
                out.writeZString(m.cmpLUTFileName.left(399));
                out.write(m.cmpOpacity);
                if (m.cmpMapType == kMapTypeCrossCorrelation)
                    for (int v : {m.cmpNrOfLags, m.cmpLagMin, m.cmpLagMax, m.cmpCCOverlay})
                        out.write(qint32(v));
                out.write(qint32(m.cmpClusterSize));
                out.write(qint8(m.cmpClusterCheck ? 1 : 0));
                out.write(qint32(m.cmpIncludeValuesGreaterMax));
                out.write(qint32(m.cmpDF1));
                out.write(qint32(m.cmpDF2));
                out.write(qint8(m.cmpShowPosNeg));
                out.write(qint32(m.cmpFDRNrOfPValues));
                // Counted from the table itself, so the number always matches the floats that
                // follow. An incomplete last level is dropped: 14 values give 4 levels and 12
                // floats.
                const int levels = int(m.cmpFDRTable.size() / 3);
                out.write(qint32(levels));
                out.writeArray(m.cmpFDRTable.data(), qint64(levels) * 3);
                out.write(qint32(m.cmpFDRLevelIndex));
            }
            // From here on the file is ordered by kind of data, not by map: all time courses, then
            // names and parameters, then all values.
            for (int i = 0; i < n && s.cmpNrOfTimePoints > 0; ++i)
                out.writeArray(s.CMPs[size_t(i)].cmpTimeCourses.data(), s.cmpNrOfTimePoints);
            if (s.cmpNrOfComponentParams > 0) {
                for (int j = 0; j < s.cmpNrOfComponentParams; ++j)
                    out.writeZString(s.cmpComponentParamNames[j].left(50));
                for (int i = 0; i < n; ++i)
                    out.writeArray(s.CMPs[size_t(i)].cmpComponentParams.data(), s.cmpNrOfComponentParams);
            }
            for (int i = 0; i < n; ++i)
                out.writeArray(s.CMPs[size_t(i)].cmpData.data(), voxels);
            if (!out.ok())
                w = device.errorString();
            return out.ok();
        },
        why);
}

// Reads the old component layout, which has its own header, a list of studies and two volumes
// ahead of the component values. The version is recorded but not tested, so the caller should have
// probed the file first.
VmpReadStatus readIcaOldFile(const QString& path, IcaOldFileRecord& out, QString& why)
{
    QFile file(path);
    const qint64 size = openMapFile(file, why);
    if (size < 0)
        return VmpReadStatus::CannotOpen;
    BinaryReader in(&file);
    IcaOldFileRecord rec;
    MapStoreNR& s = rec.store;
    qint16 version = 0;
    in.read(version);
    const qint32 A = readInt(in), n = readInt(in), S = readInt(in);
    rec.separatePredictors = readByte(in);
    // Read and dropped, to keep the position right for the grid.
    readByte(in);
    qint16 grid[7] = {};
    for (qint16& v : grid)
        in.read(v);
    if (!in.ok()) {
        why = QStringLiteral("the file is too short for a component header");
        return VmpReadStatus::Failed;
    }
    // The grid is seven 16-bit numbers here with the resolution in front, whereas the later layout
    // stores 32-bit ones and puts it last.
    s.cmpResolution = grid[0];
    s.cmpXStart = grid[1], s.cmpXEnd = grid[2], s.cmpYStart = grid[3], s.cmpYEnd = grid[4];
    s.cmpZStart = grid[5], s.cmpZEnd = grid[6];
    // A component takes at least 13 bytes (a zero byte and three 32-bit colour parts) and a study
    // at least 6 (a 32-bit count and two zero bytes). Zero components count as a failure here, not
    // as NoMaps.
    if (n <= 0 || A < 0 || S < 0 || qint64(n) * 13 > size || qint64(S) * 6 > size || !gridIsSound(s)) {
        why = QStringLiteral("the header's counts or grid do not fit the file");
        return VmpReadStatus::Failed;
    }
    rec.nrOfStudies = S;
    for (int i = 0; i < S && in.ok(); ++i) {
        rec.studyNrOfTimePoints.push_back(readInt(in));
        QString functional, design;
        in.readZString(functional, 1024);
        in.readZString(design, 1024);
        // Backslash separators become slashes, the form Qt uses on every platform.
        rec.studyFunctionalFiles << functional.replace(QLatin1Char('\\'), QLatin1Char('/'));
        rec.studyDesignFiles << design.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    // Made for all n components at once, unlike in the later layout, as the loop below fills
    // existing maps.
    allocateCMPsMemory1(s, n, 0, 0);
    s.cmpFileVersion = version;
    for (VolumeMapNR& m : s.CMPs) {
        in.readZString(m.cmpMapName, 100);
        const qint32 r = readInt(in), g = readInt(in), b = readInt(in);
        // The file has one colour per component; the lower end is derived by halving each part, so
        // 200, 100, 51 gives 100, 50, 25.
        m.cmpColorPosMax = {quint8(r), quint8(g), quint8(b)};
        m.cmpColorPosMin = {quint8(r / 2), quint8(g / 2), quint8(b / 2)};
    }
    const std::int64_t voxels = cmpGridVoxels(s);
    // Covers the part that is skipped as well as the values: A = 10, 3 components and 1000 voxels
    // need (30 + 5000) * 4 = 20120 bytes.
    if (!in.ok() || size - in.pos() < (std::int64_t(A) * n + voxels * (std::int64_t(n) + 2)) * 4) {
        why = QStringLiteral("the file is shorter than its %1 components").arg(n);
        return VmpReadStatus::Failed;
    }
    // The size test above keeps this jump inside the file.
    in.seek(in.pos() + (std::int64_t(A) * n + voxels * 2) * 4);   // mixing matrix and two volumes
    if (!readValueBlocks(in, voxels, s.CMPs)) {
        why = QStringLiteral("the file is shorter than its components");
        return VmpReadStatus::Failed;
    }
    out = std::move(rec);
    return VmpReadStatus::Read;
}
