// Main-window commands on the active anatomical document.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/dialogs/slice_based_alignment_dlg.h"
#include "spatial/dialogs/v16_tools_dlg.h"
#include "spatial/dialogs/vmr_properties_dlg.h"
#include "views/slice/cerebrix_zn_view.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/dialog_watch.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <array>

void CerebrixZn::slotSliceBasedAlignment()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc)
        return;
    SliceBasedAlignmentDlg dlg(this, "SliceBasedAlignmentDlg", true);
    dlg.setDocument(doc);
    dlg.init();
    (void)runDialogOver(dlg, doc);
}

void CerebrixZn::slotAlignVMRSlices()
{
    // Checked here as well as in the called slot, so that the status line stays unchanged when
    // there is no suitable document.
    if (!checkDocIsVMR())
        return;
    setStatusBarString(QStringLiteral(" SPECIAL COMMAND FOR ALIGNMENT OF HISTOLOGICAL SLICES..."));
    slotSliceBasedAlignment();
}

// Unlike the other commands here, this one opens its dialog without a suitable document too; doc
// is then null and fromFile stays false.
void CerebrixZn::slotV16Tools()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    V16ToolsDlg dlg(this, "V16ToolsDlg", true);
    bool fromFile = false;
    if (doc) {
        // With no V16 data held, a leftover "from file" mark would be wrong, so it is cleared
        // before the dialog gets it.
        if (doc->V16Data.empty())
            doc->V16FromFile = false;
        fromFile = doc->V16FromFile;
    }
    dlg.setDocument(doc);
    dlg.setFromFile(fromFile);
    // These two bring the controls in line with the document and the file mark, so they follow
    // both setters.
    dlg.clickedTALAxesConvention();
    dlg.checkEnabledState();
    (void)runDialogOver(dlg, doc);
}

// Finds the window by comparing pointers and never looks into the document. Frames that hold
// another kind of widget are skipped; null means that no window shows the document.
MDIWindow* CerebrixZn::windowOfDocument(const CerebrixZnDoc* doc) const
{
    if (!doc || !workspace())
        return nullptr;
    for (QMdiSubWindow* frame : workspace()->subWindowList()) {
        auto* window = qobject_cast<MDIWindow*>(frame->widget());
        if (window && window->doc == doc)
            return window;
    }
    return nullptr;
}

void CerebrixZn::slotVMRProjectProperties()
{
    setStatusBarString(QStringLiteral(" Inspect and modify properties of VMR project..."));
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc) {
        showInfoMessageBox(QStringLiteral("INFO: Currently active document is not a VMR project."), this);
        return;
    }
    VMRPropertiesDlg dlg(this, "VMRPropertiesDlg", true);
    dlg.setDocument(doc);
    dlg.setDocValues();
    dlg.OkBtn->setFocus();
    // Anything but acceptance ends here, before the dialog's values are written back and the
    // change is announced.
    if (!runDialogOver(dlg, doc).accepted())
        return;
    dlg.writeBack();
    // The 3D view mirrors by the volume's convention.
    if (CXZNOpenGLView* view = doc->Has3DView ? openGLViewOf(doc->Linked3DView.data()) : nullptr) {
        view->scene().render.volumeConvention = doc->RadiologicalConvention;
        view->refreshWindow();
    }
    // Last, so that receivers of the signal find the new values already in the document.
    emit doc->documentChanged();
}

// Opens the source as a working document, exports the transformed volume to the target, opens that
// result and removes the working window again. The matrix and interpolation settings travel in the
// working document's fields, so they must be set before the export call.
void CerebrixZn::applySpatialTransformation(const QString& source, const QString& target, const C3dMatrix& matrix,
                                            bool trilinear, bool cubicSpline, bool sinc, int sincHalfWidth,
                                            bool talairach, const QString& talairachText, CerebrixZnDoc* document)
{
    processPendingEvents();
    if (!tryOpen(source)) {
        showInfoMessageBox(
            QStringLiteral("ERROR: Can not open file \"%1\" for application of spatial transformation.").arg(source), this);
        return;
    }
    // The document whose file the result replaces closes first, as the user
    // closes it: Cancel leaves it and its file as they were.
    if (document && QFileInfo(document->FileName) == QFileInfo(target)) {
        // A document without a window has nothing to close, and the work goes on. After this block
        // the document pointer is not used again, since closing the window may delete what it
        // points to.
        if (MDIWindow* window = windowOfDocument(document); window && !closeChildWindow(window))
            return;
        processPendingEvents();
    }
    CerebrixZnDoc* doc = openFile(source, true);
    if (!doc)
        return;
    doc->ExportTargetName = target;
    doc->trfMatrix = matrix;
    doc->trilinearInterpolation = trilinear;
    doc->cubicSplineInterpolation = cubicSpline;
    doc->sincInterpolation = sinc ? 1 : 0;
    doc->applyInverseTransformation = false;
    doc->sincKernelSize = sincHalfWidth;
    const QString name = QStringLiteral("CombinedTransformationMatrix");
    showBusyCursor();
    bool done = false;
    if (talairach) {
        const QStringList words = talairachText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::array<int, 24> v{};
        // Missing or unreadable words leave 0, words after the 24th are ignored, and fractions are
        // cut off: "127.6" becomes 127.
        for (int i = 0; i < 24 && i < words.size(); ++i)
            v[size_t(i)] = int(words[i].toFloat());
        TalairachPoint* points[] = {&doc->talAC, &doc->talPC, &doc->talAP, &doc->talPP,
                                    &doc->talSP, &doc->talIP, &doc->talRP, &doc->talLP};
        // Three numbers for each point, in the order of the list above: p = 2 takes v[6], v[7] and
        // v[8] for talAP.
        for (int p = 0; p < 8; ++p)
            *points[p] = {v[size_t(3 * p)], v[size_t(3 * p + 1)], v[size_t(3 * p + 2)]};
        done = doc->applyTALAndExportVMR(target, true, name, 256);
    } else {
        done = doc->applyTRFAndExportVMR(target, true, name, 256);
    }
    hideBusyCursor();
    // A failed export opens no result, but the working window is removed either way.
    if (done)
        openFile(target, false);
    if (MDIWindow* window = windowOfDocument(doc))
        destroyChildWindow(window);
}

void CerebrixZn::slotPeelBrain()
{
    // Only a 2D window showing the anatomical volume.
    QMdiSubWindow* frame = workspace() ? workspace()->activeSubWindow() : nullptr;
    auto* window = frame ? qobject_cast<MDIWindow*>(frame->widget()) : nullptr;
    CerebrixZnDoc* doc = checkDocIsVMR();
    // The active window must show the very document that is worked on, because the repaints below
    // go to that window's view.
    if (!window || !doc || window->doc != doc)
        return;
    setStatusBarString(QStringLiteral(
        " Segment brain from head tissue. For more control, see \"Segmentation Otpions\" dialog."));
    processPendingEvents();
    showBusyCursor();
    doc->peelBrain(3, 0.25f, 1, 0);
    if (window->view)
        window->view->render3DVolumeAndRepaint();
    const int dx = doc->ResolutionX, dy = doc->ResolutionY, dz = doc->DimZ;
    // The value 240 links the next three calls: voxels are marked with it, the marked border is
    // dilated, and the reload picks the segment by it. Change it in all of them together. The
    // ranges span the whole volume, from 0 to each dimension.
    doc->markVoxelsInIntensityRange(240, 1, 225, 0, dx, 0, dy, 0, dz);
    doc->dilateBorder(240, 240, 0, dx, 0, dy, 0, dz);
    doc->reloadMarkedSegment(doc->FileName, 240);
    hideBusyCursor();
    // Second repaint: the first showed the peeled state, this one shows the volume after the
    // reload.
    if (window->view)
        window->view->render3DVolumeAndRepaint();
}

// Marks no voxels itself, and leaves the status line alone when there is no suitable document.
void CerebrixZn::slotShowIntensityHistogram()
{
    CerebrixZnDoc* doc = checkDocIsVMR();
    if (!doc)
        return;
    setStatusBarString(QStringLiteral(" Compute intensity histogram for marked (typically \"blue\") voxels..."));
    doc->computeIntensityHistogramm(-1, doc->FileName, nullptr, nullptr, true);
}
