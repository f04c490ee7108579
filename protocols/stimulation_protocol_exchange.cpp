// The protocol editor's exchange with its document or mesh and with files:
// init, the check timer, Apply, PRT load and save, the imports and options.
#include "protocols/stimulation_protocol_dlg.h"

#include "app/document_window.h"
#include "app/unsaved_results.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_closing.h"
#include "document/document_hooks.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "protocols/protocol_mesh_access.h"
#include "protocols/protocol_model.h"
#include "protocols/protocol_time_course_plot_dlg.h"
#include "protocols/prt_file.h"
#include "protocols/stimulation_protocol_options_dlg.h"
#include "foundation/dialog_watch.h"

#include <QFileInfo>
#include <QTimer>

namespace {

// Lower-cases the type before comparing; a null document is compared as an empty type.
bool isEditableType(const CerebrixZnDoc* doc)
{
    const QString type = doc ? doc->TypeExtension.toLower() : QString();
    return isDocumentKind(type, DocumentKind::VMR) || isDocumentKind(type, DocumentKind::FMR);
}

void updateDialogsAfterLoad()
{
    if (g_DocumentHooks.updateDlgsAfterLoad)
        g_DocumentHooks.updateDlgsAfterLoad();
}

}   // namespace

// Fills the working copy from the target, the document before the mesh, and draws it with no
// condition selected. Edits not yet applied are replaced; without a target the copy stays. It can
// be called again, as runImport does with false, and a second call does not start a second timer.
void StimulationProtocolDlg::init(bool startTimer)
{
    m_editor.currentCondition = -1;
    {
        const QSignalBlocker block(m_Interval);
        m_Interval->setValue(1);
    }
    if (m_protocolDoc) {
        m_editor.takeFrom(*m_protocolDoc, m_protocolDoc->TR);
    } else if (m_protocolMesh && g_ProtocolMeshAccess.takeProtocol) {
        // Emptied first, so that nothing of the former protocol remains beside what the mesh
        // callback puts in.
        m_editor.clear();
        g_ProtocolMeshAccess.takeProtocol(m_protocolMesh, m_editor);
    }
    updateProtocol();
    if (startTimer && !m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &StimulationProtocolDlg::timerTick);
        m_timer->start(1000);
    }
}

// Runs once a second, because the active window and the overlap of conditions can change without a
// signal to this dialog.
void StimulationProtocolDlg::timerTick()
{
    setWindowTitle(checkProtocol() ? QStringLiteral(" Stimulation Protocol - OK")
                                   : QStringLiteral(" Stimulation Protocol - NOT OK"));
    QWidget* active = activeWindow ? activeWindow() : nullptr;
    ApplyButtonState state;
    if (!active) {
        state = applyButtonState(ActiveWindowKind2D3D::None, false, QString(), 0, false);
    } else if (auto* w2 = qobject_cast<MDIWindow*>(active)) {
        CerebrixZnDoc* doc = w2->document();
        // The test for null matters: a window without a document and a dialog without a document
        // target would otherwise compare equal and count as a match. The mesh comparison below is
        // guarded in the same way.
        state = applyButtonState(ActiveWindowKind2D3D::Document2D, doc && doc == m_protocolDoc,
                                 doc ? doc->TypeExtension : QString(), doc ? doc->VTCNrOfVolumes : 0, false);
    } else if (qobject_cast<MDIWindowOpenGL*>(active)) {
        const void* mesh = g_ProtocolMeshAccess.currentMesh ? g_ProtocolMeshAccess.currentMesh(active) : nullptr;
        state = applyButtonState(ActiveWindowKind2D3D::Scene3D, mesh && mesh == m_protocolMesh, QString(), 0, mesh);
    } else {
        state = applyButtonState(ActiveWindowKind2D3D::Other, false, QString(), 0, false);
    }
    // Without a change asked for, the button keeps its present text and state.
    if (state.change) {
        ApplyToDocOrMeshBtn->setEnabled(state.enabled);
        ApplyToDocOrMeshBtn->setText(state.text);
    }
}

void StimulationProtocolDlg::applyProtocolToDoc(CerebrixZnDoc* doc)
{
    if (!doc)
        return;
    // Apply puts the editor's copy of the document's protocol back (an edit);
    // a file loaded in the editor was asked about when it was loaded.
    const ProtocolReplaceGranted edited(doc);
    const ProtocolReplace replace = mayReplaceDocumentProtocol(doc);
    // The old protocol has to go before the copy is written; in the other order the deletion would
    // hit the new one.
    replace.deleteProtocol(false);
    m_editor.applyTo(*replace.protocol(), doc->TR);
    updateDialogsAfterLoad();
}

// Writes the copy only if the active window shows this dialog's own target, and otherwise does
// nothing and gives no message. Loading and saving a PRT file end in this method too, so with
// another window in front only the working copy changes.
void StimulationProtocolDlg::slotApplyToDocOrMeshBtn()
{
    if (!m_protocolDoc && !m_protocolMesh)
        return;
    QWidget* active = activeWindow ? activeWindow() : nullptr;
    if (!active)
        return;
    if (auto* w2 = qobject_cast<MDIWindow*>(active)) {
        CerebrixZnDoc* doc = w2->document();
        if (doc && doc == m_protocolDoc && isEditableType(doc))
            applyProtocolToDoc(doc);
    } else if (qobject_cast<MDIWindowOpenGL*>(active) && m_protocolMesh && g_ProtocolMeshAccess.currentMesh &&
               g_ProtocolMeshAccess.applyProtocol) {
        if (g_ProtocolMeshAccess.currentMesh(active) == m_protocolMesh) {
            g_ProtocolMeshAccess.applyProtocol(active, m_protocolMesh, m_editor);
            updateDialogsAfterLoad();
        }
    }
}

void StimulationProtocolDlg::slotProtocolLoad()
{
    // Its document's window may close under the chooser or the question.
    const QPointer<StimulationProtocolDlg> self(this);
    const QPointer<CerebrixZnDoc> target = m_protocolDoc;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open PRT File"), getCurrentDir(), QStringLiteral("Stimulation protocol files (*.prt)"));
    // self is tested before m_protocolDoc or another member is used again, since the dialog may
    // have been deleted while the chooser ran its event loop.
    if (name.isEmpty() || !self || (target && !staysOpen(target)))
        return;
    if (!tryOpen(name)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open .PRT file !"), this);
        return;
    }
    PrtProtocol prt;
    QString why;
    if (!readPrtFile(name, prt, why)) {
        // The working copy and the document stay as they were.
        showWarningMessageBox(why, this);
        return;
    }
    // The question can run an event loop as well, so the checks are repeated. The last one stops
    // the load if the dialog was given another target meanwhile; the protocol would otherwise go
    // to a document the user was not asked about.
    if (!mayReplaceDocumentProtocol(target.data()) || !self || (target && !staysOpen(target)) || m_protocolDoc != target)
        return;
    m_editor.takePrt(prt);
    // The name goes into the copy before Apply, because markDocProtocolSavedAs goes on only if the
    // document then carries the same name.
    m_editor.copy.protocolFileName = name;
    m_editor.currentCondition = -1;
    updateProtocol();
    refreshPlot();
    slotApplyToDocOrMeshBtn();
    markDocProtocolSavedAs(name);
}

void StimulationProtocolDlg::markDocProtocolSavedAs(const QString& name)
{
    // The document took the protocol the file holds.
    CerebrixZnDoc* doc = m_protocolDoc.data();
    // Also ends here when Apply did not reach the document and it still names another file.
    if (!doc || doc->protocolFileName != name)
        return;
    PrtProtocol prt;
    QString why;
    ProtocolState onDisk;
    if (!readPrtFile(name, prt, why))
        return;
    applyPrtProtocol(prt, onDisk);
    onDisk.nrOfConditions = int(onDisk.conditions.size());
    // The file is read back and compared by stamp, so a document whose protocol differs from the
    // file stays marked as unsaved even though the names agree.
    if (protocolStamp(onDisk) == protocolStamp(*doc))
        markProtocolSaved(*doc);
}

void StimulationProtocolDlg::slotProtocolSave()
{
    const QString current = m_editor.copy.protocolFileName;
    const QString proposed = current == QLatin1String("<none>") ? QString() : current;
    QString name = chooseSaveFileName(this, QStringLiteral("Save PRT File"), proposed, QStringLiteral("Stimulation protocol files (*.prt)"));
    if (name.isEmpty())
        return;
    // The suffix is added, not exchanged: "run1.txt" becomes "run1.txt.prt", while "run1.PRT" is
    // kept.
    if (QFileInfo(name).suffix().toLower() != QLatin1String("prt"))
        name += QStringLiteral(".prt");
    PrtProtocol prt = m_editor.toPrt();
    // Only the data for the file gets the placeholder; the editor's own experiment name stays
    // empty.
    if (prt.experimentName.isEmpty())
        prt.experimentName = QStringLiteral("<untitled>");
    QString why;
    // Written through a temporary file: a failed save keeps the old file, and
    // an empty protocol is written with NrOfConditions 0.
    if (!writePrtFile(name, prt, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open .PRT file !"), this);
        return;
    }
    // Taken over only after the file was written, so a failed save leaves the copy with its former
    // name.
    m_editor.copy.protocolFileName = name;
    slotApplyToDocOrMeshBtn();
    markDocProtocolSavedAs(name);
}

// Imports go straight into the document, not into the working copy, which is read from the
// document again afterwards. That is why a document is required and a mesh target is not enough.
void StimulationProtocolDlg::runImport(Import kind)
{
    CerebrixZnDoc* doc = m_protocolDoc.data();
    if (!doc) {
        if (kind != Import::REF)
            showInfoMessageBox(QStringLiteral("INFO - To use this function, a document must be available."), this);
        return;
    }
    struct Choice {
        const char* caption;
        const char* filter;
    };
    // Indexed by the value of Import, so the rows must keep the order of that enum: Session has
    // the value 2 and takes the third row, the *.exp filter.
    static const Choice kChoices[] = {
        {"Select TDAT File", "IFIS TDAT files (*.tdat)"},
        {"Select RTP File", "KELV real-time protocol files (*.rtp)"},
        {"Open File", "Vantrel protocol files (*.exp)"},
        {"Open File", "Condition reference files (*.REF)"},
    };
    const Choice& c = kChoices[int(kind)];
    const QString name = chooseOpenFileName(this, QLatin1String(c.caption), getCurrentDir(), QLatin1String(c.filter));
    if (name.isEmpty())
        return;
    if (!tryOpen(name)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open file !"), this);
        return;
    }
    // The full path: the importer does not depend on the current folder.
    bool ok = false;
    switch (kind) {
    case Import::TDAT:
        ok = doc->importPRTFromTDATFile(name);
        break;
    case Import::RTP:
        ok = doc->importPRTFromRTPFile(name);
        break;
    case Import::Session:
        ok = doc->importVantrelSessionFile(name);
        break;
    case Import::REF:
        ok = doc->importREFFile(name);
        break;
    }
    // The imported protocol has no PRT file of its own yet, so it gets a neutral name instead of
    // keeping that of the former protocol. A REF import leaves the name alone.
    if (ok && kind != Import::REF)
        doc->protocolFileName = QStringLiteral("untitled.prt");
    // Done after a failed import too, so the editor shows what the document holds now. False
    // leaves the timer as it is.
    init(false);
    updateDialogsAfterLoad();
}

void StimulationProtocolDlg::slotImportPRTFromTDATFile()
{
    runImport(Import::TDAT);
}

void StimulationProtocolDlg::slotImportRTPFile()
{
    runImport(Import::RTP);
}

void StimulationProtocolDlg::slotImportVantrelSessionFile()
{
    runImport(Import::Session);
}

void StimulationProtocolDlg::slotImportREFFile()
{
    runImport(Import::REF);
}

void StimulationProtocolDlg::slotCallOptionsDlg()
{
    auto* options = new StimulationProtocolOptionsDlg(this);
    options->setObjectName(QStringLiteral("StimulationProtocolOptionsDlg"));
    options->protocolDlg = this;
    options->initDlgVars();
    options->OkBtn->setFocus();
    // The options dialog is a child of this one and is deleted with it. The guard is null in that
    // case, and deleting null does nothing; otherwise the dialog is deleted here.
    const QPointer<QDialog> guard(options);
    const DialogRun run = runDialogOver(*options, this);
    delete guard.data();
    // Nothing of this object may be used after holderGone, so the return comes before the imports
    // are called.
    if (run.holderGone)
        return;   // this protocol's window went
    const int result = run.result;
    // The dialog's result picks the import, which starts only after the options window is gone; a
    // result other than 10, 11 or 13 does nothing more.
    if (result == 10)
        slotImportPRTFromTDATFile();
    else if (result == 11)
        slotImportVantrelSessionFile();
    else if (result == 13)
        slotImportRTPFile();
}
