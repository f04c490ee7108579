#pragma once
// Files a document remembers for its time-course plot windows: the last
// averaging definition and reference time course chosen in one of them, and
// the mapping file of each study of a multi-study design over meshes.

#include <QString>
#include <QStringList>

struct TimeCoursePlotFiles {
    QString avgFileName;
    QString referenceRTCFileName;
    QString designMatrixFileName;
    QStringList glmStudySSMFiles;   // one per study, may be shorter
    QString roiFileName;            // ".roi" region file last read or written (slice projects)
};
