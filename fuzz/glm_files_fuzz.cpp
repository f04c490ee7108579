// The GLM text files: SDM design matrices, RTC reference time courses and CTR
// contrasts, MDM study lists (for VTC and MTC data), each reader on the same
// bytes. What a reader takes is written, read back and written again to the
// same bytes; an SDM or RTC read is also taken into a document and into the
// design editor at its own length.

#include "document/cerebrix_zn_doc.h"
#include "foundation/safe_write.h"
#include "fuzz/fuzz_support.h"
#include "glm/design_editor_model.h"
#include "glm/design_files.h"
#include "glm/mdm_file.h"

#include <QIODevice>

namespace {

// Writes text, reads it with read (true when taken) and gives the text of what was read.
template <class Record, class Read, class Text>
void roundTrip(const FuzzInput& input, const char* suffix, const QByteArray& text, Read read, Text textOf,
               const char* what)
{
    const QString copy = input.scratchPath(suffix);
    QString why;
    input.require(saveBytesSafely(copy, text, why), "a scratch file can not be written");
    Record back;
    if (!read(copy, back, why))
        fuzzFinding(what, why);
    if (textOf(back) != text)
        fuzzFinding(what, QStringLiteral("the text written from what was read back differs"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".sdm", std::size_t(16) << 20);
    // A huge file and a pipe as inputs of every reader, a pipe, a link to it and a folder as targets of the writers.
    checkHostileInputs(".sdm", [](const QString& p, QString& w) { SdmRecord r; return readSdmFile(p, r, w); });
    checkHostileInputs(".rtc", [](const QString& p, QString& w) { RtcRecord r; return readRtcFile(p, r, w); });
    checkHostileInputs(".ctr", [](const QString& p, QString& w) { CtrRecord r; return readCtrFile(p, r, w); });
    checkHostileInputs(".mdm", [](const QString& p, QString& w) { MdmRecord r; return readMdmFile(p, 2, r, w); });
    checkHostileInputs(".design.sdm", [](const QString& p, QString&) {
        CerebrixZnDoc doc;
        return doc.readSingleRunDesignMatrix(p, 10);
    });
    // Runs of blanks before names and numbers: every token reader stays linear.
    checkStretchedInput(input, ".sdm", [](const QString& p) {
        QString w;
        SdmRecord sdm;
        (void)readSdmFile(p, sdm, w);
        RtcRecord rtc;
        (void)readRtcFile(p, rtc, w);
        CtrRecord ctr;
        (void)readCtrFile(p, ctr, w);
        MdmRecord mdm;
        (void)readMdmFile(p, 2, mdm, w);
    });
    checkHostileTargets(".sdm", [](const QString& p, QString& w) {
        SdmRecord r;
        r.nrOfPredictors = 1;
        r.nrOfDataPoints = 2;
        r.colors = {{255, 0, 0}};
        r.names = {QStringLiteral("A")};
        r.values = {1.0f, 0.0f};
        return writeSdmFile(p, r, w);
    });
    checkHostileTargets(".ctr", [](const QString& p, QString& w) {
        return saveBytesByRename(p, ctrText(CtrRecord{}), w);
    });
    checkHostileTargets(".rtc", [](const QString& p, QString& w) {
        return saveFileByRename(p, [](QIODevice& d, QString&) { return d.write("x") == 1; }, w);
    });
    QString why;
    SdmRecord sdm;
    const bool sdmRead = readSdmFile(input.path(), sdm, why);
    input.requireReason(sdmRead, why, "readSdmFile");
    if (sdmRead) {
        const QString copy = input.scratchPath("w.sdm");
        input.require(writeSdmFile(copy, sdm, why), "an SDM read can not be written");
        roundTrip<SdmRecord>(
            input, ".sdm", sdmText(sdm), [](const QString& p, SdmRecord& r, QString& w) { return readSdmFile(p, r, w); },
            [](const SdmRecord& r) { return sdmText(r); }, "a written SDM reads back differently");
    }
    RtcRecord rtc;
    const bool rtcRead = readRtcFile(input.path(), rtc, why);
    input.requireReason(rtcRead, why, "readRtcFile");
    if (rtcRead) {
        const bool reference = rtc.type == QLatin1String("CorrelationReference");
        const auto textOf = [reference](const RtcRecord& r) {
            return rtcText(r.names, r.courses, r.nrOfDataPoints, reference);
        };
        roundTrip<RtcRecord>(
            input, ".rtc", textOf(rtc), [](const QString& p, RtcRecord& r, QString& w) { return readRtcFile(p, r, w); },
            textOf, "a written RTC reads back differently");
    }
    CtrRecord ctr;
    const bool ctrRead = readCtrFile(input.path(), ctr, why);
    input.requireReason(ctrRead, why, "readCtrFile");
    if (ctrRead)
        roundTrip<CtrRecord>(
            input, ".ctr", ctrText(ctr), [](const QString& p, CtrRecord& r, QString& w) { return readCtrFile(p, r, w); },
            [](const CtrRecord& r) { return ctrText(r); }, "a written CTR reads back differently");
    for (int dataType : {2, 3}) {
        MdmRecord mdm;
        const bool mdmRead = readMdmFile(input.path(), dataType, mdm, why);
        input.requireReason(mdmRead, why, "readMdmFile");
        if (mdmRead)
            roundTrip<MdmRecord>(
                input, ".mdm", mdmText(mdm, dataType),
                [dataType](const QString& p, MdmRecord& r, QString& w) { return readMdmFile(p, dataType, r, w); },
                [dataType](const MdmRecord& r) { return mdmText(r, dataType); }, "a written MDM reads back differently");
    }

    // Into the document and the design editor, at the file's own length.
    for (const bool asSdm : {true, false}) {
        if (!(asSdm ? sdmRead : rtcRead))
            continue;
        const int length = asSdm ? sdm.nrOfDataPoints : rtc.nrOfDataPoints;
        CerebrixZnDoc doc;
        input.beginOperation();
        const bool read = asSdm ? doc.readSingleRunDesignMatrix(input.path(), length)
                                : doc.readFileRTC(input.path(), 1, nullptr, length);
        input.requireMessage(read, asSdm ? "readSingleRunDesignMatrix" : "readFileRTC");
        if (read)
            input.require(doc.designPredictorValues.size() <=
                              size_t(std::max(doc.designNrOfPredictors, 0)) * size_t(std::max(doc.designNrOfTimePoints, 0)),
                          "the design holds more values than its sizes");
        if (length < 1 || length > 100000)
            continue;
        DesignEditorModel editor = newDesignEditorModel(length, 2000.0f, {});
        const QString copy = input.scratchPath(asSdm ? "e.sdm" : "e.rtc");
        input.require(saveBytesSafely(copy, input.bytes(), why), "a scratch file can not be written");
        if (!loadEditorDesignFile(editor, copy, false, why))
            input.require(!why.isEmpty(), "the design editor refuses a file without a reason");
    }
    return 0;
}
