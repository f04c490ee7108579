/*
 * Moves values between the widgets of a properties window and its document. The change functions
 * first withdraw the confirmation, then store a valid number in memory; the project file is
 * written by the status functions and by linking or detaching a file. Linking sets the new name,
 * saves, and puts the old name back if the write fails, before anything is loaded. Choosers and
 * modal dialogs let other events run, so the document is checked again after them before it is
 * used.
 */
#include "preprocessing/dialogs/project_properties_common.h"

#include "app/cerebrix_zn.h"
#include "app/unsaved_results.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_closing.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/dialogs/pixel_resolution_from_fov_dlg.h"
#include "preprocessing/preprocessing_values.h"
#include "foundation/dialog_watch.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <optional>

namespace projectProperties {

namespace {

// A typed value of at least 0 (gap, inter-slice time), else empty.
std::optional<float> nonNegativeFieldValue(const QString& text)
{
    // Parsing follows the C locale, so "2.5" is read and "2,5" is refused.
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    // QString::toFloat also accepts "nan" and "inf". NaN passes the test v < 0 as not negative, so
    // isfinite has to reject it.
    if (!ok || !std::isfinite(v) || v < 0.0f)
        return std::nullopt;
    return v;
}

// Sets a field without textChanged. Otherwise filling the window would run the change handlers,
// which untick the "Verified" boxes and clear the flags just read from the document.
void setBlocked(QLineEdit* field, const QString& text)
{
    const QSignalBlocker block(field);
    field->setText(text);
}

}  // namespace

// Every type other than DMR is written as FMR. The save methods report success as a nonzero value.
bool saveProject(CerebrixZnDoc& doc)
{
    if (isDocumentKind(doc.TypeExtension, DocumentKind::DMR))
        return doc.saveDMRFile() != 0;
    return doc.saveFMRFile() != 0;
}

// Copies from the document to the widgets and leaves the document untouched, so it may be repeated
// at each refresh. The detach button is enabled exactly when an AMR name is set.
void fillResolution(const ProjectPropertiesWidgets& w, const CerebrixZnDoc& doc)
{
    setBlocked(w.inplaneX, headerValueText(doc.InplaneResolutionX));
    setBlocked(w.inplaneY, headerValueText(doc.InplaneResolutionY));
    setBlocked(w.sliceThickness, headerValueText(doc.SliceThickness));
    setBlocked(w.gapThickness, headerValueText(doc.SliceGap));
    setBlocked(w.tr, headerValueText(doc.TR));
    setBlocked(w.interSliceTime, headerValueText(doc.InterSliceTime));
    {
        const QSignalBlocker a(w.voxelVerified);
        const QSignalBlocker b(w.timeVerified);
        w.voxelVerified->setChecked(doc.VoxelResolutionVerified);
        w.timeVerified->setChecked(doc.TimeResolutionVerified);
    }
    if (doc.LoadAMRFile.isEmpty()) {
        w.amrFile->clear();
        w.detachAMR->setEnabled(false);
    } else {
        w.amrFile->setText(doc.LoadAMRFile);
        w.detachAMR->setEnabled(true);
    }
}

// setChecked emits no clicked signal, and the windows connect the status slots to clicked.
// Unticking here therefore neither runs voxelResolutionStatus nor writes the project.
void turnOffVoxelVerify(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc)
{
    if (w.voxelVerified->isChecked())
        w.voxelVerified->setChecked(false);
    doc.VoxelResolutionVerified = false;
}

void turnOffTimeVerify(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc)
{
    if (w.timeVerified->isChecked())
        w.timeVerified->setChecked(false);
    doc.TimeResolutionVerified = false;
}

// Runs at each change of the text, so intermediate values count too: replacing 3 by 2.5 leaves 3
// in the document while the field is empty, then stores 2, and finally 2.5.
void changeInplaneX(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc)
{
    turnOffVoxelVerify(w, doc);
    if (const auto v = positiveFieldValue(w.inplaneX->text()))
        doc.InplaneResolutionX = *v;
}

void changeInplaneY(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc)
{
    turnOffVoxelVerify(w, doc);
    if (const auto v = positiveFieldValue(w.inplaneY->text()))
        doc.InplaneResolutionY = *v;
}

// The thickness is held twice, in the document and in FunctionalPosition, and both copies must
// change together. The gap below follows the same rule.
void changeSliceThickness(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc)
{
    turnOffVoxelVerify(w, doc);
    if (const auto v = positiveFieldValue(w.sliceThickness->text())) {
        doc.SliceThickness = *v;
        doc.FunctionalPosition.SliceThickness = *v;
    }
}

void changeGapThickness(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc)
{
    turnOffVoxelVerify(w, doc);
    if (const auto v = nonNegativeFieldValue(w.gapThickness->text())) {
        doc.SliceGap = *v;
        doc.FunctionalPosition.GapThickness = *v;
    }
}

// Derives the inter-slice time from TR: 1500 ms over 40 slices is 37.5, which is cut to 37. An
// invalid TR still clears the confirmation but leaves both stored times as they were.
void changeTR(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc)
{
    turnOffTimeVerify(w, doc);
    const auto t = positiveFieldValue(w.tr->text());
    if (!t)
        return;   // TR divides: a TR that is no time above 0 is not taken
    const int inter = interSliceTimeOfTR(*t, doc.NrOfSlices);
    w.interSliceTime->setText(QString::number(inter));   // its own handler runs
    doc.TR = *t;
    // Stored here as well because setText emits nothing when the field already shows this number,
    // and changeInterSliceTime then does not run.
    doc.InterSliceTime = float(inter);
}

void changeInterSliceTime(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc)
{
    turnOffTimeVerify(w, doc);
    if (const auto v = nonNegativeFieldValue(w.interSliceTime->text()))
        doc.InterSliceTime = *v;
}

// Called after the click, so the box already shows its new state. Ticking requires four valid
// fields. Unticking works with invalid ones too: the document then keeps its old sizes and is
// still written with the flag cleared.
void voxelResolutionStatus(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc)
{
    const auto x = positiveFieldValue(w.inplaneX->text());
    const auto y = positiveFieldValue(w.inplaneY->text());
    const auto thickness = positiveFieldValue(w.sliceThickness->text());
    const auto gap = nonNegativeFieldValue(w.gapThickness->text());
    // Tests whether each optional holds a value, not the value itself, so a gap of 0 is valid.
    const bool valid = x && y && thickness && gap;
    if (w.voxelVerified->isChecked() && !valid) {
        // Box and flag are reset before the message appears, so they already agree while it is
        // open.
        w.voxelVerified->setChecked(false);
        doc.VoxelResolutionVerified = false;
        showWarningMessageBox(
            QStringLiteral("ERROR: The voxel sizes must be numbers above 0 (the gap at least 0)."), w.dialog);
        return;
    }
    doc.VoxelResolutionVerified = w.voxelVerified->isChecked();
    if (valid) {
        doc.InplaneResolutionX = *x;
        doc.InplaneResolutionY = *y;
        doc.SliceThickness = *thickness;
        doc.SliceGap = *gap;
    }
    // Outside the valid branch on purpose of consistency: the copies and the distance are taken
    // from the document's sizes, whether or not the fields were stored. A thickness of 3 with a
    // gap of 0.5 gives a distance of 3.5.
    doc.FunctionalPosition.SliceThickness = doc.SliceThickness;
    doc.FunctionalPosition.GapThickness = doc.SliceGap;
    doc.SliceDistance = doc.SliceThickness + doc.SliceGap;
    saveProject(doc);
}

// Same course as voxelResolutionStatus, for TR and inter-slice time. An inter-slice time of 0 is
// valid, a TR of 0 is not.
void timeResolutionStatus(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc)
{
    const auto tr = positiveFieldValue(w.tr->text());
    const auto inter = nonNegativeFieldValue(w.interSliceTime->text());
    const bool valid = tr && inter;
    if (w.timeVerified->isChecked() && !valid) {
        w.timeVerified->setChecked(false);
        doc.TimeResolutionVerified = false;
        showWarningMessageBox(
            QStringLiteral("ERROR: TR must be a number above 0 and the inter slice time a number of at least 0."),
            w.dialog);
        return;
    }
    doc.TimeResolutionVerified = w.timeVerified->isChecked();
    if (valid) {
        doc.TR = *tr;
        doc.InterSliceTime = *inter;
    }
    saveProject(doc);
}

void pixelResolutionFromFOV(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc)
{
    // Created on the heap because w.dialog is its parent and deletes it when destroyed; a dialog
    // on the stack would then be destroyed twice.
    auto* dlg = new PixelResolutionFromFOVDlg(w.dialog, "PixelResolutionFromFOVDlg", true);
    fillPixelResolutionFromFOVDlg(*dlg, doc.ResolutionX, doc.ResolutionY, w.inplaneX->text().toFloat(),
                                  w.inplaneY->text().toFloat(), w.voxelVerified->isChecked());
    const QPointer<QDialog> guard(dlg);
    const DialogRun run = runDialogOver(*dlg, &doc);
    // With the holder gone, neither w nor doc may be touched. The dialog may have been deleted
    // along with its parent; guard is then null and the delete does nothing.
    if (run.holderGone) {
        delete guard.data();
        return;
    }
    if (run.result == QDialog::Accepted) {
        w.inplaneX->setText(dlg->m_PixelSizeX->text());   // edits: the document takes them
        w.inplaneY->setText(dlg->m_PixelSizeY->text());
        // Needed when the accepted sizes equal the texts already shown: no textChanged is emitted
        // then, and the box would stay ticked.
        turnOffVoxelVerify(w, doc);
    }
    delete dlg;
}

QString chooseLinkedFile(QWidget* parent, const QString& caption, const QString& filter, const CerebrixZnDoc& doc)
{
    const QString name = chooseOpenFileName(parent, caption, doc.ProjectFolder, filter);
    if (name.isEmpty())
        return {};
    // The folders are compared as text, so the bare name results only if ProjectFolder is spelled
    // just as selectPath returns it. Any other spelling keeps the full path.
    return selectPath(name) == doc.ProjectFolder ? getFileNameFromFullFileName(name) : name;
}

bool selectAMRFile(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc)
{
    const QPointer<CerebrixZnDoc> guard(&doc);   // its window may close under the chooser
    const QString name = chooseLinkedFile(w.dialog, QStringLiteral("Select Reference AMR File"),
                                          QStringLiteral("Anatomical coplanar MRI Files (*.amr)"), doc);
    if (name.isEmpty() || !staysOpen(guard))
        return false;
    const QString old = doc.LoadAMRFile;
    // The name has to be in the document before saveProject, which writes the document's state;
    // the old one is kept for a failed write.
    doc.LoadAMRFile = name;
    if (!saveProject(doc)) {
        doc.LoadAMRFile = old;
        return false;
    }
    // The link is already saved at this point. The result of loading decides only whether
    // ShowAMRFile is set, and the function returns true either way.
    if (doc.loadAMR(name, true))
        doc.ShowAMRFile = true;
    redrawView(doc);
    return true;
}

bool linkProtocolFile(QWidget* parent, CerebrixZnDoc& doc, bool countLinks)
{
    const QPointer<CerebrixZnDoc> guard(&doc);   // its window may close under the chooser or the question
    const QString name = chooseLinkedFile(parent, QStringLiteral("Select Reference PRT File"),
                                          QStringLiteral("Stimulation protocol files (*.prt)"), doc);
    if (name.isEmpty() || !staysOpen(guard))
        return false;
    // Asked before the document changes, so a refusal leaves the old link and protocol alone. The
    // returned object also does the loading once the project is written.
    const ProtocolReplace replace = mayReplaceDocumentProtocol(&doc);
    if (!replace)
        return false;
    const QString old = doc.protocolFileName;
    if (countLinks)
        doc.nrOfLinkedProtocols = 1;
    doc.protocolFileName = name;
    if (!saveProject(doc)) {
        doc.protocolFileName = old;
        return false;
    }
    (void)replace.loadStimulationProtocol(false);
    return true;
}

bool detachAMRFile(CerebrixZnDoc& doc)
{
    const QString old = doc.LoadAMRFile;
    doc.LoadAMRFile.clear();
    if (!saveProject(doc)) {
        doc.LoadAMRFile = old;
        return false;
    }
    // Emptied first because resize alone would keep the existing images. The result is one blank
    // entry per slice, and max keeps a negative slice count from becoming a huge unsigned size.
    doc.SlicePixmaps.clear();
    doc.SlicePixmaps.resize(size_t(std::max(0, doc.NrOfSlices)));
    if (doc.convertFuncImagesToAMR())
        doc.ShowAMRFile = true;
    redrawView(doc);
    return true;
}

void invokePositioningInfo(QWidget* parent, CerebrixZnDoc& doc, const QString& noInfoText)
{
    if (doc.FunctionalPosition.PosInfosVerified == 0) {
        showInfoMessageBox(noInfoText, parent);
        return;
    }
    // Calling an empty std::function throws, so an unset hook is skipped silently.
    if (g_ProjectPropertiesHooks.runPositioningInfoDlg)
        g_ProjectPropertiesHooks.runPositioningInfoDlg(parent, doc);
}

// Finds the slot by name at run time, so the view's class need not be known here. A view without
// the slot, or no view at all, is passed over.
void redrawView(CerebrixZnDoc& doc)
{
    QObject* view = doc.getCerebrixView();
    if (view && view->metaObject()->indexOfMethod("slotDocumentChangedUpdate()") >= 0)
        QMetaObject::invokeMethod(view, "slotDocumentChangedUpdate");
}

// Expects the full signature with parentheses and without spaces, as indexOfMethod compares it.
bool mainWindowHas(const char* slotSignature)
{
    const QObject* wnd = cxznMainWnd();
    return wnd && wnd->metaObject()->indexOfMethod(slotSignature) >= 0;
}

// Takes the bare name, unlike mainWindowHas: "slotLayoutOptions" is looked up as
// "slotLayoutOptions()" but invoked without the parentheses. Only slots without arguments can be
// reached this way.
void callMainWindow(const char* slotName)
{
    QObject* wnd = cxznMainWnd();
    const QByteArray signature = QByteArray(slotName) + "()";
    if (wnd && wnd->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(wnd, slotName);
}

}  // namespace projectProperties
