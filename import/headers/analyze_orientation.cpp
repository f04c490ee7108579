/*
 * Finds out where the voxels of an ANALYZE or NIfTI-1 pair lie in space, as a 3 x 4 affine stored
 * row by row for voxel indices from 0. analyzePairPlace is the entry that decides: it takes a
 * NIfTI header's own form first, then a ".mat" file beside the pair, then the plain header axes.
 * The ".mat" path runs from readMatlabMatrices, which turns level 4 or level 5 bytes into named
 * matrices of doubles, through spmOrientationFromBytes, which picks one by name, to affineOf,
 * which checks and converts it. Throughout, an empty result with an empty why means "nothing
 * there", while a filled why means "there but unusable", so callers test both.
 */
#include "import/headers/analyze_orientation.h"

#include "foundation/path_helpers.h"
#include "foundation/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Bytes = const unsigned char*;

quint32 word32(Bytes p, bool big)
{
    return big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}

// One stored number as a double; `kind` a level 5 data type.
double storedNumber(Bytes p, int kind, bool big)
{
    // The argument only carries the type to read. The bytes are copied with memcpy because a
    // stored value may start at an address unfit for its type, and they are reversed when the
    // file's byte order differs from the machine's.
    const auto as = [&](auto v) {
        using T = decltype(v);
        std::memcpy(&v, p, sizeof(T));
        if (big != (Q_BYTE_ORDER == Q_BIG_ENDIAN)) {
            unsigned char b[sizeof(T)];
            std::memcpy(b, &v, sizeof(T));
            std::reverse(b, b + sizeof(T));
            std::memcpy(&v, b, sizeof(T));
        }
        return double(v);
    };
    switch (kind) {
    case 1: return as(qint8{});
    case 2: return as(quint8{});
    case 3: return as(qint16{});
    case 4: return as(quint16{});
    case 5: return as(qint32{});
    case 6: return as(quint32{});
    case 7: return as(float{});
    case 9: return as(double{});
    // A double holds whole numbers exactly only up to 2^53, so larger 64-bit values are rounded.
    case 12: return double(as(qint64{}));
    case 13: return double(as(quint64{}));
    default: return 0.0;
    }
}

// Zero marks a kind that storedNumber cannot read. Both switches must list the same kinds:
// readLevel5Matrix relies on the zero to refuse a type before reading its values.
int storedNumberBytes(int kind)
{
    switch (kind) {
    case 1: case 2: return 1;
    case 3: case 4: return 2;
    case 5: case 6: case 7: return 4;
    case 9: case 12: case 13: return 8;
    default: return 0;
    }
}

QString quoted(const QByteArray& name)
{
    return QStringLiteral("\"%1\"").arg(QString::fromLatin1(name));
}

// Level 4: a 20-byte header per matrix (type, rows, columns, imaginary
// flag, name length), the name, the values column after column.
bool readLevel4(const QByteArray& bytes, std::vector<MatlabMatrix>& out, QString& why)
{
    const auto* d = reinterpret_cast<Bytes>(bytes.constData());
    const qint64 size = bytes.size();
    for (qint64 at = 0; at < size;) {
        if (size - at < 20) {
            why = QStringLiteral("it ends inside a matrix header");
            return false;
        }
        quint32 type = word32(d + at, false);
        bool big = false;
        // The type word shows its own byte order. Little-endian files have values below 1000 here;
        // a big-endian one has 1000 added, so its double matrix starts 00 00 03 E8, which is huge
        // read little-endian and exactly 1000 read big-endian.
        if (type >= 1000) {
            type = word32(d + at, true);
            big = true;
            if (type < 1000 || type >= 2000) {
                why = QStringLiteral("it is no MATLAB file of level 4 or 5");
                return false;
            }
        }
        // The type is read digit by digit: 1010 gives order 0, precision 1 (single in kKind) and
        // form 0, a full numeric matrix.
        const int order = int(type % 1000 / 100), precision = int(type % 100 / 10), form = int(type % 10);
        static constexpr int kKind[6] = {9, 7, 5, 3, 4, 2};   // double, single, int32, int16, uint16, uint8
        // Through qint32, so that a size with its top bit set turns negative and is refused below.
        const qint64 rows = qint32(word32(d + at + 4, big)), columns = qint32(word32(d + at + 8, big));
        const qint64 imaginary = qint32(word32(d + at + 12, big)), nameLength = qint32(word32(d + at + 16, big));
        if (order != 0 || precision > 5 || form > 2 || rows < 0 || columns < 0 || (imaginary != 0 && imaginary != 1) ||
            nameLength < 1 || nameLength > 4096) {
            why = QStringLiteral("a matrix header at byte %1 is broken").arg(at);
            return false;
        }
        const qint64 data = at + 20 + nameLength;
        // The name is read before the matrix is known to fit, so its length is limited to the
        // bytes that are left. It also ends at its first zero byte.
        const QByteArray name(reinterpret_cast<const char*>(d + at + 20),
                              qsizetype(qstrnlen(reinterpret_cast<const char*>(d + at + 20),
                                                 uint(std::min(nameLength, size - at - 20)))));
        const int kind = kKind[precision];
        const qint64 count = rows * columns;   // below 2^62: each below 2^31
        // The order of the tests matters: data > size keeps size - data from going negative, and
        // count > size - data bounds count before it is multiplied by up to 16 bytes per value. A
        // 4 x 4 matrix of doubles with a 4-byte name has its data at 24 and ends at 152.
        if (data > size || count > size - data || count * (imaginary + 1) * storedNumberBytes(kind) > size - data) {
            why = QStringLiteral("it ends inside its matrix %1").arg(quoted(name));
            return false;
        }
        if (form == 0) {
            MatlabMatrix m;
            m.name = name;
            m.dims = {rows, columns};
            m.complex = imaginary != 0;
            m.values.resize(size_t(count));
            // Only the real part is kept. An imaginary part follows it in the file and is stepped
            // over when at moves on.
            for (qint64 k = 0; k < count; ++k)
                m.values[size_t(k)] = storedNumber(d + data + k * storedNumberBytes(kind), kind, big);
            out.push_back(std::move(m));
        }
        // Forms 1 and 2 are stepped over here without being stored. As the header and name take at
        // least 21 bytes, each round moves forward and the loop ends.
        at = data + count * (imaginary + 1) * storedNumberBytes(kind);
    }
    return true;
}

// A level 5 data element's tag: its type, its length and where its data start.
struct Element {
    int type = 0;
    // Offsets count from the start of the buffer given to nextElement, so within a matrix they are
    // relative to that matrix's own bytes. next is where the following element's tag is expected.
    qint64 length = 0, data = 0, next = 0;
};
bool nextElement(Bytes d, qint64 size, qint64 at, bool big, Element& e, QString& why)
{
    if (size - at < 8) {
        why = QStringLiteral("it ends inside an entry's tag");
        return false;
    }
    const quint32 first = word32(d + at, big);
    // A long tag has a type below 65536, so a non-zero upper half marks the small form. 0x00030001
    // is 3 bytes of type 1, such as the name "mat", starting at at + 4.
    if (first >> 16) {   // the small form: length and type in one word, the data in the next
        e.type = int(first & 0xFFFF);
        e.length = qint64(first >> 16);
        e.data = at + 4;
        e.next = at + 8;
        if (e.length > 4) {
            why = QStringLiteral("an entry at byte %1 is broken").arg(at);
            return false;
        }
        return true;
    }
    e.type = int(first);
    e.length = qint64(word32(d + at + 4, big));
    e.data = at + 8;
    if (e.length > size - e.data) {
        why = QStringLiteral("it ends inside an entry of %1 bytes at byte %2").arg(e.length).arg(at);
        return false;
    }
    e.next = e.data + (e.length + 7) / 8 * 8;   // to the next 8 bytes
    // The last element may lack its padding, so next must not pass the end. A 9-byte element
    // normally takes 16 bytes of data.
    e.next = std::min(e.next, size);
    return true;
}

// d and size cover the matrix entry's data without its tag. The parts come in a fixed order, each
// found through the previous one's next: array flags, sizes, name, real values. Entries that are
// empty or not numeric return true without adding a matrix, so the rest of the file is still read.
bool readLevel5Matrix(Bytes d, qint64 size, bool big, std::vector<MatlabMatrix>& out, QString& why)
{
    Element flags, dims, name, real;
    if (size == 0)
        return true;   // an empty entry
    // The comma expression fills in a reason only when nextElement has left none, which is the
    // case when the tag was readable but had the wrong type or length.
    if (!nextElement(d, size, 0, big, flags, why) || flags.type != 6 || flags.length < 8)
        return why.isEmpty() ? (why = QStringLiteral("a matrix entry has no array flags"), false) : false;
    const quint32 word = word32(d + flags.data, big);
    // The low byte of the flags word is the array class; bit 0x800 marks complex values.
    const int cls = int(word & 0xFF);
    if (!nextElement(d, size, flags.next, big, dims, why) || dims.type != 5 || dims.length < 8 ||
        !nextElement(d, size, dims.next, big, name, why))
        return why.isEmpty() ? (why = QStringLiteral("a matrix entry has no sizes or name"), false) : false;
    MatlabMatrix m;
    m.name = QByteArray(reinterpret_cast<const char*>(d + name.data), qsizetype(name.length));
    m.complex = (word & 0x800) != 0;
    if (cls < 6 || cls > 15)
        return true;   // cells, structures, text, sparse matrices: not numbers
    qint64 count = 1;
    for (qint64 k = 0; k < dims.length / 4; ++k) {
        const qint64 n = qint32(word32(d + dims.data + 4 * k, big));
        // Dividing the limit instead of multiplying the count keeps the test itself from
        // overflowing. A size of 0 is allowed and makes the count 0.
        if (n < 0 || (n > 0 && count > (qint64(1) << 40) / n)) {
            why = QStringLiteral("the matrix %1 has broken sizes").arg(quoted(m.name));
            return false;
        }
        m.dims.push_back(n);
        count *= n;
    }
    // The stored type need not match the array class: MATLAB may write a matrix of doubles as
    // bytes when its values allow it, so a 4 x 4 matrix can take 16 bytes instead of 128. The
    // exact length test also comes before the resize, so the memory asked for is bounded by data
    // that are really present.
    if (!nextElement(d, size, name.next, big, real, why) || storedNumberBytes(real.type) == 0 ||
        real.length != count * storedNumberBytes(real.type)) {
        why = QStringLiteral("it ends inside its matrix %1, or its values do not fill its sizes").arg(quoted(m.name));
        return false;
    }
    m.values.resize(size_t(count));
    for (qint64 k = 0; k < count; ++k)
        m.values[size_t(k)] = storedNumber(d + real.data + k * storedNumberBytes(real.type), real.type, big);
    out.push_back(std::move(m));
    return true;
}

bool inflateBounded(Bytes in, qint64 length, QByteArray& out, QString& why)
{
    // Zeroed, because inflateInit reads the allocator and input fields; null allocators select
    // zlib's own.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        why = QStringLiteral("its compressed entry can not be read");
        return false;
    }
    out.clear();
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = uInt(length);
    int status = Z_OK;
    char chunk[16384];
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
        // A short entry can expand enormously, so the output is limited while it grows. It passes
        // the limit by at most one chunk of 16384 bytes before the loop stops.
        if (out.size() > kMaxOrientationFileSize) {
            status = Z_MEM_ERROR;
            break;
        }
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    inflateEnd(&z);
    // Only the end of the zlib stream counts as success. Input that stops early makes inflate
    // return Z_BUF_ERROR, which leaves the loop and ends here.
    if (status != Z_STREAM_END) {
        why = QStringLiteral("its compressed entry is damaged or cut short");
        return false;
    }
    return true;
}

// `inner`: the entries of a compressed one, which hold no compressed entry.
bool readLevel5Entries(Bytes d, qint64 size, qint64 at, bool big, bool inner, std::vector<MatlabMatrix>& out,
                       QString& why)
{
    while (at < size) {
        Element e;
        if (!nextElement(d, size, at, big, e, why))
            return false;
        // inner limits the recursion to one level: a compressed entry inside another is passed
        // over like any other type that is not 14.
        if (e.type == 15 && !inner) {   // compressed: the entries inside
            QByteArray plain;
            if (!inflateBounded(d + e.data, e.length, plain, why) ||
                !readLevel5Entries(reinterpret_cast<Bytes>(plain.constData()), plain.size(), 0, big, true, out, why))
                return false;
        } else if (e.type == 14 && !readLevel5Matrix(d + e.data, e.length, big, out, why)) {
            return false;
        }
        at = e.type == 15 ? e.data + e.length : e.next;   // compressed entries are not padded
    }
    return true;
}

// The determinant of the 3 x 3 part. Elements 3, 7 and 11 are the translation and do not take
// part.
double determinant(const AnalyzeAffine& a)
{
    return a[0] * (a[5] * a[10] - a[6] * a[9]) - a[1] * (a[4] * a[10] - a[6] * a[8]) +
           a[2] * (a[4] * a[9] - a[5] * a[8]);
}

double columnLength(const AnalyzeAffine& a, int c)
{
    return std::sqrt(a[size_t(c)] * a[size_t(c)] + a[size_t(4 + c)] * a[size_t(4 + c)] +
                     a[size_t(8 + c)] * a[size_t(8 + c)]);
}

// The first 4 x 4 of a matrix as rows for voxel indices from 0, `flipX` for
// SPM's "M"; false with the reason where it cannot place voxels.
bool affineOf(const MatlabMatrix& m, bool flipX, AnalyzeAffine& a, QString& why)
{
    const QString name = quoted(m.name);
    if (m.complex) {
        why = QStringLiteral("its matrix %1 holds complex numbers").arg(name);
        return false;
    }
    // Further dimensions are accepted as long as none is empty. For 4 x 4 x N the first 16 values
    // are the first matrix, and only those are used.
    const bool square = m.dims.size() >= 2 && m.dims[0] == 4 && m.dims[1] == 4 &&
                        std::all_of(m.dims.begin() + 2, m.dims.end(), [](qint64 n) { return n >= 1; });
    if (!square) {
        QStringList sizes;
        for (const qint64 n : m.dims)
            sizes << QString::number(n);
        why = QStringLiteral("its matrix %1 has %2 values, not 4 x 4").arg(name, sizes.join(QStringLiteral(" x ")));
        return false;
    }
    for (int r = 0; r < 3; ++r) {
        // MATLAB stores column after column, the affine row after row, hence c * 4 + r on one side
        // and r * 4 + c on the other. The fourth row is not looked at.
        for (int c = 0; c < 4; ++c)
            a[size_t(r * 4 + c)] = m.values[size_t(c * 4 + r)] * (flipX && r == 0 ? -1.0 : 1.0);
        // MATLAB counts voxels from 1, so the position of index 0 here is that of index 1 there:
        // the translation plus one step along each axis. A row 2 0 0 -92 becomes 2 0 0 -90. The
        // row's flip is already in all four terms.
        a[size_t(r * 4 + 3)] += a[size_t(r * 4)] + a[size_t(r * 4 + 1)] + a[size_t(r * 4 + 2)];   // indices from 0
    }
    if (!std::all_of(a.begin(), a.end(), [](double x) { return std::isfinite(x); })) {
        why = QStringLiteral("its matrix %1 holds a value that is no finite number").arg(name);
        return false;
    }
    // The product of the column lengths is the volume the voxel would have with perpendicular
    // axes. Comparing the determinant with it makes the test independent of voxel size, so tiny
    // voxels pass and nearly parallel axes do not. The negated comparisons also refuse a result
    // that is not a number.
    const double volume = columnLength(a, 0) * columnLength(a, 1) * columnLength(a, 2);
    if (!(volume > 0.0) || !(std::abs(determinant(a)) > 1e-9 * volume)) {
        why = QStringLiteral("its matrix %1 is singular: its voxel axes make no volume").arg(name);
        return false;
    }
    return true;
}

QString headerFileOf(const QString& pairFile)
{
    const QString base = removeExtension(pairFile);
    // The spellings are tried in turn. With none present the plain ".hdr" name is returned, which
    // gives the caller a name for its message.
    for (const char* extension : {".hdr", ".HDR", ".Hdr"})
        if (QFileInfo::exists(base + QLatin1String(extension)))
            return base + QLatin1String(extension);
    return base + QStringLiteral(".hdr");
}

float headerFloat(const QByteArray& h, int at, bool big)
{
    // The bits are put in order as an integer and then copied unchanged into the float. The caller
    // must make sure that h reaches at + 4.
    const quint32 bits = word32(reinterpret_cast<Bytes>(h.constData()) + at, big);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

qint16 headerShort(const QByteArray& h, int at, bool big)
{
    const auto* p = reinterpret_cast<Bytes>(h.constData()) + at;
    return big ? qFromBigEndian<qint16>(p) : qFromLittleEndian<qint16>(p);
}

// The same test as in readAnalyzeHeaderBytes. The two must agree, since analyzePairPlace has the
// same bytes decoded by both.
bool bigEndianHeader(const QByteArray& h)
{
    const qint32 first = qFromBigEndian<qint32>(reinterpret_cast<Bytes>(h.constData()));
    return first == 348 || first == 384;
}

}  // namespace

bool readMatlabMatrices(const QByteArray& bytes, std::vector<MatlabMatrix>& out, QString& why)
{
    out.clear();
    const auto* d = reinterpret_cast<Bytes>(bytes.constData());
    // A zero among the first four bytes: level 4 (its first word is a small
    // type number); level 5 files start with a text.
    if (bytes.size() < 4 || d[0] == 0 || d[1] == 0 || d[2] == 0 || d[3] == 0)
        return bytes.isEmpty() ? (why = QStringLiteral("it is empty"), false) : readLevel4(bytes, out, why);
    if (bytes.size() < 128) {
        why = QStringLiteral("it ends inside its 128-byte header");
        return false;
    }
    bool big = false;
    // The mark shows the writer's byte order: "MI" is big-endian, "IM" little-endian. Anything
    // else is refused.
    if (d[126] == 'M' && d[127] == 'I')
        big = true;
    else if (!(d[126] == 'I' && d[127] == 'M')) {
        why = QStringLiteral("it is no MATLAB file of level 4 or 5");
        return false;
    }
    return readLevel5Entries(d, bytes.size(), 128, big, false, out, why);
}

bool spmOrientationFromBytes(const QByteArray& bytes, AnalyzeAffine& affine, std::optional<AnalyzeAffine>& source,
                             QString& why)
{
    std::vector<MatlabMatrix> matrices;
    if (!readMatlabMatrices(bytes, matrices, why))
        return false;
    // The first matrix of a name wins when the file holds several.
    const auto named = [&](const char* name) -> const MatlabMatrix* {
        for (const MatlabMatrix& m : matrices)
            if (m.name == name)
                return &m;
        return nullptr;
    };
    const MatlabMatrix* mat = named("mat");
    const MatlabMatrix* spm = named("M");
    if (!mat && !spm) {
        why = QStringLiteral("it holds no matrix named \"mat\" or \"M\"");
        return false;
    }
    // "mat" is preferred and used as it stands; "M" serves only in its absence and has its x row
    // negated. A bad "mat" is an error even if "M" would be usable.
    if (!affineOf(mat ? *mat : *spm, !mat, affine, why))
        return false;
    source.reset();
    // The source matrix is an extra: if it fails the checks, source stays empty and the
    // orientation is still good.
    if (const MatlabMatrix* s = named("source_mat")) {
        AnalyzeAffine a{};
        QString ignored;
        if (affineOf(*s, false, a, ignored))
            source = a;
    }
    return true;
}

std::optional<AnalyzeOrientation> analyzeOrientationBeside(const QString& pairFile, QString& why)
{
    why.clear();
    const QString base = removeExtension(pairFile);
    for (const char* extension : {".mat", ".MAT"}) {
        const QString path = base + QLatin1String(extension);
        const QFileInfo info(path);
        // A link whose target is gone does not "exist" but is not skipped: reading it fails and is
        // reported, rather than the pair being placed as if it had no orientation file.
        if (!info.exists() && !info.isSymLink())
            continue;
        QByteArray bytes;
        QString reason;
        AnalyzeOrientation o;
        if (!readRegularFile(path, bytes, reason, kMaxOrientationFileSize) ||
            !spmOrientationFromBytes(bytes, o.stored, o.source, reason)) {
            why = QStringLiteral("The orientation file \"%1\" beside the pair can not be used: %2.").arg(path, reason);
            return std::nullopt;
        }
        return o;
    }
    return std::nullopt;
}

AnalyzeAffine analyzeHeaderAxesAffine(const std::array<int, 3>& dims, const std::array<double, 3>& sizes, int orient)
{
    // Each stored axis: the RAS row it runs along and its sign.
    static constexpr int kRows[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
    static constexpr int kSigns[6][3] = {{-1, 1, 1}, {-1, 1, 1}, {1, 1, -1}, {-1, -1, 1}, {-1, -1, 1}, {1, -1, -1}};
    const int o = orient >= 0 && orient < 6 ? orient : 0;
    AnalyzeAffine a{};
    for (int k = 0; k < 3; ++k) {
        const int row = kRows[o][k];
        const double step = kSigns[o][k] * sizes[size_t(k)];
        a[size_t(row * 4 + k)] = step;
        // Puts the middle of the grid at 0. For 91 voxels of 2 mm with sign -1 the step is -2 and
        // the translation 90: voxel 0 lies at 90, voxel 45 at 0, voxel 90 at -90. An even count
        // puts 0 between two voxels.
        a[size_t(row * 4 + 3)] = -step * (dims[size_t(k)] - 1) * 0.5;
    }
    return a;
}

bool isNiftiPairHeader(const QByteArray& h)
{
    // The length 4 is given because the mark includes its zero byte, at which a plain string would
    // end.
    return h.size() >= 348 && h.mid(344, 4) == QByteArray("ni1\0", 4);
}

// The sform wins over the qform, and a broken sform is an error with no fall back to the qform.
// When both codes are 0 the result is empty and why is left untouched, which the caller takes as
// "no form", so why has to be empty on entry.
std::optional<AnalyzeAffine> niftiHeaderAffine(const QByteArray& h, QString& form, QString& why)
{
    if (h.size() < 348) {
        why = QStringLiteral("it holds fewer than 348 bytes");
        return std::nullopt;
    }
    const bool big = bigEndianHeader(h);
    const qint16 qformCode = headerShort(h, 252, big), sformCode = headerShort(h, 254, big);
    AnalyzeAffine a{};
    if (sformCode != 0) {
        form = QStringLiteral("sform");
        for (int k = 0; k < 12; ++k)
            a[size_t(k)] = headerFloat(h, 280 + 4 * k, big);
    } else if (qformCode != 0) {
        form = QStringLiteral("qform");
        const double b = headerFloat(h, 256, big), c = headerFloat(h, 260, big), d = headerFloat(h, 264, big);
        double w2 = 1.0 - (b * b + c * c + d * d);
        // The quaternion's first part is not stored but follows from the other three. Rounding to
        // float can push a half turn slightly past length 1: b = 1.0000001 gives about -2.4e-7,
        // which is within the tolerance and taken as 0.
        if (w2 < 0.0 && w2 > -3.0 * double(std::numeric_limits<float>::epsilon()))
            w2 = 0.0;
        if (!(w2 >= 0.0)) {
            why = QStringLiteral("its qform quaternion is longer than 1");
            return std::nullopt;
        }
        const double w = std::sqrt(w2);
        // Dividing by n keeps R a rotation when w2 was raised to 0. With b = c = 0 and d = 1, s is
        // 2 and R is the diagonal -1, -1, 1.
        const double n = w * w + b * b + c * c + d * d, s = 2.0 / n;
        const double R[3][3] = {{1 - s * (c * c + d * d), s * (b * c - w * d), s * (b * d + w * c)},
                                {s * (b * c + w * d), 1 - s * (b * b + d * d), s * (c * d - w * b)},
                                {s * (b * d - w * c), s * (c * d + w * b), 1 - s * (b * b + c * c)}};
        const float qfac = headerFloat(h, 76, big);
        double zoom[3] = {headerFloat(h, 80, big), headerFloat(h, 84, big), headerFloat(h, 88, big)};
        if (zoom[0] < 0 || zoom[1] < 0 || zoom[2] < 0 || (qfac != 1.0f && qfac != -1.0f)) {
            why = QStringLiteral("its qform has negative voxel sizes or a qfac other than 1 or -1");
            return std::nullopt;
        }
        // A qfac of -1 reverses the third voxel axis, which a rotation alone cannot express.
        zoom[2] *= qfac;
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k)
                a[size_t(r * 4 + k)] = R[r][k] * zoom[k];
            a[size_t(r * 4 + 3)] = headerFloat(h, 268 + 4 * r, big);
        }
    } else {
        return std::nullopt;
    }
    const double volume = columnLength(a, 0) * columnLength(a, 1) * columnLength(a, 2);
    if (!std::all_of(a.begin(), a.end(), [](double x) { return std::isfinite(x); }) || !(volume > 0.0) ||
        !(std::abs(determinant(a)) > 1e-9 * volume)) {
        why = QStringLiteral("its %1 holds a value that is no finite number or makes no volume").arg(form);
        return std::nullopt;
    }
    return a;
}

// The description alone is not enough; one of the three funused fields must be non-zero as well.
bool isOlderProgramExport(const dsr& hdr)
{
    return analyzeFieldText(hdr.hist.descrip) == QLatin1String("Created by Cerebrix ZN") &&
           (hdr.dime.funused1 != 0.0f || hdr.dime.funused2 != 0.0f || hdr.dime.funused3 != 0.0f);
}

// Returns false only when placing information is present but unusable; a header that cannot be
// read still gives true, with the images taken as stored. The order of the cases is the order of
// precedence, and each one that succeeds returns at once with the sentence that describes it.
bool analyzePairPlace(const QString& pairFile, AnalyzePairPlace& place, QString& why)
{
    const QString header = headerFileOf(pairFile);
    const QString shown = QFileInfo(header).fileName();
    QFile file(header);
    QString reason;
    dsr hdr;
    QString order;
    QByteArray bytes;
    if (openRegularFile(file, reason))
        bytes = file.read(348);
    place = AnalyzePairPlace{};
    if (!readAnalyzeHeaderBytes(bytes, order, hdr)) {
        place.by = AnalyzePlacedBy::AsStored;
        place.convention = QStringLiteral("The ANALYZE header \"%1\" can not be read: the images are read as stored.")
                               .arg(header);
        return true;
    }
    reason.clear();
    const std::array<int, 3> dims{std::max<int>(1, hdr.dime.dim[1]), std::max<int>(1, hdr.dime.dim[2]),
                                  std::max<int>(1, hdr.dime.dim[3])};
    // Voxel sizes that are zero, negative or not finite become 1, so the axes made from them
    // always have a length.
    const auto side = [](float s) { return std::isfinite(s) && s > 0.0f ? double(s) : 1.0; };
    const std::array<double, 3> sizes{side(hdr.dime.pixdim[1]), side(hdr.dime.pixdim[2]), side(hdr.dime.pixdim[3])};
    if (isNiftiPairHeader(bytes)) {
        QString form;
        if (const std::optional<AnalyzeAffine> a = niftiHeaderAffine(bytes, form, reason)) {
            place.by = AnalyzePlacedBy::NiftiForm;
            place.affine = *a;
            place.convention = QStringLiteral("NIfTI-1 pair \"%1\" placed by its %2.").arg(shown, form);
            return true;
        }
        if (!reason.isEmpty()) {
            why = QStringLiteral("ERROR: The NIfTI-1 pair \"%1\" can not be placed: %2.").arg(header, reason);
            return false;
        }
        place.affine = analyzeHeaderAxesAffine(dims, sizes, 0);
        place.convention = QStringLiteral("NIfTI-1 pair \"%1\" without sform or qform read in ANALYZE's own axes "
                                          "(left, anterior, superior) about its centre.")
                               .arg(shown);
        return true;
    }
    if (const std::optional<AnalyzeOrientation> beside = analyzeOrientationBeside(pairFile, reason)) {
        place.by = AnalyzePlacedBy::OrientationFile;
        place.affine = beside->stored;
        place.source = beside->source;
        place.convention = QStringLiteral("ANALYZE pair \"%1\" placed by its orientation file \"%2.mat\".")
                               .arg(shown, QFileInfo(removeExtension(header)).fileName());
        return true;
    }
    // A bad orientation file stops the placing instead of giving way to the header axes, which
    // could put the images somewhere else without notice.
    if (!reason.isEmpty()) {
        why = QStringLiteral("ERROR: ") + reason +
              QStringLiteral(" Mend or remove it to read the pair by its header alone.");
        return false;
    }
    // Tested after the orientation file, so an older export that has one is placed by it.
    if (isOlderProgramExport(hdr)) {
        place.by = AnalyzePlacedBy::AsStored;
        place.convention = QStringLiteral("ANALYZE pair \"%1\" is an older export of this program without an "
                                          "orientation file: read as stored.")
                               .arg(shown);
        return true;
    }
    static const char* const kOrient[6] = {"transverse", "coronal", "sagittal", "transverse flipped",
                                           "coronal flipped", "sagittal flipped"};
    // The field is compared as a number: a character '0' has the value 48, is out of range and is
    // read as 0, which the sentence then mentions as "48 taken for 0".
    const int orient = hdr.hist.orient >= 0 && hdr.hist.orient < 6 ? hdr.hist.orient : 0;
    place.affine = analyzeHeaderAxesAffine(dims, sizes, orient);
    place.convention = QStringLiteral("ANALYZE pair \"%1\" without an orientation file read in ANALYZE's own axes "
                                      "(left, anterior, superior) about its centre, %2 as its orient field says%3.")
                           .arg(shown, QLatin1String(kOrient[orient]),
                                orient == int(hdr.hist.orient) ? QString()
                                                               : QStringLiteral(" (%1 taken for 0)").arg(int(hdr.hist.orient)));
    return true;
}
