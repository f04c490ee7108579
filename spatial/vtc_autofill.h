#pragma once

// Which transformation files beside a functional run belong to it, and the
// result names the VTC creation proposes. The folder scan works on the lists
// of names it is given, so it can be checked without a file system.
//
//   VtcFolderScanInput in{folder, listPlainFiles(folder, "*.trf"), listPlainFiles(folder, "*.tal"),
//                         "run1.fmr", "anat.vmr"};
//   const VtcFolderScan found = checkForAutoFill(in);   // found.iaTRF == folder + "/run1-TO-anat_IA.trf"

#include <QString>
#include <QStringList>

struct VtcFolderScanInput {
    QString folder;                  // joined to each found name
    QStringList trfNames;            // file names (no folder) in case-insensitive name order
    QStringList talNames;
    QString functionalProjectName;   // the run's file name, without folder
    QString documentFileName;        // the anatomical document's file name, without folder
};

struct VtcFolderScan {
    QString iaTRF;                   // initial alignment ("..._IA.trf")
    QString faTRF;                   // fine alignment ("..._FA.trf")
    QString acpcTRF;
    QString tal;
    QString acpcTargetName;          // right part of an "anat-TO-x" AC-PC file
    bool hasAlignment() const { return !iaTRF.isEmpty() || !faTRF.isEmpty(); }
};

[[nodiscard]] VtcFolderScan checkForAutoFill(const VtcFolderScanInput& in);

// The plain files of a folder matching a wildcard pattern, case ignored in the
// pattern and the order; links, folders and other entries are left out.
[[nodiscard]] QStringList listPlainFiles(const QString& folder, const QString& pattern);

enum class VtcResultKind { VTC, VDW, VOI };

// When the creation proposes a result name.
enum class VtcNameStep {
    SourceChosen,     // base is the chosen source's full path
    ACPCBrowsed,      // an AC-PC file chosen by hand
    ACPCAutoFilled,   // an AC-PC file filled by Auto-Fill
    TALChosen,        // a TAL file chosen or filled
    Cleared,
};

// The proposed result: base without extension, the step's suffix and the
// kind's extension ("run1" -> "run1_TAL.vtc").
[[nodiscard]] QString vtcResultName(const QString& base, VtcResultKind kind, VtcNameStep step);

// "vtc", "vdw" or "voi".
[[nodiscard]] QString vtcResultExtension(VtcResultKind kind);

// The file to write: the proposal's folder with the edited field text, the
// kind's extension appended unless the text's lower-cased extension is it;
// empty for an empty field.
[[nodiscard]] QString vtcTargetFileName(const QString& proposal, const QString& fieldText, VtcResultKind kind);
