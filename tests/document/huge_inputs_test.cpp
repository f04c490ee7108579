// A file of 6 GB (sparse: it costs no disk) given to every reader of a text
// format and to the scanner readers: each refuses it at once, says how large
// it is and takes no memory for it. The readers run in a child process whose
// address space can not grow by much, so a reader that reads the file fails
// at once instead of taking gigabytes.

#include "diffusion/grb_file.h"
#include "document/amr_file.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/fibres/fbr_file.h"
#include "emeg/neuronavigation/coil_model.h"
#include "emeg/neuronavigation/marker_movie.h"
#include "foundation/recording_feedback.h"
#include "glm/design_files.h"
#include "glm/mdm_file.h"
#include "glm/rtc_file.h"
#include "import/headers/dicom_header.h"
#include "import/headers/ima_ge_headers.h"
#include "import/creation/pos_file.h"
#include "preprocessing/fmr_dmr_probe.h"
#include "protocols/prt_file.h"
#include "protocols/region_time_courses.h"
#include "roi/voi_file.h"
#include "roi/voi_list.h"
#include "spatial/slice_alignment.h"
#include "views/slice/roi_file.h"
#include "tests/support/address_space_limit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives readers a file far larger than the memory they may use and checks how they refuse it, then
// checks that one header deep inside such a file can still be read. The readers run in a child
// process limited to 1 GB of address space; the child gathers its failures as strings and the
// parent turns them into test failures. Each table row creates its own sparse file, runs one
// reader and deletes the file. Peak memory is measured inside the child, before the first reader
// and after the last.
constexpr qint64 kHugeSize = qint64(6) << 30;

// What one reader gave. ok starts as true, so a result that was never set is reported as taken.
struct Outcome
{
    bool ok = true;
    QString text;
};

// suffix is both the extension of the file made for the row and the label in its failures. Rows
// may share a suffix, since the file is made anew for each.
struct HugeCase
{
    const char* suffix;
    std::function<Outcome(const QString& path, RecordingFeedback& rec)> read;
};

// For readers that hand back their reason in a string.
Outcome reason(bool ok, const QString& why)
{
    return {ok, why};
}

// For operations that show messages: joins all of them, so the size may be named in any one.
Outcome shown(bool ok, const RecordingFeedback& rec)
{
    QString all;
    for (const auto& m : rec.messages)
        all += m.text + QLatin1Char('\n');
    return {ok, all};
}

// The highest resident size the process has reached so far, which Linux gives in kB. It never
// falls, so memory a reader took and freed again still shows in the difference of two calls.
long peakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

TEST(HugeInputs, EveryTextReaderRefusesASixGigabyteFileAtOnce)
{
    const HugeCase cases[] = {
        {"sdm",
         [](const QString& p, RecordingFeedback&) {
             SdmRecord r;
             QString w;
             return reason(readSdmFile(p, r, w), w);
         }},
        {"rtc",
         [](const QString& p, RecordingFeedback&) {
             RtcRecord r;
             QString w;
             return reason(readRtcFile(p, r, w), w);
         }},
        {"rtc",
         [](const QString& p, RecordingFeedback&) {
             // A second reader of the same format with its own entry point, so it needs its own
             // refusal.
             std::vector<float> c;
             QString w;
             return reason(readRTCFirstTimeCourse(p, 100, c, w), w);
         }},
        {"ctr",
         [](const QString& p, RecordingFeedback&) {
             CtrRecord r;
             QString w;
             return reason(readCtrFile(p, r, w), w);
         }},
        {"mdm",
         [](const QString& p, RecordingFeedback&) {
             MdmRecord r;
             QString w;
             return reason(readMdmFile(p, 2, r, w), w);
         }},
        {"sdm", // the script's LoadSingleStudyGLMDesignMatrix
         [](const QString& p, RecordingFeedback& rec) {
             CerebrixZnDoc doc;
             return shown(doc.readSingleRunDesignMatrix(p, 100), rec);
         }},
        {"dat",
         [](const QString& p, RecordingFeedback&) {
             std::vector<float> c;
             QString w;
             return reason(readDatTimeCourse(p, c, w), w);
         }},
        {"dat",
         [](const QString& p, RecordingFeedback& rec) {
             // The document's method reports through the feedback object, unlike readDatTimeCourse
             // above, which fills a reason.
             CerebrixZnDoc doc;
             int volumes = 0;
             return shown(doc.getNrOfVolsFromDAT(p, volumes), rec);
         }},
        {"amr",
         [](const QString& p, RecordingFeedback&) {
             AmrFileContents r;
             QString w;
             return reason(readAmrFile(p, r, w), w);
         }},
        {"voi",
         [](const QString& p, RecordingFeedback& rec) {
             VoiList list;
             return shown(loadVOIFile(list, p, false), rec);
         }},
        {"fbr",
         [](const QString& p, RecordingFeedback&) {
             FbrFileRecord r;
             QString w;
             return reason(readFbrFile(p, r, w), w);
         }},
        {"prt",
         [](const QString& p, RecordingFeedback&) {
             PrtProtocol r;
             QString w;
             return reason(readPrtFile(p, r, w), w);
         }},
        {"dmp",
         [](const QString& p, RecordingFeedback&) {
             MarkerMovie r;
             QString w;
             return reason(readDmpFile(p, r, w), w);
         }},
        {"cip",
         [](const QString& p, RecordingFeedback&) {
             CipRecord r;
             QString w;
             return reason(readCipFile(p, r, w), w);
         }},
        {"pos",
         [](const QString& p, RecordingFeedback&) {
             PosFileRecord r;
             QString w;
             return reason(readPosFile(p, r, w), w);
         }},
        {"grb",
         [](const QString& p, RecordingFeedback&) {
             GRBTable t;
             QString w;
             // The callback accepts every value, so a refusal can not come from it. The reader
             // returns an enum, and any result but Read counts as refused.
             return reason(readGRBFile(
                               p, 100, [](int) { return true; }, t, w) == GRBRead::Read,
                           w);
         }},
        {"roi",
         [](const QString& p, RecordingFeedback&) {
             RoiFileRecord r;
             QString w;
             return reason(readRoiFile(p, RoiSliceGrid{10, 64, 64}, r, w), w);
         }},
        {"sbt",
         [](const QString& p, RecordingFeedback&) {
             SbtContents r;
             QString w;
             return reason(readSbtFile(p, 10, r, w), w);
         }},
        {"fmr",
         [](const QString& p, RecordingFeedback&) {
             FmrDmrProbe r;
             QString w;
             return reason(probeFmrDmrHeader(p, QString(), true, r, w), w);
         }},
        // The scanner readers: headers, multi-slice tables, images, mosaics and the protocol text.
        {"dcm",
         [](const QString& p, RecordingFeedback& rec) {
             dcmhdr h;
             // The header structure is initialised before the reader gets it.
             initDicomHeader(&h);
             return shown(readDicomHeader(p, &h, nullptr, 0), rec);
         }},
        {"mri",
         [](const QString& p, RecordingFeedback& rec) {
             dcmhdr h;
             initDicomHeader(&h);
             multi_dcm_info m;
             // Set before the call, since the parser receives this structure along with the
             // header.
             m.IsYokogawa = 1;
             return shown(parseMultiSliceDicomFile(p, &h, &m), rec);
         }},
        {"dcm",
         [](const QString& p, RecordingFeedback& rec) {
             // From here on the document's own loaders are called, each on a new document, so no
             // state passes from one row to the next.
             CerebrixZnDoc doc;
             return shown(doc.loadDicomFormat(p, -1), rec);
         }},
        {"dcm",
         [](const QString& p, RecordingFeedback& rec) {
             CerebrixZnDoc doc;
             return shown(doc.loadMosaicDicomFormat(p, false, 64, 64, 1, 0, 0), rec);
         }},
        {"dcm",
         [](const QString& p, RecordingFeedback& rec) {
             CerebrixZnDoc doc;
             return shown(doc.readMosaicSiemensDicomPosInfo(p), rec);
         }},
        {"dcm",
         [](const QString& p, RecordingFeedback& rec) {
             CerebrixZnDoc doc;
             return shown(doc.setScanPositionParamsFromMosaicDicomHeader(p, 64, 64), rec);
         }},
        {"ima",
         [](const QString& p, RecordingFeedback& rec) {
             CerebrixZnDoc doc;
             return shown(doc.loadIMA(p), rec);
         }},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The limit of 1 GB is a sixth of the file, so neither reading nor mapping it whole can
    // succeed. Checks in the child are returned as strings, because a gtest failure recorded in
    // another process would not reach this one.
    const QStringList failures = inChildWithAddressLimit(qint64(1) << 30, [&] {
        QStringList failed;
        RecordingFeedback rec;
        // Taken in the child before the first reader, so memory the process already used is not
        // counted.
        const long before = peakResidentKb();
        for (const HugeCase& c : cases) {
            const QString path = dir.filePath(QStringLiteral("huge.") + QLatin1String(c.suffix));
            {
                // The block closes the file before the reader opens it.
                QFile file(path);
                // Resizing an empty file extends it without writing data, which leaves a hole on
                // file systems that support sparse files. Failure ends the whole run with this one
                // message, as the rows would mean nothing without their file.
                if (!file.open(QIODevice::WriteOnly) || !file.resize(kHugeSize))
                    return QStringList{QStringLiteral("no sparse file ") + path};
            }
            // The feedback object is shared by the rows; an old message naming the size would
            // otherwise pass for this row's.
            rec.messages.clear();
            QElapsedTimer clock;
            clock.start();
            const Outcome o = c.read(path, rec);
            if (o.ok)
                failed << QStringLiteral("%1: taken").arg(QLatin1String(c.suffix));
            // The text must contain the exact byte count, 6 * 1073741824 = 6442450944, so a reader
            // that fails for another reason, such as lack of memory, does not pass.
            if (!o.text.contains(QString::number(kHugeSize)))
                failed << QStringLiteral("%1: the size is not named: %2").arg(QLatin1String(c.suffix), o.text.simplified());
            // Covers the reader alone; the clock starts after the file was made.
            if (clock.elapsed() >= 2000)
                failed << QStringLiteral("%1: took %2 ms").arg(QLatin1String(c.suffix)).arg(clock.elapsed());
            // Removed at once, so no more than one huge file exists at a time.
            QFile::remove(path);
        }
        // Nothing of the 6 GB was read into memory.
        if (peakResidentKb() - before >= 256 * 1024)
            failed << QStringLiteral("the peak resident size grew by %1 kB").arg(peakResidentKb() - before);
        return failed;
    });
    // Back in the parent, where gtest can record the failures.
    for (const QString& f : failures)
        ADD_FAILURE() << f.toStdString();
}

// The counterpart to the refusals above: size alone must not stop a reader that needs only a few
// bytes at known places.
TEST(HugeInputs, AGeImageHeaderFarIntoASixGigabyteFileIsReadWhereItIs)
{
    // The offset at byte 148 puts the image header 2 GB into the file; its
    // columns (IH + 30), rows (IH + 32) and field of view (IH + 34) are there, big-endian.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("far.MR"));
    // 2147483392, which is 255 below the largest signed 32-bit value, so the offset and the fields
    // up to 37 bytes behind it still fit into an int.
    const qint64 ih = 0x7FFFFF00;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(kHugeSize));
        // The length is passed explicitly because the literal contains a zero byte, where a plain
        // C string would end. Read big-endian, the 4 bytes give ih.
        ASSERT_TRUE(file.seek(148) && file.write(QByteArray("\x7F\xFF\xFF\x00", 4)) == 4);
        // The 8 bytes fill the three fields without a gap: 01 00 is 256 columns, 00 80 is 128
        // rows, and 43 70 00 00 is the float 240.0.
        ASSERT_TRUE(file.seek(ih + 30) && file.write(QByteArray("\x01\x00\x00\x80\x43\x70\x00\x00", 8)) == 8);
    }
    // The limit of 1 GB lies below the offset of about 2 GB, so the reader has to seek to the
    // header; reading everything up to it would not fit.
    const QStringList failures = inChildWithAddressLimit(qint64(1) << 30, [&] {
        gehdr h;
        const long before = peakResidentKb();
        QStringList failed;
        if (!readGEHeader(path, QStringLiteral("BigEndian"), &h))
            failed << QStringLiteral("refused");
        // Checks the offset as well as the fields, so a failure shows whether the pointer or the
        // values behind it were misread.
        if (h.ImageHeaderOffset != ih || h.Columns != 256 || h.Rows != 128 || h.FoVX != 240.0f)
            failed << QStringLiteral("offset %1, columns %2, rows %3, FoV %4").arg(h.ImageHeaderOffset).arg(h.Columns).arg(h.Rows).arg(h.FoVX);
        // 64 MB, tighter than the bound for the whole table, since only one header is read here.
        if (peakResidentKb() - before >= 64 * 1024)
            failed << QStringLiteral("the peak resident size grew by %1 kB").arg(peakResidentKb() - before);
        return failed;
    });
    for (const QString& f : failures)
        ADD_FAILURE() << f.toStdString();
}
