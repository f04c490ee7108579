// VOI files: versions 0 to 3 written by a small Python writer load field by
// field; our version 3 text equals the writer's; the reader's rules as a
// table (coordinate values, naming, count 0, append refusals, backslashes,
// missing VTCs, colour 256, 300 VOIs); short files are refused and leave the
// list as it was; a failed save keeps the file name and the modified flag.
#include "roi/voi_file.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

namespace {

// Writes a VOI file of the given version from a JSON description, padding
// the keywords as the format asks. Independent of our writer.
const char* kVoiWriter = R"PY(
import json, sys
path, version, desc = sys.argv[1], int(sys.argv[2]), json.loads(sys.argv[3])
L = ['', 'FileVersion:'.ljust(28) + str(version), '', 'CoordsType:'.ljust(28) + desc['coords'], '']
if version == 3:
    L += ['SubjectVOINamingConvention: ' + desc['naming'], '', '']
L += ['NrOfVOIs:'.ljust(28) + str(len(desc['vois'])), '']
for v in desc['vois']:
    L.append('NameOfVOI:  ' + v['name'])
    if version >= 2:
        L += ['ColorOfVOI: %d %d %d' % tuple(v['rgb']), '']
    L.append('NrOfVoxels: ' + str(len(v['voxels'])))
    L += ['%d %d %d' % tuple(x) for x in v['voxels']]
    L.append('')
L += ['', 'NrOfVOIVTCs: ' + str(len(desc['vtcs']))] + desc['vtcs']
open(path, 'w', newline='\n').write('\n'.join(L) + '\n')
)PY";

// Colours are plain ints, not bytes, so that a test can put values such as 256 into a file. Voxels
// are triples, so the Python writer prints three numbers a line.
struct PyVoi {
    QString name;
    int r, g, b;
    std::vector<std::array<int, 3>> voxels;
};

// Builds the description that kVoiWriter parses, as plain text. Names, coords and naming go in
// unescaped, so they must hold no quote or backslash; only the VTC paths have their backslashes
// doubled.
QString descJson(const QString& coords, const QString& naming, const std::vector<PyVoi>& vois,
                 const QStringList& vtcs)
{
    QString j = QStringLiteral("{\"coords\": \"%1\", \"naming\": \"%2\", \"vois\": [").arg(coords, naming);
    for (size_t i = 0; i < vois.size(); ++i) {
        const PyVoi& v = vois[i];
        // The two-string arg fills %1 and %2 in one pass, then the ints take %3 to %5. A name that
        // itself held such a marker would be altered by the later calls. The separator precedes
        // every entry but the first, because a trailing comma would make json.loads fail.
        j += QStringLiteral("%1{\"name\": \"%2\", \"rgb\": [%3, %4, %5], \"voxels\": [")
                 .arg(i ? ", " : "", v.name)
                 .arg(v.r)
                 .arg(v.g)
                 .arg(v.b);
        for (size_t k = 0; k < v.voxels.size(); ++k)
            j += QStringLiteral("%1[%2, %3, %4]")
                     .arg(k ? ", " : "")
                     .arg(v.voxels[k][0])
                     .arg(v.voxels[k][1])
                     .arg(v.voxels[k][2]);
        j += "]}";
    }
    j += "], \"vtcs\": [";
    // JSON reads a backslash as an escape, so each one is doubled here to arrive as a single one
    // in the written file.
    for (int i = 0; i < vtcs.size(); ++i)
        j += QStringLiteral("%1\"%2\"").arg(i ? ", " : "", QString(vtcs[i]).replace("\\", "\\\\"));
    return j + "]}";
}

// GoogleTest builds a new fixture for every test, so files and recorded messages do not pass from
// one test to the next. The temporary folder goes when the fixture is destroyed.
class VoiFileTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test writes into a folder that
    // was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The assertion returns from this helper only: when Python fails, the test is marked as failed
    // but its body goes on. The script's output is attached to the failure.
    void writePy(const QString& file, int version, const QString& desc)
    {
        QString out;
        ASSERT_TRUE(runPython(kVoiWriter, out, {file, QString::number(version), desc})) << out.toStdString();
    }
    // Opening with WriteOnly truncates, so loops can reuse one file name. Without the Text flag
    // the bytes go out unchanged, and the QFile closes at the end of the scope, so the data is on
    // disk before the loader opens it.
    static void writeText(const QString& file, const QByteArray& text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
    RecordingFeedback feedback;

    // Holds the awkward values together: a repeated voxel, two blanks inside a name, negative and
    // zero coordinates, and colours above 255.
    const std::vector<PyVoi> twoVois{
        {"FFA_S01", 10, 20, 30, {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}},
        {"PPA with  blanks_S02", 256, 7, 300, {{-10, 0, 128}}},
    };
};

TEST_F(VoiFileTest, PythonFilesOfEveryVersionLoadFieldByField)
{
    SKIP_WITHOUT_PYTHON();
    // Only run1.vtc is created; gone.vtc is listed in the VOI file but does not exist.
    writeText(path("run1.vtc"), "x");
    for (int version = 0; version <= 3; ++version) {
        SCOPED_TRACE(version);
        const QString file = path(QStringLiteral("v%1.voi").arg(version));
        writePy(file, version, descJson("TAL", "<SUBJ>_<VOI>", twoVois, {"run1.vtc", "gone.vtc"}));
        VoiList list;
        // Both presets differ from what the file says: its <SUBJ>_<VOI> reads as false and its
        // second red value as 0. A value still standing after the load therefore shows that the
        // reader did not touch it.
        list.voiNamingVOISubj = true;
        list.overlayColorsR[1] = 99;
        ASSERT_TRUE(loadVOIFile(list, file, false));
        EXPECT_TRUE(list.consistent());
        EXPECT_EQ(list.nrOfVOIs, 2);
        EXPECT_EQ(list.voiNames, (QStringList{"FFA_S01", "PPA with  blanks_S02"}));
        EXPECT_EQ(list.voiNrOfVoxels, (std::vector<std::int32_t>{3, 1}));
        // Offsets count voxels, not numbers: the second VOI starts at voxel 3, which is element 9
        // of voiVoxels. The repeated voxel 1 2 3 counts like the others, as loading does not
        // remove duplicates.
        EXPECT_EQ(list.voiFirstVoxel, (std::vector<std::int32_t>{0, 3}));
        EXPECT_EQ(list.voiVoxels, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 1, 2, 3, -10, 0, 128}));
        EXPECT_TRUE(list.voiCoordsTAL);
        // Only version 3 carries the naming convention; older ones keep the list's.
        EXPECT_EQ(list.voiNamingVOISubj, version != 3);
        if (version >= 2) {
            EXPECT_EQ((std::array<int, 3>{list.overlayColorsR[0], list.overlayColorsG[0], list.overlayColorsB[0]}),
                      (std::array<int, 3>{10, 20, 30}));
            // 256 and 300 keep their low eight bits.
            EXPECT_EQ((std::array<int, 3>{list.overlayColorsR[1], list.overlayColorsG[1], list.overlayColorsB[1]}),
                      (std::array<int, 3>{0, 7, 44}));
        } else {
            // Versions 0 and 1 have no ColorOfVOI line, so the preset 99 stays.
            EXPECT_EQ(list.overlayColorsR[1], 99);
        }
        // The missing VTC is dropped; the other resolves against the VOI folder.
        EXPECT_EQ(list.voiVTCFiles, QStringList{path("run1.vtc")});
        // The count follows the files that were found, not the 2 written in the file.
        EXPECT_EQ(list.nrOfVOIVTCs, 1);
        EXPECT_EQ(list.voiFileName, file);
        EXPECT_FALSE(list.voiModified);
    }
}

TEST_F(VoiFileTest, OurVersion3EqualsThePythonWritersBytes)
{
    SKIP_WITHOUT_PYTHON();
    // The second VOI has no voxels, so the comparison also covers a VOI whose NrOfVoxels is 0.
    const std::vector<PyVoi> vois{{"A_S1", 1, 2, 3, {{1, 2, 3}}}, {"B b_S1", 255, 0, 9, {}}};
    const QString golden = path("golden.voi");
    writePy(golden, 3, descJson("CX", "<VOI>_<SUBJ>", vois, {"/data/x.vtc"}));
    VoiList list;
    list.voiCoordsTAL = false;
    list.voiNamingVOISubj = true;
    list.voiNames = {"A_S1", "B b_S1"};
    list.nrOfVOIs = 2;
    list.voiNrOfVoxels = {1, 0};
    // An empty VOI still has an offset, the sum of the counts before it: 0 + 1 = 1, which here is
    // also the end of the voxel array.
    list.voiFirstVoxel = {0, 1};
    list.voiVoxels = {1, 2, 3};
    list.overlayColorsR[0] = 1, list.overlayColorsG[0] = 2, list.overlayColorsB[0] = 3;
    list.overlayColorsR[1] = 255, list.overlayColorsG[1] = 0, list.overlayColorsB[1] = 9;
    list.voiVTCFiles = {"/data/x.vtc"};
    list.nrOfVOIVTCs = 1;
    list.voiModified = true;
    QFile f(golden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The golden file is opened without the Text flag and Python wrote it with bare newlines, so
    // this compares exact bytes, padding and blank lines included.
    EXPECT_EQ(voiFileText(list).toStdString(), f.readAll().toStdString());

    // Saving: the name is kept, the flag cleared; an empty list writes its header.
    ASSERT_TRUE(saveVOIFile(list, path("ours.voi")));
    EXPECT_EQ(list.voiFileName, path("ours.voi"));
    EXPECT_FALSE(list.voiModified);
    const VoiList empty;
    // Three newlines follow the 0: the end of its own line, the blank line after the count and the
    // blank line before the VTC count.
    EXPECT_TRUE(voiFileText(empty).endsWith("NrOfVOIs:                   0\n\n\nNrOfVOIVTCs: 0\n"));
}

TEST_F(VoiFileTest, ReaderRules)
{
    // Keywords are followed by one blank instead of padding and there are no empty lines, so the
    // reader must depend on neither. The blanks around %V must be trimmed, while the one inside "a
    // b" stays.
    const QByteArray v3 = "FileVersion: 3\nCoordsType: %C\nSubjectVOINamingConvention: %N\nNrOfVOIs: 1\n"
                          "NameOfVOI:   %V  \nColorOfVOI: 1 2 3\nNrOfVoxels: 1\n1 2 3\nNrOfVOIVTCs: 0\n";
    struct Case {
        const char* what;
        QByteArray coords, naming, name;
        bool tal, voiThenSubject;
    };
    // Of these values only cx gives internal coordinates; an empty value and "Tal" both read as
    // Talairach. Likewise an unknown naming token reads as subject first.
    const Case cases[] = {
        {"lower-case cx is internal", "cx", "<VOI>_<SUBJ>", "a b", false, true},
        {"TAL", "TAL", "<SUBJ>_<VOI>", "a", true, false},
        {"empty value", "", "<VOI>_<SUBJ>", "a", true, true},
        {"other token", "Tal", "other", "x_y", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray text = v3;
        text.replace("%C", c.coords).replace("%N", c.naming).replace("%V", c.name);
        writeText(path("r.voi"), text);
        VoiList list;
        // Starts from the opposite of the expected value, so the check passes only if the reader
        // really sets it.
        list.voiNamingVOISubj = !c.voiThenSubject;
        ASSERT_TRUE(loadVOIFile(list, path("r.voi"), false));
        EXPECT_EQ(list.voiCoordsTAL, c.tal);
        EXPECT_EQ(list.voiNamingVOISubj, c.voiThenSubject);
        EXPECT_EQ(list.voiNames, QStringList{QString::fromLatin1(c.name)});
    }

    // Count 0: information, true, the list and its settings untouched.
    writeText(path("zero.voi"), "FileVersion: 3\nCoordsType: CX\nSubjectVOINamingConvention: <SUBJ>_<VOI>\nNrOfVOIs: 0\n");
    // Both settings are the opposite of those in zero.voi, so a reader that applied the header
    // before looking at the count would be caught.
    VoiList kept;
    kept.voiCoordsTAL = true;
    kept.voiNamingVOISubj = true;
    // Cleared so that the size check below counts the messages of this load alone.
    feedback.messages.clear();
    ASSERT_TRUE(loadVOIFile(kept, path("zero.voi"), false));
    EXPECT_TRUE(kept.voiCoordsTAL && kept.voiNamingVOISubj);
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_EQ(feedback.messages[0].text, "INFO - \"Number of VOIs\" value in file equals \"0\" - empty file?");

    // Version 4 and a missing file.
    writeText(path("v4.voi"), "FileVersion: 4\n");
    EXPECT_FALSE(loadVOIFile(kept, path("v4.voi"), false));
    EXPECT_EQ(feedback.messages.back().text, "ERROR: Unknown VOI file version.");
    EXPECT_FALSE(loadVOIFile(kept, path("none.voi"), false));
    EXPECT_EQ(feedback.messages.back().text,
              "WARNING: Can not open Volume-Of-Interest (.VOI) file: " + path("none.voi"));
}

TEST_F(VoiFileTest, AppendingKeepsVtcsAndRefusesOtherSystems)
{
    // The VTC path in first.voi goes into sub and out again. On POSIX systems looking up
    // sub/../a.vtc fails unless sub exists, hence the mkdir below.
    writeText(path("a.vtc"), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    writeText(path("first.voi"), "FileVersion: 3\nCoordsType: TAL\nSubjectVOINamingConvention: <VOI>_<SUBJ>\n"
                                 "NrOfVOIs: 2\nNameOfVOI: A_S1\nColorOfVOI: 1 1 1\nNrOfVoxels: 1\n1 1 1\n"
                                 "NameOfVOI: B_S2\nColorOfVOI: 2 2 2\nNrOfVoxels: 0\n"
                                 "NrOfVOIVTCs: 1\nsub\\..\\a.vtc\n");
    VoiList list;
    // Appending to an empty list is a replacing load (VTCs, file name).
    ASSERT_TRUE(loadVOIFile(list, path("first.voi"), true));
    EXPECT_EQ(list.voiFileName, path("first.voi"));
    ASSERT_EQ(list.voiVTCFiles.size(), 1);
    EXPECT_EQ(list.voiVTCFiles[0], path("sub/../a.vtc"));   // backslashes turned, found beside the file

    // Version 2 has no naming line, so only the coordinate system has to match the list. B_S2 is
    // empty, which makes the next offset a useful check.
    writeText(path("more.voi"), "FileVersion: 2\nCoordsType: TAL\nNrOfVOIs: 1\nNameOfVOI: C_S1\nColorOfVOI: 5 6 7\n"
                                "NrOfVoxels: 2\n3 3 3\n4 4 4\nNrOfVOIVTCs: 1\nother.vtc\n");
    list.voiModified = false;
    ASSERT_TRUE(loadVOIFile(list, path("more.voi"), true));
    EXPECT_TRUE(list.consistent());
    EXPECT_EQ(list.voiNames, (QStringList{"A_S1", "B_S2", "C_S1"}));
    // A_S1 has one voxel and B_S2 none, so the offsets are 0, 1, 1: the appended VOI's own offset
    // 0 is moved up by the voxels already in the list.
    EXPECT_EQ(list.voiFirstVoxel.back(), 1);
    // The file's first colour goes to slot 2, behind those of the two VOIs already there.
    EXPECT_EQ(list.overlayColorsB[2], 7);
    EXPECT_EQ(list.voiVTCFiles.size(), 1);
    EXPECT_EQ(list.voiFileName, path("first.voi"));
    EXPECT_TRUE(list.voiModified);

    struct Refusal {
        const char* text;
        const char* message;
    };
    // Each header differs from the list in one respect only, and the text ends right after the
    // count. The message must therefore name the mismatch, not the missing VOIs.
    const Refusal refusals[] = {
        {"FileVersion: 2\nCoordsType: CX\nNrOfVOIs: 1\n", "ERROR - Unable to add VOIs, incompatible coordinate systems."},
        {"FileVersion: 3\nCoordsType: TAL\nSubjectVOINamingConvention: <SUBJ>_<VOI>\nNrOfVOIs: 1\n",
         "ERROR - Unable to add VOIs, incompatible \"VOI - SUBJ\" naming convention."},
    };
    const VoiList before = list;
    for (const Refusal& r : refusals) {
        writeText(path("bad.voi"), r.text);
        EXPECT_FALSE(loadVOIFile(list, path("bad.voi"), true));
        EXPECT_EQ(feedback.messages.back().text, r.message);
        EXPECT_EQ(list.voiVoxels, before.voiVoxels);
        EXPECT_EQ(list.voiNames, before.voiNames);
    }
    // Names and count disagreeing.
    list.voiNames.append("stray");
    // The file itself is valid and matches the list's system, so the refusal comes from the list:
    // four names against a count of three.
    writeText(path("ok.voi"), "FileVersion: 1\nCoordsType: TAL\nNrOfVOIs: 1\nNameOfVOI: D\nNrOfVoxels: 0\n");
    EXPECT_FALSE(loadVOIFile(list, path("ok.voi"), true));
    EXPECT_EQ(feedback.messages.back().text,
              "INTERNAL ERROR - Number of VOI names does not equal number of existing VOIs.");
}

// Each text has a count its contents do not back up: two voxels with four numbers instead of six,
// negative counts, or one too big for 32 bits. In the fourth, VOI "a" is complete before the
// second turns out to be missing, so a loader that filled the list as it read would already have
// overwritten "keep".
TEST_F(VoiFileTest, ShortFilesAreRefusedAndManyVoisLoad)
{
    // Counts beyond the text: the list stays as it was.
    const QByteArray shorts[] = {
        "FileVersion: 3\nCoordsType: CX\nSubjectVOINamingConvention: <VOI>_<SUBJ>\nNrOfVOIs: 2000000000\n",
        "FileVersion: 1\nCoordsType: CX\nNrOfVOIs: 1\nNameOfVOI: a\nNrOfVoxels: 1000000\n1 2 3\n",
        "FileVersion: 1\nCoordsType: CX\nNrOfVOIs: 1\nNameOfVOI: a\nNrOfVoxels: 2\n1 2 3 4\n",
        "FileVersion: 1\nCoordsType: CX\nNrOfVOIs: 2\nNameOfVOI: a\nNrOfVoxels: 1\n1 2 3\n",
        "FileVersion: 1\nCoordsType: CX\nNrOfVOIs: -3\n",
        "FileVersion: 1\nCoordsType: CX\nNrOfVOIs: 1\nNameOfVOI: a\nNrOfVoxels: -1\n",
        "FileVersion: 1\nCoordsType: CX\nNrOfVOIs: 1\nNameOfVOI: a\nNrOfVoxels: 1999999999999999999\n1 2 3\n",
    };
    VoiList list;
    list.voiNames = {"keep"};
    list.nrOfVOIs = 1;
    list.voiNrOfVoxels = {1};
    list.voiFirstVoxel = {0};
    list.voiVoxels = {9, 9, 9};
    for (const QByteArray& text : shorts) {
        SCOPED_TRACE(text.toStdString());
        writeText(path("short.voi"), text);
        EXPECT_FALSE(loadVOIFile(list, path("short.voi"), false));
        EXPECT_EQ(list.voiNames, QStringList{"keep"});
        EXPECT_EQ(list.voiVoxels, (std::vector<std::int32_t>{9, 9, 9}));
    }

    // 300 VOIs: all load, colours past the table are dropped, and the writer
    // writes every VOI with a colour from inside the table.
    QByteArray many = "FileVersion: 2\nCoordsType: CX\nNrOfVOIs: 300\n";
    // QString::arg replaces every %1, so the index is both name and x coordinate. For i = 299 this
    // gives v299, red 299 % 256 = 43 and voxel 299 1 1.
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("NameOfVOI: v%1\nColorOfVOI: %2 0 0\nNrOfVoxels: 1\n%1 1 1\n").arg(i).arg(i % 256).toLatin1();
    writeText(path("many.voi"), many);
    VoiList big;
    ASSERT_TRUE(loadVOIFile(big, path("many.voi"), false));
    EXPECT_EQ(big.nrOfVOIs, 300);
    // VOI 255 keeps its own colour. Had later colours been clamped to the last slot, it would hold
    // 43.
    EXPECT_EQ(big.overlayColorsR[255], 255);
    EXPECT_EQ(big.getVOIIndexFromVOIName("v299"), 299);
    VoiList again;
    ASSERT_EQ(parseVoiText(voiFileText(big), dir.path(), false, again).status, VoiLoadStatus::Loaded);
    EXPECT_EQ(again.voiVoxels, big.voiVoxels);
    EXPECT_EQ(again.voiNames, big.voiNames);
}

TEST_F(VoiFileTest, FailedSaveKeepsTheListsState)
{
    VoiList list;
    list.voiFileName = "before.voi";
    list.voiModified = true;
    // The file's folder does not exist: nothing can be written there.
    EXPECT_FALSE(saveVOIFile(list, path("missing/x.voi")));
    EXPECT_EQ(feedback.messages.back().text,
              "WARNING: Can not open Volume-Of-Interest (.VOI) file: " + path("missing/x.voi"));
    // Name and flag may change only once the file is written; otherwise the unsaved edits would
    // count as saved.
    EXPECT_EQ(list.voiFileName, "before.voi");
    EXPECT_TRUE(list.voiModified);
    EXPECT_FALSE(saveVOIFile(list, QString()));
}

// A load that replaces a modified list asks what a close asks: Cancel keeps
// the list and its modified flag (the close still asks), Discard loads; an
// append, an unmodified list and a command that asked first go unasked.
TEST_F(VoiFileTest, AReplacingLoadOverModifiedVoisAsks)
{
    writePy(path("two.voi"), 3, descJson("TAL", "<VOI>_<SUBJ>", twoVois, {}));
    // Counts only the save questions among the recorded messages, and looks at the recorder on
    // every call, so after a clear it starts again from 0.
    const auto asked = [this] {
        return std::count_if(feedback.messages.begin(), feedback.messages.end(),
                             [](const auto& m) { return m.kind == MessageKind::SaveDiscardCancel; });
    };
    VoiList list;
    ASSERT_TRUE(loadVOIFile(list, path("two.voi"), false));
    ASSERT_EQ(asked(), 0);
    ASSERT_EQ(list.nrOfVOIs, 2);
    // The file says FFA_S01 here, so this name later tells a kept list from a reloaded one.
    list.voiNames[0] = QStringLiteral("edited");
    list.voiModified = true;
    // The granted and the append rows answer Cancel on purpose: if the question were asked after
    // all, the load would be refused and the row would fail.
    const struct {
        const char* what;
        SaveChoice answer;
        bool append;
        bool granted;
        int questions;
        bool kept;
    } rows[] = {
        {"Cancel keeps the list", SaveChoice::Cancel, false, false, 1, true},
        {"a granted load goes unasked", SaveChoice::Cancel, false, true, 0, false},
        {"an append goes unasked", SaveChoice::Cancel, true, false, 0, false},
        {"Discard loads", SaveChoice::Discard, false, false, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VoiList l = list;
        feedback.clear();
        feedback.defaultSaveChoice = row.answer;
        // The grant must be alive while loadVOIFile runs. Declared after l inside the loop, it is
        // destroyed before l and does not reach the next row.
        std::optional<VoisReplaceGranted> grant;
        if (row.granted)
            grant.emplace(l);
        const bool loaded = loadVOIFile(l, path("two.voi"), row.append);
        EXPECT_EQ(asked(), row.questions);
        EXPECT_EQ(loaded, !row.kept);
        if (row.kept) {
            EXPECT_EQ(l.nrOfVOIs, 2);
            EXPECT_EQ(l.voiNames[0], QStringLiteral("edited"));
            EXPECT_TRUE(l.voiModified) << "the close no longer asks about the kept list";
        } else if (!row.append) {
            EXPECT_EQ(l.nrOfVOIs, 2);
            EXPECT_EQ(l.voiNames[0], QStringLiteral("FFA_S01"));
        } else {
            // Two VOIs kept plus two from the file. The list came from this same file, so
            // coordinates and naming match and the append is accepted.
            EXPECT_EQ(l.nrOfVOIs, 4);
        }
    }
}

// The generator has a fixed seed and is used without distributions, so a failure repeats with the
// same texts on every platform.
TEST(VoiFileMutations, MutatedFilesLeaveAConsistentList)
{
    RecordingFeedback feedback;
    VoiList seed;
    seed.voiNames = {"A_S1", "B_S2"};
    seed.nrOfVOIs = 2;
    seed.voiNrOfVoxels = {2, 1};
    seed.voiFirstVoxel = {0, 2};
    seed.voiVoxels = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const QByteArray text = voiFileText(seed);
    std::mt19937 rng(17);
    const char pieces[] = "0123456789- \n_:X";
    for (int run = 0; run < 3000; ++run) {
        QByteArray t = text;
        // The bound is drawn again before each pass, so a run makes one to four edits, and four
        // are rare: 3/4 * 1/2 * 1/4, about 9 percent.
        for (int k = 0; k < 1 + int(rng() % 4); ++k) {
            const int at = int(rng() % unsigned(t.size()));
            switch (rng() % 3) {
            // The minus 1 leaves out the string's closing zero byte.
            case 0: t[at] = pieces[rng() % (sizeof(pieces) - 1)]; break;
            case 1: t.remove(at, 1 + int(rng() % 8)); break;
            // The number lies between -1000000000 and 999999999, so it fits an int by itself, but
            // digits next to it in the text can push a count or coordinate out of range.
            default: t.insert(at, QByteArray::number(int(rng() % 2000000000) - 1000000000)); break;
            }
        }
        for (const bool append : {false, true}) {
            VoiList list = append ? seed : VoiList{};
            const VoiList before = list;
            // The list must be consistent whatever the status; when the text is refused, its
            // voxels must also be the ones from before the call.
            const VoiLoadResult r = parseVoiText(t, QString(), append, list);
            ASSERT_TRUE(list.consistent()) << t.toStdString();
            if (r.status != VoiLoadStatus::Loaded)
                ASSERT_EQ(list.voiVoxels, before.voiVoxels);
        }
    }
}

TEST(VoiNames, SubjectsAndLookups)
{
    VoiList list;
    list.voiNames = {"S1_FFA_left", "S2_FFA_left", "S1_PPA"};
    list.nrOfVOIs = 3;
    list.voiNamingVOISubj = false;
    // With the subject first, the split is at the first underscore: S1_FFA_left gives S1 and
    // FFA_left. Repeats are listed once, in order of first appearance.
    ASSERT_TRUE(createVOIsSubjectsRepresentation(list));
    EXPECT_EQ(list.voiSubjects, (QStringList{"S1", "S2"}));
    EXPECT_EQ(list.voiPureNames, (QStringList{"FFA_left", "PPA"}));
    list.voiNamingVOISubj = true;
    // With the VOI first, the split is at the last underscore, so the same name now gives S1_FFA
    // and the subject "left".
    ASSERT_TRUE(createVOIsSubjectsRepresentation(list));
    EXPECT_EQ(list.voiSubjects, (QStringList{"left", "PPA"}));
    EXPECT_EQ(list.voiPureNames, (QStringList{"S1_FFA", "S2_FFA", "S1"}));
    list.voiNames = {"a_b", "nounderscore", "c_d"};
    EXPECT_FALSE(createVOIsSubjectsRepresentation(list));
    EXPECT_EQ(list.nrOfVOISubjects, 0);
    // A single VOI is refused even though a_b could be split.
    list.nrOfVOIs = 1;
    list.voiNames = {"a_b"};
    EXPECT_FALSE(createVOIsSubjectsRepresentation(list));

    // Folders are ignored, so the underscore in y_z does not count; the subject is what precedes
    // the first underscore of the file name, and empty if there is none.
    EXPECT_EQ(getSubjectIDFromVTCFileName("/x/y_z/S7_run_1.vtc"), "S7");
    EXPECT_EQ(getSubjectIDFromVTCFileName("/x/run.vtc"), "");
    VoiList two;
    two.voiNames = {"S7_FFA", "FFA_S7", "S7_FFA"};
    two.nrOfVOIs = 3;
    two.voiNamingVOISubj = false;
    ASSERT_TRUE(createVOIsSubjectsRepresentation(two));
    // Pure name 0 is FFA and the file gives S7, so S7_FFA is sought. It occurs at 0 and 2, and the
    // first one is returned.
    EXPECT_EQ(getVOIIndexFromPureVOIIndexAndVTCFileName(two, 0, "/d/S7_run.vtc"), 0);
    EXPECT_EQ(getVOIIndexFromPureVOIIndexAndVTCFileName(two, 0, "/d/run.vtc"), -1);
    EXPECT_EQ(two.getVOIIndexFromVOIName("s7_ffa"), -1);
}

}  // namespace
