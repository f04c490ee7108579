// SDM, RTC and CTR files: small files of an independent Python writer are
// read field by field, our files equal its bytes, and broken or unfitting
// files are refused with a message while the document stays as it was.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "foundation/safe_write.h"
#include "glm/design_editor_model.h"
#include "glm/design_files.h"
#include "glm/glm_text.h"
#include "glm/rtc_file.h"
#include "tests/document/document_test_support.h"   // fileBytes
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

namespace {

// Each row is the time course of one predictor over five time points, in the order Faces, Houses,
// Constant. The tests compare row p with course(p), so the rows have to agree with what
// design_files_writer.py writes. The fractions are sums of powers of two, exact as float, which is
// why plain equality is enough.
const std::vector<std::vector<float>> kValues = {{0, 0.5f, 1, 0.25f, -0.125f}, {1, 0, 0, 2.5f, 0}, {1, 1, 1, 1, 1}};

// GoogleTest builds a new fixture for each test, so a test may overwrite or add files in dir
// without touching another test. The recorder is not handed to doc: its being alive is enough for
// the messages of failed calls to arrive in rec.messages.
class DesignFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString out;
        // The script is passed as text and gets the temporary folder as its argument, where it
        // leaves the reference files. The ASSERT stops the test here if Python fails, as every
        // later check would only report missing files.
        ASSERT_TRUE(runPython(QString::fromUtf8(fileBytes(testDataPath(QStringLiteral("design_files_writer.py")))), out,
                              {dir.path()}))
            << out.toStdString();
        doc.TypeExtension = ".fmr";
        // Five volumes go with the five time points of the writer's files.
        doc.NrOfVolumes = 5;
    }
    QString path(const char* name) const { return dir.filePath(name); }
    // The course is collected value by value through getPredTCValue, and its length follows the
    // document's current designNrOfTimePoints. A wrong point count therefore fails the comparison
    // with kValues just as a wrong value does.
    std::vector<float> course(int p) const
    {
        std::vector<float> v(size_t(doc.designNrOfTimePoints));
        for (int t = 0; t < doc.designNrOfTimePoints; ++t)
            v[size_t(t)] = doc.getPredTCValue(p, t);
        return v;
    }

    QTemporaryDir dir;
    CerebrixZnDoc doc;
    RecordingFeedback rec;
};

}  // namespace

TEST_F(DesignFiles, SdmReadFieldByFieldAndWrittenAsPython)
{
    ASSERT_TRUE(doc.readSingleRunDesignMatrix(path("design.sdm"), 5));
    EXPECT_EQ(doc.designNrOfPredictors, 3);
    EXPECT_EQ(doc.designNrOfTimePoints, 5);
    EXPECT_TRUE(doc.designIncludesConstant);
    // The document counts from 0 and the file from 1: index 2 is the third predictor, the
    // constant, which stands as 3 in the file.
    EXPECT_EQ(doc.designFirstConfoundPredictor, 2);
    EXPECT_EQ(doc.designPredictorNames, (QStringList{"Faces", "Houses", "Constant"}));
    EXPECT_EQ(doc.designPredictorColors[1], (std::array<int, 3>{0, 255, 0}));
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(course(p), kValues[size_t(p)]) << p;
    ASSERT_TRUE(doc.saveSingleRunDesignMatrix(path("ours.sdm")));
    // Comparing bytes also fixes what a field by field check would miss: the padding, the number
    // format, the order of the fields and the line ends.
    EXPECT_EQ(fileBytes(path("ours.sdm")), fileBytes(path("design.sdm")));

    // The flag leaves out the confounds, here the constant alone; with false the list holds every
    // predictor.
    EXPECT_EQ(doc.readPredNamesFromSDM(path("design.sdm"), true), QStringLiteral("Faces, Houses"));
    EXPECT_EQ(doc.readPredNamesFromSDM(path("design.sdm"), false), QStringLiteral("Faces, Houses, Constant"));

    // Another expected length is refused naming both counts; the design stays.
    EXPECT_FALSE(doc.readSingleRunDesignMatrix(path("design.sdm"), 100));
    // ASSERT, not EXPECT, because the next line indexes the first message.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("ERROR - Number of time points in design matrix file (5) does not "
                                                   "match with expected number (100)!"));
    EXPECT_EQ(doc.designNrOfTimePoints, 5);
}

// The probes report counts for a design without loading it. They tell predictors of interest from
// confounds, and the table shows that the two numbers need not add up to the file's own predictor
// count.
TEST_F(DesignFiles, HeaderProbesOfSdmAndRtc)
{
    QString why;
    // The text stops after the header, so the probe has to manage without colours, names and
    // values. The first confound 5 leaves 4 predictors of interest and 5 - 4 = 1 confound; as the
    // constant is not included, one more is counted, which gives 2. In design.sdm the constant is
    // included and the result stays at 3 - 2 = 1.
    const QByteArray noConstant = "FileVersion: 1\nNrOfPredictors: 5\nNrOfDataPoints: 7\nIncludesConstant: 0\n"
                                  "FirstConfoundPredictor: 5\n";
    ASSERT_TRUE(saveBytesSafely(path("probe.SDM"), noConstant, why));
    // The RTC rows give 3 and 1 although these files hold three predictors: all of them count as
    // of interest, and one confound comes on top. The upper-case extension of probe.SDM must be
    // recognised like the lower-case one.
    struct Case {
        const char* file;
        int interest, confounds, points;
    } cases[] = {{"probe.SDM", 4, 2, 7}, {"design.sdm", 2, 1, 5}, {"v1.rtc", 3, 1, 5}, {"dm.rtc", 3, 1, 5}};
    for (const Case& c : cases) {
        // Starting at -1, which no row expects, shows a probe that returns true but leaves one of
        // its outputs unset.
        int interest = -1, confounds = -1, points = -1;
        ASSERT_TRUE(doc.getNrOfPredsAndTimePointsFromSingleRunDM(path(c.file), interest, confounds, points)) << c.file;
        EXPECT_EQ(std::make_tuple(interest, confounds, points), std::make_tuple(c.interest, c.confounds, c.points))
            << c.file;
    }
    // Where no names can be given the answer is a single blank, not an empty string. That holds
    // for cr.rtc, for version 1 and for a missing file alike, so isEmpty() does not detect this
    // case.
    struct Names {
        const char* file;
        const char* names;
    } names[] = {{"dm.rtc", "Faces, Houses, Constant"}, {"cr.rtc", " "}, {"v1.rtc", " "}, {"missing.rtc", " "}};
    for (const Names& n : names)
        EXPECT_EQ(doc.readPredNamesFromRTC(path(n.file)), QString(n.names)) << n.file;
}

// Mode 1 takes the file as the whole design, mode 2 takes one course as a reference, and mode 3
// hands one course to the caller's buffer.
TEST_F(DesignFiles, RtcModesOfBothVersionsAndTypes)
{
    // In mode 1 the first confound equals the number of predictors, one past the last index, so no
    // predictor counts as a confound. Mode 2 leaves the field alone for the version 2 files but
    // sets it to 1 for v1.rtc, and the name given to the course differs between the versions too.
    struct Case {
        const char* file;
        int mode;
        int predictors;
        QStringList names;
        int firstConfound;   // -1: unchanged
        int courses;         // courses compared with the writer's
    } cases[] = {
        {"dm.rtc", 1, 3, {"Faces", "Houses", "Constant"}, 3, 3},
        {"dm.rtc", 2, 1, {"CorrelationReference"}, -1, 1},
        {"cr.rtc", 1, 1, {"Faces"}, 1, 1},
        {"cr.rtc", 2, 1, {"CorrelationReference"}, -1, 1},
        {"v1.rtc", 1, 3, {"P 1", "P 2", "P 3"}, 3, 3},
        {"v1.rtc", 2, 1, {"Reference"}, 1, 1},
    };
    for (const Case& c : cases) {
        // The marker is set anew for each row; otherwise the value from the row before would hide
        // whether mode 2 touched the field.
        doc.designFirstConfoundPredictor = -1;
        // Modes 1 and 2 store into the document, so no buffer is passed.
        ASSERT_TRUE(doc.readFileRTC(path(c.file), c.mode, nullptr, 5)) << c.file << " mode " << c.mode;
        EXPECT_EQ(doc.designNrOfPredictors, c.predictors) << c.file << " mode " << c.mode;
        EXPECT_EQ(doc.designPredictorNames, c.names) << c.file << " mode " << c.mode;
        EXPECT_EQ(doc.designFirstConfoundPredictor, c.firstConfound) << c.file << " mode " << c.mode;
        for (int p = 0; p < c.courses; ++p)
            EXPECT_EQ(course(p), kValues[size_t(p)]) << c.file << " mode " << c.mode;
    }
    // Mode 3 fills the buffer alone.
    for (const char* file : {"dm.rtc", "cr.rtc", "v1.rtc"}) {
        // The value -9 does not occur in kValues, so an element the reader skipped stands out.
        std::vector<float> buffer(5, -9.0f);
        ASSERT_TRUE(doc.readFileRTC(path(file), 3, buffer.data(), 5)) << file;
        EXPECT_EQ(buffer, kValues[0]) << file;
        // This name is left over from the last row of the table above, v1.rtc in mode 2. It shows
        // that mode 3 does not touch the document, and it has to change if another row becomes the
        // last one.
        EXPECT_EQ(doc.designPredictorNames, QStringList{"Reference"}) << file;
    }
    // Our version-2 files equal the writer's in both forms.
    ASSERT_TRUE(doc.readFileRTC(path("dm.rtc"), 1, nullptr, 5));
    ASSERT_TRUE(doc.saveFileRTC(path("ours_dm.rtc"), 1));
    // Form 2 writes one course only. From the three predictors in the document it takes the first,
    // as the match with cr.rtc shows.
    ASSERT_TRUE(doc.saveFileRTC(path("ours_cr.rtc"), 2));
    EXPECT_EQ(fileBytes(path("ours_dm.rtc")), fileBytes(path("dm.rtc")));
    EXPECT_EQ(fileBytes(path("ours_cr.rtc")), fileBytes(path("cr.rtc")));
    // Saving also moves rtcFileName, so it names the file saved last.
    EXPECT_EQ(doc.rtcFileName, path("ours_cr.rtc"));
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(DesignFiles, CtrReadTransposedAndWrittenAsPython)
{
    // loadContrasts compares the file's number of values with this count, so it has to be set
    // before the call.
    doc.NrOfPredictors = 3;
    ASSERT_TRUE(doc.loadContrasts(path("c.ctr")));
    EXPECT_EQ(doc.nrOfContrasts, 2);
    EXPECT_EQ(doc.nrOfContrastValues, 3);
    EXPECT_EQ(doc.contrastNames, (QStringList{"Faces > Houses", "second"}));
    // The weights lie contrast after contrast: weight v of contrast c is at c * 3 + v. The first
    // contrast is 1 -1 0, the second 0 2 -3, so the -3 is at 1 * 3 + 2 = 5.
    EXPECT_EQ(doc.contrastValues, (std::vector<int>{1, -1, 0, 0, 2, -3}));
    ASSERT_TRUE(doc.saveContrasts(path("ours.ctr")));
    EXPECT_EQ(fileBytes(path("ours.ctr")), fileBytes(path("c.ctr")));

    // The same file no longer fits once the model has 5 predictors. The load is refused with both
    // numbers in the message, and the two contrasts read before remain.
    doc.NrOfPredictors = 5;
    EXPECT_FALSE(doc.loadContrasts(path("c.ctr")));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("ERROR: Contrast file contains values for 3 predictors.\nThis "
                                                   "number does not fit to current GLM model which has 5 predictors"));
    EXPECT_EQ(doc.nrOfContrasts, 2);
}

// A good design and good contrasts are loaded first, then each broken file is offered. A reader
// that stored fields while still parsing would leave a mixture behind, which the checks after each
// case would show.
TEST_F(DesignFiles, BrokenFilesAndUnwritableNamesLeaveTheDocument)
{
    ASSERT_TRUE(doc.readSingleRunDesignMatrix(path("design.sdm"), 5));
    doc.NrOfPredictors = 3;
    ASSERT_TRUE(doc.loadContrasts(path("c.ctr")));
    // The good bytes are kept in memory: they are the base of each broken variant, and design.sdm
    // is compared with them after the refused save.
    const QByteArray sdm = fileBytes(path("design.sdm"));
    const QByteArray rtc = fileBytes(path("dm.rtc"));
    const QByteArray ctr = fileBytes(path("c.ctr"));
    // Replaces all from the end of the field name to the end of its line with one blank and the
    // new value, on a copy of the good file. The field name must occur in the file, since indexOf
    // would otherwise return -1 and the cut would land elsewhere. The column padding is lost, so
    // the readers must not depend on it.
    const auto sdmWith = [&sdm](const char* field, const char* value) {
        QByteArray b = sdm;
        const qsizetype at = b.indexOf(field) + qsizetype(qstrlen(field));
        const qsizetype end = b.indexOf('\n', at);
        return b.replace(at, end - at, QByteArray(" ") + value);
    };
    // With 3 predictors the first confound may be 1 to 4, so 0 and 5 are the nearest wrong values.
    // 2147483648 and -2147483649 lie one step outside int and must be refused, not wrapped round.
    // The word "two" is padded to the eight characters of 2.500000, which leaves the layout intact
    // and only the value unreadable. QByteArray::replace changes its object, hence the copies of
    // the const originals.
    struct Case {
        const char* what;
        const char* file;
        QByteArray bytes;
        const char* reason = nullptr;   // a part of the message, where it names the value
    } cases[] = {
        // The header's numbers at their limits (the design has 3 predictors).
        {"SDM first confound at the smallest int", "bad.sdm", sdmWith("FirstConfoundPredictor:", "-2147483648"),
         "gives -2147483648 as its first confound predictor; it must lie in 1 .. 4"},
        {"SDM first confound 0", "bad.sdm", sdmWith("FirstConfoundPredictor:", "0"), "gives 0 as its first confound"},
        {"SDM first confound two past the predictors", "bad.sdm", sdmWith("FirstConfoundPredictor:", "5"),
         "gives 5 as its first confound"},
        {"SDM first confound at the largest int", "bad.sdm", sdmWith("FirstConfoundPredictor:", "2147483647"),
         "gives 2147483647 as its first confound"},
        {"SDM first confound past the int range", "bad.sdm", sdmWith("FirstConfoundPredictor:", "2147483648")},
        {"SDM predictors at the smallest int", "bad.sdm", sdmWith("NrOfPredictors:", "-2147483648")},
        {"SDM predictors at the largest int", "bad.sdm", sdmWith("NrOfPredictors:", "2147483647")},
        {"SDM time points -1", "bad.sdm", sdmWith("NrOfDataPoints:", "-1")},
        {"SDM time points at the smallest int", "bad.sdm", sdmWith("NrOfDataPoints:", "-2147483648")},
        {"SDM time points at the largest int", "bad.sdm", sdmWith("NrOfDataPoints:", "2147483647")},
        {"SDM constant flag past the int range", "bad.sdm", sdmWith("IncludesConstant:", "-2147483649")},
        {"SDM version past the int range", "bad.sdm", sdmWith("FileVersion:", "2147483648")},
        {"SDM cut in its values", "bad.sdm", sdm.left(sdm.size() - 15)},
        {"SDM with a word for a value", "bad.sdm", QByteArray(sdm).replace("2.500000", "   two  ")},
        {"SDM with a huge count", "bad.sdm", QByteArray(sdm).replace("NrOfPredictors:         3", "NrOfPredictors:         2000000000")},
        {"RTC cut in its values", "bad.rtc", rtc.left(rtc.size() - 12)},
        {"RTC of an unknown type", "bad.rtc", QByteArray(rtc).replace("DesignMatrix", "Something")},
        {"RTC with a name not closed", "bad.rtc", QByteArray(rtc).replace("\"Constant\"", "\"Constant")},
        {"CTR cut", "bad.ctr", ctr.left(ctr.size() - 6)},
        {"CTR of another format", "bad.ctr", QByteArray(ctr).replace("FileVersion:", "Version:")},
    };
    for (const Case& c : cases) {
        QString why;
        ASSERT_TRUE(saveBytesSafely(path(c.file), c.bytes, why));
        // Cleared for each case, so that the count below belongs to this file alone.
        rec.messages.clear();
        const QString f = path(c.file);
        // The extension selects the reader, and anything but sdm and rtc goes to the contrasts. A
        // new row in the table therefore needs a fitting file name.
        const bool ok = f.endsWith("sdm")   ? doc.readSingleRunDesignMatrix(f, 5)
                        : f.endsWith("rtc") ? doc.readFileRTC(f, 1, nullptr, 5)
                                            : doc.loadContrasts(f);
        EXPECT_FALSE(ok) << c.what;
        // Exactly one message: a refusal must be neither silent nor reported twice by nested
        // calls.
        EXPECT_EQ(rec.messages.size(), 1u) << c.what;
        if (c.reason && !rec.messages.empty())
            EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String(c.reason)))
                << c.what << ": " << rec.lastMessageText().toStdString();
        // The same checks run whichever kind of file was refused, so a broken CTR must not disturb
        // the design either, nor a broken SDM the contrasts.
        EXPECT_EQ(doc.designNrOfPredictors, 3) << c.what;
        EXPECT_EQ(doc.designPredictorNames[1], QStringLiteral("Houses")) << c.what;
        EXPECT_EQ(course(1), kValues[1]) << c.what;
        EXPECT_EQ(doc.nrOfContrasts, 2) << c.what;
    }
    // The first confound at both ends of its range is taken: 1 (no predictor
    // of interest) and one past the last predictor (no confound).
    for (const char* first : {"1", "4"}) {
        QString why;
        ASSERT_TRUE(saveBytesSafely(path("edge.sdm"), sdmWith("FirstConfoundPredictor:", first), why));
        rec.messages.clear();
        EXPECT_TRUE(doc.readSingleRunDesignMatrix(path("edge.sdm"), 5)) << first << rec.lastMessageText().toStdString();
        // From the file's count to the document's index: "1" becomes 0, and "4" becomes 3, which
        // equals the number of predictors.
        EXPECT_EQ(doc.designFirstConfoundPredictor, QByteArray(first).toInt() - 1);
        int interest = -1, confounds = -1, points = -1;
        EXPECT_TRUE(doc.getNrOfPredsAndTimePointsFromSingleRunDM(path("edge.sdm"), interest, confounds, points));
        EXPECT_EQ(interest, QByteArray(first).toInt() - 1);
        // With 3 predictors and the constant included, "1" gives 0 of interest and 3 confounds,
        // "4" gives 3 and 0.
        EXPECT_EQ(confounds, 3 - interest);
    }
    // The loop left the first confound at 3, so the original design is read again before the save
    // tests change it.
    ASSERT_TRUE(doc.readSingleRunDesignMatrix(path("design.sdm"), 5));
    // A name with a double quote is refused and the old file kept.
    doc.designPredictorNames[0] = "say \"hi\"";
    rec.messages.clear();
    // The target is the existing good file. The name has to be checked before the file is
    // replaced, or its bytes would be lost although the save fails.
    EXPECT_FALSE(doc.saveSingleRunDesignMatrix(path("design.sdm")));
    EXPECT_FALSE(doc.saveFileRTC(path("dm.rtc"), 1));
    EXPECT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(fileBytes(path("design.sdm")), sdm);
    // A folder that does not exist: the write fails with the message.
    doc.designPredictorNames[0] = "Faces";
    rec.messages.clear();
    // The name is valid again, so the missing folder is the only reason left for the failure.
    EXPECT_FALSE(doc.saveSingleRunDesignMatrix(path("no/such/folder.sdm")));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.startsWith("WARNING: Can not open single-run design matrix (.SDM) file: "));
}

TEST_F(DesignFiles, WhatTheWritersWriteTheReadersTake)
{
    // A design without predictors is read (its file holds only the time
    // points' empty lines), and our file of it reads back whatever its length.
    for (int points : {5, 1000}) {
        SCOPED_TRACE(points);
        doc.designNrOfPredictors = 0;
        doc.designNrOfTimePoints = points;
        doc.designPredictorNames.clear();
        doc.designPredictorValues.clear();
        doc.designPredictorColors.clear();
        // Index 0 is 1 in the file's count, the only value the range 1 .. predictors + 1 leaves
        // for a design without predictors.
        doc.designFirstConfoundPredictor = 0;
        ASSERT_TRUE(doc.saveSingleRunDesignMatrix(path("empty.sdm")));
        // A wrong count on purpose: the 0 expected below can then only come from the file.
        doc.designNrOfPredictors = 7;
        ASSERT_TRUE(doc.readSingleRunDesignMatrix(path("empty.sdm"), points)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.designNrOfPredictors, 0);
        EXPECT_EQ(doc.designNrOfTimePoints, points);
        EXPECT_TRUE(doc.designPredictorValues.empty());
        int interest = -1, confounds = -1, length = -1;
        ASSERT_TRUE(doc.getNrOfPredsAndTimePointsFromSingleRunDM(path("empty.sdm"), interest, confounds, length));
        EXPECT_EQ(length, points);
        // The design editor refuses it with its reason (the constant flag left no predictor).
        QByteArray withConstant = fileBytes(path("empty.sdm"));
        // The search text has to match the padding our writer uses. With another column width
        // nothing would be replaced, and the file would keep its flag of 0.
        withConstant.replace("IncludesConstant:       0", "IncludesConstant:       1");
        QString why;
        ASSERT_TRUE(saveBytesSafely(path("empty_constant.sdm"), withConstant, why));
        DesignEditorModel editor = newDesignEditorModel(points, 2000.0f, {});
        // The editor's loader reports through why and not through the recorder.
        EXPECT_FALSE(loadEditorDesignFile(editor, path("empty_constant.sdm"), false, why));
        EXPECT_EQ(why, QStringLiteral("ERROR: The design file holds no predictor."));
    }
    // Without a predictor there is no time course for an RTC file: refused, nothing written.
    rec.messages.clear();
    // The document has no predictors here because the loop ended by reading empty.sdm. Both forms
    // need at least one course.
    EXPECT_FALSE(doc.saveFileRTC(path("empty.rtc"), 1));
    EXPECT_FALSE(doc.saveFileRTC(path("empty.rtc"), 2));
    EXPECT_EQ(rec.messages.size(), 2u);
    EXPECT_FALSE(QFile::exists(path("empty.rtc")));

    // The record writer refuses a name its reader could not take back.
    SdmRecord sdm;
    QString why;
    // The record functions work without the document: they fill an SdmRecord and report through
    // why, so rec sees nothing of them.
    ASSERT_TRUE(readSdmFile(path("design.sdm"), sdm, why));
    sdm.names[1] = "say \"hi\"";
    EXPECT_FALSE(writeSdmFile(path("quoted.sdm"), sdm, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: The name \"say \"hi\"\" holds a double quote and can not be written to the "
                                  "file."));
    // The name is checked before the file is created, so a refusal leaves no empty or half-written
    // file.
    EXPECT_FALSE(QFile::exists(path("quoted.sdm")));
    // Putting the one name back gives the original bytes again, which shows that the refused write
    // did not alter the record.
    sdm.names[1] = "Houses";
    ASSERT_TRUE(writeSdmFile(path("again.sdm"), sdm, why)) << why.toStdString();
    EXPECT_EQ(fileBytes(path("again.sdm")), fileBytes(path("design.sdm")));
}

// The readers take nothing their writers would not write, and what they take
// is written into a file they take again, byte for byte the second time.
TEST_F(DesignFiles, ReadersRefuseWhatTheWritersNeverWriteAndRoundTripsHold)
{
    QString why;
    // No writer writes "nan" or "inf": the readers refuse them.
    const QByteArray rtc = "FileVersion:     2\nType:            DesignMatrix\nNrOfPredictors:  1\n"
                           "NrOfDataPoints:  3\n\n\"A\"\n1.000000\nnan\n2.000000\n";
    const QByteArray sdm = "FileVersion: 1\nNrOfPredictors: 1\nNrOfDataPoints: 2\nIncludesConstant: 0\n"
                           "FirstConfoundPredictor: 2\n255 0 0\n\"A\"\ninf\n1\n";
    ASSERT_TRUE(saveBytesSafely(path("nan.rtc"), rtc, why) && saveBytesSafely(path("inf.sdm"), sdm, why));
    RtcRecord r;
    EXPECT_FALSE(readRtcFile(path("nan.rtc"), r, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: The RTC file holds a value that is no number: \"nan\"."));
    std::vector<float> first;
    // Reading only the first course must refuse the same file.
    EXPECT_FALSE(readRTCFirstTimeCourse(path("nan.rtc"), 3, first, why));
    SdmRecord s;
    EXPECT_FALSE(readSdmFile(path("inf.sdm"), s, why));
    EXPECT_TRUE(why.contains(QLatin1String("ends early or holds an unreadable value")));
    // ... and the writers refuse to write such a value.
    ASSERT_TRUE(readSdmFile(path("design.sdm"), s, why)) << why.toStdString();
    s.values[1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(writeSdmFile(path("nan.sdm"), s, why));
    EXPECT_EQ(why, QString::fromLatin1(kNotFiniteValue));
    EXPECT_FALSE(QFile::exists(path("nan.sdm")));
    // The design is put together by hand because no reader would deliver an infinite value.
    doc.designNrOfPredictors = 1;
    doc.designNrOfTimePoints = 3;
    doc.designPredictorNames = {QStringLiteral("A")};
    doc.designPredictorValues = {1.0f, std::numeric_limits<float>::infinity(), 0.0f};
    rec.messages.clear();
    EXPECT_FALSE(doc.saveFileRTC(path("inf.rtc"), 1));
    EXPECT_EQ(rec.lastMessageText(), QString::fromLatin1(kNotFiniteValue));
    EXPECT_FALSE(QFile::exists(path("inf.rtc")));

    // A CTR without contrasts whose value rows the file's padding made
    // plausible; its written form is shorter and must still be taken.
    QByteArray ctr = "FileVersion: 1\nNrOfContrasts: 0\nNrOfValues: 148\n";
    // The three header lines take 48 bytes, so 246 blanks follow to reach 294. They add length but
    // no line ends.
    ctr += QByteArray(294 - ctr.size(), ' ');
    ASSERT_TRUE(saveBytesSafely(path("padded.ctr"), ctr, why));
    CtrRecord c;
    ASSERT_TRUE(readCtrFile(path("padded.ctr"), c, why)) << why.toStdString();
    EXPECT_EQ(c.nrOfValues, 148);
    // The written text need not equal the padded file. What must hold is that it can be read, and
    // that writing the result gives the same bytes again.
    const QByteArray written = ctrText(c);
    ASSERT_TRUE(saveBytesSafely(path("written.ctr"), written, why));
    CtrRecord back;
    ASSERT_TRUE(readCtrFile(path("written.ctr"), back, why)) << why.toStdString();
    EXPECT_EQ(ctrText(back), written);
    // More empty rows than the file has line ends are not the writer's: refused.
    const QByteArray many = "FileVersion: 1\nNrOfContrasts: 0\nNrOfValues: 100000\n";
    ASSERT_TRUE(saveBytesSafely(path("many.ctr"), many, why));
    // Three line ends can not hold 100000 value rows, so the count is refused although there is no
    // weight to read.
    EXPECT_FALSE(readCtrFile(path("many.ctr"), c, why));
    // The same for an SDM without predictors: its writer would write 2e9 empty lines.
    const QByteArray noPredictors = "FileVersion: 1\nNrOfPredictors: 0\nNrOfDataPoints: 2000000000\n"
                                    "IncludesConstant: 0\nFirstConfoundPredictor: 1\n\n\n";
    ASSERT_TRUE(saveBytesSafely(path("long.sdm"), noPredictors, why));
    // Seven line ends stand against 2000000000 time points. Without predictors no missing value
    // would reveal the false count, so it must be checked against the file itself.
    EXPECT_FALSE(readSdmFile(path("long.sdm"), s, why));
}
