// DICOM header reader and DICOM image loader against pydicom's real scanner
// files and files derived from them with dcmtk and pydicom
// (data/dicom_fixtures.py, run at test time); values come from pydicom.

#include "document/cerebrix_zn_doc.h"
#include "import/headers/dicom_header.h"
#include "import/loaders/scanner_loaders.h"
#include "tests/import/import_test_support.h"

#include <QJsonArray>

#include <cmath>
#include <random>
#include <thread>

namespace {

struct DicomTag {};

class DicomImportTest : public PythonFixtureTest<DicomTag> {
protected:
    static void SetUpTestSuite() { runFixtureScript("dicom_fixtures.py", {QStringLiteral("100")}); }

    static QJsonObject ref(const QString& name) { return reference["files"].toObject()[name].toObject(); }
    static bool haveDcmtk() { return reference["dcmtk"].toBool(); }

    // Readable files: pydicom's own, and the dcmtk-made ones when dcmtk is there.
    static QStringList readableFiles()
    {
        QStringList names{"explicit_le.dcm", "implicit_le.dcm", "big_endian.dcm", "ct_small.dcm", "padded.dcm",
                          "ob16.dcm",        "ob16_big.dcm",  "long_header.dcm", "large_image.dcm",
                          "unsigned16.dcm",  "unsigned16_big.dcm", "highbits12.dcm", "signed12.dcm"};
        if (haveDcmtk())
            names << "dcmtk_implicit.dcm" << "dcmtk_big.dcm" << "no_preamble.dcm" << "no_preamble_implicit.dcm"
                  << "decoy.dcm";
        return names;
    }
};

// Position values of ScanPositionParams by name.
double pos(const CerebrixZnDoc& doc, int index)
{
    return doc.ScanPositionParams[size_t(index)];
}

TEST_F(DicomImportTest, HeaderFieldsEqualPydicomInEveryByteOrderAndValueRepresentation)
{
    for (const QString& name : readableFiles()) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject r = ref(name);
        dcmhdr hdr;
        initDicomHeader(&hdr);
        ImportReport report;
        ASSERT_TRUE(readDicomHeaderBytes(fileBytes(fixture(name)), name, hdr, nullptr, 0, report))
            << report.text.toStdString();
        EXPECT_EQ(hdr.Rows, r["Rows"].toInt());
        EXPECT_EQ(hdr.Columns, r["Columns"].toInt());
        EXPECT_EQ(hdr.BitsAllocated, r["BitsAllocated"].toInt());
        EXPECT_EQ(hdr.PixelRepresentation, r["PixelRepresentation"].toInt());
        EXPECT_EQ(hdr.BitsStored, r["BitsStored"].toInt());
        EXPECT_EQ(hdr.HighBit, r["HighBit"].toInt());
        EXPECT_FLOAT_EQ(hdr.RowSpacing, float(r["RowSpacing"].toDouble()));
        EXPECT_FLOAT_EQ(hdr.ColumnSpacing, float(r["ColumnSpacing"].toDouble()));
        EXPECT_FLOAT_EQ(hdr.SliceThickness, float(r["SliceThickness"].toDouble()));
        EXPECT_FLOAT_EQ(hdr.SpacingBetweenSlices, float(r["SpacingBetweenSlices"].toDouble()));
        EXPECT_EQ(dicomFieldText(hdr.Manufacturer).trimmed(), r["Manufacturer"].toString());
        EXPECT_EQ(dicomFieldText(hdr.Modality).trimmed(), r["Modality"].toString());
        EXPECT_EQ(dicomFieldText(hdr.PatientsName).trimmed(), r["PatientsName"].toString());
        EXPECT_EQ(hdr.SeriesNumber, r["SeriesNumber"].toInt());
        EXPECT_EQ(hdr.InstanceNumber, r["InstanceNumber"].toInt());
        EXPECT_EQ(hdr.DataByteOrder, r["bigEndian"].toBool() ? 2 : 1);
        EXPECT_EQ(hdr.ExplicitVR, r["explicit"].toBool() ? 1 : 0);
        const QStringList ipp = dicomFieldText(hdr.ImagePositionPatient).split('\\');
        ASSERT_EQ(ipp.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(ipp[i].trimmed().toDouble(), r["ImagePositionPatient"].toArray()[i].toDouble(), 1e-6);
        EXPECT_FLOAT_EQ(hdr.CheckedSliceSpacing, hdr.SpacingBetweenSlices);
    }
}

TEST_F(DicomImportTest, FileVersionStoresTheDetectedByteOrderAndShowsIt)
{
    dcmhdr hdr;
    RawDataEndianType = 1;
    ASSERT_TRUE(readDicomHeader(fixture("big_endian.dcm"), &hdr, nullptr, 0));
    EXPECT_EQ(RawDataEndianType, 2);
    EXPECT_EQ(hdr.ByteOrder, 1);   // the meta group stays little-endian
    EXPECT_EQ(rec.statusTexts.last(), QStringLiteral(" Auto-dection of byte order: BIG Endian   Auto-detection of "
                                                     "value representation: EXPLICIT"));
}

TEST_F(DicomImportTest, TheFileVersionReadsALongHeaderByPartsAsAWholeFileRead)
{
    // The header goes on past the first parts the reader takes.
    const QJsonObject r = ref("long_header.dcm");
    dcmhdr parts, whole;
    initDicomHeader(&parts);
    initDicomHeader(&whole);
    ASSERT_TRUE(readDicomHeader(fixture("long_header.dcm"), &parts, nullptr, 0)) << rec.lastMessageText().toStdString();
    ImportReport report;
    ASSERT_TRUE(readDicomHeaderBytes(fileBytes(fixture("long_header.dcm")), "long_header.dcm", whole, nullptr, 0, report));
    EXPECT_EQ(parts.Rows, r["Rows"].toInt());
    EXPECT_EQ(parts.Columns, r["Columns"].toInt());
    EXPECT_EQ(parts.InstanceNumber, r["InstanceNumber"].toInt());
    EXPECT_EQ(dicomFieldText(parts.Manufacturer).trimmed(), r["Manufacturer"].toString());
    EXPECT_FLOAT_EQ(parts.SliceThickness, float(r["SliceThickness"].toDouble()));
    EXPECT_EQ(dicomFieldText(parts.ImagePositionPatient), dicomFieldText(whole.ImagePositionPatient));
    EXPECT_EQ(dicomFieldText(parts.ImageOrientationPatient), dicomFieldText(whole.ImageOrientationPatient));
    EXPECT_EQ(parts.RowSpacing, whole.RowSpacing);
    EXPECT_EQ(parts.CheckedSliceSpacing, whole.CheckedSliceSpacing);
    EXPECT_EQ(parts.BitsAllocated, whole.BitsAllocated);
    // Cut inside its third private element: the refusal names the file's own end.
    const QString cut = fixture("long_header_cut.dcm");
    rec.messages.clear();
    EXPECT_FALSE(readDicomHeader(cut, &parts, nullptr, 0));
    ImportReport wholeReport;
    EXPECT_FALSE(readDicomHeaderBytes(fileBytes(cut), cut, whole, nullptr, 0, wholeReport));
    EXPECT_EQ(rec.lastMessageText(), wholeReport.text);
    EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String("Read past the end of file")))
        << rec.lastMessageText().toStdString();
}

TEST_F(DicomImportTest, TextsAtTheFieldLimitAreKeptOrSkipped)
{
    const struct {
        const char* file;
        QString expected;
    } cases[] = {{"description_50.dcm", QString(50, 'D')}, {"description_60.dcm", QStringLiteral("<skipped>")}};
    for (const auto& c : cases) {
        dcmhdr hdr;
        ImportReport report;
        ASSERT_TRUE(readDicomHeaderBytes(fileBytes(fixture(c.file)), c.file, hdr, nullptr, 0, report));
        EXPECT_EQ(dicomFieldText(hdr.SeriesDescription), c.expected) << c.file;
    }
}

TEST_F(DicomImportTest, LoadedPixelsAndStatisticsEqualPydicom)
{
    for (const QString& name : readableFiles()) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject r = ref(name);
        CerebrixZnDoc doc;
        ASSERT_TRUE(doc.loadDicomFormat(fixture(name), -1)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.ResolutionX, r["Columns"].toInt());
        EXPECT_EQ(doc.ResolutionY, r["Rows"].toInt());
        EXPECT_EQ(doc.ImportBuffer, rawU16(fixture(name + ".u16")));
        // Exact sums on both sides: equal up to the single-precision results.
        EXPECT_NEAR(doc.intensityMean, r["mean"].toDouble(), 1e-3);
        EXPECT_NEAR(doc.intensityStdDev, r["sd"].toDouble(), 1e-3);
        EXPECT_EQ(doc.intensityMax, 0);   // not tracked by this loader
        EXPECT_EQ(doc.intensityMin, r["hadNegative"].toBool() ? 0 : -1);
    }
    // Read straight into the room a series load keeps, each file twice in a
    // row on a thread of its own (words that need another reading than their
    // plain copy are seen in the copy the first time, and where it lost
    // them looked at before it the second), or refused and read whole as
    // the series load then reads it.
    for (const QString& name : readableFiles()) {
        const QJsonObject r = ref(name);
        std::thread([&] {
            CerebrixZnDoc doc;
            std::vector<std::uint16_t> room, former;
            for (int turn = 0; turn < 2; ++turn) {
                SCOPED_TRACE(name.toStdString() + (turn ? " again" : ""));
                doc.dicomHeader.Columns = -1;   // each file's own header
                if (!placeDicomImage(doc, fixture(name), room, former)) {
                    EXPECT_TRUE(doc.loadDicomFormat(fixture(name), -1)) << rec.lastMessageText().toStdString();
                }
                EXPECT_EQ(doc.ImportBuffer, rawU16(fixture(name + ".u16")));
                EXPECT_NEAR(doc.intensityMean, r["mean"].toDouble(), 1e-3);
                EXPECT_NEAR(doc.intensityStdDev, r["sd"].toDouble(), 1e-3);
                EXPECT_EQ(doc.intensityMin, r["hadNegative"].toBool() ? 0 : -1);
                if (former.capacity() > room.capacity())
                    room.swap(former);
            }
        }).join();
    }
}

// One document through every file and back: each image lands in the room the
// image before it left (larger, smaller, of the other byte order).
TEST_F(DicomImportTest, OneDocumentLoadingTheFilesInTurnGivesEachItsPydicomPixels)
{
    QStringList files = readableFiles();
    for (qsizetype k = files.size() - 1; k >= 0; --k)
        files << files[k];
    CerebrixZnDoc doc;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject r = ref(name);
        doc.dicomHeader.Columns = -1;   // each file's own header
        ASSERT_TRUE(doc.loadDicomFormat(fixture(name), -1)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.ImportBuffer, rawU16(fixture(name + ".u16")));
        EXPECT_NEAR(doc.intensityMean, r["mean"].toDouble(), 1e-3);
        EXPECT_NEAR(doc.intensityStdDev, r["sd"].toDouble(), 1e-3);
        EXPECT_EQ(doc.intensityMin, r["hadNegative"].toBool() ? 0 : -1);
    }
}

// Pixels read straight into the image are searched for tags as a whole file
// is: tag bytes among the pixel values (in the first 200 KB their last one
// names the byte order) and after them give what the file read whole gives.
// The search takes the first tag whose data leave no more than the image's
// bytes to the end of the file, else the last tag.
TEST_F(DicomImportTest, TagBytesAmongAndAfterThePixelsGiveWhatTheWholeFileGives)
{
    const QByteArray base = fileBytes(fixture("explicit_le.dcm"));
    const qint64 count = qint64(rawU16(fixture("explicit_le.dcm.u16")).size());
    // The pixel data are followed by other elements: the search ends at the last tag.
    const qint64 start = base.indexOf(QByteArray("\xE0\x7F\x10\x00OW", 6)) + 12;
    ASSERT_GT(base.size(), start + 2 * count);
    const QByteArray littleTag("\xE0\x7F\x10\x00", 4), bigTag("\x7F\xE0\x00\x10", 4);
    const auto at = [&](qint64 value, const QByteArray& bytes) {
        QByteArray b = base;
        b.replace(start + 2 * value, bytes.size(), bytes);
        return b;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 pixelsFrom;     // -1: refused with the message
        const char* message;
    } cases[] = {
        {"little_tag.dcm", at(10, littleTag + "OW"), start + 20 + 12, ""},   // the last tag
        {"tag_word.dcm", at(11, QByteArray("\x7F\xE0\x20\x00", 4)), start, ""},   // no tag: the element differs
        {"big_tag.dcm", at(100, bigTag), -1, "Read past the end of file"},   // the header read as big-endian
        // Not followed by "OW": the header is then walked as implicit.
        {"last_value.dcm", at(count - 2, littleTag), -1, "more than a header element may hold"},
        {"tag_after.dcm", base + littleTag + QByteArray("OW\0\0\x04\0\0\0abcd", 12), -1, "fewer pixel data"},
        {"bytes_after.dcm", base + QByteArray("\xFC\xFF\xFC\xFFOB\0\0\x02\0\0\0xy", 14), start, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile out(fixture(c.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        std::vector<std::uint16_t> expected(size_t(count), 0);
        if (c.pixelsFrom >= 0)
            for (qint64 i = 0; i < count; ++i) {
                const auto* v = reinterpret_cast<const unsigned char*>(c.bytes.constData() + c.pixelsFrom + 2 * i);
                expected[size_t(i)] = std::uint16_t(std::max(0, int(std::int16_t(v[0] | (v[1] << 8)))));
            }
        for (int stage = 0; stage < 3; ++stage) {
            SCOPED_TRACE(stage);
            CerebrixZnDoc doc;
            doc.scanPosReadMode = stage;
            rec.clear();
            EXPECT_EQ(doc.loadDicomFormat(fixture(c.name), -1), c.pixelsFrom >= 0);
            const QString message = rec.messages.empty() ? QString() : rec.lastMessageText();
            EXPECT_TRUE(message.contains(QLatin1String(c.message))) << message.toStdString();
            // The file read whole, through the loader's function of its bytes.
            dcmhdr hdr;
            initDicomHeader(&hdr);
            LoaderSettings set = documentLoaderSettings(CerebrixZnDoc());
            set.scanPosReadMode = stage;
            ScanGeometry geo;
            LoadedImage image;
            ImportReport report;
            ASSERT_EQ(loadDicomImage(c.bytes, fixture(c.name), set, hdr, nullptr, -1, geo, image, report),
                      c.pixelsFrom >= 0);
            if (c.pixelsFrom < 0) {
                EXPECT_EQ(report.text, message);
                continue;
            }
            EXPECT_EQ(doc.ImportBuffer, expected);
            EXPECT_EQ(image.pixels, expected);
            EXPECT_EQ(doc.intensityMean, image.stats.intensityMean);
            EXPECT_EQ(doc.intensityStdDev, image.stats.intensityStdDev);
            EXPECT_EQ(doc.intensityMin, image.stats.intensityMin);
            EXPECT_EQ(doc.dicomHeader.DataByteOrder, 1);
        }
    }
}

TEST_F(DicomImportTest, StagesTakeTheSliceGeometryAndMoveFirstPixelCentresToSliceCentres)
{
    const QJsonObject r = ref("explicit_le.dcm");
    CerebrixZnDoc doc;
    doc.ResolutionX = 300;   // the image's own size sets the shift, not the previous load's
    doc.ResolutionY = 7;
    const auto before = doc.ScanPositionParams;
    ASSERT_TRUE(doc.loadDicomFormat(fixture("explicit_le.dcm"), -1));
    EXPECT_EQ(doc.ScanPositionParams, before);   // stage 0 leaves the geometry alone
    EXPECT_FALSE(doc.scanPosInfoRead);

    doc.scanPosReadMode = 1;
    ASSERT_TRUE(doc.loadDicomFormat(fixture("explicit_le.dcm"), -1));
    EXPECT_DOUBLE_EQ(pos(doc, scanpos::RowDirX), 1.0);
    EXPECT_DOUBLE_EQ(pos(doc, scanpos::ColDirY), 1.0);
    EXPECT_NEAR(pos(doc, scanpos::Slice1CenterX), -83.9063, 1e-4);   // still the first pixel's centre
    doc.scanPosReadMode = 2;
    ASSERT_TRUE(doc.loadDicomFormat(fixture("explicit_le.dcm"), -1));
    EXPECT_TRUE(doc.scanPosInfoRead);
    const QJsonArray centre = r["centre"].toArray();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(pos(doc, scanpos::Slice1CenterX + i), centre[i].toDouble(), 1e-4);
        EXPECT_NEAR(pos(doc, scanpos::SliceNCenterX + i), centre[i].toDouble(), 1e-4);
    }
    EXPECT_FLOAT_EQ(doc.InplaneResolutionX, 0.3125f);
    EXPECT_FLOAT_EQ(doc.FoVRows, 20.0f);   // rounded(64 x 0.3125)
    EXPECT_FLOAT_EQ(doc.FoVCols, 20.0f);
    EXPECT_DOUBLE_EQ(pos(doc, scanpos::headerSliceThickness), double(0.8f));
}

TEST_F(DicomImportTest, OverlappingSlicesKeepTheirThicknessOnlyForNamedMakers)
{
    const struct {
        const char* file;
        float thickness, gap;
    } cases[] = {{"overlap_siemens.dcm", 3.0f, 2.5f}, {"overlap_other.dcm", 2.5f, 0.0f}};
    for (const auto& c : cases) {
        CerebrixZnDoc doc;
        doc.scanPosReadMode = 2;
        ASSERT_TRUE(doc.loadDicomFormat(fixture(c.file), -1));
        EXPECT_FLOAT_EQ(doc.SliceThickness, c.thickness) << c.file;
        EXPECT_FLOAT_EQ(doc.SliceGap, c.gap) << c.file;
    }
}

TEST_F(DicomImportTest, BrokenCompressedOrShortFilesAreRefusedAndTheDocumentStaysAsItWas)
{
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"truncated.dcm", "fewer pixel data"},
        {"jpeg2000.dcm", "compressed"},
        {"rle.dcm", "compressed"},
        {"eight_bit.dcm", "are 8-bit samples, 3 per pixel (RGB); only 16-bit images"},
        {"cut_in_0020.dcm", "appears not to be a Dicom file"},
        {"decoy_cut_in_0020.dcm", "Read past the end of file"},
        {"rows_65535.dcm", "fewer pixel data"},
        {"odd_aligned.dcm", "appears not to be a Dicom file"},
        // Explicit OB pixel data of other depths: the bit-depth refusal, naming the file.
        {"ob8.dcm", "ERROR: Data type (bit depth not 16 bit) not supported. Please contact Quellmark for help!\n(8 bits "
                    "in \""},
        {"liver_1frame.dcm", "(1 bits in \""},
        {"liver_expb_1frame.dcm", "(1 bits in \""},
        {"no_such_file.dcm", "Can not open DICOM file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (!haveDcmtk() && !QFile::exists(fixture(c.file)) && QLatin1String(c.file) != QLatin1String("no_such_file.dcm"))
            continue;   // made with dcmtk only
        CerebrixZnDoc doc;
        doc.scanPosReadMode = 2;
        doc.ImportBuffer.assign(4, 7);
        doc.ResolutionX = 2;
        doc.ResolutionY = 2;
        const auto params = doc.ScanPositionParams;
        rec.clear();
        EXPECT_FALSE(doc.loadDicomFormat(fixture(c.file), -1));
        ASSERT_FALSE(rec.messages.empty());
        EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String(c.message))) << rec.lastMessageText().toStdString();
        EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String(c.file))) << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.ImportBuffer, std::vector<std::uint16_t>(4, 7));
        EXPECT_EQ(doc.ResolutionX, 2);
        EXPECT_EQ(doc.ScanPositionParams, params);
        EXPECT_EQ(doc.dicomHeader.Columns, -1);
    }
}

TEST_F(DicomImportTest, YokogawaFilesAreReadByInstanceNumber)
{
    EXPECT_TRUE(checkYokogawaMRIFile(fixture("three.mri")));
    EXPECT_FALSE(checkYokogawaMRIFile(fixture("short.mri")));
    EXPECT_FALSE(checkYokogawaMRIFile(fixture("explicit_le.dcm")));

    CerebrixZnDoc doc;
    doc.multiDicomInfo.IsYokogawa = 1;
    ASSERT_TRUE(parseMultiSliceDicomFile(fixture("three.mri"), &doc.dicomHeader, &doc.multiDicomInfo));
    EXPECT_EQ(doc.multiDicomInfo.NrOfDataSets, 3);
    EXPECT_EQ(doc.multiDicomInfo.TableCapacity, 200);
    EXPECT_EQ(doc.multiDicomInfo.DataSetByInstance[0], 1);
    EXPECT_EQ(doc.multiDicomInfo.DataSetByInstance[1], 2);
    EXPECT_EQ(doc.multiDicomInfo.DataSetByInstance[2], 0);
    doc.createDicomLayout = 2;
    for (int frame = 0; frame < 3; ++frame) {
        doc.dicomHeader.Columns = -1;
        ASSERT_TRUE(doc.loadDicomFormat(fixture("three.mri"), frame)) << rec.lastMessageText().toStdString();
        const int dataSet = doc.multiDicomInfo.DataSetByInstance[size_t(frame)];
        EXPECT_EQ(doc.ImportBuffer[0], 1000 * (dataSet + 1)) << frame;
        EXPECT_EQ(doc.ImportBuffer[63], 1000 * (dataSet + 1) + 13) << frame;
        EXPECT_EQ(doc.dicomHeader.InstanceNumber, frame + 1);
    }
}

TEST_F(DicomImportTest, YokogawaInstanceNumbersOutsideTheDataSetsAreRefused)
{
    CerebrixZnDoc doc;
    doc.multiDicomInfo.IsYokogawa = 1;
    ASSERT_TRUE(parseMultiSliceDicomFile(fixture("gap.mri"), &doc.dicomHeader, &doc.multiDicomInfo));
    EXPECT_EQ(doc.multiDicomInfo.NrOfDataSets, 4);
    doc.createDicomLayout = 2;
    ASSERT_TRUE(doc.loadDicomFormat(fixture("gap.mri"), 4999));   // instance 5000: the fourth data set
    EXPECT_EQ(doc.ImportBuffer[0], 4000);
    for (int frame : {3, 5000, -1, 1 << 30}) {
        rec.clear();
        EXPECT_FALSE(doc.loadDicomFormat(fixture("gap.mri"), frame)) << frame;
        EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String("is not in the multi-slice DICOM file")));
    }
}

TEST_F(DicomImportTest, DamagedBytesNeverCrashTheWalkOrTheLoader)
{
    const QByteArray good = fileBytes(fixture("explicit_le.dcm"));
    // The pixel data element (explicit VR: 12 bytes before its 16-bit values)
    // and a few elements after it end the file.
    const QJsonObject r = ref("explicit_le.dcm");
    const qsizetype tag = good.lastIndexOf(QByteArray("\xE0\x7F\x10\x00", 4));
    ASSERT_GT(tag, 132);
    const qsizetype pixelsEnd = tag + 12 + qsizetype(r["Rows"].toInt()) * r["Columns"].toInt() * 2;
    ASSERT_LT(pixelsEnd, good.size());
    // What a file cut before the end of its pixels is refused with.
    const auto refusalOfCut = [&](qsizetype cut) {
        return cut < tag + 4 ? "appears not to be a Dicom file"
               : cut < tag + 12 ? "Read past the end of file"
                                : "fewer pixel data";
    };
    std::mt19937 random(12);
    LoaderSettings settings;
    settings.scanPosReadMode = 2;
    const auto load = [&](const QByteArray& bytes, ImportReport& report) {
        dcmhdr hdr;
        ScanGeometry geo;
        LoadedImage image;
        const bool loaded = loadDicomImage(bytes, "fuzz", settings, hdr, nullptr, -1, geo, image, report);
        if (loaded) {
            EXPECT_EQ(qint64(image.pixels.size()), qint64(image.rows) * image.columns);
        }
        return loaded;
    };
    for (int trial = 0; trial < 3000; ++trial) {
        QByteArray bytes = good;
        ImportReport report;
        if (trial % 3 == 0) {
            // Cut anywhere before the end of the pixels: always refused, and said why.
            const qsizetype cut = qsizetype(random() % quint32(pixelsEnd));
            bytes.truncate(cut);
            EXPECT_FALSE(load(bytes, report)) << cut;
            EXPECT_TRUE(report.text.contains(QLatin1String(refusalOfCut(cut))))
                << cut << ": " << report.text.toStdString();
        } else {
            // Changed bytes may leave a readable file; a refusal always says why.
            for (int k = 0; k < 1 + trial % 7; ++k)
                bytes[qsizetype(random() % quint32(bytes.size()))] = char(random() & 0xFF);
            if (!load(bytes, report)) {
                EXPECT_FALSE(report.text.isEmpty()) << trial;
            }
        }
    }
    // The edges of each refusal.
    for (const qsizetype cut : {qsizetype(0), qsizetype(132), tag + 3, tag + 4, tag + 11, tag + 12, pixelsEnd - 1}) {
        ImportReport report;
        EXPECT_FALSE(load(good.left(cut), report)) << cut;
        EXPECT_TRUE(report.text.contains(QLatin1String(refusalOfCut(cut))))
            << cut << ": " << report.text.toStdString();
    }
    ImportReport report;
    EXPECT_TRUE(load(good.left(pixelsEnd), report)) << report.text.toStdString();
}

}  // namespace
