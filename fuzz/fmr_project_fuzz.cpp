// A functional project opened with its companion files: the input holds the
// project text, its slice data, its protocol and its slice images (separated
// by kProjectSeparator) as project.fmr, run.stc, task.prt and slices.amr.
// The project opens as an FMR and as a DMR (data run.dwi), its protocol is
// loaded, and it is read again as the second run of a time course plot. Linked
// names the fuzzer mutates may reach pipes, /dev/zero or folders.

#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "fuzz/fuzz_support.h"
#include "preprocessing/fmr_dmr_probe.h"
#include "protocols/region_time_courses.h"

#include <QDir>
#include <QFile>

namespace {

void openAs(FuzzInput& input, const QString& folder, const char* extension)
{
    const QString path = QDir(folder).filePath(QStringLiteral("project") + QLatin1String(extension));
    CerebrixZnDoc doc;
    doc.TypeExtension = QLatin1String(extension);
    doc.FileName = path;
    doc.ProjectFolder = folder;
    input.beginOperation();
    const bool opened = doc.load(path);
    input.requireMessage(opened, "CerebrixZnDoc::load");
    if (opened && !doc.protocolFileName.isEmpty() && doc.protocolFileName != QLatin1String("<none>")) {
        input.beginOperation();
        const ProtocolReplace replace = mayReplaceDocumentProtocol(&doc);
        input.requireMessage(replace.loadStimulationProtocol(false), "loadStimulationProtocol");
    }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A document holds a few fixed tables of its own.
    FuzzInput input(data, size, ".bin", std::size_t(16) << 20);
    const QString folder = input.writeProject({QStringLiteral("project.fmr"), QStringLiteral("run.stc"),
                                               QStringLiteral("task.prt"), QStringLiteral("slices.amr")});
    QFile::copy(QDir(folder).filePath("project.fmr"), QDir(folder).filePath("project.dmr"));
    QFile::copy(QDir(folder).filePath("run.stc"), QDir(folder).filePath("run.dwi"));
    // Loading a protocol moves into the project's folder; the next input starts where this one did.
    const QString cwd = QDir::currentPath();
    openAs(input, folder, ".fmr");
    openAs(input, folder, ".dmr");

    FmrDmrProbe run;
    QString why;
    if (probeFmrDmrHeader(QDir(folder).filePath("project.fmr"), folder, false, run, why)) {
        SecondaryFmrSlice cache;
        for (int slice : {1, run.probeNrOfSlices})
            input.requireReason(loadSecondaryFmrSlice(run, slice, cache, why), why, "loadSecondaryFmrSlice");
    }
    QDir::setCurrent(cwd);
    return 0;
}
