// Contrast and brightness of the active slice project's images.
#include "app/cerebrix_zn.h"

#include "foundation/regular_file.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/dialog_watch.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/contrast_brightness_dlg.h"
#include "views/slice/contrast_brightness_v16_vmr_dlg.h"
#include "app/settings_globals.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>

namespace {

// Runs the contrast and brightness dialogs for the active project and then saves, applies or rolls
// back what was set there. callContrastBrightnessDlg sends a VMR document on to the V16 dialog and
// handles FMR, DMR and AMR itself. The document can disappear while the modal dialog is open, so
// the watch must be asked before the document is touched again.
bool canOpen(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return false;
    // QDir::filePath leaves an absolute name as it is, so the folder counts only for relative
    // names.
    QFile file(QDir(folder).filePath(name));
    return openRegularFile(file);
}

void redraw(CerebrixZnDoc& doc)
{
    if (auto* view = qobject_cast<CerebrixZnView*>(doc.View.data()))
        view->slotDocumentChangedUpdate();
}

}   // namespace

void CerebrixZn::callContrastBrightnessV16VMRDlg()
{
    CerebrixZnDoc* vmr = checkDocIsVMR();
    if (!vmr)
        return;
    setStatusBarString(QStringLiteral(" Modify brightness and contrast..."));
    runContrastBrightnessV16Dlg(this, *vmr);
}

void CerebrixZn::callContrastBrightnessDlg()
{
    if (checkDocIsVMR()) {
        callContrastBrightnessV16VMRDlg();
        return;
    }
    CerebrixZnDoc* doc = checkDocIsFMRorDMRorAMR();
    if (!doc)
        return;
    setStatusBarString(QStringLiteral(" Modify brightness and contrast..."));
    const bool amr = isDocumentKind(doc->TypeExtension, DocumentKind::AMR);
    const DialogWatch watch(doc);   // the window closes with the document
    ContrastBrightnessDlg dlg(this, "ContrastBrightnessDlg", true);
    dlg.setDocument(doc);
    dlg.initDlg();
    // For an AMR the box keeps the state that initDlg left it in.
    if (!amr)
        dlg.SaveChangesChkBx->setChecked(true);
    dlg.AdjustBtn->setFocus();
    const bool accepted = runDialogOver(dlg, watch).accepted();
    // Has to come before both the accepted and the rejected branch, as each of them uses doc.
    if (watch.documentGone())
        return;
    if (accepted) {
        if (amr) {
            if (dlg.SaveChangesChkBx->isChecked() && !doc->save())
                return;   // the save reported its failure
        } else {
            // The call passes a 256 by 256 buffer, so an empty tempMem must not reach it.
            if (!dlg.tempMem.empty())
                doc->adjustContrastBrightness(dlg.ContrastSpinBox->value(), dlg.BrightnessSpinBox->value(),
                                              dlg.tempMem.data(), 256, 256);
            const bool linkedTarget = dlg.UseLinkedFMRRBtn->isChecked() || dlg.UseLinkedAMRRBtn->isChecked();
            // The failed read is tested first; otherwise a chosen linked target would still be
            // saved.
            if (dlg.SaveChangesChkBx->isChecked() && !dlg.sliceDataRead)
                showWarningMessageBox(QStringLiteral("The slice data could not be read: the linked AMR file is "
                                                     "left unchanged."),
                                      this);
            else if (dlg.SaveChangesChkBx->isChecked() && linkedTarget
                     && canOpen(doc->ProjectFolder, dlg.linkedFMRName))
                doc->saveLinkedAMR();
        }
        redraw(*doc);
        return;
    }
    if (amr) {
        if (!doc->loadAMR(doc->FileName, false))
            return;
    } else if (!canOpen(doc->ProjectFolder, doc->LoadAMRFile) || !doc->loadAMR(doc->LoadAMRFile, false)) {
        // Reached when the linked AMR cannot be opened or loaded. Clearing before resizing
        // replaces every old pixmap with a fresh one, and std::max stops a negative slice count
        // from turning into a huge size_t.
        doc->SlicePixmaps.clear();
        doc->SlicePixmaps.resize(size_t(std::max(doc->NrOfSlices, 0)));
        (void)doc->convertFuncImagesToAMR();
        doc->ShowAMRFile = true;
    }
    redraw(*doc);
}
