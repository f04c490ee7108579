// The DICOM element walk on small hand-built data sets: sequences of
// undefined length, element lengths that do not fit, Pixel Spacing texts.

#include "import/headers/dicom_header.h"
#include "import/loaders/scanner_loaders.h"

#include <gtest/gtest.h>

namespace {

// Implicit little-endian data set, no preamble.
class DataSet
{
public:
    DataSet& element(quint16 group, quint16 element, const QByteArray& value, quint32 length = 0xFFFFFFFEu)
    {
        put16(group);
        put16(element);
        put32(length == 0xFFFFFFFEu ? quint32(value.size()) : length);
        m_bytes += value;
        return *this;
    }
    DataSet& raw(const QByteArray& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    static QByteArray u16(quint16 v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); }
    QByteArray bytes() const { return m_bytes; }

private:
    void put16(quint16 v) { m_bytes += u16(v); }
    void put32(quint32 v) { put16(quint16(v & 0xFFFF)), put16(quint16(v >> 16)); }
    QByteArray m_bytes;
};

QByteArray smallImage(const QByteArray& rowsValue, QByteArray spacing)
{
    if (spacing.size() % 2)
        spacing += ' ';   // values have even lengths
    DataSet item;
    item.element(0x0028, 0x0010, DataSet::u16(999));   // inside the sequence: never taken
    DataSet d;
    d.element(0x0008, 0x0060, "MR")
        .element(0x0008, 0x1140, QByteArray(), 0xFFFFFFFFu)   // sequence of undefined length
        .element(0xFFFE, 0xE000, item.bytes())
        .element(0xFFFE, 0xE0DD, QByteArray())
        .element(0x0028, 0x0010, rowsValue)
        .element(0x0028, 0x0011, DataSet::u16(2))
        .element(0x0028, 0x0030, spacing)
        .element(0x0028, 0x0100, DataSet::u16(16))
        .element(0x7FE0, 0x0010, QByteArray::fromHex("0100feff03000400"));
    return d.bytes();
}

TEST(DicomWalk, SequencesOfUndefinedLengthAreSteppedOver)
{
    const struct {
        QByteArray spacing;
        float row, column;
    } cases[] = {{"0.9375\\0.9375 ", 0.9375f, 0.9375f}, {"1.5 ", 1.5f, 1.5f}, {" 2\\3", 2.0f, 3.0f}, {"abc", 0, 0},
                 {" 1.25 \\ 0.5 ", 1.25f, 0.5f}, {"0.75\\", 0.75f, 0}, {"\\4", 0, 4.0f}};
    for (const auto& c : cases) {
        dcmhdr hdr;
        ImportReport report;
        ASSERT_TRUE(readDicomHeaderBytes(smallImage(DataSet::u16(2), c.spacing), "small", hdr, nullptr, 0, report))
            << report.text.toStdString();
        EXPECT_EQ(hdr.Rows, 2);
        EXPECT_EQ(hdr.Columns, 2);
        EXPECT_EQ(hdr.ExplicitVR, 0);
        EXPECT_FLOAT_EQ(hdr.RowSpacing, c.row) << c.spacing.constData();
        EXPECT_FLOAT_EQ(hdr.ColumnSpacing, c.column) << c.spacing.constData();
    }
    // The pixels: 1, -2 (set to 0), 3, 4.
    dcmhdr hdr;
    LoaderSettings settings;
    ScanGeometry geo;
    LoadedImage image;
    ImportReport report;
    ASSERT_TRUE(loadDicomImage(smallImage(DataSet::u16(2), "1\\1"), "small", settings, hdr, nullptr, -1, geo, image,
                               report));
    EXPECT_EQ(image.pixels, (std::vector<std::uint16_t>{1, 0, 3, 4}));
    EXPECT_EQ(image.stats.intensityMin, 0);
}

TEST(DicomWalk, ElementsThatDoNotFitAreRefused)
{
    const QString pastEnd = QStringLiteral("ERROR: Read past the end of file, can not read file as regular DICOM!\n"
                                           "(\"small\": ");
    const struct {
        QByteArray bytes;
        MessageKind kind;
        QString message;   // the whole text, or its start
        QString cause;     // then a part of the rest
    } cases[] = {
        {smallImage(QByteArray(4, 0), "1"), MessageKind::Critical,
         "CRITICAL ERROR: Inconsistent information in DICOM file at \"Rows\" key (0028,0010)!", {}},
        // A length beyond the reader's limit, then one beyond the data: the file and the element are named.
        {DataSet().element(0x0008, 0x0060, "MR", 2000000).raw(smallImage(DataSet::u16(2), "1")).bytes(),
         MessageKind::Warning, pastEnd,
         " gives a length of 2000000 bytes, more than a header element may hold (1050000))"},
        {DataSet().element(0x0008, 0x0060, "MR", 60000).raw(smallImage(DataSet::u16(2), "1")).bytes(),
         MessageKind::Warning, pastEnd, " gives a length of 60000 bytes, but the file ends "},
        // A sequence whose delimiter never comes.
        {DataSet().element(0x0008, 0x1140, QByteArray(), 0xFFFFFFFFu).raw(QByteArray(40, 1)).raw(
             QByteArray::fromHex("e07f1000")).bytes(),
         MessageKind::Warning, pastEnd + "the element (0008,1140) at byte ",
         " has an undefined length and no end before the end of the file)"},
        {QByteArray(300, 0), MessageKind::Warning, "INFO: The file \"small\" appears not to be a Dicom file!", {}},
    };
    for (const auto& c : cases) {
        dcmhdr hdr;
        ImportReport report;
        EXPECT_FALSE(readDicomHeaderBytes(c.bytes, "small", hdr, nullptr, 0, report));
        if (c.cause.isEmpty()) {
            EXPECT_EQ(report.text, c.message);
        } else {
            EXPECT_TRUE(report.text.startsWith(c.message) && report.text.contains(c.cause)) << report.text.toStdString();
            EXPECT_TRUE(report.text.contains(QLatin1String("the element (0008,"))) << report.text.toStdString();
        }
        EXPECT_EQ(report.kind, c.kind);
    }
}

}  // namespace

namespace {

// The tag in either byte order at an even offset p, and two decoys that are no tag.
void putTag(QByteArray& b, qint64 p, bool big)
{
    const char* bytes = big ? "\x7F\xE0\x00\x10" : "\xE0\x7F\x10\x00";
    b.replace(p, 4, bytes, 4);
}

}  // namespace

TEST(DicomWalk, AFileInTwoPartsScansAsTheFileInOne)
{
    // Tags at known even offsets (one in each byte order, one explicit "OW"),
    // decoys at an odd offset and with a wrong element; the file is then
    // split at every even offset, so each tag lies in the head, in the tail
    // and across the two.
    QByteArray b(400, char(0x11));
    const qint64 tags[] = {40, 98, 200, 260, 330};
    for (qint64 p : tags)
        putTag(b, p, p == 98);
    b.replace(204, 2, "OW", 2);
    b.replace(121, 4, "\xE0\x7F\x10\x00", 4);   // odd offset
    b.replace(150, 4, "\xE0\x7F\x11\x00", 4);   // another element
    const auto* d = reinterpret_cast<const unsigned char*>(b.constData());
    const qint64 size = b.size();
    for (qint64 h = 0; h <= size; h += 2) {
        SCOPED_TRACE(h);
        std::vector<char> tail(b.constData() + h, b.constData() + size);
        const DicomFileBytes parts(d, h, reinterpret_cast<const unsigned char*>(tail.data()), size);
        for (qint64 i = 0; i < size; ++i)
            ASSERT_EQ(parts[i], d[i]);
        std::vector<qint64> found;
        int order = 0;
        for (qint64 p = nextPixelDataTag(parts, 0, size, order); p >= 0; p = nextPixelDataTag(parts, p + 2, size, order)) {
            found.push_back(p);
            EXPECT_EQ(order, p == 98 ? 2 : 1);
        }
        EXPECT_EQ(found, std::vector<qint64>(std::begin(tags), std::end(tags)));
        // A limit within the data, and a start past a tag.
        EXPECT_EQ(nextPixelDataTag(parts, 41, 330, order), 98);
        EXPECT_EQ(nextPixelDataTag(parts, 201, 330, order), 260);
        EXPECT_EQ(nextPixelDataTag(parts, 261, 330, order), -1);

        const DicomTagList list = listPixelDataTags(parts, 250);
        ASSERT_TRUE(list.complete);
        ASSERT_EQ(list.count, 3);
        EXPECT_EQ(list.position[2], 200);
        const DicomByteOrderScan last = lastByteOrderScan(list, parts, 125);   // the first 250 bytes
        EXPECT_TRUE(last.found);
        EXPECT_EQ(last.position, 200);
        EXPECT_TRUE(last.explicitVR);
        const DicomByteOrderScan first = scanDicomByteOrder(parts, 1000, true);
        EXPECT_EQ(first.position, 40);
        EXPECT_FALSE(first.explicitVR);
        // The pixel search: the explicit tag's data (from 212) hold the last
        // 188 bytes; an image of 188 bytes is found there, a smaller one at
        // the last tag (330, implicit: data from 338).
        const DicomPixelLocation explicitOne = searchPixelDataTags(list, parts, 188);
        EXPECT_TRUE(explicitOne.found);
        EXPECT_EQ(explicitOne.start, 212);
        EXPECT_EQ(searchPixelData(parts, 188).start, 212);
        const DicomPixelLocation lastOne = searchPixelDataTags(list, parts, 20);
        EXPECT_EQ(lastOne.start, 338);
        EXPECT_EQ(lastOne.byteOrder, 1);
        EXPECT_EQ(searchPixelData(parts, 20).start, 338);
    }
}

TEST(DicomWalk, AListGoesOnFromTheTagsAlreadyMet)
{
    // Tags at known even offsets, 20 of them (more than a list holds) in the
    // second file; the first k of them given as met, then the list of the
    // tags below a limit, over the file whole and split across a tag.
    const struct {
        const char* name;
        std::vector<qint64> tags;
        qint64 size;
    } files[] = {
        {"five", {40, 98, 200, 260, 330}, 400},
        {"twenty", {}, 400},
    };
    for (auto f : files) {
        SCOPED_TRACE(f.name);
        if (f.tags.empty())
            for (qint64 p = 10; p < 330; p += 16)
                f.tags.push_back(p);
        QByteArray b(f.size, char(0x11));
        for (qint64 p : f.tags)
            putTag(b, p, p == 98);
        const auto* d = reinterpret_cast<const unsigned char*>(b.constData());
        for (qint64 h : {f.size, qint64(330), qint64(262), qint64(100)}) {
            SCOPED_TRACE(h);
            std::vector<char> tail(b.constData() + h, b.constData() + f.size);
            const DicomFileBytes parts(d, h, reinterpret_cast<const unsigned char*>(tail.data()), f.size);
            for (qint64 limit : {qint64(0), qint64(99), qint64(250), qint64(331), f.size}) {
                std::vector<qint64> below;
                for (qint64 p : f.tags)
                    if (p < limit)
                        below.push_back(p);
                const bool complete = below.size() <= size_t(DicomTagList::kMaxTags);
                below.resize(std::min(below.size(), size_t(DicomTagList::kMaxTags)));
                for (size_t k = 0; k <= std::min(f.tags.size(), size_t(DicomTagList::kMaxTags)); ++k) {
                    SCOPED_TRACE(::testing::Message() << "limit " << limit << ", " << k << " met");
                    DicomTagList met;
                    met.complete = true;
                    for (size_t i = 0; i < k; ++i) {
                        met.position[met.count] = f.tags[i];
                        met.byteOrder[met.count] = f.tags[i] == 98 ? 2 : 1;
                        ++met.count;
                    }
                    const DicomTagList list = listPixelDataTagsAfter(met, parts, limit);
                    EXPECT_EQ(list.complete, complete);
                    EXPECT_EQ(list.limit, limit);
                    ASSERT_EQ(list.count, int(below.size()));
                    for (int i = 0; i < list.count; ++i) {
                        EXPECT_EQ(list.position[i], below[size_t(i)]);
                        EXPECT_EQ(list.byteOrder[i], below[size_t(i)] == 98 ? 2 : 1);
                    }
                }
            }
        }
    }
}

TEST(DicomWalk, AWalkOverTheHeadOfAFileStopsWhereItNeedsMore)
{
    // The small image's header walk over its bytes in two parts: with the
    // whole header in the head it reads what the whole file gives; with less,
    // it stops and says so, never looking past the head.
    const QByteArray whole = smallImage(DataSet::u16(2), "0.5\\0.25");
    dcmhdr reference;
    initDicomHeader(&reference);
    ImportReport report;
    ASSERT_TRUE(readDicomHeaderBytes(whole, "whole", reference, nullptr, 0, report));
    const qint64 pixels = whole.size() - 8;   // the pixel data's 8 bytes end the file
    for (qint64 h = 2; h <= pixels; h += 2) {
        SCOPED_TRACE(h);
        std::vector<char> head(whole.constData(), whole.constData() + h);
        std::vector<char> tail(whole.constData() + h, whole.constData() + whole.size());
        const DicomFileBytes parts(reinterpret_cast<const unsigned char*>(head.data()), h,
                                   reinterpret_cast<const unsigned char*>(tail.data()), whole.size());
        dcmhdr hdr;
        initDicomHeader(&hdr);
        ImportReport r;
        DicomWalkInfo info;
        const bool ok = readDicomHeaderBytes(parts, "parts", hdr, nullptr, 0, r, &info);
        if (h == pixels) {
            EXPECT_TRUE(ok);
            EXPECT_FALSE(info.beyondHead);
            EXPECT_EQ(hdr.Rows, 2);
            EXPECT_EQ(hdr.Columns, 2);
            EXPECT_EQ(hdr.RowSpacing, reference.RowSpacing);
            EXPECT_EQ(hdr.ColumnSpacing, reference.ColumnSpacing);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(info.beyondHead);
        }
    }
}
