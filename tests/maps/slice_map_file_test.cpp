// ".map" files of slice maps: count codes, sparse slices, older layouts and
// refusals that leave the project's maps and settings as they were.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/slice_map_file.h"
#include "tests/support/test_paths.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kSlices = 20, kRows = 3, kColumns = 2;

// Each value names its slice and position, for example 40.25 to 45.25 in slice 4, so a misplaced
// record shows. Quarters are exact in a float, which lets the tests compare whole vectors with ==.
void makeProject(CerebrixZnDoc& doc, const char* extension = ".fmr")
{
    doc.TypeExtension = QLatin1String(extension);
    doc.NrOfSlices = kSlices;
    doc.ResolutionY = kRows;
    doc.ResolutionX = kColumns;
    doc.sliceMaps.assign(kSlices, {});
    for (int s : {0, 4, 19})   // sparse: the writer keeps only these
        for (int i = 0; i < kRows * kColumns; ++i)
            doc.sliceMaps[size_t(s)].push_back(float(s * 10 + i) + 0.25f);
    doc.nrOfSliceMaps = 3;
}

}  // namespace

TEST(SliceMapFile, EveryCountCodeAndSparseSlicesRoundTrip)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    rec.defaultSaveChoice = SaveChoice::Discard;   // the maps a load replaces are no file's
    const struct {
        int type, code, typeBack;
    } rows[] = {{1, 20, 1}, {2, 10020, 2}, {3, 20020, 3}, {4, 30020, 4}, {11, 20, 1}};
    // The code is (type - 1) * 10000 + slices, so type 4 with 20 slices gives 30020. Type 11 is
    // written with the code of type 1 and therefore comes back as 1.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        CerebrixZnDoc doc;
        makeProject(doc);
        doc.currentMapType = r.type;
        doc.currentNrOfLags = 12;
        doc.currentThreshMin = 1.5f;
        doc.currentThreshMax = 6.5f;
        doc.sliceMapClusterThreshold = 4;
        doc.currentDF1 = 33;
        doc.currentDF2 = 2;
        doc.designFileName = "run.sdm";
        const QString path = dir.filePath("m.map");
        doc.saveFMRMaps(path);
        // Saving also brings glmDesignFileName into line with designFileName.
        EXPECT_EQ(doc.glmDesignFileName, "run.sdm");
        const QByteArray b = fileBytes(path);
        QDataStream in(b);
        in.setByteOrder(QDataStream::LittleEndian);
        qint16 code = 0, maps = 0, rowsWord = 0, columns = 0, cluster = 0, next = 0;
        in >> code >> maps >> rowsWord >> columns >> cluster;
        EXPECT_EQ(code, r.code);
        EXPECT_EQ(maps, 3);
        EXPECT_EQ(rowsWord, kRows);
        EXPECT_EQ(cluster, 4);
        // Steps over the two 4-byte thresholds. With the five int16 before them this makes the 18
        // header bytes counted in the size check below.
        in.skipRawData(8);
        in >> next;
        if (r.type == 3) {
            EXPECT_EQ(next, 12);   // the lag count comes before the extension block
            in >> next;
        }
        // 9999 marks the start of the extension block. It can be told from a record because a
        // record starts with a slice index, which must lie below the slice count.
        EXPECT_EQ(next, 9999);
        in >> next;
        EXPECT_EQ(next, 3);
        // Header, name and three records of an int16 and six floats.
        EXPECT_EQ(b.size(), 18 + (r.type == 3 ? 2 : 0) + 4 + 8 + 8 + 3 * (2 + 24));

        CerebrixZnDoc back;
        makeProject(back);
        // Fills every slice of the target, also those the file leaves out. Slice 1 must then come
        // back empty, which shows that a load replaces the maps and does not merge into them.
        back.sliceMaps.assign(kSlices, std::vector<float>(6, 9.0f));
        // p values belong to the maps being replaced, so a good load has to drop them and switch
        // FDR off.
        back.fdrPValues = {0.1f};
        ASSERT_TRUE(back.loadFMRMaps(path)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(back.currentMapType, r.typeBack);
        // The file holds a lag count for type 3 only; for the other types the load sets 1 and the
        // 12 of the saving document is lost.
        EXPECT_EQ(back.currentNrOfLags, r.type == 3 ? 12 : 1);
        EXPECT_EQ(back.currentThreshMax, 6.5f);
        EXPECT_EQ(back.currentDF1, 33);
        EXPECT_EQ(back.designFileName, "run.sdm");
        EXPECT_TRUE(back.fdrPValues.empty());
        EXPECT_FALSE(back.fdrEnabled);
        ASSERT_EQ(back.sliceMaps.size(), size_t(kSlices));
        EXPECT_EQ(back.sliceMaps[4], doc.sliceMaps[4]);     // placed by its stored index
        EXPECT_EQ(back.sliceMaps[19], doc.sliceMaps[19]);
        EXPECT_TRUE(back.sliceMaps[1].empty());
    }
    int type = 0, count = 0;
    const struct {
        // An exact multiple of 10000 belongs to the lower type: 20000 is type 2 with 10000 slices,
        // not type 3 with none. One more, 30001, starts the next type with a count of 1.
        int code, type, count;
    } edges[] = {{10000, 1, 10000}, {20000, 2, 10000}, {30000, 3, 10000}, {30001, 4, 1}};
    for (const auto& e : edges) {
        decodeSliceMapCountCode(e.code, type, count);
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(count, e.count);
    }
}

TEST(SliceMapFile, OlderLayoutsAndRefusals)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    rec.defaultSaveChoice = SaveChoice::Discard;   // the maps a load replaces are no file's
    // A file without extension block: records follow the header at once.
    QByteArray old;
    {
        QDataStream out(&old, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        // Without this QDataStream writes a float as an 8-byte double, and the thresholds and map
        // values would no longer have the 4-byte layout of the file.
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        // 10000 + 20 is the code of type 2 with 20 slices, which the load has to split again.
        out << qint16(10000 + kSlices) << qint16(1) << qint16(kRows) << qint16(kColumns) << qint16(1) << 0.3f << 0.9f;
        // The word after the thresholds is 7 and not 9999, so the reader must take it as the slice
        // index of the first record.
        out << qint16(7);
        for (int i = 0; i < 6; ++i)
            out << float(i) * 0.1f;
    }
    const QString oldPath = dir.filePath("old.map");
    QFile f(oldPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
    f.close();
    CerebrixZnDoc doc;
    makeProject(doc);
    ASSERT_TRUE(doc.loadFMRMaps(oldPath)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.currentMapType, 2);
    EXPECT_FLOAT_EQ(doc.sliceMaps[7][5], 0.5f);
    // This layout has no place for a design file name, so the load sets the placeholder.
    EXPECT_EQ(doc.designFileName, "<untitled>");

    // A good file to refuse variants of.
    CerebrixZnDoc source;
    makeProject(source);
    source.currentMapType = 4;
    const QString good = dir.filePath("good.map");
    source.saveFMRMaps(good);
    const QByteArray goodBytes = fileBytes(good);
    // The QFile closes when the lambda returns, so the bytes are on disk before the load reads the
    // path.
    auto variant = [&](const char* name, QByteArray b) {
        const QString p = dir.filePath(QLatin1String(name));
        QFile out(p);
        out.open(QIODevice::WriteOnly);
        out.write(b);
        return p;
    };
    QByteArray badIndex = goodBytes;
    // A record takes 2 + 6 * 4 = 26 bytes, so this is the low byte of the last record's index. It
    // turns 19 into 40, outside the valid 0 to 19, while the file keeps its length.
    badIndex[goodBytes.size() - 26] = char(40);   // the last record names slice 40
    const struct {
        const char* what;
        QString path;
        const char* docType;
        int slices, rows;
        const char* message;
    } rows[] = {
        {"other slice count", good, ".fmr", 18, kRows, "Different number of slices"},
        {"other rows", good, ".fmr", kSlices, 4, "Mismatch between dimensions"},
        {"diffusion projects are checked too", good, ".dmr", kSlices, 4, "Mismatch between dimensions"},
        {"truncated", variant("short.map", goodBytes.left(goodBytes.size() - 3)), ".fmr", kSlices, kRows,
         "ends inside"},
        {"index outside", variant("index.map", badIndex), ".fmr", kSlices, kRows, "names slice 40"},
        {"missing", dir.filePath("none.map"), ".fmr", kSlices, kRows, "Can not open FMR maps file"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        CerebrixZnDoc d;
        makeProject(d, r.docType);
        // Set after makeProject, so the document holds maps for 20 slices and only its dimensions
        // disagree with the file.
        d.NrOfSlices = r.slices;
        d.ResolutionY = r.rows;
        // Type and lower threshold are given values that can be recognised: the good file is of
        // type 4, so a header applied before the refusal would show here.
        d.currentMapType = 2;
        d.currentThreshMin = 0.25f;
        d.fdrPValues = {0.01f};
        const auto mapsBefore = d.sliceMaps;
        rec.clear();
        EXPECT_FALSE(d.loadFMRMaps(r.path));
        EXPECT_TRUE(rec.hasMessageContaining(QLatin1String(r.message))) << rec.lastMessageText().toStdString();
        EXPECT_EQ(d.currentMapType, 2);
        EXPECT_EQ(d.currentThreshMin, 0.25f);
        EXPECT_EQ(d.fdrPValues.size(), 1u);
        // A new document has FDR on. A good load turns it off, as the round trip test checks, so
        // true here means that the refusal came before that step.
        EXPECT_TRUE(d.fdrEnabled);
        // The truncated file fails in its third record, after two sound ones. The maps read so far
        // must therefore not reach the document until the whole file has been accepted.
        EXPECT_EQ(d.sliceMaps, mapsBefore);
    }
    rec.clear();
    source.saveFMRMaps(dir.filePath("no/such/dir.map"));
    EXPECT_TRUE(rec.hasMessageContaining("Can not write FMR maps file"));
}
