#include "import/export/dicom_derived_identity.h"

#include "import/headers/dicom_walk.h"

#include <QList>
#include <QUuid>

#include <functional>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

constexpr quint32 kMediaStorageSopInstance = 0x00020003;
constexpr quint32 kTransferSyntax = 0x00020010;
constexpr quint32 kImageType = 0x00080008;
constexpr quint32 kSopInstance = 0x00080018;
constexpr quint32 kSeriesInstance = 0x0020000E;
constexpr quint32 kSeriesDescription = 0x0008103E;
constexpr quint32 kSeriesNumber = 0x00200011;
constexpr quint32 kWindowCenter = 0x00281050;
constexpr quint32 kWindowWidth = 0x00281051;
constexpr quint32 kRescaleIntercept = 0x00281052;
constexpr quint32 kRescaleSlope = 0x00281053;
constexpr int kLongStringLength = 64;   // LO
constexpr quint32 kPixelGroup = 0x7FE00000;   // its group, length included, stays as it is
constexpr quint32 kSequenceDelimiter = 0xFFFEE0DD;
constexpr quint32 kItemDelimiter = 0xFFFEE00D;
constexpr int kMaxNesting = 64;

// How the elements of one part of the file are encoded.
struct Encoding {
    bool little = true;
    bool explicitVr = true;
};

struct Element {
    quint32 tag = 0;
    char vr[2] = {0, 0};
    qint64 start = 0;
    qint64 valueStart = 0;
    quint32 length = 0;
    bool undefined = false;
};

class Reader {
public:
    Reader(const QByteArray& file, Encoding enc)
        : m_d(reinterpret_cast<const unsigned char*>(file.constData())), m_n(file.size()), m_enc(enc)
    {
    }
    quint16 u16(qint64 p) const
    {
        return m_enc.little ? quint16(m_d[p] | (m_d[p + 1] << 8)) : quint16((m_d[p] << 8) | m_d[p + 1]);
    }
    quint32 u32(qint64 p) const
    {
        const quint32 b0 = m_d[p], b1 = m_d[p + 1], b2 = m_d[p + 2], b3 = m_d[p + 3];
        return m_enc.little ? (b0 | (b1 << 8) | (b2 << 16) | (b3 << 24)) : ((b0 << 24) | (b1 << 16) | (b2 << 8) | b3);
    }
    // The element header at p; false when it does not fit in the file.
    bool header(qint64 p, Element& e) const
    {
        if (p < 0 || p + 8 > m_n)
            return false;
        e = Element{};
        e.start = p;
        const quint16 group = u16(p);
        e.tag = (quint32(group) << 16) | u16(p + 2);
        if (group != 0xFFFE && m_enc.explicitVr) {
            e.vr[0] = char(m_d[p + 4]);
            e.vr[1] = char(m_d[p + 5]);
            if (dicomVrHasLongLength(e.vr)) {
                if (p + 12 > m_n)
                    return false;
                e.length = u32(p + 8);
                e.valueStart = p + 12;
            } else {
                e.length = u16(p + 6);
                e.valueStart = p + 8;
            }
        } else {   // items, delimiters and implicit elements: tag and a 4-byte length
            e.length = u32(p + 4);
            e.valueStart = p + 8;
        }
        e.undefined = e.length == 0xFFFFFFFFu;
        return true;
    }
    // The end of an element's value: a defined length directly, an undefined
    // one (sequence, item) past its nested items up to its delimiter; -1 when
    // the file ends first.
    qint64 end(const Element& e, int depth = 0) const
    {
        if (!e.undefined)
            return e.valueStart + qint64(e.length) <= m_n ? e.valueStart + qint64(e.length) : -1;
        if (depth > kMaxNesting)
            return -1;
        for (qint64 p = e.valueStart;;) {
            Element inner;
            if (!header(p, inner))
                return -1;
            if (inner.tag == kSequenceDelimiter || inner.tag == kItemDelimiter)
                return inner.valueStart;
            p = end(inner, depth + 1);
            if (p < 0)
                return -1;
        }
    }
    const unsigned char* data() const { return m_d; }

private:
    const unsigned char* m_d;
    qint64 m_n;
    Encoding m_enc;
};

void appendNumber(QByteArray& out, quint32 value, int bytes, bool little)
{
    for (int k = 0; k < bytes; ++k) {
        const int shift = little ? 8 * k : 8 * (bytes - 1 - k);
        out.append(char((value >> shift) & 0xFF));
    }
}

// One element with a short value (UI, CS, UL: 2-byte length when explicit).
QByteArray encodeElement(quint32 tag, const char* vr, const QByteArray& value, Encoding enc)
{
    QByteArray out;
    appendNumber(out, tag >> 16, 2, enc.little);
    appendNumber(out, tag & 0xFFFF, 2, enc.little);
    if (enc.explicitVr) {
        out.append(vr, 2);
        appendNumber(out, quint32(value.size()), 2, enc.little);
    } else {
        appendNumber(out, quint32(value.size()), 4, enc.little);
    }
    return out + value;
}

QByteArray evenPadded(QByteArray value, char pad)
{
    if (value.size() % 2)
        value.append(pad);
    return value;
}

QByteArray trimmedValue(const unsigned char* d, qint64 start, quint32 length)
{
    QByteArray v(reinterpret_cast<const char*>(d + start), qsizetype(length));
    while (!v.isEmpty() && (v.endsWith('\0') || v.endsWith(' ')))
        v.chop(1);
    return v.trimmed();
}

// DERIVED\SECONDARY in place of the first two values; the others kept.
QByteArray derivedImageType(const QByteArray& old)
{
    QList<QByteArray> values = old.isEmpty() ? QList<QByteArray>() : old.split('\\');
    while (values.size() < 2)
        values.append(QByteArray());
    values[0] = "DERIVED";
    values[1] = "SECONDARY";
    return evenPadded(values.join('\\'), ' ');
}

// The export's own series: its source's number + 1000 (1000 without one).
QByteArray derivedSeriesNumber(const QByteArray& old)
{
    bool ok = false;
    const qint64 number = old.trimmed().toLongLong(&ok);
    return evenPadded(QByteArray::number(ok && number >= 0 && number < 2147482647 ? number + 1000 : 1000), ' ');
}

// The source's description, saying the images are derived from it.
QByteArray derivedSeriesDescription(const QByteArray& old)
{
    const QByteArray mark = " (derived)";
    const QByteArray source = old.trimmed().left(kLongStringLength - mark.size());
    return evenPadded(source.isEmpty() ? QByteArray("DERIVED") : source + mark, ' ');
}

QByteArray decimalString(double value)
{
    return evenPadded(QByteArray::number(value, 'g', 10), ' ');
}

struct Target {
    quint32 tag;
    const char* vr;
    QByteArray value;   // the new value; made from the old one where `fromOld` is given
    std::function<QByteArray(const QByteArray&)> fromOld = {};
    bool done = false;
};

// Copies the elements of one group or part from `from` on, putting the
// targets in (replaced where found, inserted in tag order where missing) and
// the group length elements recomputed; stops before `stopTag` or at the
// first element of another group when `oneGroup`. Returns the position
// reached, -1 when the walk fails.
qint64 copyPart(const Reader& r, Encoding enc, qint64 from, qint64 size, std::vector<Target>& targets, bool oneGroup,
                quint16 onlyGroup, QByteArray& out)
{
    QByteArray group;
    quint16 current = 0;
    bool hasLength = false;
    bool started = false;
    const auto insertBefore = [&](quint32 tag) {
        for (Target& t : targets)
            if (!t.done && t.tag < tag && (t.tag >> 16) == current) {
                group += encodeElement(t.tag, t.vr, t.value, enc);
                t.done = true;
            }
    };
    const auto flush = [&](quint32 nextTag) {
        insertBefore(0xFFFFFFFFu);
        if (hasLength) {
            QByteArray length;
            appendNumber(length, quint32(group.size()), 4, enc.little);
            out += encodeElement(quint32(current) << 16, "UL", length, enc);
        }
        out += group;
        group.clear();
        hasLength = false;
        // Targets of groups the file does not hold, before the next group.
        for (Target& t : targets)
            if (!t.done && (t.tag >> 16) > current && t.tag < nextTag) {
                out += encodeElement(t.tag, t.vr, t.value, enc);
                t.done = true;
            }
    };
    qint64 p = from;
    while (p < size) {
        Element e;
        if (!r.header(p, e))
            break;   // trailing bytes too short for an element: kept as they are
        const quint16 g = quint16(e.tag >> 16);
        if ((oneGroup && g != onlyGroup) || e.tag >= kPixelGroup)
            break;
        const qint64 end = r.end(e);
        if (end < 0)
            return -1;
        if (!started || g != current) {
            if (started)
                flush(e.tag);
            else
                for (Target& t : targets)   // targets of groups before the first
                    if (!t.done && t.tag < e.tag && (t.tag >> 16) < g) {
                        out += encodeElement(t.tag, t.vr, t.value, enc);
                        t.done = true;
                    }
            current = g;
            started = true;
        }
        insertBefore(e.tag);
        if ((e.tag & 0xFFFF) == 0 && !e.undefined && e.length == 4) {
            hasLength = true;   // written again with the group's new length
        } else {
            bool replaced = false;
            for (Target& t : targets)
                if (!t.done && t.tag == e.tag) {
                    if (t.fromOld)
                        t.value = t.fromOld(trimmedValue(r.data(), e.valueStart, e.length));
                    group += encodeElement(t.tag, t.vr, t.value, enc);
                    t.done = replaced = true;
                }
            if (!replaced)
                group.append(reinterpret_cast<const char*>(r.data() + e.start), qsizetype(end - e.start));
        }
        p = end;
    }
    flush(0xFFFFFFFFu);   // with nothing held, every target on its own
    return p;
}

}  // namespace

QByteArray newDicomUid()
{
    const QByteArray raw = QUuid::createUuid().toRfc4122();
    std::array<unsigned char, 16> n{};
    std::memcpy(n.data(), raw.constData(), 16);
    QByteArray digits;
    bool zero = false;
    while (!zero) {   // long division by 10, most significant byte first
        unsigned rest = 0;
        zero = true;
        for (unsigned char& b : n) {
            const unsigned v = rest * 256 + b;
            b = static_cast<unsigned char>(v / 10);
            rest = v % 10;
            zero = zero && b == 0;
        }
        digits.prepend(char('0' + rest));
    }
    return QByteArrayLiteral("2.25.") + digits;
}

bool giveDerivedIdentity(const QByteArray& file, const QByteArray& seriesUid, const QByteArray& instanceUid,
                         QByteArray& out, QString& why, const DerivedPixelRange* pixels)
{
    const auto* d = reinterpret_cast<const unsigned char*>(file.constData());
    const qint64 n = file.size();
    const QByteArray uid = evenPadded(instanceUid, '\0');
    QByteArray result;
    result.reserve(n + 256);
    qint64 p = 0;
    Encoding data;
    bool syntaxKnown = false;
    if (n >= 132 && std::memcmp(d + 128, "DICM", 4) == 0) {
        result.append(file.constData(), 132);
        const Encoding meta;   // explicit little-endian whatever the data set is
        const Reader r(file, meta);
        Element e;
        for (qint64 q = 132; r.header(q, e) && (e.tag >> 16) == 0x0002;) {
            const qint64 end = r.end(e);
            if (end < 0)
                break;
            if (e.tag == kTransferSyntax) {
                const QByteArray syntax = trimmedValue(d, e.valueStart, e.length);
                data.little = syntax != "1.2.840.10008.1.2.2";
                data.explicitVr = syntax != "1.2.840.10008.1.2";
                syntaxKnown = true;
            }
            q = end;
        }
        std::vector<Target> metaTargets{{kMediaStorageSopInstance, "UI", uid}};
        p = copyPart(r, meta, 132, n, metaTargets, true, 0x0002, result);
        if (p < 0) {
            why = QStringLiteral("its file meta group can not be walked");
            return false;
        }
    }
    if (!syntaxKnown && p + 6 <= n) {
        // No meta group: group numbers are small, and explicit elements carry two capital letters.
        data.little = !(d[p] == 0 && d[p + 1] != 0);
        data.explicitVr = std::isupper(d[p + 4]) && std::isupper(d[p + 5]);
    }
    const Reader r(file, data);
    std::vector<Target> targets{{kImageType, "CS", derivedImageType({}), derivedImageType},
                                {kSeriesDescription, "LO", derivedSeriesDescription({}), derivedSeriesDescription},
                                {kSopInstance, "UI", uid},
                                {kSeriesInstance, "UI", evenPadded(seriesUid, '\0')},
                                {kSeriesNumber, "IS", derivedSeriesNumber({}), derivedSeriesNumber}};
    if (pixels) {
        // The stored values are the real ones, and the window holds them
        // all inside its ends (a value at an end takes the end's shade).
        targets.push_back({kWindowCenter, "DS", decimalString((pixels->low + pixels->high + 1) / 2.0)});
        targets.push_back({kWindowWidth, "DS", decimalString(double(pixels->high - pixels->low + 2))});
        targets.push_back({kRescaleIntercept, "DS", decimalString(0.0)});
        targets.push_back({kRescaleSlope, "DS", decimalString(1.0)});
    }
    // Put in where missing in tag order.
    std::sort(targets.begin(), targets.end(), [](const Target& a, const Target& b) { return a.tag < b.tag; });
    const qint64 rest = copyPart(r, data, p, n, targets, false, 0, result);
    if (rest < 0) {
        why = QStringLiteral("its elements before the pixel data can not be walked");
        return false;
    }
    result.append(file.constData() + rest, qsizetype(n - rest));
    out = std::move(result);
    return true;
}
