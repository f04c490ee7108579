/*
 * Picks the starting data by testing the cases in a fixed order and returning at the first match;
 * fields a case does not set keep their defaults.
 */
#include "views/slice/contrast_targets.h"

#include "document/document_kind.h"

ContrastTargetChoice chooseContrastTarget(const QString& typeExtension, const QString& loadAMRFile,
                                          int dataStorageFormat, const std::function<bool(const QString&)>& canOpen)
{
    ContrastTargetChoice c;
    const QString ext = typeExtension.toLower();
    if (isDocumentKind(ext, DocumentKind::AMR)) {
        c.selected = ContrastTarget::LinkedAMR;
        c.showTargets = false;
        return c;
    }
    if (!isDocumentKind(ext, DocumentKind::FMR) && !isDocumentKind(ext, DocumentKind::DMR))
        return c;
    if (loadAMRFile.isEmpty()) {
        c.linkedFMREnabled = false;
        c.linkedAMREnabled = false;
        return c;
    }
    static const QString kSuffix = QStringLiteral("_as_anat.amr");
    if (loadAMRFile.endsWith(kSuffix, Qt::CaseSensitive)) {
        const QString base = loadAMRFile.left(loadAMRFile.size() - kSuffix.size());
        // With ext ".fmr", "run1_as_anat.amr" gives "run1.fmr", and storage format 1 makes the
        // prefix "run1-".
        const QString name = base + ext;
        if (canOpen && canOpen(name)) {
            c.linkedFMRName = name;
            c.linkedFMRPrefix = dataStorageFormat == 1 ? base + QLatin1Char('-') : base;
            c.selected = ContrastTarget::LinkedFMR;
            return c;
        }
    }
    // Reached when the suffix is missing or the project cannot be opened; an empty canOpen counts
    // as no.
    c.linkedFMREnabled = false;
    c.linkedAMREnabled = canOpen && canOpen(loadAMRFile);
    return c;
}
