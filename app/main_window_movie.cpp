// Options > Time Course Movie: the movie dialog over the active functional or
// diffusion project; afterwards the project's own slice images come back.
#include "app/cerebrix_zn.h"

#include "foundation/regular_file.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/time_course_movie_dlg.h"
#include "foundation/dialog_watch.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QToolBar>

#include <algorithm>

void CerebrixZn::callTimeCourseMovieDlg()
{
    CerebrixZnDoc* doc = checkDocIsFMR();
    if (!doc)
        doc = checkDocIsDMR();
    if (!doc) {
        showInfoMessageBox(QStringLiteral("INFO: Please activate an FMR or DMR window first: the movie shows the "
                                          "volumes of the active project."));
        return;
    }
    // A movie needs at least two volumes to step between; a count of 0 or 1 ends here, before any
    // dialog exists.
    if (doc->NrOfVolumes < 2) {
        showInfoMessageBox(QStringLiteral("INFO: The active project has only one volume - there is no time course "
                                          "to show."));
        return;
    }
    setStatusBarString(QStringLiteral(" Check image quality over time..."));
    // The project can be closed while the dialog runs. The guard then turns null and the restoring
    // step is skipped.
    QPointer<CerebrixZnDoc> guard(doc);
    auto* dlg = new TimeCourseMovieDlg(this, "TimeCourseMovieDlg", true);
    dlg->setDocument(doc);
    dlg->initDlg();
    dlg->LoopChkBx->setChecked(true);
    dlg->PlayBtn->setFocus();
    QList<QToolBar*> hidden;
    // Only bars that are visible now are hidden and noted, so the loop at the end does not bring
    // up a bar the user had already switched off.
    for (QToolBar* bar : {m_toolBox, m_meshToolBox})
        if (bar && bar->isVisible()) {
            bar->hide();
            hidden << bar;
        }
    const bool gone = runDialogOver(*dlg, doc).holderGone;
    if (guard && !gone) {
        // The linked AMR is tried first. filePath resolves a relative name against the project
        // folder and leaves an absolute one as it is.
        const bool linked = !doc->LoadAMRFile.isEmpty()
                            && isRegularFile(QDir(doc->ProjectFolder).filePath(doc->LoadAMRFile));
        if (!linked || !doc->loadAMR(doc->LoadAMRFile, false)) {
            // Without a usable AMR the slice images are made again from the functional data, one
            // pixmap per slice. The lower bound of 0 matters because a negative count cast to
            // size_t would ask for a huge vector.
            doc->SlicePixmaps.clear();
            doc->SlicePixmaps.resize(size_t(std::max(doc->NrOfSlices, 0)));
            (void)doc->convertFuncImagesToAMR();
            doc->ShowAMRFile = true;
        }
        if (auto* view = qobject_cast<CerebrixZnView*>(doc->View.data()))
            view->slotDocumentChangedUpdate();
    }
    delete dlg;
    for (QToolBar* bar : hidden)
        bar->show();
}
