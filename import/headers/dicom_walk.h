#pragma once
// The one DICOM element walk over the bytes of a file, shared by the header
// reader, the multi-slice parser and the mosaic loader. It reads element
// headers in the current byte order, switches to the data set's byte order at
// the first element after group 0002, steps over sequences of undefined
// length and never reads past the data.
//
//   DicomWalker w(data, size, order, explicitVR);
//   w.startAt(132, true, false);
//   DicomElement e;
//   while (w.next(e) == DicomWalker::Step::Element) { ...; w.skipValue(e); }

#include <QtGlobal>

#include <cstdint>

// Tags (group << 16 | element) read by more than one walk.
inline constexpr quint32 kDicomTagPatientName = 0x00100010;
inline constexpr quint32 kDicomTagSeriesNumber = 0x00200011;
inline constexpr quint32 kDicomTagAcquisitionNumber = 0x00200012;
inline constexpr quint32 kDicomTagInstanceNumber = 0x00200013;

// Explicit VRs with two reserved bytes and a 4-byte length. The standard's
// later long VRs (UT, UC, UR, OF, OD, OL, OV, SV, UV) are laid out the same
// way; reading them with a 2-byte length would derail the walk.
inline bool dicomVrHasLongLength(const char vr[2])
{
    switch (vr[0]) {
    case 'O': return vr[1] == 'B' || vr[1] == 'W' || vr[1] == 'F' || vr[1] == 'D' || vr[1] == 'L' || vr[1] == 'V';
    case 'U': return vr[1] == 'N' || vr[1] == 'T' || vr[1] == 'C' || vr[1] == 'R' || vr[1] == 'V';
    case 'S': return vr[1] == 'Q' || vr[1] == 'V';
    default: return false;
    }
}

// The next pixel-data tag (7FE0,0010) at an even offset p with from <= p <
// limit, in either byte order: p, or -1 when there is none. byteOrder is 1
// for E0 7F 10 00 or 7F E0 10 00, 2 for the tag bytes followed by 00 10.
qint64 nextPixelDataTag(const unsigned char* data, qint64 size, qint64 from, qint64 limit, int& byteOrder);

// The bytes of one file of `size` bytes: all of them at `head`, or its first
// headSize (an even count) there and the rest at `tail`, as when the pixels
// are read straight into an image. The scans below take either alike; the
// header walks look only at the head.
struct DicomFileBytes {
    const unsigned char* head = nullptr;
    qint64 headSize = 0;
    const unsigned char* tail = nullptr;
    qint64 size = 0;
    // The scans take the tail to hold no pixel-data tag (nor the first half
    // of one) at an even offset: its reader makes sure of that afterwards.
    bool tailWithoutTags = false;

    DicomFileBytes(const unsigned char* data, qint64 n) : head(data), headSize(n), size(n) {}
    DicomFileBytes(const unsigned char* first, qint64 firstSize, const unsigned char* rest, qint64 n)
        : head(first), headSize(firstSize), tail(rest), size(n)
    {
    }
    unsigned char operator[](qint64 i) const { return i < headSize ? head[i] : tail[i - headSize]; }
};
qint64 nextPixelDataTag(const DicomFileBytes& bytes, qint64 from, qint64 limit, int& byteOrder);

// Where the pixel data of one image lie: the first pixel-data tag whose
// value leaves no more than the image's bytes to the end of the file, else
// the last tag (so tag bytes inside an earlier, private element are passed over).
struct DicomPixelLocation {
    bool found = false;
    qint64 start = 0;             // first pixel byte
    int byteOrder = 1;            // 1 little-endian, 2 big-endian
    bool undefinedLength = false; // encapsulated (compressed) pixel data
};
DicomPixelLocation searchPixelData(const unsigned char* data, qint64 size, qint64 imageBytes);
DicomPixelLocation searchPixelData(const DicomFileBytes& bytes, qint64 imageBytes);

// Byte-order scan for the pixel-data tag (7FE0,0010) over at most maxPairs
// pairs of bytes at even offsets; the last match counts unless stopAtFirst.
struct DicomByteOrderScan {
    bool found = false;
    int byteOrder = 1;      // 1 little-endian, 2 big-endian
    bool explicitVR = false; // the tag is followed by "OW" or "OB"
    qint64 position = -1;   // offset of the counted tag
};
DicomByteOrderScan scanDicomByteOrder(const unsigned char* data, qint64 size, qint64 maxPairs, bool stopAtFirst);
DicomByteOrderScan scanDicomByteOrder(const DicomFileBytes& bytes, qint64 maxPairs, bool stopAtFirst);

// The pixel-data tags that nextPixelDataTag finds below `limit`, in order,
// when there are at most kMaxTags (`complete`; else the searches below scan
// themselves): one scan then serves both searches.
struct DicomTagList {
    static constexpr int kMaxTags = 16;
    qint64 position[kMaxTags] = {};
    int byteOrder[kMaxTags] = {};
    int count = 0;
    qint64 limit = 0;
    bool complete = false;
};
DicomTagList listPixelDataTags(const unsigned char* data, qint64 size, qint64 limit);
DicomTagList listPixelDataTags(const DicomFileBytes& bytes, qint64 limit);
// The same when `first` (complete) holds, in order, the first tags of the
// bytes, as a scan from their start meets them: the scan goes on after the
// last of them.
DicomTagList listPixelDataTagsAfter(const DicomTagList& first, const DicomFileBytes& bytes, qint64 limit);
// scanDicomByteOrder(data, size, maxPairs, false) and searchPixelData(data,
// size, imageBytes), taking the tags of the list where it covers them.
DicomByteOrderScan lastByteOrderScan(const DicomTagList& tags, const unsigned char* data, qint64 size, qint64 maxPairs);
DicomByteOrderScan lastByteOrderScan(const DicomTagList& tags, const DicomFileBytes& bytes, qint64 maxPairs);
DicomPixelLocation searchPixelDataTags(const DicomTagList& tags, const unsigned char* data, qint64 size,
                                       qint64 imageBytes);
DicomPixelLocation searchPixelDataTags(const DicomTagList& tags, const DicomFileBytes& bytes, qint64 imageBytes);

struct DicomElement {
    quint16 group = 0;
    quint16 element = 0;
    char vr[2] = {0, 0};       // explicit elements only
    bool isExplicit = false;
    quint32 length = 0;        // 0 for a skipped undefined-length element
    bool undefinedLength = false;
    qint64 headerStart = 0;
    qint64 valueStart = 0;     // position right after the element header
};

class DicomWalker
{
public:
    enum class Step { Element, End, Truncated, TooLong, NoMetaGroup };

    // `readable` (at most size, -1 for all) bounds the bytes it may look at:
    // a walk that would need one past them stops as truncated, and
    // beyondReadable() then tells so.
    DicomWalker(const unsigned char* data, qint64 size, int dataByteOrder, bool explicitDataSet, qint64 readable = -1);

    // Starts the walk at pos; with metaRequired the first tag must be group
    // 0002 in either byte order, which sets the meta group's order.
    Step startAt(qint64 pos, bool metaRequired);

    // Reads the next element header. maxLength bounds defined lengths (0: none).
    [[gnu::always_inline]] Step next(DicomElement& e, quint32 maxLength)
    {
        // The longest element header (12 bytes) lies in the readable bytes: no
        // bound can stop it, so the walk of a header runs here, inline.
        const qint64 at = m_pos;
        if (at + 12 > m_readable)
            return nextNearEnd(e, maxLength);
        const unsigned char* d = m_data + at;
        const bool little = m_order == 1;
        const auto u16At = [&](int k) {
            return little ? quint16(d[k] | (d[k + 1] << 8)) : quint16((d[k] << 8) | d[k + 1]);
        };
        const auto u32At = [&](int k) {
            const quint32 b0 = d[k], b1 = d[k + 1], b2 = d[k + 2], b3 = d[k + 3];
            return little ? (b0 | (b1 << 8) | (b2 << 16) | (b3 << 24)) : ((b0 << 24) | (b1 << 16) | (b2 << 8) | b3);
        };
        quint16 group = u16At(0);
        quint16 element = u16At(2);
        const bool isExplicit = m_explicitDataSet || (group == 0x0002 && m_metaFound && m_metaExplicit);
        DicomElement out;
        out.headerStart = at;
        quint32 length;
        int header;
        bool lengthFourBytes = true;
        if (isExplicit) {
            out.vr[0] = char(d[4]);
            out.vr[1] = char(d[5]);
            if (dicomVrHasLongLength(out.vr)) {
                length = u32At(8);
                header = 12;
            } else {
                length = u16At(6);
                lengthFourBytes = false;
                header = 8;
            }
        } else {
            length = u32At(4);
            header = 8;
        }
        return finishElement(e, out, group, element, isExplicit, length, lengthFourBytes, at + header, maxLength);
    }
    // Moves past the element's value; false when that leaves the data.
    bool skipValue(const DicomElement& e)
    {
        const qint64 end = e.valueStart + qint64(e.length);
        if (end > m_size)
            return false;
        m_pos = end;
        return true;
    }
    bool seek(qint64 pos);

    qint64 pos() const { return m_pos; }
    qint64 size() const { return m_size; }
    int metaByteOrder() const { return m_metaOrder; }
    qint64 readable() const { return m_readable; }
    bool beyondReadable() const { return m_beyond; }

    // In the current order; the caller checks the bounds.
    quint16 u16(qint64 at) const
    {
        return m_order == 1 ? quint16(m_data[at] | (m_data[at + 1] << 8)) : quint16((m_data[at] << 8) | m_data[at + 1]);
    }
    quint32 u32(qint64 at) const
    {
        const quint32 b0 = m_data[at], b1 = m_data[at + 1], b2 = m_data[at + 2], b3 = m_data[at + 3];
        return m_order == 1 ? (b0 | (b1 << 8) | (b2 << 16) | (b3 << 24)) : ((b0 << 24) | (b1 << 16) | (b2 << 8) | b3);
    }
    const unsigned char* data() const { return m_data; }

private:
    Step nextNearEnd(DicomElement& e, quint32 maxLength);
    // The element read from its header bytes, in the walk's current order,
    // with its value at `value`: the data set's order taken at the first
    // element past the meta group, and a value of undefined length skipped.
    [[gnu::always_inline]] Step finishElement(DicomElement& e, DicomElement& out, quint16 group, quint16 element,
                                              bool isExplicit, quint32 length, bool lengthFourBytes, qint64 value,
                                              quint32 maxLength)
    {
        if (group != 0x0002 && m_order != m_dataOrder) {
            group = quint16((group >> 8) | (group << 8));
            element = quint16((element >> 8) | (element << 8));
            length = lengthFourBytes ? ((length & 0xFFu) << 24) | ((length & 0xFF00u) << 8) |
                                           ((length >> 8) & 0xFF00u) | (length >> 24)
                                     : quint32(quint16((length >> 8) | (length << 8)));
            m_order = m_dataOrder;
        }
        out.group = group;
        out.element = element;
        out.isExplicit = isExplicit;
        m_pos = value;
        out.valueStart = value;
        if (length == 0xFFFFFFFFu) {
            out.undefinedLength = true;
            const bool skipped = skipUndefinedLength();
            if (skipped)
                out.valueStart = m_pos;
            e = out;
            return skipped ? Step::Element : Step::Truncated;
        }
        out.length = length;
        e = out;
        if (maxLength > 0 && length > maxLength)
            return Step::TooLong;
        return Step::Element;
    }
    bool skipUndefinedLength();
    // True (and remembered) when bytes up to `end` lie past the readable ones.
    bool beyond(qint64 end)
    {
        if (end <= m_readable)
            return false;
        m_beyond = true;
        return true;
    }

    const unsigned char* m_data;
    qint64 m_size;
    qint64 m_readable;
    bool m_beyond = false;
    qint64 m_pos = 0;
    int m_dataOrder;
    bool m_explicitDataSet;
    int m_order;
    int m_metaOrder;
    bool m_metaFound = false;
    bool m_metaExplicit = false;
};
