/*
 * Finds out which protocol a run refers to, loads it through the document and collects the results
 * for a list of runs. loadRunProtocols calls loadRunProtocol for one run after another, and that
 * calls probeRunProtocol for the name and TR before it lets the document read the protocol. The
 * document's header fields and temporary protocol are shared scratch space, so a result has to be
 * copied out before the next run is probed. MTC runs need a surface view, which comes from a
 * lookup function installed at run time.
 */
#include "protocols/run_protocols.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "protocols/averaging_surface.h"

namespace {

// A function-local static is built on first use, so the lookup can be installed or queried during
// start-up whatever the order of other static objects.
AveragingSurfaceViewLookup& surfaceLookup()
{
    static AveragingSurfaceViewLookup lookup;
    return lookup;
}

}  // namespace

void setAveragingSurfaceViewLookup(AveragingSurfaceViewLookup lookup)
{
    surfaceLookup() = std::move(lookup);
}

bool averagingSurfaceViewLookupInstalled()
{
    return bool(surfaceLookup());
}

AveragingSurfaceView* averagingSurfaceViewOf(QObject* glView)
{
    // An empty std::function throws when called, so the lookup is tested first; without one, or
    // without a view, the answer is null.
    return surfaceLookup() && glView ? surfaceLookup()(glView) : nullptr;
}

bool isLinkedProtocol(const QString& protocolFile)
{
    return !protocolFile.isEmpty() && protocolFile != QLatin1String("<none>");
}

QString probeRunProtocol(CerebrixZnDoc& doc, AveragingSurfaceView* view, const QString& runFile, AvgDataKind kind,
                         float& TR)
{
    TR = 0.0f;
    const QString none = QStringLiteral("<none>");
    switch (kind) {
    case AvgDataKind::VTC:
        // Files older than version 2 give no protocol and TR 0.
        if (!doc.getInfosFromVTC(runFile))
            return none;
        TR = doc.vtcInfo.TR;
        return doc.vtcInfo.ProtocolFile;
    case AvgDataKind::FMR:
        // A failed probe must not leave the previous run's header behind.
        doc.headerProbe = FmrDmrProbe{};
        // A false result is still accepted if the probe recorded a file name; the run then keeps
        // the TR and protocol that were found.
        if (!doc.getInfosFromFMRDMR(runFile) && doc.headerProbe.probeFileName.isEmpty())
            return none;
        TR = doc.headerProbe.probeTR;
        return doc.headerProbe.probeProtocolFile.isEmpty() ? none : doc.headerProbe.probeProtocolFile;
    case AvgDataKind::MTC: {
        QString protocol;
        if (!view || !view->getInfosFromMTC(runFile, protocol, TR))
            return none;
        return protocol;
    }
    }
    return none;
}

bool loadRunProtocol(CerebrixZnDoc& doc, AveragingSurfaceView* view, const QString& runFile, AvgDataKind kind,
                     RunProtocol& out, bool& linked)
{
    float TR = 0.0f;
    const QString protocol = probeRunProtocol(doc, view, runFile, kind, TR);
    linked = isLinkedProtocol(protocol);
    // linked is set before this return, so a caller can tell a run without a link from one whose
    // protocol failed to load.
    if (!linked || !doc.loadStimulationProtocolTemp(runFile, protocol))
        return false;
    out = runProtocolFromTemp(runFile, TR, doc);
    return true;
}

bool loadRunProtocols(CerebrixZnDoc& doc, AveragingSurfaceView* view, const QStringList& runFiles,
                      const QStringList& ssmFiles, AvgDataKind kind, std::vector<RunProtocol>& out, QString& why)
{
    std::vector<RunProtocol> runs;
    for (qsizetype i = 0; i < runFiles.size(); ++i) {
        RunProtocol r;
        bool linked = false;
        if (!loadRunProtocol(doc, view, runFiles[i], kind, r, linked)) {
            why = QStringLiteral("ERROR: The stimulation protocol of the run \"%1\" could not be read; it was moved, "
                                 "removed or is no longer linked. Please remove the run or link its protocol again.")
                      .arg(runFiles[i]);
            return false;
        }
        // value() gives an empty name when ssmFiles is shorter than runFiles; operator[] would be
        // out of range there.
        r.ssmFile = ssmFiles.value(i);
        runs.push_back(std::move(r));
    }
    // out is replaced only after the whole loop succeeded, so a failure at the third run does not
    // leave two new entries in it.
    out = std::move(runs);
    return true;
}
