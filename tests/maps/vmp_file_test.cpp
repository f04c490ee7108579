// VMP files of both stores, checked against files written by an independent
// Python writer (data/vmp_writer.py, struct from the field tables).
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/vmp_file.h"
#include "maps/vmp_native_file.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test an empty document, a recorder for the messages and a folder of its own. The
// files come from the Python writer, so a mistake shared by our reader and our writer can not
// cancel out.
class VmpFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!pythonAvailable())
            GTEST_SKIP() << "no python3";
        // The same depth as the files' default of 256, so maps load without a shift in Z.
        // ZRangeFollowsTheVolumesDepth changes DimZ to get one.
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    }

    // Writes a file with the Python writer; returns its path.
    QString pyFile(const QString& name, const QStringList& args)
    {
        const QString path = dir.filePath(name);
        QString out;
        const QString script =
            QStringLiteral("import sys; exec(open('%1/vmp_writer.py').read())").arg(testDataDir());
        // The script receives layout and version, then the path, then the optional arguments, so
        // args needs at least two entries. EXPECT is used because a fatal ASSERT can not stand in
        // a function that returns a value.
        EXPECT_TRUE(runPython(script, out, QStringList{args[0], args[1], path} + args.mid(2))) << out.toStdString();
        return path;
    }

    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
};

// Start and end both count as inside the box: X from 10 to 13 is four columns and Z from 30 to 31
// is two planes.
constexpr int kArVoxels = 4 * 3 * 2;

}  // namespace

TEST_F(VmpFiles, AnatomicalLayoutEveryVersionFieldByField)
{
    for (int version = 1; version <= 5; ++version) {
        SCOPED_TRACE(version);
        const QString path = pyFile(QStringLiteral("ar%1.vmp").arg(version), {"ar", QString::number(version)});
        // The document is shared by all five rounds, and files of version 1 and 2 overwrite these
        // two fields. Setting them back lets the check at the end of the round see what this file
        // did.
        doc.currentMapType = 1;
        doc.currentNrOfLags = 1;
        // The loaders return 1 when the file went into their own store, 2 when it was handed to
        // the other layout's reader and 0 when it was refused.
        ASSERT_EQ(doc.loadVMPs(path), 1) << rec.lastMessageText().toStdString();
        ASSERT_EQ(doc.vmpNrOfMaps, 2);
        EXPECT_EQ(doc.vmpXStart, 10);
        EXPECT_EQ(doc.vmpXEnd, 13);
        EXPECT_EQ(doc.vmpZStart, 30);
        EXPECT_EQ(doc.vmpZEnd, 31);
        EXPECT_EQ(doc.vmpFileVMRDimZ, 256);
        EXPECT_EQ(doc.vmpFileName, path);
        EXPECT_TRUE(doc.sliceMapShown[0]);
        for (int i = 0; i < 2; ++i) {
            const VolumeMapAR& m = doc.VMPs[size_t(i)];
            ASSERT_EQ(m.vmpData.size(), size_t(kArVoxels));
            // Voxel 7 holds 3.5 in the first map and 103.5 in the second, so a swapped map or a
            // data offset that is wrong by one float would show. The values are exact in a float.
            EXPECT_EQ(m.vmpData[7], float(i * 100 + 3.5));
            EXPECT_EQ(m.vmpClusterSize, 11 + i);
            EXPECT_EQ(m.vmpThreshMin, 2.5f + i);
            EXPECT_EQ(m.vmpThreshMax, 7.5f + i);
            EXPECT_EQ(m.vmpDF1, 30 + i);
            EXPECT_EQ(m.vmpDF2, i);
            EXPECT_EQ(m.vmpMapName, QStringLiteral("Map %1").arg(i));
            // Versions 1 and 2 hold one type for all maps; 3 on gives each its own.
            const int type = version <= 2 ? 3 : (i == 0 ? 1 : 3);
            EXPECT_EQ(m.vmpMapType, type);
            // The lag count is kept for type 3 only. In versions 1 and 2 both maps have that type,
            // later only the second one.
            EXPECT_EQ(m.vmpNrOfLags, type == 3 ? 20 : 0);
            EXPECT_EQ(m.vmpLagMax, version >= 3 && type == 3 ? 5 : 0);
            // From here on fields that an old version does not store must hold fixed defaults. The
            // condition in each line names the first version that stores the field.
            EXPECT_EQ(m.vmpIncludeValuesGreaterMax, version >= 3 ? 0 : 1);
            EXPECT_EQ(m.vmpShowPosNeg, version >= 4 ? 2 : 3);
            EXPECT_EQ(m.vmpLUTFileName, version >= 5 ? QStringLiteral("lut%1.olt").arg(i) : "<default>");
            EXPECT_EQ(m.vmpClusterCheck, version >= 2);
            if (version >= 2) {
                EXPECT_EQ(m.vmpColorPosMin, (MapColor{1, 2, quint8(3 + i)}));
                EXPECT_EQ(m.vmpFDRNrOfPValues, 100 + i);
                EXPECT_EQ(m.vmpOpacity, 0.5f);
                EXPECT_TRUE(m.vmpUseMapColors);
            } else {
                // Version 1 stores no colours, so the reader chooses them by map index: dark blue
                // for the first map, dark green for the second.
                EXPECT_EQ(m.vmpColorPosMin, i == 0 ? (MapColor{0, 0, 100}) : (MapColor{0, 100, 0}));
            }
            EXPECT_EQ(m.vmpColorNegMax, version >= 3 ? (MapColor{10, 11, 12}) : (MapColor{200, 200, 100}));
        }
        // A type that holds for the whole file also becomes the document's current type, with its
        // 20 lags. From version 3 on the types belong to the maps, and both fields are 1 after the
        // load.
        EXPECT_EQ(doc.currentMapType, version <= 2 ? 3 : 1);
        EXPECT_EQ(doc.currentNrOfLags, version <= 2 ? 20 : 1);
    }
}

TEST_F(VmpFiles, OurVersion5AndVersion6BytesEqualTheIndependentWriters)
{
    const QString ar = pyFile("ar5.vmp", {"ar", "5"});
    ASSERT_EQ(doc.loadVMPs(ar), 1);
    const QString arOut = dir.filePath("ar5_out.vmp");
    doc.saveVMPs(arOut);
    // Equal bytes cover the fields that no other test names, and their order. This works for
    // version 5 only because that is the version saveVMPs writes; saveCMPs writes version 6.
    EXPECT_EQ(fileBytes(arOut), fileBytes(ar));
    // After a save the store carries the name of the file just written, not of the one it was
    // loaded from.
    EXPECT_EQ(doc.vmpFileName, arOut);

    const QString nr = pyFile("nr6.vmp", {"nr", "6"});
    ASSERT_EQ(doc.loadCMPs(nr, false), 1) << rec.lastMessageText().toStdString();
    const QString nrOut = dir.filePath("nr6_out.vmp");
    doc.saveCMPs(nrOut);
    EXPECT_EQ(fileBytes(nrOut), fileBytes(nr));
    EXPECT_EQ(doc.cmpFileName, nrOut);
}

TEST_F(VmpFiles, NativeLayoutEveryVersionFieldByField)
{
    for (int version = 2; version <= 6; ++version) {
        // The flag matters for version 2 alone, which stores no map type: the maps become type 12
        // with it and type 1 without. From version 3 on the type in the file wins, so both rounds
        // expect the same.
        for (const bool componentMaps : {false, true}) {
            SCOPED_TRACE(QStringLiteral("version %1 components %2").arg(version).arg(componentMaps).toStdString());
            const QString path = pyFile(QStringLiteral("nr%1.vmp").arg(version), {"nr", QString::number(version)});
            doc.cmpShowPositive = false;   // display flags are the store's own
            ASSERT_EQ(doc.loadCMPs(path, componentMaps), 1) << rec.lastMessageText().toStdString();
            EXPECT_FALSE(doc.cmpShowPositive);
            ASSERT_EQ(doc.cmpNrOfMaps, 2);
            EXPECT_EQ(doc.cmpFileVersion, version);
            EXPECT_EQ(doc.cmpResolution, 3);
            EXPECT_EQ(doc.cmpXStart, 3);
            EXPECT_EQ(doc.cmpZEnd, 6);
            EXPECT_EQ(doc.cmpVTCFileName, "run1.vtc");
            EXPECT_EQ(doc.cmpVOIFileName, "v.voi");
            EXPECT_EQ(doc.cmpNrOfTimePoints, 3);
            EXPECT_EQ(doc.cmpComponentParamNames, (QStringList{"Alpha", "Beta"}));
            EXPECT_EQ(doc.cmpShowParamsTo, version >= 4 ? 2 : 2);
            // The range of shown parameters is stored from version 4 on. Before that it starts at
            // 0 and ends at 2, the number of parameters in the file.
            EXPECT_EQ(doc.cmpShowParamsFrom, version >= 4 ? 1 : 0);
            EXPECT_EQ(doc.cmpFingerprintParamsTo, version >= 4 ? 1 : 0);
            for (int m = 0; m < 2; ++m) {
                const VolumeMapNR& c = doc.CMPs[size_t(m)];
                EXPECT_EQ(c.cmpMapName, QStringLiteral("NR %1").arg(m));
                EXPECT_EQ(c.cmpColorPosMin, (MapColor{1, 2, quint8(3 + m)}));
                EXPECT_EQ(c.cmpData.size(), 24u);
                EXPECT_EQ(c.cmpData[5], float(m * 100 + 2.5));
                EXPECT_EQ(c.cmpTimeCourses[2], float(m * 10 + 2));
                EXPECT_EQ(c.cmpComponentParams[1], float(m + 0.25));
                const int type = version >= 3 ? (m == 0 ? 1 : 3) : (componentMaps ? 12 : 1);
                EXPECT_EQ(c.cmpMapType, type);
                // Version 2 has neither thresholds nor opacity, so the maps get an upper threshold
                // of 10 and full opacity.
                EXPECT_EQ(c.cmpThreshMax, version >= 3 ? 9.0f + m : 10.0f);
                EXPECT_EQ(c.cmpOpacity, version >= 3 ? 0.75f : 1.0f);
                EXPECT_EQ(c.cmpLUTFileName, version >= 6 ? QStringLiteral("nr%1.olt").arg(m) : "<default>");
                EXPECT_EQ(c.cmpClusterSize, version >= 5 ? 7 + m : 0);
                EXPECT_EQ(c.cmpDF1, version >= 5 ? 40 + m : 0);
                EXPECT_EQ(c.cmpShowPosNeg, version >= 5 ? 1 : 3);
                EXPECT_EQ(c.cmpFDRNrOfPValues, version >= 5 ? 500 + m : 0);
                EXPECT_EQ(c.cmpNrOfLags, version >= 5 && m == 1 ? 20 : 0);
                // Only the first map has an FDR table, of six values. A map without one has level
                // index -1, so code that uses the index must check it before it reads the table.
                EXPECT_EQ(c.cmpFDRTable.size(), version >= 5 && m == 0 ? 6u : 0u);
                EXPECT_EQ(c.cmpFDRLevelIndex, version >= 5 ? (m == 0 ? 1 : -1) : -1);
            }
        }
    }
}

TEST_F(VmpFiles, HandOverBetweenTheLayoutsAndOldComponentFiles)
{
    // A magic file named ".vmp" of an old version is read here, not refused.
    const QString magicVmp = pyFile("nr3.vmp", {"nr", "3"});
    // 2 says that the maps went to the native store; the anatomical one stays empty, as checked
    // below.
    EXPECT_EQ(doc.loadVMPs(magicVmp), 2);
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(doc.loadCMPs(magicVmp, false), 1);
    EXPECT_EQ(doc.addVMPs(magicVmp), 2);   // an empty store reads as loadVMPs does
    EXPECT_EQ(doc.vmpNrOfMaps, 0);
    // An anatomical file through loadCMPs lands in the anatomical store.
    const QString ar = pyFile("ar4.vmp", {"ar", "4"});
    // The hand-over works the other way as well, again with result 2.
    EXPECT_EQ(doc.loadCMPs(ar, false), 2);
    EXPECT_EQ(doc.vmpNrOfMaps, 2);
    EXPECT_EQ(doc.cmpNrOfMaps, 2);   // the native store is untouched
    // A native file added to anatomical maps is refused with the types message.
    EXPECT_EQ(doc.addVMPs(magicVmp), 0);
    EXPECT_TRUE(rec.hasMessageContaining("Non-matching volume map types"));
    EXPECT_EQ(doc.vmpNrOfMaps, 2);
    // ".ica" without magic: version 2 from offset 0, version 1 the old layout.
    const QString ica2 = pyFile("c2.ica", {"nr", "2", "0"});
    EXPECT_EQ(doc.loadCMPs(ica2, true), 1);
    EXPECT_EQ(doc.CMPs[1].cmpMapType, 12);
    const QString ica1 = pyFile("c1.ica", {"ica", "1"});
    // Set to 0 so that the count of 2 expected below can only come from the file.
    doc.NrOfStudies = 0;
    ASSERT_EQ(doc.loadCMPs(ica1, false), 1) << rec.lastMessageText().toStdString();
    ASSERT_EQ(doc.cmpNrOfMaps, 2);
    EXPECT_EQ(doc.CMPs[1].cmpMapName, "IC 1");
    EXPECT_EQ(doc.CMPs[1].cmpColorPosMax, (MapColor{200, 100, 51}));
    // The old layout gives one colour per map. The lower end is half of it in whole numbers, so 51
    // becomes 25.
    EXPECT_EQ(doc.CMPs[1].cmpColorPosMin, (MapColor{100, 50, 25}));
    EXPECT_EQ(doc.CMPs[1].cmpData[3], 101.5f);
    EXPECT_EQ(doc.CMPs[0].cmpMapType, 1);
    EXPECT_EQ(doc.NrOfStudies, 2);
    EXPECT_EQ(doc.StudyNames, (QStringList{"C:/data/s1.fmr", "s2.fmr"}));
    // The store does not take the name of the old ".ica" file but gets a new one with the
    // extension of the current format.
    EXPECT_EQ(doc.cmpFileName, "untitled.vmp");
}

TEST_F(VmpFiles, ZRangeFollowsTheVolumesDepth)
{
    // The files are made for a depth of 256, and the box moves by half the difference to keep its
    // place around the centre. A depth of 258 gives (258 - 256) / 2 = 1, so plane 30 becomes 31;
    // 254 gives -1, so 30 becomes 29 and 0 becomes -1.
    const struct {
        int docDimZ, fileZStart, result, zStart;
    } rows[] = {
        {258, 30, 1, 31},   // one plane up
        {254, 30, 1, 29},
        {254, 0, 0, -1},    // would start below 0: refused
    };
    for (const auto& r : rows) {
        // Joins both inputs in one number for the message, for example 258030.
        SCOPED_TRACE(r.docDimZ * 1000 + r.fileZStart);
        const QString path = pyFile("z.vmp", {"ar", "5", "256", "1", QString::number(r.fileZStart)});
        // Empties the store first, so that the refused row can expect no maps at all and not those
        // of the row before.
        EXPECT_TRUE(doc.freeVMPMemory());
        doc.DimZ = r.docDimZ;
        rec.clear();
        EXPECT_EQ(doc.loadVMPs(path), r.result);
        if (r.result == 1) {
            EXPECT_EQ(doc.vmpZStart, r.zStart);
            // The box is two planes deep and moves as a whole, so its end stays one above its
            // start.
            EXPECT_EQ(doc.vmpZEnd, r.zStart + 1);
        } else {
            EXPECT_TRUE(rec.hasMessageContaining("not compatible with anatomical"));
            EXPECT_EQ(doc.vmpNrOfMaps, 0);
        }
    }
}

TEST_F(VmpFiles, RefusedFilesLeaveTheStoresAsTheyWere)
{
    // Both stores are filled before the refusals, so every row can check the store it aims at and
    // the other one too.
    const QString good = pyFile("good.vmp", {"ar", "5"});
    ASSERT_EQ(doc.loadVMPs(good), 1);
    const QString goodNr = pyFile("good_nr.vmp", {"nr", "6"});
    ASSERT_EQ(doc.loadCMPs(goodNr, false), 1);
    QFile::copy(good, dir.filePath("short.vmp"));
    // Cutting four bytes takes one float off the end: the header stays sound, and the lack shows
    // only against the size it promises.
    QFile::resize(dir.filePath("short.vmp"), QFile(good).size() - 4);
    QFile::copy(goodNr, dir.filePath("short_nr.vmp"));
    QFile::resize(dir.filePath("short_nr.vmp"), QFile(goodNr).size() - 4);
    QFile huge(dir.filePath("huge.vmp"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Little-endian, 0500 is version 5, so the file passes as an anatomical one and only its map
    // count is impossible. The count has to be checked against the file size before memory is
    // asked for.
    huge.write(QByteArray::fromHex("0500ffffff7f"));   // 2^31-1 maps in six bytes
    huge.close();
    const struct {
        const char* what;
        QString path;
        bool nativeStore;
        bool add;
        const char* message;
    } rows[] = {
        {"truncated AR", dir.filePath("short.vmp"), false, false, "shorter than"},
        {"truncated AR added", dir.filePath("short.vmp"), false, true, "shorter than"},
        {"huge count", dir.filePath("huge.vmp"), false, false, "can not hold"},
        {"resolution 3", pyFile("res3.vmp", {"ar", "5", "256", "3"}), false, false, "Resolution 3 of VMP"},
        {"other box added", pyFile("box.vmp", {"ar", "5", "256", "1", "40"}), false, true, "each other"},
        {"other depth added", pyFile("depth.vmp", {"ar", "5", "250"}), false, true, "each other"},
        {"missing", dir.filePath("none.vmp"), false, false, "Can not open VMP file"},
        {"truncated NR", dir.filePath("short_nr.vmp"), true, false, "shorter than"},
        {"truncated NR added", dir.filePath("short_nr.vmp"), true, true, "shorter than"},
        {"other time points added", pyFile("nr5.vmp", {"nr", "5", "1", "4"}), true, true, "time points"},
        {"missing NR", dir.filePath("none.ica"), true, false, "Unable to open map file"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        rec.clear();
        int result = -1;
        if (r.nativeStore)
            result = r.add ? doc.addCMPs(r.path, false) : doc.loadCMPs(r.path, false);
        else
            result = r.add ? doc.addVMPs(r.path) : doc.loadVMPs(r.path);
        // Adding follows the same rule as loading: a file goes in whole or not at all.
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(rec.hasMessageContaining(QLatin1String(r.message))) << rec.lastMessageText().toStdString();
        ASSERT_EQ(doc.vmpNrOfMaps, 2);
        // The last map's value from the first load, 100 + 3.5. It would change if a refused file
        // had replaced or overwritten part of the data.
        EXPECT_EQ(doc.VMPs[1].vmpData[7], 103.5f);
        EXPECT_EQ(doc.vmpFileName, good);
        ASSERT_EQ(doc.cmpNrOfMaps, 2);
        EXPECT_EQ(doc.CMPs[1].cmpData[5], 102.5f);
        EXPECT_EQ(doc.cmpFileName, goodNr);
    }
    // Version 1 and 2 files hold one type for all maps: a t store refuses their type 3.
    EXPECT_EQ(doc.addVMPs(pyFile("v1.vmp", {"ar", "1"})), 0);
    EXPECT_TRUE(rec.hasMessageContaining("Different map types can not be merged"));
    // A sound append keeps the maps held.
    ASSERT_EQ(doc.addVMPs(pyFile("more.vmp", {"ar", "3"})), 1);
    ASSERT_EQ(doc.vmpNrOfMaps, 4);
    EXPECT_EQ(doc.VMPs[1].vmpData[7], 103.5f);
    EXPECT_EQ(doc.VMPs[3].vmpMapName, "Map 1");
    // With maps from two files the store matches neither, so its file name is cleared.
    EXPECT_TRUE(doc.vmpFileName.isEmpty());
    // Maps are not compared on adding, so the same file may be added again: maps 2 and 3 are
    // second copies of 0 and 1.
    ASSERT_EQ(doc.addCMPs(goodNr, false), 1);
    EXPECT_EQ(doc.cmpNrOfMaps, 4);
    EXPECT_EQ(doc.CMPs[3].cmpData[5], 102.5f);
    // Saving a store to a folder that does not exist keeps its name and says so.
    rec.clear();
    doc.saveVMPs(dir.filePath("no/such/folder.vmp"));
    EXPECT_TRUE(rec.hasMessageContaining("Can not open specified file for saving VMP data"));
    // The name was empty since the append and must stay so, because a store takes the new name
    // only once the file could be written.
    EXPECT_TRUE(doc.vmpFileName.isEmpty());
}
