#pragma once
// Which slice data the contrast and brightness window of a slice project
// starts from: the project's own first volume, the first volume of the
// functional project the linked AMR was made from ("<name>_as_anat.amr"
// beside "<name>.fmr" or ".dmr"), or the linked AMR's images.
//
//   ContrastTargetChoice c = chooseContrastTarget(".fmr", doc.LoadAMRFile, 1, fileCanBeOpened);

#include <QString>

#include <functional>

enum class ContrastTarget { CurrentFMR, LinkedFMR, LinkedAMR };

struct ContrastTargetChoice {
    ContrastTarget selected = ContrastTarget::CurrentFMR;
    bool showTargets = true;   // an AMR document has no choice to make
    bool linkedFMREnabled = true;
    bool linkedAMREnabled = true;
    QString linkedFMRName;     // empty when there is none
    QString linkedFMRPrefix;
};

// typeExtension: ".fmr", ".dmr" or ".amr" (any case); canOpen tells whether
// a named file can be opened.
ContrastTargetChoice chooseContrastTarget(const QString& typeExtension, const QString& loadAMRFile,
                                          int dataStorageFormat, const std::function<bool(const QString&)>& canOpen);
