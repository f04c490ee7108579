/*
 * Fills the run list and the condition list of a set-up window whose document decides between VTC
 * and FMR runs. Runs come from the document's GLM, else from the one functional file it names, and
 * later from the Add button. In each case the run's protocol is loaded first, and the run and its
 * conditions enter the lists only after that load succeeded. Removing a run rebuilds the condition
 * list from the runs that remain. The base class reads the result back through runFiles and
 * runKind.
 */
#include "protocols/event_related_averaging_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "protocols/run_protocols.h"

namespace {

// Unlike AvgDataKind as used here, this has a None, so a missing or unsuitable document can be
// told apart before a run kind is asked for.
enum class DocRuns { None, VTC, FMR };

DocRuns runsOf(const CerebrixZnDoc* doc)
{
    if (!doc)
        return DocRuns::None;
    const QString type = doc->TypeExtension.toLower();
    if (isDocumentKind(type, DocumentKind::VMR))
        return DocRuns::VTC;
    if (isDocumentKind(type, DocumentKind::FMR))
        return DocRuns::FMR;
    return DocRuns::None;
}

}  // namespace

EventRelatedAveragingDlg::EventRelatedAveragingDlg(QWidget* parent) : AveragingSetupDlg(parent)
{
    setupUi(this);
    FuncFilesLsWdg->clear();
    initCommon();
    connect(AddFuncFilesBtn, &QPushButton::clicked, this, &EventRelatedAveragingDlg::addFuncFiles);
    connect(RemoveRowBtn, &QPushButton::clicked, this, &EventRelatedAveragingDlg::removeEntryFromRunList);
}

QStringList EventRelatedAveragingDlg::runFiles() const
{
    QStringList files;
    for (int i = 0; i < FuncFilesLsWdg->count(); ++i)
        files << FuncFilesLsWdg->item(i)->text();
    return files;
}

// Anything that is not VTC counts as FMR here, even no document at all, so the callers in this
// class test runsOf for None first.
AvgDataKind EventRelatedAveragingDlg::runKind() const
{
    return runsOf(m_Doc) == DocRuns::VTC ? AvgDataKind::VTC : AvgDataKind::FMR;
}

QString EventRelatedAveragingDlg::noConditionMessage() const
{
    return QStringLiteral("ERROR: No condition selected ! To produce an event-related averaging file, at least one "
                          "condition must be chosen.");
}

// The local run is dropped on return; callers want only the success and the linked flag.
// Conditions are then added by a call that takes no argument, so that call has to follow the load
// it belongs to, before another file is loaded. linked is reset first and so stays false without a
// document.
bool EventRelatedAveragingDlg::loadProtocolOf(const QString& file, AvgDataKind kind, bool& linked)
{
    RunProtocol run;
    linked = false;
    return m_Doc && loadRunProtocol(*m_Doc, nullptr, file, kind, run, linked);
}

// The single functional file is a fallback for documents without a usable multi-study GLM. Once
// such a GLM is found it is not tried, even if none of the studies could be listed.
void EventRelatedAveragingDlg::initDlg()
{
    if (!tryFillingFilesFromGLM())
        tryFillingFilesFromFuncData();
    ConditionLsWdg->setFocus();
}

bool EventRelatedAveragingDlg::tryFillingFilesFromGLM()
{
    if (!m_Doc)
        return false;
    const GLMState& glm = *m_Doc;
    // A GLM of one study is left to the fallback, and the name list must match the study count
    // before it is used as the run list.
    if (glm.NrOfPredictors < 0 || glm.NrOfStudies < 2 || glm.StudyNames.size() != glm.NrOfStudies)
        return false;
    const DocRuns kind = runsOf(m_Doc);
    // Declared outside the loop so that acceptStudy is handed the same flag for all studies.
    bool accepted = false;
    for (const QString& file : glm.StudyNames) {
        bool linked = false;
        if (kind == DocRuns::None || !loadProtocolOf(file, runKind(), linked))
            continue;
        if (!acceptStudy(accepted))
            continue;
        addLoadedProtocolConditionsToConditionList();
        FuncFilesLsWdg->addItem(file);
    }
    getColorAndDurationOfConditions();
    return true;
}

void EventRelatedAveragingDlg::tryFillingFilesFromFuncData()
{
    const DocRuns kind = runsOf(m_Doc);
    if (kind == DocRuns::None)
        return;
    // An anatomical document is not itself a run, so its linked VTC is taken; a functional
    // document is its own run.
    const QString file = kind == DocRuns::VTC ? m_Doc->LinkedVTCFile : m_Doc->FileName;
    bool linked = false;
    if (file.isEmpty() || !loadProtocolOf(file, runKind(), linked))
        return;
    // Taken from the document only after the load succeeded, so a failed load leaves the dialog's
    // resolution as it was.
    m_ProtocolResolution = m_Doc->resolutionOfTimeTemp;
    addLoadedProtocolConditionsToConditionList();
    FuncFilesLsWdg->addItem(file);
    getColorAndDurationOfConditions();
}

void EventRelatedAveragingDlg::addFuncFiles()
{
    const DocRuns kind = runsOf(m_Doc);
    QString file;
    if (kind != DocRuns::None) {
        const bool vtc = kind == DocRuns::VTC;
        file = chooseOpenFileName(this, vtc ? QStringLiteral("Select VTC File") : QStringLiteral("Select FMR File"),
                                  getCurrentDir(),
                                  vtc ? QStringLiteral("3D Talairach volume time course files (*.vtc)")
                                      : QStringLiteral("2D functional project (*.fmr)"));
        if (file.isEmpty())
            return;
    }
    // Without a suitable document no file is asked for, and loaded stays false. acceptAddedRun is
    // still called, so that one place decides on the outcome in that case too.
    bool linked = false;
    const bool loaded = kind != DocRuns::None && loadProtocolOf(file, runKind(), linked);
    if (!acceptAddedRun(linked, loaded, FuncFilesLsWdg->count(),
                        QStringLiteral("ERROR: Selected functional file does not have a link to a protocol file!\n"
                                       "Please link a stimulation protocol (PRT) file with the selected functional "
                                       "file.")))
        return;
    // A run already listed is dropped before its conditions are added again. The comparison is on
    // the whole path and respects case.
    if (!FuncFilesLsWdg->findItems(file, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        return;
    FuncFilesLsWdg->addItem(file);
    addLoadedProtocolConditionsToConditionList();
    getColorAndDurationOfConditions();
}

void EventRelatedAveragingDlg::removeEntryFromRunList()
{
    const int row = FuncFilesLsWdg->currentRow();
    // takeItem hands the item over to the caller, so it has to be deleted here. With no current
    // row the index is -1 and nothing is removed.
    if (row >= 0)
        delete FuncFilesLsWdg->takeItem(row);
    // The list does not record which run a condition came from, so it is emptied and filled again
    // from the remaining runs.
    ConditionLsWdg->clear();
    if (FuncFilesLsWdg->count() > 0) {
        // The row above the removed one becomes current: after removing row 2 it is row 1, after
        // removing row 0 the new row 0.
        const int current = row > 0 ? row - 1 : 0;
        FuncFilesLsWdg->setCurrentRow(current);
        FuncFilesLsWdg->item(current)->setSelected(true);
    }
    for (const QString& file : runFiles()) {
        const QString ext = getExtension(file);
        // The kind is judged per file by its extension here, not by the document as when runs are
        // added.
        const bool vtc = ext == QLatin1String("vtc");
        bool linked = false;
        if ((!vtc && ext != QLatin1String("fmr")) ||
            !loadProtocolOf(file, vtc ? AvgDataKind::VTC : AvgDataKind::FMR, linked))
            break;
        addLoadedProtocolConditionsToConditionList();
    }
    getColorAndDurationOfConditions();
}
