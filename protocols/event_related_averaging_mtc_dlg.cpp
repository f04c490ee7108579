/*
 * Fills a table of mesh time course runs, optionally paired with SSM files, and the list of their
 * conditions. Rows come from the document's GLM, else from the current mesh, and later from the
 * Add button, and a run is entered only after its protocol was loaded. Columns 0 and 1 show the
 * bare file names, while the hidden columns 2 and 3 hold the full paths that the rest of the code
 * reads. m_IncludeSSM applies to the whole table, so it is settled before the first row goes in
 * and stays fixed while rows exist.
 */
#include "protocols/event_related_averaging_mtc_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "protocols/averaging_surface.h"
#include "protocols/run_protocols.h"

#include <QDir>
#include <QHeaderView>
#include <QTableWidgetItem>

EventRelatedAveragingMTCDlg::EventRelatedAveragingMTCDlg(QWidget* parent) : AveragingSetupDlg(parent)
{
    // Creates the widgets, so it has to come before anything that touches or connects them.
    setupUi(this);
    initCommon();
    connect(AddFuncFilesBtn, &QPushButton::clicked, this, &EventRelatedAveragingMTCDlg::addFuncFiles);
    connect(RemoveRowBtn, &QPushButton::clicked, this, &EventRelatedAveragingMTCDlg::removeEntryFromRunList);
    // clicked is emitted for user actions but not by setChecked, so setIncludeSSM and the slot
    // itself can set the box without calling the slot again.
    connect(IncludeSSMFilesOp, &QCheckBox::clicked, this, &EventRelatedAveragingMTCDlg::slotIncludeSSMFiles);
}

// Gives one entry per row, with an empty string for a cell that was not set, so that entry r of
// two columns belongs to the same run.
QStringList EventRelatedAveragingMTCDlg::column(int c) const
{
    QStringList values;
    for (int r = 0; r < FuncFilesTblWdg->rowCount(); ++r) {
        const QTableWidgetItem* item = FuncFilesTblWdg->item(r, c);
        values << (item ? item->text() : QString());
    }
    return values;
}

QStringList EventRelatedAveragingMTCDlg::runFiles() const
{
    return column(2);
}

// An empty list, not a list of empty names, says that SSM files are not in use.
QStringList EventRelatedAveragingMTCDlg::runSsmFiles() const
{
    return m_IncludeSSM ? column(3) : QStringList();
}

QString EventRelatedAveragingMTCDlg::noConditionMessage() const
{
    return QStringLiteral("ERROR - No condition selected!\n\nTo create an event-related averaging file, you must select "
                          "at least one condition.");
}

// Same contract as in the FMR and VTC dialog: the conditions must be added before another file is
// loaded. True also implies that m_Doc is set.
bool EventRelatedAveragingMTCDlg::loadProtocolOf(const QString& file, bool& linked)
{
    RunProtocol run;
    linked = false;
    return m_Doc && loadRunProtocol(*m_Doc, m_GLView, file, AvgDataKind::MTC, run, linked);
}

// Keeps flag, column and check box in step; changing m_IncludeSSM alone would leave the window
// showing the old state.
void EventRelatedAveragingMTCDlg::setIncludeSSM(bool include)
{
    m_IncludeSSM = include;
    FuncFilesTblWdg->setColumnHidden(1, !include);
    IncludeSSMFilesOp->setChecked(include);
}

// The SSM cells are filled only while m_IncludeSSM is set, so a caller that changes the mode must
// do so before it adds rows.
void EventRelatedAveragingMTCDlg::appendRow(const QString& mtcFile, const QString& ssmFile)
{
    const int row = FuncFilesTblWdg->rowCount();
    FuncFilesTblWdg->insertRow(row);
    FuncFilesTblWdg->setItem(row, 0, new QTableWidgetItem(getFileNameFromFullFileName(mtcFile)));
    FuncFilesTblWdg->setItem(row, 2, new QTableWidgetItem(mtcFile));
    if (m_IncludeSSM) {
        FuncFilesTblWdg->setItem(row, 1, new QTableWidgetItem(getFileNameFromFullFileName(ssmFile)));
        FuncFilesTblWdg->setItem(row, 3, new QTableWidgetItem(ssmFile));
    }
}

void EventRelatedAveragingMTCDlg::fitColumns()
{
    FuncFilesTblWdg->resizeColumnToContents(0);
    if (m_IncludeSSM)
        FuncFilesTblWdg->resizeColumnToContents(1);
    FuncFilesTblWdg->resizeRowsToContents();
}

void EventRelatedAveragingMTCDlg::initDlg()
{
    FuncFilesTblWdg->setShowGrid(false);
    FuncFilesTblWdg->setColumnHidden(2, true);
    FuncFilesTblWdg->setColumnHidden(3, true);
    // Starting mode, which the two fill methods change once they know whether SSM files are at
    // hand.
    setIncludeSSM(true);
    if (!tryFillingFilesFromGLM())
        tryFillingFilesFromMeshData();
    ConditionLsWdg->setFocus();
}

bool EventRelatedAveragingMTCDlg::tryFillingFilesFromGLM()
{
    if (!m_Doc)
        return false;
    const GLMState& glm = *m_Doc;
    if (glm.NrOfPredictors < 0 || glm.NrOfStudies < 2 || glm.StudyNames.size() != glm.NrOfStudies)
        return false;
    // SSM files are used only if there is one name per study, because studies and SSM names are
    // paired by index. With 4 studies and 3 SSM names the column is hidden and the names are
    // ignored.
    setIncludeSSM(glm.StudySSMNames.size() == glm.NrOfStudies);
    bool accepted = false;
    for (qsizetype i = 0; i < glm.StudyNames.size(); ++i) {
        bool linked = false;
        if (!loadProtocolOf(glm.StudyNames[i], linked))
            continue;
        if (!acceptStudy(accepted))
            continue;
        addLoadedProtocolConditionsToConditionList();
        appendRow(glm.StudyNames[i], glm.StudySSMNames.value(i));
    }
    fitColumns();
    getColorAndDurationOfConditions();
    // True means that a multi-study GLM was found, not that rows were added; the current mesh is
    // then not tried.
    return true;
}

void EventRelatedAveragingMTCDlg::tryFillingFilesFromMeshData()
{
    if (!m_GLView || !m_GLView->hasCurrentMesh())
        return;
    const QString mtc = m_GLView->currentMeshMTCFile();
    // A file name alone is not enough: the mesh must also have time points.
    if (m_GLView->currentMeshMTCTimePoints() == 0 || mtc.isEmpty())
        return;
    const QString ssm = m_GLView->currentMeshSSMFile();
    // Comes before appendRow, which would otherwise store or leave out the SSM name by the old
    // mode.
    setIncludeSSM(!ssm.isEmpty());
    bool linked = false;
    if (!loadProtocolOf(mtc, linked))
        return;
    // m_Doc needs no check here, since loadProtocolOf fails without it.
    m_ProtocolResolution = m_Doc->resolutionOfTimeTemp;
    addLoadedProtocolConditionsToConditionList();
    appendRow(mtc, ssm);
    fitColumns();
    getColorAndDurationOfConditions();
}

void EventRelatedAveragingMTCDlg::addFuncFiles()
{
    QString file = chooseOpenFileName(this, QStringLiteral("Select MTC File"), getCurrentDir(),
                                      QStringLiteral("Mesh time course files (*.mtc)"));
    if (file.isEmpty())
        return;
    // Done before the path is split, stored or compared, so that one file written with different
    // slashes is not listed twice.
    convertWinDirSlashes2UnixSlashes(file);
    if (!selectPath(file).isEmpty())
        QDir::setCurrent(selectPath(file));   // later file dialogs start there
    bool linked = false;
    const bool loaded = loadProtocolOf(file, linked);
    if (!acceptAddedRun(linked, loaded, FuncFilesTblWdg->rowCount(),
                        QStringLiteral("ERROR: Selected functional (MTC) file does not have a link to a protocol "
                                       "file!\nPlease link a stimulation protocol (PRT) file to the selected "
                                       "functional file.")))
        return;
    QString ssm;
    if (m_IncludeSSM) {
        ssm = chooseOpenFileName(this, QStringLiteral("Open SSM File"), getCurrentDir(),
                                 QStringLiteral("Aligned sphere mapping files (*.ssm)"));
        // In SSM mode a run without its SSM file is not entered, so cancelling this second dialog
        // drops the MTC file as well. The table and the condition list are still untouched at this
        // point.
        if (ssm.isEmpty())
            return;
        convertWinDirSlashes2UnixSlashes(ssm);
    }
    if (runFiles().contains(file))
        return;
    appendRow(file, ssm);
    fitColumns();
    addLoadedProtocolConditionsToConditionList();
    getColorAndDurationOfConditions();
}

void EventRelatedAveragingMTCDlg::removeEntryFromRunList()
{
    // The current row is -1 when no cell is current. Nothing is removed then, but the conditions
    // are still rebuilt.
    const int row = FuncFilesTblWdg->currentRow();
    if (row >= 0)
        FuncFilesTblWdg->removeRow(row);
    ConditionLsWdg->clear();
    if (FuncFilesTblWdg->rowCount() > 0)
        FuncFilesTblWdg->setCurrentCell(row > 0 ? row - 1 : 0, 0);
    for (const QString& file : runFiles()) {
        bool linked = false;
        if (!loadProtocolOf(file, linked))
            break;
        addLoadedProtocolConditionsToConditionList();
    }
    getColorAndDurationOfConditions();
}

// The mode can change only while the table is empty, as existing rows were built for the present
// one. Otherwise the click is undone by setting the box back.
void EventRelatedAveragingMTCDlg::slotIncludeSSMFiles()
{
    if (FuncFilesTblWdg->rowCount() == 0)
        setIncludeSSM(IncludeSSMFilesOp->isChecked());
    else
        IncludeSSMFilesOp->setChecked(m_IncludeSSM);   // fixed while runs are listed
}
