#pragma once

// Identity of a document and its links to the windows that show it.
// The windows are GUI objects; the document holds them as guarded QObject
// pointers so that a deleted window reads as null.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

struct DocumentCore {
    bool ModifiedFlag = false;

    // Links set by others; none of them is owned by the document.
    QPointer<QObject> View;                          // the 2D slice view (a CerebrixZnView)
    QList<QPointer<QObject>> TimeCourseWindows;      // time-course windows (TimeCoursePlotDlg)
    int NrOfTimeCourseWindows = 0;                   // entries of TimeCourseWindows the document closes
    bool Has3DView = false;
    QPointer<QObject> Linked3DView;                  // the linked 3D view (a CXZNOpenGLView)

    QString FileName;        // full name of the project file
    QString TypeExtension;   // a DocumentKind (".vmr", ".fmr", ".dmr", ".amr") or empty
    QString ProjectFolder;   // folder part of FileName, ending with the separator
    QString DocumentName;    // file part of FileName

    // Outputs of the current preprocessing step: the prefix (without folder)
    // of the slice data it writes, and the name (without folder) of the new
    // FMR project, empty when the project is overwritten.
    QString newSTCPrefix;
    QString newFMRFileName;
    // Full name of the FMR project the last script preprocessing step wrote.
    QString FileNameOfPreprocessdFMR;
};
