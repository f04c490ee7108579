/*
 * Finds pixel-data tags in the bytes of a file and steps through its element headers. The scans
 * all rest on nextPixelDataTag, which picks an AVX2 or a memchr search and also joins a file held
 * in two parts; callers go on from a hit at p + 2. A DicomTagList keeps the hits of one scan, so
 * that the byte-order scan and the pixel-data search can share them, and both fall back to
 * scanning when the list does not suffice. DicomWalker is separate: startAt fixes the byte order
 * of the meta group, then next and skipValue alternate, with the checked paths near the end of the
 * data handled here.
 */
#include "import/headers/dicom_walk.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Bytes p, p+1 are the tag's (either order) and p+2, p+3 its element.
inline bool pixelDataTagAt(const unsigned char* d, qint64 p, int& byteOrder)
{
    // Reads four bytes, so p + 3 must lie in the data. The group bytes are accepted in either
    // order; the element bytes alone decide byteOrder, which stays untouched when there is no
    // match.
    if (!((d[p] == 0xE0 && d[p + 1] == 0x7F) || (d[p] == 0x7F && d[p + 1] == 0xE0)))
        return false;
    if (d[p + 2] == 0x10 && d[p + 3] == 0x00)
        byteOrder = 1;
    else if (d[p + 2] == 0x00 && d[p + 3] == 0x10)
        byteOrder = 2;
    else
        return false;
    return true;
}

qint64 nextTagByBytes(const unsigned char* d, qint64 from, qint64 limit, int& byteOrder)
{
    // Every candidate pair holds a 7F byte, so memchr finds them without
    // looking at each pair.
    qint64 at = from;
    // The search includes the byte at limit, because a pair starting at limit - 1 has its second
    // byte there. The caller keeps limit at most size - 3, so that byte exists.
    while (at < limit + 1) {
        const void* hit = std::memchr(d + at, 0x7F, size_t(limit + 1 - at));
        if (!hit)
            return -1;
        const qint64 q = static_cast<const unsigned char*>(hit) - d;
        // Moved on before the tests below, so a rejected 7F is not met again.
        at = q + 1;
        // 7F at an odd offset ends the pair E0 7F; at an even one it starts 7F E0.
        const qint64 p = (q % 2 == 1) ? q - 1 : q;
        // A 7F at the edges can belong to a pair outside the range: with from = 5, a hit at 5
        // gives p = 4, which is dropped.
        if (p < from || p >= limit)
            continue;
        if (pixelDataTagAt(d, p, byteOrder))
            return p;
    }
    return -1;
}

#if defined(__x86_64__) || defined(__i386__)
// 256 bytes at a time: the 16-bit words at even offsets are compared with
// the tag's two byte orders; a block holding one is looked at pair by pair.
__attribute__((target("avx2"), always_inline)) inline __m256i tagWords(const unsigned char* at)
{
    // x86 loads the low byte first, so the file bytes E0 7F form the word 7FE0 and 7F E0 form
    // E07F. The load needs no alignment.
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return _mm256_or_si256(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(qint16(0x7FE0))),
                           _mm256_cmpeq_epi16(v, _mm256_set1_epi16(qint16(0xE07F))));
}

__attribute__((target("avx2"))) qint64 nextTagWide(const unsigned char* d, qint64 size, qint64 from, qint64 limit,
                                                    int& byteOrder)
{
    // Tags count only at even offsets, so an odd start moves up by one (5 becomes 6), and each
    // vector word then matches a pair the byte search would test.
    qint64 p = from + (from & 1);
    // The loads are bounded by size, not by limit; the inner loop cuts its hits at limit. With 300
    // bytes from 0 (limit 297), one block covers 0 to 255, one 32-byte step 256 to 287, and single
    // pairs the offsets 288 to 296.
    for (; p < limit && p + 256 <= size; p += 256) {
        const unsigned char* at = d + p;
        const __m256i low = _mm256_or_si256(_mm256_or_si256(tagWords(at), tagWords(at + 32)),
                                            _mm256_or_si256(tagWords(at + 64), tagWords(at + 96)));
        const __m256i high = _mm256_or_si256(_mm256_or_si256(tagWords(at + 128), tagWords(at + 160)),
                                             _mm256_or_si256(tagWords(at + 192), tagWords(at + 224)));
        const __m256i any = _mm256_or_si256(low, high);
        if (_mm256_testz_si256(any, any))
            continue;
        // The vectors compare only the group bytes, so a block may hold candidates whose element
        // bytes do not fit; the search then goes on with the next block.
        for (qint64 q = p, end = std::min(p + 256, limit); q < end; q += 2)
            if (pixelDataTagAt(d, q, byteOrder))
                return q;
    }
    for (; p < limit && p + 32 <= size; p += 32) {
        const __m256i any = tagWords(d + p);
        if (_mm256_testz_si256(any, any))
            continue;
        for (qint64 q = p, end = std::min(p + 32, limit); q < end; q += 2)
            if (pixelDataTagAt(d, q, byteOrder))
                return q;
    }
    for (; p < limit; p += 2)
        if (pixelDataTagAt(d, p, byteOrder))
            return p;
    return -1;
}

bool hasWideVectors()
{
    // Asked once and kept. nextTagWide is compiled for AVX2 and would stop with an illegal
    // instruction on a processor without it, so this test must come before any call.
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}
#endif

}  // namespace

qint64 nextPixelDataTag(const unsigned char* d, qint64 size, qint64 from, qint64 limit, int& byteOrder)
{
    // The tag's four bytes must fit: for 10 bytes the limit is 7 and the last offset tried is 6.
    // Fewer than 4 bytes leave no range and give -1.
    limit = std::min(limit, size - 3);
    from = std::max<qint64>(from, 0);
    if (from >= limit)
        return -1;
#if defined(__x86_64__) || defined(__i386__)
    if (hasWideVectors())
        return nextTagWide(d, size, from, limit, byteOrder);
#endif
    return nextTagByBytes(d, from, limit, byteOrder);
}

qint64 nextPixelDataTag(const DicomFileBytes& f, qint64 from, qint64 limit, int& byteOrder)
{
    if (f.headSize >= f.size)
        return nextPixelDataTag(f.head, f.size, from, limit, byteOrder);
    limit = std::min(limit, f.size - 3);
    from = std::max<qint64>(from, 0);
    if (from >= limit)
        return -1;
    const qint64 h = f.headSize;   // even: the pairs of both parts lie at even offsets
    if (from < h) {
        // Given only h bytes, this finds tags that lie wholly in the head: for h = 1000 the last
        // offset tried is 996. Offset 998 is tested below, and 1000 onwards belongs to the tail.
        const qint64 p = nextPixelDataTag(f.head, h, from, limit, byteOrder);
        if (p >= 0)
            return p;
        // The one pair whose tag bytes lie in both parts.
        const qint64 q = h - 2;
        if (q >= from && q < limit && (f[q] == 0xE0 || f[q] == 0x7F) && (f[q + 1] == (f[q] == 0xE0 ? 0x7F : 0xE0))) {
            if (f[q + 2] == 0x10 && f[q + 3] == 0x00) {
                byteOrder = 1;
                return q;
            }
            if (f[q + 2] == 0x00 && f[q + 3] == 0x10) {
                byteOrder = 2;
                return q;
            }
        }
    }
    // The tail is searched with offsets relative to h, and h is added back to a hit. An odd h
    // would shift which pairs count as even.
    const qint64 start = std::max(from, h);
    if (start >= limit || f.tailWithoutTags)
        return -1;
    const qint64 p = nextPixelDataTag(f.tail, f.size - h, start - h, limit - h, byteOrder);
    return p < 0 ? -1 : p + h;
}

namespace {

bool explicitPixelData(const DicomFileBytes& d, qint64 p)
{
    // Explicit pixel data are "OW" or "OB" (8-bit images, and legal for 16 bits).
    return p + 5 < d.size && d[p + 4] == 'O' && (d[p + 5] == 'W' || d[p + 5] == 'B');
}

// The pixel-data candidate at tag position p; true when it is the one taken
// (its data leave no more than the image's bytes to the end of the file).
bool pixelCandidate(const DicomFileBytes& d, qint64 imageBytes, qint64 p, int order, DicomPixelLocation& hit)
{
    const qint64 size = d.size;
    const bool ow = p + 5 < size && d[p + 4] == 'O' && d[p + 5] == 'W';
    const bool ob = p + 5 < size && d[p + 4] == 'O' && d[p + 5] == 'B';
    // Filled in even when the answer is false, since the callers keep it as the last candidate to
    // fall back on.
    hit = DicomPixelLocation{};
    hit.found = true;
    hit.byteOrder = order;
    // Tag 4, VR 2, reserved 2 and length 4 bytes make 12; without a VR, tag and length make 8.
    hit.start = p + (ow || ob ? 12 : 8);
    // Encapsulated (compressed) pixel data carry an undefined length.
    const qint64 lengthPos = (ow || ob) ? p + 8 : p + 4;
    // Four FF bytes read the same in both byte orders, so the order does not matter here.
    hit.undefinedLength = lengthPos + 4 <= size && d[lengthPos] == 0xFF && d[lengthPos + 1] == 0xFF &&
                          d[lengthPos + 2] == 0xFF && d[lengthPos + 3] == 0xFF;
    // For a file of 132000 bytes and an image of 131072, the pixels must start at 928 or later; a
    // tag at 916 with "OW" starts them at exactly 928 and is taken.
    return hit.start >= size - imageBytes;
}

}  // namespace

DicomByteOrderScan scanDicomByteOrder(const unsigned char* d, qint64 size, qint64 maxPairs, bool stopAtFirst)
{
    return scanDicomByteOrder(DicomFileBytes(d, size), maxPairs, stopAtFirst);
}

DicomByteOrderScan scanDicomByteOrder(const DicomFileBytes& d, qint64 maxPairs, bool stopAtFirst)
{
    DicomByteOrderScan result;
    const qint64 limit = std::min<qint64>(d.size, maxPairs * 2);
    int order = 0;
    // Going on at p + 2 keeps the offsets even and passes the tag just found, so the loop ends.
    // Without stopAtFirst each hit overwrites the one before.
    for (qint64 p = nextPixelDataTag(d, 0, limit, order); p >= 0; p = nextPixelDataTag(d, p + 2, limit, order)) {
        result.found = true;
        result.byteOrder = order;
        result.position = p;
        result.explicitVR = explicitPixelData(d, p);
        if (stopAtFirst)
            break;
    }
    return result;
}

DicomTagList listPixelDataTags(const unsigned char* d, qint64 size, qint64 limit)
{
    return listPixelDataTags(DicomFileBytes(d, size), limit);
}

DicomTagList listPixelDataTags(const DicomFileBytes& d, qint64 limit)
{
    DicomTagList tags;
    tags.limit = limit;
    int order = 0;
    for (qint64 p = nextPixelDataTag(d, 0, limit, order); p >= 0; p = nextPixelDataTag(d, p + 2, limit, order)) {
        // Reached only when one more tag turns up, so a list of exactly 16 tags can still be
        // complete.
        if (tags.count == DicomTagList::kMaxTags)
            return tags;   // more than it keeps: not complete
        tags.position[tags.count] = p;
        tags.byteOrder[tags.count] = order;
        ++tags.count;
    }
    tags.complete = true;
    return tags;
}

DicomTagList listPixelDataTagsAfter(const DicomTagList& first, const DicomFileBytes& d, qint64 limit)
{
    // An incomplete list may lack tags, so nothing of it is reused.
    if (!first.complete)
        return listPixelDataTags(d, limit);
    DicomTagList tags;
    tags.limit = limit;
    for (int k = 0; k < first.count; ++k) {
        if (first.position[k] >= limit) {
            tags.complete = true;   // the later ones lie past the limit too
            return tags;
        }
        if (tags.count == DicomTagList::kMaxTags)
            return tags;
        tags.position[tags.count] = first.position[k];
        tags.byteOrder[tags.count] = first.byteOrder[k];
        ++tags.count;
    }
    int order = 0;
    // With the last known tag at 5000 the scan resumes at 5002; an empty list scans from the
    // start.
    const qint64 from = first.count > 0 ? first.position[first.count - 1] + 2 : 0;
    for (qint64 p = nextPixelDataTag(d, from, limit, order); p >= 0; p = nextPixelDataTag(d, p + 2, limit, order)) {
        if (tags.count == DicomTagList::kMaxTags)
            return tags;
        tags.position[tags.count] = p;
        tags.byteOrder[tags.count] = order;
        ++tags.count;
    }
    tags.complete = true;
    return tags;
}

DicomByteOrderScan lastByteOrderScan(const DicomTagList& tags, const unsigned char* d, qint64 size, qint64 maxPairs)
{
    return lastByteOrderScan(tags, DicomFileBytes(d, size), maxPairs);
}

DicomByteOrderScan lastByteOrderScan(const DicomTagList& tags, const DicomFileBytes& d, qint64 maxPairs)
{
    const qint64 limit = std::min<qint64>(d.size, maxPairs * 2);
    // A list made with a smaller limit might miss the last tag of this range, so the bytes are
    // scanned instead.
    if (!tags.complete || tags.limit < limit)
        return scanDicomByteOrder(d, maxPairs, false);
    DicomByteOrderScan result;
    for (int k = 0; k < tags.count && tags.position[k] < limit; ++k) {
        result.found = true;
        result.byteOrder = tags.byteOrder[k];
        result.position = tags.position[k];
    }
    // The list holds no VR, so it is read from the bytes, and only for the tag that counts.
    if (result.found)
        result.explicitVR = explicitPixelData(d, result.position);
    return result;
}

DicomPixelLocation searchPixelDataTags(const DicomTagList& tags, const unsigned char* d, qint64 size, qint64 imageBytes)
{
    return searchPixelDataTags(tags, DicomFileBytes(d, size), imageBytes);
}

DicomPixelLocation searchPixelDataTags(const DicomTagList& tags, const DicomFileBytes& d, qint64 imageBytes)
{
    if (!tags.complete)
        return searchPixelData(d, imageBytes);
    DicomPixelLocation last;
    for (int k = 0; k < tags.count; ++k) {
        DicomPixelLocation hit;
        if (pixelCandidate(d, imageBytes, tags.position[k], tags.byteOrder[k], hit))
            return hit;
        last = hit;
    }
    // The tags past the list's end, as the search meets them.
    int order = 0;
    // The list holds the tags below its limit, so starting at that limit neither repeats nor
    // misses one. A limit at or past the file's end makes this loop find nothing.
    for (qint64 p = nextPixelDataTag(d, tags.limit, d.size, order); p >= 0; p = nextPixelDataTag(d, p + 2, d.size, order)) {
        DicomPixelLocation hit;
        if (pixelCandidate(d, imageBytes, p, order, hit))
            return hit;
        last = hit;
    }
    return last;
}

DicomWalker::DicomWalker(const unsigned char* data, qint64 size, int dataByteOrder, bool explicitDataSet,
                         qint64 readable)
    : m_data(data), m_size(size), m_readable(readable < 0 ? size : std::min(readable, size)),
      m_dataOrder(dataByteOrder), m_explicitDataSet(explicitDataSet), m_order(dataByteOrder),
      m_metaOrder(dataByteOrder)
{
}

bool DicomWalker::seek(qint64 pos)
{
    // The position right after the last byte is allowed; the next header read there gives End.
    if (pos < 0 || pos > m_size)
        return false;
    m_pos = pos;
    return true;
}

DicomWalker::Step DicomWalker::startAt(qint64 pos, bool metaRequired)
{
    m_metaFound = false;
    m_metaExplicit = false;
    m_order = m_dataOrder;
    if (!seek(pos))
        return Step::Truncated;
    if (!metaRequired)
        return Step::Element;
    if (pos + 2 > m_size)
        return Step::NoMetaGroup;
    // Tag and VR, 6 bytes or what is left of the data, must be readable before they are looked at.
    if (beyond(std::min(pos + 6, m_size)))
        return Step::Truncated;
    if (m_data[pos] == 0x02 && m_data[pos + 1] == 0x00)
        m_metaOrder = 1;
    else if (m_data[pos] == 0x00 && m_data[pos + 1] == 0x02)
        m_metaOrder = 2;
    else
        return Step::NoMetaGroup;
    // The meta group may differ in order from the data set. With a little-endian meta group and
    // big-endian data, group 0008 is first read as 0800; finishElement then swaps it and changes
    // m_order.
    m_order = m_metaOrder;
    m_metaFound = true;
    // A look at the first element's VR without consuming it.
    m_metaExplicit = pos + 6 <= m_size && m_data[pos + 4] == 'U' && m_data[pos + 5] == 'L';
    return Step::Element;
}

bool DicomWalker::skipUndefinedLength()
{
    // 16-bit words until FFFE is directly followed by E0DD, then its length.
    bool previousWasFFFE = false;
    while (m_pos + 2 <= m_size) {
        if (beyond(m_pos + 2))
            return false;
        // Read in the current order, which finishElement has already switched if needed. Item tags
        // also begin with FFFE but go on with another word, so they do not end the skip.
        const quint16 w = u16(m_pos);
        m_pos += 2;
        if (previousWasFFFE && w == 0xE0DD) {
            if (m_pos + 4 > m_size || beyond(m_pos + 4))
                return false;
            m_pos += 4;
            return true;
        }
        previousWasFFFE = w == 0xFFFE;
    }
    return false;
}

// next() near the end of the readable bytes, every bound checked.
DicomWalker::Step DicomWalker::nextNearEnd(DicomElement& e, quint32 maxLength)
{
    e = DicomElement{};
    e.headerStart = m_pos;
    // Tested before the readable bound: End means fewer than 4 bytes of data are left, while a
    // header cut by either bound later on is Truncated.
    if (m_pos + 4 > m_size)
        return Step::End;
    if (beyond(m_pos + 4))
        return Step::Truncated;
    quint16 group = u16(m_pos);
    quint16 element = u16(m_pos + 2);
    qint64 p = m_pos + 4;
    const bool isExplicit = m_explicitDataSet || (group == 0x0002 && m_metaFound && m_metaExplicit);
    quint32 length = 0;
    bool lengthFourBytes = true;
    if (isExplicit) {
        if (p + 2 > m_size || beyond(p + 2))
            return Step::Truncated;
        e.vr[0] = char(m_data[p]);
        e.vr[1] = char(m_data[p + 1]);
        p += 2;
        if (dicomVrHasLongLength(e.vr)) {
            if (p + 6 > m_size || beyond(p + 6))
                return Step::Truncated;
            // Two reserved bytes precede the long length, hence p + 2 and a header of 12 bytes in
            // all; the short form takes 8.
            length = u32(p + 2);
            p += 6;
        } else {
            if (p + 2 > m_size || beyond(p + 2))
                return Step::Truncated;
            length = u16(p);
            // Tells finishElement how wide to swap: a 2-byte 0400 must become 0004, where a 4-byte
            // swap would give 00040000.
            lengthFourBytes = false;
            p += 2;
        }
    } else {
        if (p + 4 > m_size || beyond(p + 4))
            return Step::Truncated;
        length = u32(p);
        p += 4;
    }
    // e serves as both result and working copy; finishElement sets the position, so m_pos has not
    // moved before this call.
    return finishElement(e, e, group, element, isExplicit, length, lengthFourBytes, p, maxLength);
}

DicomPixelLocation searchPixelData(const unsigned char* d, qint64 size, qint64 imageBytes)
{
    return searchPixelData(DicomFileBytes(d, size), imageBytes);
}

DicomPixelLocation searchPixelData(const DicomFileBytes& d, qint64 imageBytes)
{
    // Stays with found false when the file holds no tag, so callers must test found before using
    // start.
    DicomPixelLocation last;
    int order = 0;
    for (qint64 p = nextPixelDataTag(d, 0, d.size, order); p >= 0; p = nextPixelDataTag(d, p + 2, d.size, order)) {
        DicomPixelLocation hit;
        if (pixelCandidate(d, imageBytes, p, order, hit))
            return hit;
        last = hit;
    }
    return last;
}
