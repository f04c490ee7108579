// Damaged and hostile inputs that once hung a reader, made it allocate
// gigabytes or overflow a number: each is refused at once with its message.
// The fixtures are in data/hostile; a pipe is made where a fixture names one.

#include "document/amr_file.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "foundation/regular_file.h"
#include "preprocessing/stc_files.h"
#include "protocols/avg_file.h"
#include "protocols/prt_file.h"
#include "protocols/protocol_imports.h"
#include "protocols/protocol_model.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// Runs a table of readers over bad input and checks that each one fails, names the reason and
// returns within five seconds. Every case gets a fresh temporary folder holding a pipe, and turns
// its reader's result into an Outcome, either from the reason string the reader fills or from the
// messages the shared RecordingFeedback collected. Those messages have to be cleared before each
// case, or an earlier refusal could satisfy a later check.
QString fixture(const char* name)
{
    return testDataPath(QStringLiteral("hostile/")) + QLatin1String(name);
}

// What an operation gave: its result and its reason or the messages it showed.
struct Outcome {
    // Starts as true, so an Outcome nobody filled in counts as accepted and fails the test.
    bool ok = true;
    QString text;
};

// One row of the table: what names the case in a failure, run gets the case's own folder, and
// message is a part of the expected text, not the whole of it.
struct HostileCase {
    const char* what;
    std::function<Outcome(const QString& folder)> run;
    const char* message;
};

// For readers that return their reason in a string.
Outcome reason(bool ok, const QString& why)
{
    return {ok, why};
}

// For operations that report through the feedback object: joins the texts, one to a line, so the
// expected part may stand in any of several messages.
Outcome shown(bool ok, const RecordingFeedback& rec)
{
    QString all;
    for (const auto& m : rec.messages)
        all += m.text + QLatin1Char('\n');
    return {ok, all};
}

// Copies a project fixture into the folder (with a pipe named pipe.prt beside it) and opens it.
Outcome openProject(const char* name, const QString& folder, RecordingFeedback& rec, qint64 dataBytes = -1)
{
    const QString path = QDir(folder).filePath(QLatin1String(name));
    // The project is opened from the temporary folder, so the files it names are looked up beside
    // the pipe and not in the fixture folder.
    QFile::copy(fixture(name), path);
    // The default of -1 writes no data file; 0 or more writes huge.stc with that many zero bytes.
    if (dataBytes >= 0) {
        // Declared inside the block, so the file is closed and its bytes are on disk before load
        // looks at its size.
        QFile data(QDir(folder).filePath(QStringLiteral("huge.stc")));
        if (data.open(QIODevice::WriteOnly))
            data.write(QByteArray(dataBytes, '\0'));
    }
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.FileName = path;
    doc.ProjectFolder = folder;
    const bool ok = doc.load(path);
    return shown(ok, rec);
}

}   // namespace

TEST(HostileInputs, EachIsRefusedAtOnceWithItsMessage)
{
    RecordingFeedback rec;
    // 1024 * 1024 * 8 * 250 samples of 2 bytes are 4194304000 bytes, the number the messages below
    // must give. It is above the largest signed 32-bit value, 2147483647, so a byte count kept in
    // an int would overflow.
    const StcGeometry huge{1024, 1024, 8, 250};   // 4 GB of slice data
    const HostileCase cases[] = {
        {"AMR that is a pipe",
         [](const QString& folder) {
             AmrFileContents amr;
             QString why;
             return reason(readAmrFile(QDir(folder).filePath("pipe.prt"), amr, why), why);
         },
         "pipe.prt\" is not a regular file"},
        {"AMR dimensions of a pipe",
         [](const QString& folder) {
             int w = 0, h = 0, n = 0;
             QString why;
             return reason(readAmrDimensions(QDir(folder).filePath("pipe.prt"), w, h, n, why), why);
         },
         "is not a regular file"},
        {"PRT that is a pipe",
         [](const QString& folder) {
             PrtProtocol p;
             QString why;
             return reason(readPrtFile(QDir(folder).filePath("pipe.prt"), p, why), why);
         },
         "ERROR: Can not open protocol file: "},
        {"folder read whole",
         [](const QString& folder) {
             // The path is the folder itself, which exists but is no regular file.
             QByteArray bytes;
             QString why;
             return reason(readRegularFile(folder, bytes, why), why);
         },
         "is not a regular file"},
        {"pipe read whole",
         [](const QString& folder) {
             QByteArray bytes;
             QString why;
             return reason(readRegularFile(QDir(folder).filePath("pipe.prt"), bytes, why), why);
         },
         "pipe.prt\" is not a regular file"},
        {"missing file read whole",
         [](const QString& folder) {
             // A missing file has to be told apart from one that is not regular, hence the other
             // message.
             QByteArray bytes;
             QString why;
             return reason(readRegularFile(QDir(folder).filePath("absent.dcm"), bytes, why), why);
         },
         "can not open"},
        {"file larger than the format allows",
         [](const QString&) {
             // The limit of 16 bytes is the last argument; the fixture serves here only as a file
             // longer than that.
             QByteArray bytes;
             QString why;
             return reason(readRegularFile(fixture("end_overflow.exp"), bytes, why, 16), why);
         },
         "is larger than 16 bytes"},
        {"FMR linking a device as slice images and a pipe as protocol",
         [&rec](const QString& folder) { return openProject("linked_devices.fmr", folder, rec); },
         "Can not find referenced file \" zero \""},
        {"FMR promising 4 GB of slice data",
         [&rec](const QString& folder) { return openProject("huge_slices.fmr", folder, rec, 4096); },
         "holds 4096 bytes, but the project header promises 4194304000"},
        {"slice time course the file can not hold",
         [&huge](const QString& folder) {
             QFile data(QDir(folder).filePath("small.stc"));
             if (data.open(QIODevice::WriteOnly))
                 data.write(QByteArray(64, '\0'));
             // Closes the file first, because buffered bytes could otherwise be missing when the
             // reader checks the size.
             data.close();
             std::vector<std::int16_t> images;
             QString why;
             const StcLocation at{folder, QStringLiteral("small"), QStringLiteral("stc"), 3};
             return reason(readStcSliceTimeCourse(at, huge, 7, images, why), why);
         },
         "holds 64 bytes, but the project header promises 4194304000"},
        {"volume of slice files that do not exist",
         [&huge](const QString& folder) {
             // There is room for a single sample, so the reader has to refuse before it writes
             // anything to the target.
             std::int16_t one = 0;
             QString why;
             const StcLocation at{folder, QStringLiteral("absent"), QStringLiteral("stc"), 1};
             return reason(readStcVolume(at, huge, 0, &one, why), why);
         },
         "ERROR: Can not open .STC file: "},
        {"AMR slice height INT_MIN",
         [](const QString&) {
             // -2147483648 has no positive counterpart in an int, so negating it or taking its
             // absolute value would overflow.
             int w = 0, h = 0, n = 0;
             QString why;
             return reason(readAmrDimensions(fixture("height_int_min.amr"), w, h, n, why), why);
         },
         "the first slice's size 4 x -2147483648 is out of range"},
        {"AVG PreInterval INT_MAX",
         [](const QString&) {
             // At 2147483647 adding even 1 overflows an int, so the range check must come before
             // any arithmetic with the value.
             AVGDefinition d;
             QString why;
             // This reader returns a status and not a bool; anything but Ok counts as refused.
             return reason(readAvgFileV4(fixture("interval_overflow.avg"), {}, d, why) == AvgReadStatus::Ok, why);
         },
         "gives PreInterval 2147483647 on line 6; it must lie between 0 and 1000000!"},
        {"AVG EventDuration INT_MAX",
         [](const QString&) {
             AVGDefinition d;
             QString why;
             return reason(readAvgFileV4(fixture("duration_overflow.avg"), {}, d, why) == AvgReadStatus::Ok, why);
         },
         "gives EventDuration 2147483647 on line 16;"},
        {"TDAT time INT_MIN",
         [&rec](const QString&) {
             // The importer shows its message itself, so the text comes from rec and not from a
             // reason string.
             ProtocolState p;
             float tr = 2000.0f;
             return shown(importPRTFromTDATFile(fixture("time_overflow.tdat"), p, tr), rec);
         },
         "ERROR: The TDAT file gives the number -2147483648 on line 9; it must lie between 0 and 100000000."},
        {"RTP time INT_MIN",
         [&rec](const QString&) {
             ProtocolState p;
             return shown(importPRTFromRTPFile(fixture("time_overflow.rtp"), p, RtpRunInfo{3, 0, 2000.0f}), rec);
         },
         "ERROR: The RTP file gives the number -2147483648 on line 13;"},
        {"session end INT_MAX",
         [&rec](const QString&) {
             ProtocolState p;
             return shown(importVantrelSessionFile(fixture("end_overflow.exp"), p), rec);
         },
         "ERROR: The session file gives the number 2147483647 on line 2;"},
    };
    for (const HostileCase& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Nothing ever writes to this pipe. A plain open for reading would wait for a writer
        // without end, so a reader has to check the kind of file before it opens it.
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.prt")).constData(), 0600), 0);
        rec.messages.clear();
        QElapsedTimer clock;
        clock.start();
        const Outcome o = c.run(dir.path());
        // EXPECT lets the remaining cases run after a failure, and what tells which one it was.
        EXPECT_FALSE(o.ok) << c.what;
        EXPECT_TRUE(o.text.contains(QLatin1String(c.message))) << c.what << ": " << o.text.toStdString();
        // Reached only when the reader returned; one that waits on the pipe shows as a test that
        // never ends.
        EXPECT_LT(clock.elapsed(), 5000) << c.what;
    }
}
