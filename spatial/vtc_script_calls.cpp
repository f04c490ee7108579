/*
 * Turns script requests for a VTC or VDW into settings on a document and then starts the creation
 * there. The public slots pack their arguments into a Request; run() finds the document, writes
 * the settings and calls createVTC(). The settings stay in the document after the call, so run()
 * is also the one place where script values are brought into range.
 */
#include "spatial/vtc_script_calls.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <algorithm>

VtcScriptCalls::VtcScriptCalls(CerebrixZnDoc* doc, QObject* parent) : DocumentScriptCalls(parent)
{
    setDocument(doc);
}

bool VtcScriptCalls::run(const Request& r)
{
    // For a document of another kind the pointer is null, and the call returns false before a
    // setting is touched.
    CerebrixZnDoc* doc = documentOfType({DocumentKind::VMR});
    if (!doc)
        return false;
    const QString ext = r.vdw ? QStringLiteral("vdw") : QStringLiteral("vtc");
    doc->vtcSourceFileName = r.source;
    doc->vtcIATRFFileName = r.ia;
    doc->vtcFATRFFileName = r.fa;
    doc->vtcACPCTRFFileName = r.acpc;
    doc->vtcTALFileName = r.tal;
    // For a VTC call, "run1" becomes "run1.vtc", and "run1.vdw" becomes "run1.vdw.vtc" because its
    // extension differs.
    doc->vtcTargetFileName = getExtension(r.target) == ext ? r.target : r.target + QLatin1Char('.') + ext;
    // Clamps to 1..3: 0 gives 1, 2 stays 2 and 7 gives 3.
    doc->vtcResolution = r.resolution < 2 ? 1 : (r.resolution >= 4 ? 3 : r.resolution);
    doc->vtcInterpolationMethod = std::clamp(r.interpolation, 0, 2);
    // A negative threshold keeps the preset box.
    doc->vtcUseFixedBoundingBox = r.threshold < 0;
    // With a negative value the threshold already in the document stays as it was.
    if (r.threshold >= 0)
        doc->vtcIntensityThreshold = float(r.threshold);
    // The result is stored before events are processed, and `doc` is not used after that step.
    const bool ok = doc->createVTC(true, r.vdw);
    processPendingEvents();
    return ok;
}

bool VtcScriptCalls::CreateVTC(QString fmr, QString ia, QString fa, QString acpc, QString tal, QString vtc)
{
    return run({fmr, ia, fa, acpc, tal, vtc, 3, 1, 100, false});
}

bool VtcScriptCalls::CreateVTCInVMRSpace(QString fmr, QString ia, QString fa, QString vtc, int r, int i, int t)
{
    // The two empty strings overwrite ACPC and TAL names that an earlier call left in the
    // document.
    return run({fmr, ia, fa, QString(), QString(), vtc, r, i, t, false});
}

bool VtcScriptCalls::CreateVTCInACPCSpace(QString fmr, QString ia, QString fa, QString acpc, QString vtc, int r,
                                          int i, int t)
{
    return run({fmr, ia, fa, acpc, QString(), vtc, r, i, t, false});
}

bool VtcScriptCalls::CreateVTCInTALSpace(QString fmr, QString ia, QString fa, QString acpc, QString tal,
                                         QString vtc, int r, int i, int t)
{
    return run({fmr, ia, fa, acpc, tal, vtc, r, i, t, false});
}

bool VtcScriptCalls::CreateVDWInVMRSpace(QString dmr, QString ia, QString fa, QString vdw, int r, int i, int t)
{
    return run({dmr, ia, fa, QString(), QString(), vdw, r, i, t, true});
}

bool VtcScriptCalls::CreateVDWInACPCSpace(QString dmr, QString ia, QString fa, QString acpc, QString vdw, int r,
                                          int i, int t)
{
    return run({dmr, ia, fa, acpc, QString(), vdw, r, i, t, true});
}

bool VtcScriptCalls::CreateVDWInTALSpace(QString dmr, QString ia, QString fa, QString acpc, QString tal,
                                         QString vdw, int r, int i, int t)
{
    return run({dmr, ia, fa, acpc, tal, vdw, r, i, t, true});
}
