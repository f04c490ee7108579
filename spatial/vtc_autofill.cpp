/*
 * Proposes input files and result names for a VTC creation, going by file names alone without
 * opening a file. The scan first picks transformation files and then a TAL file, because the
 * second choice uses the AC-PC target name found by the first. The naming functions share one
 * mapping from result kind to extension.
 */
#include "spatial/vtc_autofill.h"

#include "foundation/path_helpers.h"

#include <QDir>

namespace {

const QString kFirstVol = QStringLiteral("_firstvol");
const QString kTo = QStringLiteral("-TO-");

QString withoutFirstVol(QString name)
{
    if (name.endsWith(kFirstVol))
        name.remove(kFirstVol);
    return name;
}

}  // namespace

VtcFolderScan checkForAutoFill(const VtcFolderScanInput& in)
{
    VtcFolderScan out;
    const QString functionalBase = withoutFirstVol(removeExtension(in.functionalProjectName));
    const QString anatomicalBase = removeExtension(in.documentFileName);
    const QString anatomicalTo = anatomicalBase + kTo;
    bool iaExact = false;
    bool faExact = false;
    for (const QString& name : in.trfNames) {
        QString left, right;
        // "sub1_firstvol-TO-anat_IA.trf" gives left "sub1" and right "anat_IA". Without "-TO-"
        // both stay empty, and only the looser tests on the whole name can match.
        const qsizetype at = name.indexOf(kTo);
        if (at >= 0) {
            left = withoutFirstVol(name.left(at));
            right = removeExtension(name.mid(at + kTo.size()));
        }
        const QString full = combinePathAndFileName(in.folder, name);
        if (right.endsWith(QLatin1String("_IA"))) {
            // A file of this functional project beats others wherever it is in the list. Until one
            // is found, the latest candidate is kept as a fallback.
            if (left == functionalBase) {
                out.iaTRF = full;
                iaExact = true;
            } else if (!iaExact) {
                out.iaTRF = full;
            }
        } else if (right.endsWith(QLatin1String("_FA"))) {
            if (left == functionalBase) {
                out.faTRF = full;
                faExact = true;
            } else if (!faExact) {
                out.faTRF = full;
            }
        } else if (name.contains(anatomicalTo)) {
            // Replaces a looser match found earlier, and the target name set here keeps later
            // loose matches out.
            out.acpcTRF = full;
            out.acpcTargetName = right;
        } else if (out.acpcTargetName.isEmpty() && name.contains(anatomicalBase) &&
                   name.contains(QLatin1String("ACPC"))) {
            out.acpcTRF = full;
        }
    }
    // The last name with a fitting start wins; if none fits, the last name of the list is
    // proposed.
    bool preferred = false;
    for (const QString& name : in.talNames) {
        if (name.startsWith(out.acpcTargetName) || name.startsWith(anatomicalBase)) {
            out.tal = combinePathAndFileName(in.folder, name);
            preferred = true;
        } else if (!preferred) {
            out.tal = combinePathAndFileName(in.folder, name);
        }
    }
    return out;
}

QStringList listPlainFiles(const QString& folder, const QString& pattern)
{
    QDir dir(folder.isEmpty() ? getCurrentDir() : folder);
    dir.setNameFilters({pattern});
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    // Sorting makes the result repeatable, which matters to users of the list that let the last
    // match win, as checkForAutoFill does.
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

QString vtcResultExtension(VtcResultKind kind)
{
    // Without a default label a compiler can warn about a new kind that is not handled; such a
    // value would get "vtc".
    switch (kind) {
    case VtcResultKind::VDW:
        return QStringLiteral("vdw");
    case VtcResultKind::VOI:
        return QStringLiteral("voi");
    case VtcResultKind::VTC:
        break;
    }
    return QStringLiteral("vtc");
}

QString vtcResultName(const QString& base, VtcResultKind kind, VtcNameStep step)
{
    QString suffix;
    // A browsed AC-PC file does not mark a VOI name: "sub1.fmr" becomes "sub1.voi", but
    // "sub1_ACPC.vtc" for a VTC.
    if (step == VtcNameStep::ACPCAutoFilled || (step == VtcNameStep::ACPCBrowsed && kind != VtcResultKind::VOI))
        suffix = QStringLiteral("_ACPC");
    else if (step == VtcNameStep::TALChosen)
        suffix = QStringLiteral("_TAL");
    return removeExtension(base) + suffix + QLatin1Char('.') + vtcResultExtension(kind);
}

QString vtcTargetFileName(const QString& proposal, const QString& fieldText, VtcResultKind kind)
{
    if (fieldText.trimmed().isEmpty())
        return {};   // no name: the creation reports it
    const QString ext = vtcResultExtension(kind);
    const QString name = combinePathAndFileName(selectPath(proposal), fieldText);
    // Adds the extension instead of replacing another: "sub1.vdw" typed for a VTC becomes
    // "sub1.vdw.vtc". The comparison is case-sensitive.
    return getExtension(name) == ext ? name : name + QLatin1Char('.') + ext;
}
