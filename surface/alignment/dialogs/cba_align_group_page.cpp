// The "Align Group" page and the averaging list of the "Options" page: the
// two lists with their files, the mode switches, the runs and Delete keys.
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/alignment_list_files.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/cortex_alignment_view.h"

#include <QDir>
#include <QKeyEvent>

namespace {

const QString kGroupFilter = QStringLiteral("Group alignment list files (*.gal)");

QString listFilter(bool curvature)
{
    return curvature ? QStringLiteral("Curvature averaging list files (*.cal)")
                     : QStringLiteral("Shape averaging list files (*.sal)");
}

// The item's constructor appends it to the list, which then owns it.
void addRow(QTreeWidget* list, const QString& a, const QString& b)
{
    new QTreeWidgetItem(list, {a, b});
}

void fitColumns(QTreeWidget* list)
{
    for (int c = 0; c < list->columnCount(); ++c)
        list->resizeColumnToContents(c);
}

// The chosen file with slashes, when its extension is `extension`; else "".
QString withExtension(QString file, const QString& extension)
{
    // Works on the by-value copy. An empty name stays empty, so callers handle no choice and a
    // wrong file type with one isEmpty test.
    convertWinDirSlashes2UnixSlashes(file);
    return getExtension(file) == extension ? file : QString();
}

}  // namespace

// The buttons are connected by clicked, which setChecked does not emit, so the option handlers can
// set both radio buttons without calling each other.
void CortexBasedAlignmentDlg::connectAlignGroupPage()
{
    using D = CortexBasedAlignmentDlg;
    connect(SaveGroupAlignmentListBtn, &QPushButton::clicked, this, &D::saveGroupAlignmentList);
    connect(AddCurvatureSMPFileForGroupAlignmentBtn, &QPushButton::clicked, this,
            &D::addInitialCurvatureSMPsForGroupAlignment);
    connect(LoadGroupAlignmentListBtn, &QPushButton::clicked, this, &D::loadGroupAlignmentList);
    connect(ClearInitialCurvatureSMPListViewBtn, &QPushButton::clicked, this, &D::clearInitialCurvatureSMPList);
    connect(AlignToGroupAverageOp, &QRadioButton::clicked, this, &D::clickedAlignToGroupAverage);
    connect(AlignEachSphereToTargetOp, &QRadioButton::clicked, this, &D::clickedAlignPairwiseEachEntryToTarget);
    connect(StartAlignGroupBtn, &QPushButton::clicked, this, &D::alignGroupOfSpheres);
    connect(AlignGroupOptionsBtn, &QPushButton::clicked, this, &D::clickedGroupAlignmentOptions);
    connect(ContinueGroupAlignmentBtn, &QPushButton::clicked, this, &D::continueAligningGroupOfSpheres);
    connect(AddSMPFileForCurvatureAveraging, &QPushButton::clicked, this, &D::addSMPFileForCurvatureAveraging);
    connect(ClearCurvatureSMPListBtn, &QPushButton::clicked, this, &D::clearCurvatureAveragingSMPList);
    connect(m_AverageCurvatureOption, &QRadioButton::clicked, this, &D::clickedAverageCurvatureOption);
    connect(m_AverageShapeOption, &QRadioButton::clicked, this, &D::clickedAverageShapeOption);
    connect(AverageCurvatureBtn, &QPushButton::clicked, this, &D::averageCurvatureOfSpheres);
    connect(LoadCurvatureShapeListBtn, &QPushButton::clicked, this, &D::loadAverageCurvatureOrShapeList);
    connect(SaveAverageCurvatureShapeListBtn, &QPushButton::clicked, this, &D::saveAverageCurvatureOrShapeList);
}

// Columns are fitted after the filling because their width is taken from the rows present.
void CortexBasedAlignmentDlg::initCurvatureListView()
{
    fillGroupAlignmentList();
    fitColumns(InitialCurvatureSMPListTrWdg);
    fillAverageCurvatureOrShapeList();
    fitColumns(CurvatureAveragingListTrWdg);
}

// Rebuilds the rows from the state in its order, so row k stands for groupAlignmentFiles[k]. The
// Delete key handling in eventFilter relies on this match.
void CortexBasedAlignmentDlg::fillGroupAlignmentList()
{
    InitialCurvatureSMPListTrWdg->clear();
    for (const QString& path : state().groupAlignmentFiles) {
        const auto [smp, srf] = groupListRow(path);
        addRow(InitialCurvatureSMPListTrWdg, smp, srf);
    }
}

void CortexBasedAlignmentDlg::fillAverageCurvatureOrShapeList()
{
    CurvatureAveragingListTrWdg->clear();
    const AlignmentState& s = state();
    for (qsizetype i = 0; i < s.averageFiles.size(); ++i)
        addRow(CurvatureAveragingListTrWdg, getFileNameFromFullFileName(s.averageFiles[i]),
               getFileNameFromFullFileName(s.averageMappings.value(i)));
}

void CortexBasedAlignmentDlg::addInitialCurvatureSMPsForGroupAlignment()
{
    const QString file = withExtension(
        askOpenName(QStringLiteral("Open SMP File"), QStringLiteral("Curvature surface map files (*.smp)")),
        QStringLiteral("smp"));
    if (file.isEmpty())
        return;
    const auto [smp, srf] = groupListRow(file);
    addRow(InitialCurvatureSMPListTrWdg, smp, srf);
    // Row and path are both appended at the end, which keeps row number and list index equal. The
    // state holds the full path. The same file can be added twice.
    state().groupAlignmentFiles << file;
}

void CortexBasedAlignmentDlg::clearInitialCurvatureSMPList()
{
    InitialCurvatureSMPListTrWdg->clear();
    state().groupAlignmentFiles.clear();
}

// Sets both buttons itself, so the page also comes out right when this is called from code. The
// state's switch, not the button, decides which run alignGroupOfSpheres starts.
void CortexBasedAlignmentDlg::clickedAlignToGroupAverage()
{
    AlignToGroupAverageOp->setChecked(true);
    AlignEachSphereToTargetOp->setChecked(false);
    state().alignEachToTarget = false;
}

void CortexBasedAlignmentDlg::clickedAlignPairwiseEachEntryToTarget()
{
    AlignEachSphereToTargetOp->setChecked(true);
    AlignToGroupAverageOp->setChecked(false);
    state().alignEachToTarget = true;
}

void CortexBasedAlignmentDlg::alignGroupOfSpheres()
{
    // The dialog's parameters are taken over before the run starts, so edits made just before the
    // click count.
    setParamatersFromDialogForAlignMorphing();
    // m_Running is true exactly while the view's call lasts. The run's result is not used here.
    m_Running = true;
    if (state().alignEachToTarget)
        openGLView->alignEachSourceToTarget();
    else
        openGLView->alignGroupOfSpheres(false);
    m_Running = false;
}

void CortexBasedAlignmentDlg::continueAligningGroupOfSpheres()
{
    setParamatersFromDialogForAlignMorphing();
    // Only the group average can be continued. In pairwise mode the parameters are still taken
    // over, but no run starts.
    if (state().alignEachToTarget)
        return;
    m_Running = true;
    openGLView->alignGroupOfSpheres(true);
    m_Running = false;
}

void CortexBasedAlignmentDlg::clickedGroupAlignmentOptions()
{
    openGLView->runGroupAlignParametersDlg(this);
}

void CortexBasedAlignmentDlg::saveGroupAlignmentList()
{
    const QStringList& list = state().groupAlignmentFiles;
    if (list.isEmpty())
        return;
    const QString name = askSaveName(QStringLiteral("Save GAL File"), kGroupFilter, QString(), QStringLiteral("gal"),
                                     true);
    if (name.isEmpty())
        return;
    QString why;
    // A group list has no second column, so that list is empty and the flag is false.
    // loadGroupAlignmentList must pass the same flag.
    if (!writeAlignmentListFile(name, {list, {}}, false, why))
        showWarningMessageBox(QStringLiteral("ERROR: Can not write group alignment list file: %1").arg(why), this);
}

void CortexBasedAlignmentDlg::loadGroupAlignmentList()
{
    const QString file = withExtension(askOpenName(QStringLiteral("Open GAL File"), kGroupFilter), QStringLiteral("gal"));
    if (file.isEmpty())
        return;
    // Read into a local list first, so a file that can not be read leaves the state and the rows
    // as they were. On success the file's entries replace the present ones; they are not appended.
    AlignmentList read;
    QString why;
    if (!readAlignmentListFile(file, false, read, why)) {
        showWarningMessageBox(QStringLiteral("Can not open group alignment list file !\n\n%1").arg(why), this);
        return;
    }
    state().groupAlignmentFiles = read.first;
    fillGroupAlignmentList();
    fitColumns(InitialCurvatureSMPListTrWdg);
}

// Asks for two files, the subject's map or folded mesh and then its SSM file, and adds nothing
// until both are chosen. This keeps averageFiles and averageMappings equally long, which the
// averaging functions demand before they start.
void CortexBasedAlignmentDlg::addSMPFileForCurvatureAveraging()
{
    const bool curvature = m_AverageCurvatureOption->isChecked();
    const QString first =
        curvature ? withExtension(askOpenName(QStringLiteral("Open SMP File"),
                                              QStringLiteral("Curvature surface map files (*.smp)")),
                                  QStringLiteral("smp"))
                  : withExtension(askOpenName(QStringLiteral("Open SRF File"),
                                              QStringLiteral("Folded sphere mesh files (*.srf)")),
                                  QStringLiteral("srf"));
    if (first.isEmpty())
        return;
    const QString folder = getPathFromFullFileName(first);
    // Changes the working directory of the whole process before the second question, and it stays
    // changed when that question is cancelled. A name without a folder leaves it alone.
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    const QString ssm = withExtension(
        askOpenName(QStringLiteral("Open SSM File"), QStringLiteral("Aligned sphere mapping files (*.ssm)")),
        QStringLiteral("ssm"));
    if (ssm.isEmpty())
        return;
    // The rows show bare file names; the full paths needed for loading go into the state below.
    addRow(CurvatureAveragingListTrWdg, getFileNameFromFullFileName(first), getFileNameFromFullFileName(ssm));
    fitColumns(CurvatureAveragingListTrWdg);
    state().averageFiles << first;
    state().averageMappings << ssm;
}

// The two lists are paired by index and so have to be emptied together.
void CortexBasedAlignmentDlg::clearCurvatureAveragingSMPList()
{
    CurvatureAveragingListTrWdg->clear();
    state().averageFiles.clear();
    state().averageMappings.clear();
}

void CortexBasedAlignmentDlg::clickedAverageCurvatureOption()
{
    m_AverageCurvatureOption->setChecked(true);
    m_AverageShapeOption->setChecked(false);
    // The entries of one mode are SMP files and of the other SRF files, so a list can not be
    // carried over. It is emptied on every click, also when this option was already on.
    clearCurvatureAveragingSMPList();
    CurvatureAveragingListTrWdg->setHeaderLabels(
        {QStringLiteral("Curvature SMP files"), QStringLiteral("Sphere-to-sphere mapping files")});
    // averageCurvatureSMPOrShapeOfSpheres chooses between maps and shape by this switch.
    state().averageShape = false;
}

void CortexBasedAlignmentDlg::clickedAverageShapeOption()
{
    m_AverageShapeOption->setChecked(true);
    m_AverageCurvatureOption->setChecked(false);
    clearCurvatureAveragingSMPList();
    CurvatureAveragingListTrWdg->setHeaderLabels(
        {QStringLiteral("Folded sphere mesh files"), QStringLiteral("Sphere-to-sphere mapping files")});
    state().averageShape = true;
}

// Unlike the alignment runs, this takes over no morphing parameters from the dialog; the averages
// use only the lists and switches already in the state. The view is redrawn whether or not the run
// completed.
void CortexBasedAlignmentDlg::averageCurvatureOfSpheres()
{
    showBusyCursor();
    m_Running = true;
    openGLView->averageCurvatureOrShapeOfSpheres();
    m_Running = false;
    hideBusyCursor();
    openGLView->redraw();
}

void CortexBasedAlignmentDlg::saveAverageCurvatureOrShapeList()
{
    const AlignmentState& s = state();
    if (s.averageFiles.isEmpty())
        return;
    // The option decides title, filter and extension together, so the kind of list can be told
    // from the file's ending when it is loaded again.
    const bool curvature = m_AverageCurvatureOption->isChecked();
    const QString extension = alignmentListExtension(curvature ? AlignmentListKind::Curvature : AlignmentListKind::Shape);
    const QString name = askSaveName(curvature ? QStringLiteral("Save CAL File") : QStringLiteral("Save SAL File"),
                                     listFilter(curvature), QString(), extension, false);
    if (name.isEmpty())
        return;
    QString why;
    // The flag is true because these lists have two columns, the subject's file and its SSM file.
    if (!writeAlignmentListFile(name, {s.averageFiles, s.averageMappings}, true, why))
        showWarningMessageBox(QStringLiteral("ERROR: Can not write averaging list file: %1").arg(why), this);
}

void CortexBasedAlignmentDlg::loadAverageCurvatureOrShapeList()
{
    const bool curvature = m_AverageCurvatureOption->isChecked();
    const QString extension = alignmentListExtension(curvature ? AlignmentListKind::Curvature : AlignmentListKind::Shape);
    // Only the extension of the option now set is accepted; any other choice ends here without a
    // message, and the lists stay.
    const QString file = withExtension(
        askOpenName(curvature ? QStringLiteral("Open CAL File") : QStringLiteral("Open SAL File"), listFilter(curvature)),
        extension);
    if (file.isEmpty())
        return;
    AlignmentList read;
    QString why;
    if (!readAlignmentListFile(file, true, read, why)) {
        showWarningMessageBox(QStringLiteral("Can not open averaging list file !\n\n%1").arg(why), this);
        return;
    }
    // Both columns are replaced together, and only after a successful read, so file i and mapping
    // i come from the same entry.
    state().averageFiles = read.first;
    state().averageMappings = read.second;
    fillAverageCurvatureOrShapeList();
    fitColumns(CurvatureAveragingListTrWdg);
}

// Lets Delete and Backspace remove the current row of either list along with its state entries.
// Other events, other keys and other widgets go on to QDialog, as does everything while there is
// no view.
bool CortexBasedAlignmentDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The type test must come first, since the cast to QKeyEvent below is valid only for key
    // events.
    if (event->type() != QEvent::KeyPress || !openGLView)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Delete && key != Qt::Key_Backspace)
        return QDialog::eventFilter(watched, event);
    for (QTreeWidget* list : {InitialCurvatureSMPListTrWdg, CurvatureAveragingListTrWdg}) {
        if (watched != list || !list->hasFocus())
            continue;
        QTreeWidgetItem* item = list->currentItem();
        // The row is looked up before the item is removed. It is -1 when the list has no current
        // item; the key then passes on to the list itself.
        const int row = item ? list->indexOfTopLevelItem(item) : -1;
        if (row < 0)
            return false;
        // takeTopLevelItem hands the item's ownership back, so it has to be deleted here. Rows
        // below move up by one, as the state lists do: removing row 1 of a, b, c leaves c at index
        // 1 in both.
        delete list->takeTopLevelItem(row);
        AlignmentState& s = state();
        if (list == InitialCurvatureSMPListTrWdg) {
            if (row < s.groupAlignmentFiles.size())
                s.groupAlignmentFiles.removeAt(row);
        } else {
            // The two lists are tested separately, because one may be shorter than the other or
            // than the rows shown.
            if (row < s.averageFiles.size())
                s.averageFiles.removeAt(row);
            if (row < s.averageMappings.size())
                s.averageMappings.removeAt(row);
        }
        // True ends the event here, so the list does not handle the same key press too.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
