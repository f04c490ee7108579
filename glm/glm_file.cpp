/*
 * Converts a GLM results file to a GlmFileRecord and back. Reading is one forward pass: the
 * version, type and RFX flag come first and decide which later fields exist, so the order of the
 * reads is the format itself. The counts read from the header then size the study and predictor
 * records, the design and the maps, with nrOfMaps() and nrOfElements() giving the size of the map
 * block. The caller's record is replaced only after the whole pass has succeeded. Writing first
 * compares the record's sizes with its arrays, then emits the fields in the order in which the
 * reader takes them.
 */
#include "glm/glm_file.h"
#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"

#include <QFile>

#include <algorithm>

namespace {

const char* const kShort = "ERROR: The GLM file ends before the data its header announces.";

// The block after the maps that names the referenced VTCs of a GLM across them.
constexpr char kReferencesTag[8] = {'C', 'X', 'Z', 'N', 'R', 'V', 'T', 'C'};
constexpr qint16 kReferencesVersion = 1;

// The tagged block, when the file holds one after the maps; false with why
// when it is there but cut short or damaged.
bool readReferencedVtcs(BinaryReader& in, qint64 size, std::vector<ReferencedVtcStamp>& out, QString& why)
{
    // Cleared first, so that a file without the block returns true with an empty list.
    out.clear();
    // Fewer than eight bytes can not hold the tag, so such a rest is ignored rather than reported.
    if (size - in.pos() < qint64(sizeof kReferencesTag))
        return true;
    char tag[sizeof kReferencesTag] = {};
    if (!in.readRaw(tag, qint64(sizeof tag)) || !std::equal(tag, tag + sizeof tag, kReferencesTag))
        return true;   // not the block: nothing this reader knows follows the maps
    // Set ahead of the parsing so that each early return below carries it; cleared again at the
    // end on success.
    why = QStringLiteral("ERROR: The GLM file's list of referenced VTCs is cut short or damaged.");
    qint16 version = 0;
    qint32 count = 0;
    // An entry takes at least 21 bytes: the zero byte of an empty name, then 4 + 4 + 8 + 4 for
    // header size, volumes, data bytes and CRC. With 100 bytes left, a count of 5 (105 bytes) is
    // refused before the loop starts.
    if (!in.read(version) || version != kReferencesVersion || !in.read(count) || count < 1 ||
        qint64(count) * 21 > size - in.pos())
        return false;
    for (int i = 0; i < count; ++i) {
        ReferencedVtcStamp stamp;
        qint32 header = 0, volumes = 0;
        qint64 bytes = 0;
        quint32 crc = 0;
        // One bad entry rejects the whole list. Entries read before it stay in out, but
        // readGlmFile then drops the record that holds them.
        if (!in.readZString(stamp.file) || !in.read(header) || !in.read(volumes) || !in.read(bytes) ||
            !in.read(crc) || stamp.file.isEmpty() || header < 0 || volumes < 1 || bytes < 0)
            return false;
        stamp.file = QString::fromUtf8(stamp.file.toLatin1());   // the path's UTF-8 bytes
        stamp.headerSize = header, stamp.nrOfVolumes = volumes, stamp.dataBytes = bytes, stamp.crc = crc;
        out.push_back(stamp);
    }
    why.clear();
    return true;
}

// Reads n values when they fit into the bytes left.
template <class Vector>
bool readBlock(BinaryReader& in, qint64 size, Vector& out, long long n)
{
    using T = typename Vector::value_type;
    // Dividing the bytes left avoids overflow in n * sizeof(T). With 100 bytes left, at most 25
    // floats pass.
    if (n < 0 || n > (size - in.pos()) / qint64(sizeof(T)))
        return false;
    out.resize(size_t(n));
    // A count of zero succeeds without touching the stream.
    return n == 0 || in.readArray(out.data(), n);
}

}  // namespace

QString glmTypeName(int storedType)
{
    // Type 1 and any value not listed fall to the default name.
    switch (storedType) {
    case 0:
        return QStringLiteral("FMR-STC GLM");
    case 2:
        return QStringLiteral("SRF-MTC GLM");
    default:
        return QStringLiteral("VMR-VTC GLM");
    }
}

long long GlmFileRecord::nrOfMaps() const
{
    // One map per subject and subject predictor, plus one: 10 subjects with 3 predictors give 31.
    if (rfx)
        return (long long)nrOfSubjects * nrOfSubjectPredictors + 1;
    if (version == 1)
        return (long long)nrOfPredictors + 2;
    // Matches the maps fitGlmElement writes: R, total sum of squares, P betas, P values of X'y and
    // the mean, plus the lag-one correlation when serial correlation is corrected. Five predictors
    // give 13 or 14.
    return 2LL * nrOfPredictors + (serialCorrelation ? 4 : 3);
}

long long GlmFileRecord::nrOfElements() const
{
    switch (type) {
    case 0:
        return (long long)columns * rows * slices;
    case 2:
        return nrOfVertices;
    default:
        // Keeps the divisions below from dividing by zero; such a box counts as empty.
        if (box.Resolution < 1)
            return 0;
        // Each axis is divided on its own and rounded down: an extent of 100 at resolution 3 gives
        // 33 elements. The end coordinate is exclusive.
        return (long long)((box.XEnd - box.XStart) / box.Resolution) * ((box.YEnd - box.YStart) / box.Resolution) *
               ((box.ZEnd - box.ZStart) / box.Resolution);
    }
}

bool readGlmFile(const QString& path, GlmFileRecord& out, QString& why)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        why = QStringLiteral("ERROR: Unable to open GLM file for reading!");
        return false;
    }
    const qint64 size = file.size();
    BinaryReader in(&file);
    GlmFileRecord r;
    qint16 version = 0;
    in.read(version);
    r.version = version;
    // The value checks from here on test ok() first, so a stream that ended early is not blamed on
    // a wrong value. It passes through to the check before the study loop, which reports the short
    // file.
    if (in.ok() && (version < 1 || version > 4)) {
        why = QStringLiteral("ERROR: Unsupported GLM file version %1.").arg(version);
        return false;
    }
    // These starting values stand in for fields that older versions lack: version 1 has no type
    // byte and so is read as type 1, VMR-VTC.
    qint8 type = 1, rfx = 0, separate = 0, transformation = 0, serial = 0, mask = 0;
    if (version >= 2)
        in.read(type);
    // Version 2 has no RFX byte but marks random effects in the type: 11 becomes RFX with type 1,
    // 12 RFX with type 2. This must come before the range check on the type, which would refuse
    // both.
    if (version == 2 && (type == 11 || type == 12)) {
        rfx = 1;
        type = qint8(type - 10);
    }
    if (version >= 3)
        in.read(rfx);
    if (in.ok() && (type < 0 || type > 2)) {
        why = QStringLiteral("ERROR: Unknown GLM data type %1.").arg(type);
        return false;
    }
    r.type = type;
    r.rfx = rfx != 0;
    qint32 v32 = 0;
    // Reads a fixed 32-bit value and stores it as int. The field counts only while in.ok() still
    // holds.
    auto read32 = [&](int& field) {
        in.read(v32);
        field = v32;
    };
    if (r.rfx) {
        read32(r.nrOfSubjects);
        read32(r.nrOfSubjectPredictors);
    }
    read32(r.nrOfTimePoints);
    read32(r.nrOfPredictors);
    if (version >= 4)
        read32(r.nrOfConfounds);
    read32(r.nrOfStudies);
    if (version < 4)
        r.nrOfConfounds = r.rfx ? r.nrOfSubjects : r.nrOfStudies;
    const QString bad = QStringLiteral("ERROR: The GLM file holds sizes that can not be (%1).");
    // Every study and predictor record takes more than one byte, so a count above the file size is
    // impossible. Time points have no such limit here; they are bounded by the design block or by
    // the studies further down.
    if (in.ok() && (r.nrOfSubjects < 0 || r.nrOfSubjectPredictors < 0 || r.nrOfTimePoints < 0 ||
                    r.nrOfPredictors < 0 || r.nrOfStudies < 0 || r.nrOfStudies > size || r.nrOfPredictors > size)) {
        why = bad.arg(QStringLiteral("negative or larger than the file"));
        return false;
    }
    // Time points live in the design, a column per predictor: without one no block holds them.
    if (in.ok() && r.nrOfPredictors == 0 && r.nrOfTimePoints > 0) {
        why = QStringLiteral("ERROR: The GLM file gives %1 time points but no predictor.").arg(r.nrOfTimePoints);
        return false;
    }
    if (version >= 4 && r.nrOfStudies > 1) {
        int count = 0;
        read32(count);
        // Zero is valid and means that no confounds per study are stored; any other count must
        // equal the number of studies.
        if (in.ok() && count != 0 && count != r.nrOfStudies) {
            why = bad.arg(QStringLiteral("confounds of %1 studies in a GLM of %2").arg(count).arg(r.nrOfStudies));
            return false;
        }
        if (in.ok() && !readBlock(in, size, r.confoundsPerStudy, count)) {
            why = QString::fromLatin1(kShort);
            return false;
        }
    }
    qint16 resolution = 0;
    in.read(separate);
    in.read(transformation);
    in.read(resolution);
    r.separatePredictors = separate;
    r.transformation = transformation;
    r.resolution = resolution;
    if (version >= 2) {
        in.read(serial);
        in.read(r.meanAR1Before);
        in.read(r.meanAR1After);
    }
    r.serialCorrelation = serial != 0;
    if (version == 1 || r.type == 1) {
        qint16 b[6] = {};
        for (qint16& v : b)
            in.read(v);
        r.box = VolumeBox{b[0], b[1], b[2], b[3], b[4], b[5], r.resolution};
        // An end equal to its start is accepted and gives a box without elements. A resolution
        // below 1 is refused because nrOfElements() divides by it.
        if (in.ok() && (r.resolution < 1 || b[1] < b[0] || b[3] < b[2] || b[5] < b[4])) {
            why = bad.arg(QStringLiteral("a box of resolution %1").arg(r.resolution));
            return false;
        }
    } else if (r.type == 0) {
        qint16 c = 0, rw = 0, s = 0;
        in.read(c);
        in.read(rw);
        in.read(s);
        r.columns = c, r.rows = rw, r.slices = s;
        if (in.ok() && (c < 0 || rw < 0 || s < 0)) {
            why = bad.arg(QStringLiteral("negative dimensions"));
            return false;
        }
    } else {
        read32(r.nrOfVertices);
        if (in.ok() && r.nrOfVertices < 0) {
            why = bad.arg(QStringLiteral("a negative vertex count"));
            return false;
        }
    }
    // Version 1 stores no mask fields: the record then keeps its defaults, no mask and -1 voxels.
    if (version >= 2) {
        in.read(mask);
        read32(r.nrOfMaskVoxels);
        in.readZString(r.maskFile);
        convertWinDirSlashes2UnixSlashes(r.maskFile);
    }
    r.maskUsed = mask != 0;
    // Each study record takes at least 6 bytes, each predictor record 14.
    if (!in.ok() || qint64(r.nrOfStudies) * 6 > size - in.pos()) {
        why = QString::fromLatin1(kShort);
        return false;
    }
    // The minimum of 6 bytes is the 4-byte time point count plus the zero bytes of two empty
    // names. Surface studies from version 3 on hold a third name between those two.
    for (int i = 0; i < r.nrOfStudies && in.ok(); ++i) {
        int points = 0;
        QString functional, ssm, design;
        read32(points);
        in.readZString(functional);
        if (r.type == 2 && version >= 3)
            in.readZString(ssm);
        in.readZString(design);
        for (QString* p : {&functional, &ssm, &design})
            convertWinDirSlashes2UnixSlashes(*p);
        r.studyTimePoints.push_back(points);
        r.functionalFiles.append(functional);
        if (r.type == 2 && version >= 3)
            r.ssmFiles.append(ssm);
        r.designFiles.append(design);
    }
    // The 14 bytes are two empty names of one zero byte each and three 4-byte colour values.
    if (!in.ok() || qint64(r.nrOfPredictors) * 14 > size - in.pos()) {
        why = QString::fromLatin1(kShort);
        return false;
    }
    for (int p = 0; p < r.nrOfPredictors && in.ok(); ++p) {
        QString label, name;
        qint32 red = 0, green = 0, blue = 0;
        in.readZString(label);
        in.readZString(name);
        in.read(red);
        in.read(green);
        in.read(blue);
        r.labels.append(label);
        r.names.append(name);
        r.red.push_back(red);
        r.green.push_back(green);
        r.blue.push_back(blue);
    }
    // Without a design matrix (random effects, or no predictors) no block of
    // the file holds the time points: they can be no more than the studies have.
    if (in.ok() && (r.rfx || r.nrOfPredictors == 0)) {
        // Negative counts of a study add nothing: studies of 100 and -5 points hold 100, so a
        // header that gives 120 time points is refused.
        long long studied = 0;
        for (int points : r.studyTimePoints)
            studied += std::max(points, 0);
        if (r.nrOfTimePoints > studied) {
            why = QStringLiteral("ERROR: The GLM file gives %1 time points, more than its %2 studies hold (%3).")
                      .arg(r.nrOfTimePoints)
                      .arg(r.nrOfStudies)
                      .arg(studied);
            return false;
        }
    }
    bool ok = in.ok();
    // RFX files have neither design nor inverse; their maps follow the predictor records directly.
    if (ok && !r.rfx) {
        ok = readBlock(in, size, r.design, (long long)r.nrOfTimePoints * r.nrOfPredictors);
        if (ok && version >= 2)
            ok = readBlock(in, size, r.xtxInverse, (long long)r.nrOfPredictors * r.nrOfPredictors);
    }
    if (!ok) {
        why = QString::fromLatin1(kShort);
        return false;
    }
    if (r.nrOfMaps() < 1) {
        why = bad.arg(QStringLiteral("no maps"));
        return false;
    }
    // Checked by division, so that the product of the two counts cannot overflow.
    const long long elements = r.nrOfElements();
    if (elements > 0 && r.nrOfMaps() > (size - in.pos()) / 4 / elements) {
        why = QString::fromLatin1(kShort);
        return false;
    }
    // This product can not overflow, since the check above holds it to a quarter of the bytes
    // left. With zero elements the maps are simply empty.
    const long long maps = r.nrOfMaps() * elements;
    if (!readBlock(in, size, r.maps, maps)) {
        why = QString::fromLatin1(kShort);
        return false;
    }
    // RFX files are not searched for the tagged block, and writeGlmFile writes none for them.
    if (!r.rfx && !readReferencedVtcs(in, size, r.referencedVtcs, why))
        return false;
    // The first write to out: each failure above leaves the caller's record as it was.
    out = std::move(r);
    return true;
}

bool writeGlmFile(const QString& path, const GlmFileRecord& glm, QString& why, bool* opened)
{
    // Stays false when the record is refused for its sizes, too, since only the writing callback
    // sets it to true.
    if (opened)
        *opened = false;
    // Written as version 4, whatever version the record was read from.
    const long long mapCount = glm.rfx ? (long long)glm.nrOfSubjects * glm.nrOfSubjectPredictors + 1
                                       : 2LL * glm.nrOfPredictors + (glm.serialCorrelation ? 4 : 3);
    const long long maps = mapCount * glm.nrOfElements();
    // Only the arrays that must match exactly, the names and the functional files are checked.
    // Labels, colours, time points per study and the other file names may be short, as the loops
    // below fill in zeros or empty strings.
    if (mapCount < 1 || maps != (long long)glm.maps.size() ||
        (!glm.rfx && (glm.design.size() != size_t(glm.nrOfTimePoints) * size_t(glm.nrOfPredictors) ||
                      glm.xtxInverse.size() != size_t(glm.nrOfPredictors) * size_t(glm.nrOfPredictors))) ||
        glm.names.size() < glm.nrOfPredictors || glm.functionalFiles.size() < glm.nrOfStudies) {
        why = QStringLiteral("the GLM's maps, design or lists do not agree with its sizes");
        return false;
    }
    return saveFileByRename(path, [&](QIODevice& device, QString& w) {
        if (opened)
            *opened = true;
        BinaryWriter out(&device);
        out.write(qint16(4));
        out.write(qint8(glm.type));
        out.write(qint8(glm.rfx ? 1 : 0));
        if (glm.rfx) {
            out.write(qint32(glm.nrOfSubjects));
            out.write(qint32(glm.nrOfSubjectPredictors));
        }
        out.write(qint32(glm.nrOfTimePoints));
        out.write(qint32(glm.nrOfPredictors));
        out.write(qint32(glm.nrOfConfounds));
        out.write(qint32(glm.nrOfStudies));
        if (glm.nrOfStudies > 1) {
            // An incomplete list is written as count 0, which the reader takes as no list, never
            // as a partial one. The count itself is written only for more than one study, the
            // condition under which the reader expects it.
            const bool all = int(glm.confoundsPerStudy.size()) == glm.nrOfStudies;
            out.write(qint32(all ? glm.nrOfStudies : 0));
            if (all)
                for (int c : glm.confoundsPerStudy)
                    out.write(qint32(c));
        }
        out.write(qint8(glm.separatePredictors));
        out.write(qint8(glm.transformation));
        out.write(qint16(glm.resolution));
        out.write(qint8(glm.serialCorrelation ? 1 : 0));
        out.write(glm.meanAR1Before);
        out.write(glm.meanAR1After);
        if (glm.type == 0) {
            for (int v : {glm.columns, glm.rows, glm.slices})
                out.write(qint16(v));
        } else if (glm.type == 2) {
            out.write(qint32(glm.nrOfVertices));
        } else {
            // Start and end alternate per axis, the order in which the reader fills the box.
            for (int v : {glm.box.XStart, glm.box.XEnd, glm.box.YStart, glm.box.YEnd, glm.box.ZStart, glm.box.ZEnd})
                out.write(qint16(v));
        }
        out.write(qint8(glm.maskUsed ? 1 : 0));
        out.write(qint32(glm.nrOfMaskVoxels));
        out.writeZString(glm.maskFile);
        for (int i = 0; i < glm.nrOfStudies; ++i) {
            // QStringList::value gives an empty string beyond the end of a list, so a missing name
            // still writes its zero byte and the record keeps its shape.
            out.write(qint32(size_t(i) < glm.studyTimePoints.size() ? glm.studyTimePoints[size_t(i)] : 0));
            out.writeZString(glm.functionalFiles.value(i));
            // Written even when empty, since the reader expects this name in each type 2 study and
            // would otherwise take the design file for it.
            if (glm.type == 2)
                out.writeZString(glm.ssmFiles.value(i));
            out.writeZString(glm.designFiles.value(i));
        }
        for (int p = 0; p < glm.nrOfPredictors; ++p) {
            out.writeZString(glm.labels.value(p));
            out.writeZString(glm.names.value(p));
            for (const std::vector<int>* c : {&glm.red, &glm.green, &glm.blue})
                out.write(qint32(size_t(p) < c->size() ? (*c)[size_t(p)] : 0));
        }
        if (!glm.rfx) {
            out.writeArray(glm.design.data(), qint64(glm.design.size()));
            out.writeArray(glm.xtxInverse.data(), qint64(glm.xtxInverse.size()));
        }
        out.writeArray(glm.maps.data(), qint64(glm.maps.size()));
        // An empty list writes no tag at all, because readReferencedVtcs refuses a count below 1.
        if (!glm.rfx && !glm.referencedVtcs.empty()) {
            out.writeRaw(kReferencesTag, qint64(sizeof kReferencesTag));
            out.write(kReferencesVersion);
            out.write(qint32(glm.referencedVtcs.size()));
            for (const ReferencedVtcStamp& stamp : glm.referencedVtcs) {
                const QByteArray path = stamp.file.toUtf8();
                // QByteArray keeps a terminating zero after its data, so one byte beyond size()
                // may be read.
                out.writeRaw(path.constData(), path.size() + 1);   // with its zero byte
                out.write(qint32(stamp.headerSize));
                out.write(qint32(stamp.nrOfVolumes));
                out.write(qint64(stamp.dataBytes));
                out.write(quint32(stamp.crc));
            }
        }
        if (!out.ok())
            w = QStringLiteral("the GLM file could not be written");
        return out.ok();
    }, why);
}
