// The ANCOVA dialog's files: the full table (ATD), the design (ADS), the
// condition assignment (CAS) and the dependent, group and covariate values
// (DPV, GPA, COV). The slots choose the file, bring the matrices up to date
// from the tables and call the operations of ancova/ancova_design_files.h,
// which report themselves; the dialog changes only after a successful read.
#include "ancova/dialogs/ancova_dlg.h"

#include "ancova/ancova_design_files.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {

// Changes the working directory of the whole process, so relative paths used elsewhere afterwards
// resolve against this folder too. If selectPath yields no folder, the current one stays.
void makeFolderCurrent(const QString& file)
{
    if (const QString folder = selectPath(file); !folder.isEmpty())
        QDir::setCurrent(folder);
}

} // namespace

// Run this once per dialog: the connections are not made unique, so a second run would make each
// click start its slot twice, for instance two file dialogs in a row.
void ANCOVADlg::connectFileButtons()
{
    connect(ui.SaveTableDataBtn, &QPushButton::clicked, this, &ANCOVADlg::slotSaveTableData);
    connect(ui.LoadTableDataBtn, &QPushButton::clicked, this, &ANCOVADlg::slotLoadTableData);
    connect(ui.SaveDesignBtn, &QPushButton::clicked, this, &ANCOVADlg::saveDesign);
    connect(ui.LoadDesignBtn, &QPushButton::clicked, this, &ANCOVADlg::loadDesign);
    connect(ui.LoadAssignedConditionsBtn, &QPushButton::clicked, this, &ANCOVADlg::loadConditionAssignment);
    connect(ui.SaveAssignedConditionsBtn, &QPushButton::clicked, this, &ANCOVADlg::saveConditionAssignment);
    connect(ui.LoadDependentVariablesBtn, &QPushButton::clicked, this, &ANCOVADlg::loadMeasurements);
    connect(ui.SaveDependentVariablesBtn, &QPushButton::clicked, this, &ANCOVADlg::saveMeasurements);
    connect(ui.LoadGroupAssignmentBtn, &QPushButton::clicked, this, &ANCOVADlg::loadGroupsAssignment);
    connect(ui.SaveGroupAssignmentBtn, &QPushButton::clicked, this, &ANCOVADlg::saveGroupsAssignment);
    connect(ui.LoadCovariatesBtn, &QPushButton::clicked, this, &ANCOVADlg::loadCovariateValues);
    connect(ui.SaveCovariatesBtn, &QPushButton::clicked, this, &ANCOVADlg::saveCovariateValues);
}

// Returns the chosen name, or an empty string when the user cancels. The suffix is passed in lower
// case and without a dot, because the suffix of the chosen name is lowered before the comparison.
// With "atd", the name study.ATD stays as it is, study becomes study.atd and study.v2 becomes
// study.v2.atd.
QString ANCOVADlg::chooseSaveFile(const char* caption, const char* filter, const char* suffix)
{
    QString name = chooseSaveFileName(this, QString::fromLatin1(caption), getCurrentDir(), QString::fromLatin1(filter));
    if (name.isEmpty())
        return name;
    if (QFileInfo(name).suffix().toLower() != QLatin1String(suffix))
        name += QLatin1Char('.') + QLatin1String(suffix);
    // The folder becomes current before anything is written, so it stays changed even if the save
    // that follows does not go through.
    makeFolderCurrent(name);
    return name;
}

// Leaves the current folder alone, unlike chooseSaveFile; the loaders move to the folder
// themselves once the file has been read.
QString ANCOVADlg::chooseOpenFile(const char* caption, const char* filter)
{
    return chooseOpenFileName(this, QString::fromLatin1(caption), getCurrentDir(), QString::fromLatin1(filter));
}

// ---- Full table ----

bool ANCOVADlg::saveTableData(const QString& fileName)
{
    // Nothing is written unless the tables can be read, since saveAtdFromDesign takes its values
    // from the design members of this dialog and not from the cells.
    if (!tablesReadable())
        return false;
    return saveAtdFromDesign(fileName, *this);
}

void ANCOVADlg::slotSaveTableData()
{
    const QString name =
        chooseSaveFile("Save ATD File", "ANCOVA table data files (*.atd)", "atd");
    if (!name.isEmpty())
        (void)saveTableData(name);
}

// Returns false when the file could not be read, before a widget or flag has been touched. After a
// successful read the design members hold the new data, and the remaining steps bring the widgets
// into line with them, ending with the main table.
bool ANCOVADlg::loadTableData(const QString& fileName)
{
    AtdLoadOptions options;
    // Decides two things: whether the reader takes over the names, and further down whether the
    // widgets that show names are rebuilt.
    options.rename = ui.ReplaceVariableNamesFromTableFileOp->isChecked();
    // Here the state of the Compute button stands for table mode, while loadDesign passes
    // inputFromTable and the button state as two separate options.
    options.tableMode = ui.ComputeBtn->isEnabled();
    if (!loadAtdIntoDesign(fileName, *this, options))
        return false;
    makeFolderCurrent(fileName);
    clearBadCellMarks();
    installConditionDelegate();
    // The conditions can stand for the factor levels only if there is a single within factor with
    // as many levels as conditions, say 3 and 3. The count of within factors is tested before
    // nrOfLevels[0] is read.
    if (options.rename && nrOfWithinFactors == 1 && nrOfLevels[0] == conditionNames.size() && currentFactor == 1)
        setLevelsForFactor();
    {
        // The subject count already comes from the design, so the spin box must only show it;
        // unblocked, its change signal would set off whatever reacts to a user's edit.
        const QSignalBlocker block(ui.NrOfSubjectsForANCOVATableSpBx);
        ui.NrOfSubjectsForANCOVATableSpBx->setValue(nrOfSubjects);
    }
    // saveDesign tests this flag before it copies cells into the data matrix. Clearing it keeps
    // cells of the former design from being taken for values of the one just read.
    tableInitialized = false;
    designDataReady = true;
    if (options.rename) {
        fillFactorListBox();
        fillCovariaesCmBx();
        selectedCovariate();
    }
    fillConditionAssignmentTable();
    autoAssignConditions();
    // With between factors only, the page is added once there are at least two conditions to
    // assign. It goes to index 2 behind an input page and to index 1 without one; the hasPage test
    // prevents a second insertion on a later load.
    if (nrOfWithinFactors == 0 && nrOfBetweenFactors > 0 && conditionNames.size() > 1 &&
        !hasPage(ui.AssignConditionsPage))
        insertPage(ui.AssignConditionsPage, hasPage(ui.InputPage) ? 2 : 1, QStringLiteral("&Assign Conditions"));
    fillTable();
    // Faulty group numbers lead to a warning but not to a failed load: true is still returned, and
    // slotLoadTableData then takes over the table name.
    if (const QString fault = groupNumbersProblem(*this); !fault.isEmpty())
        showWarningMessageBox(fault);   // the data stay loaded
    return true;
}

void ANCOVADlg::slotLoadTableData()
{
    const QString name = chooseOpenFile("Open ATD File", "ANCOVA table data files (*.atd)");
    // The table name changes only when a file was chosen and read, so a cancelled or failed load
    // keeps the former one.
    if (!name.isEmpty() && loadTableData(name))
        tableName = removeExtension(getFileNameFromFullFileName(name));
}

// ---- Design ----

void ANCOVADlg::saveDesign()
{
    const QString name = chooseSaveFile("Save ADS File", "ANCOVA design files (*.ads)", "ads");
    if (name.isEmpty())
        return;
    // A table never filled holds no values of this design to bring over.
    if (tableInitialized)
        copyTableToDataMatrix();
    (void)saveAdsFromDesign(name, *this);
}

void ANCOVADlg::loadDesign()
{
    const QString name = chooseOpenFile("Open ADS File", "ANCOVA design files (*.ads)");
    if (name.isEmpty())
        return;
    AdsLoadOptions options;
    options.tableMode = inputFromTable;
    options.computeEnabled = ui.ComputeBtn->isEnabled();
    if (!loadAdsIntoDesign(name, *this, options))
        return;
    makeFolderCurrent(name);
    clearBadCellMarks();
    {
        // The four boxes are set one after the other. Without the blockers the first change would
        // be announced while the other boxes still show the counts of the former design.
        const QSignalBlocker a(ui.NrOfWithinFactorsSpBx), b(ui.NrOfBetweenFactorsSpBx), c(ui.NrOfCovariatesSpBx),
            d(ui.NrOfSubjectsForANCOVATableSpBx);
        ui.NrOfWithinFactorsSpBx->setValue(nrOfWithinFactors);
        ui.NrOfBetweenFactorsSpBx->setValue(nrOfBetweenFactors);
        ui.NrOfCovariatesSpBx->setValue(nrOfCovariates);
        ui.NrOfSubjectsForANCOVATableSpBx->setValue(nrOfSubjects);
    }
    // The factor shown is 1 if there is a within factor and 4 if there are only between factors; a
    // design with neither keeps the number it had. This must be settled before slotSelectedFactor
    // runs.
    if (nrOfWithinFactors > 0)
        currentFactor = 1;
    else if (nrOfBetweenFactors > 0)
        currentFactor = 4;
    tableInitialized = false;
    checkWidgetsStateAfterFactorChange();
    slotSelectedFactor();
    fillCovariaesCmBx();
    selectedCovariate();
    if (nrOfWithinFactors > 0 && hasPage(ui.AssignConditionsPage)) {
        // A tab widget does not report a page change when the page is already in front, so in that
        // case pageChanged is called by hand.
        if (ui.ANCOVATabWidget->currentWidget() == ui.AssignConditionsPage)
            pageChanged();
        else
            ui.ANCOVATabWidget->setCurrentWidget(ui.AssignConditionsPage);
        autoAssignConditions();
    }
    fillTable();
}

// ---- Condition assignment ----

void ANCOVADlg::saveConditionAssignment()
{
    // Without a within factor or without conditions there is no assignment to store, so the user
    // is not even asked for a file name.
    if (nrOfWithinFactors == 0 || conditionNames.isEmpty())
        return;
    const QString name =
        chooseSaveFile("Save CAS File", "ANOVA condition assignment files (*.cas)", "cas");
    if (!name.isEmpty())
        (void)saveCasFromDesign(name, *this);
}

void ANCOVADlg::loadConditionAssignment()
{
    const QString name = chooseOpenFile("Open CAS File", "ANOVA condition assignment files (*.cas)");
    // The reader runs only if a name was chosen; after a cancel or a failed read the folder and
    // the table stay as they were.
    if (name.isEmpty() || !loadCasIntoDesign(name, *this))
        return;
    makeFolderCurrent(name);
    fillConditionAssignmentTable();
    ui.ConditionAssignmentTblWdg->resizeColumnsToContents();
}

// ---- Dependent, group and covariate values ----

void ANCOVADlg::saveMeasurements()
{
    const QString name =
        chooseSaveFile("Save DPV File", "ANCOVA dependent variables values files (*.dpv)", "dpv");
    // The name is tested first, so a cancelled file dialog does not lead to a check of the tables.
    if (!name.isEmpty() && tablesReadable())
        (void)saveValuesFromDesign(name, *this, AncovaValueFileKind::Dependent);
}

void ANCOVADlg::loadMeasurements()
{
    const QString name = chooseOpenFile("Open DPV File", "ANCOVA dependent variables values files (*.dpv)");
    if (name.isEmpty() || !loadValuesIntoDesign(name, *this, AncovaValueFileKind::Dependent))
        return;
    makeFolderCurrent(name);
    // Only the marks of the dependent values are dropped. Groups and covariates were not read, so
    // their marks still apply, whereas loading a full table or a design clears the marks through
    // clearBadCellMarks.
    badData.clear();
    copyDependentDataMatrixToTable();
}

void ANCOVADlg::saveGroupsAssignment()
{
    const QString name = chooseSaveFile("Save GPA File", "ANCOVA group assignment files (*.gpa)", "gpa");
    if (!name.isEmpty() && tablesReadable())
        (void)saveValuesFromDesign(name, *this, AncovaValueFileKind::Groups);
}

void ANCOVADlg::loadGroupsAssignment()
{
    const QString name = chooseOpenFile("Open GPA File", "ANCOVA group assignment files (*.gpa)");
    if (name.isEmpty() || !loadValuesIntoDesign(name, *this, AncovaValueFileKind::Groups))
        return;
    makeFolderCurrent(name);
    // The group cells are about to be replaced, so their marks no longer fit; marks on dependent
    // values and covariates are kept.
    badGroups.clear();
    copyGroupingMatrixToTable();
}

void ANCOVADlg::saveCovariateValues()
{
    const QString name = chooseSaveFile("Save COV File", "ANCOVA covariates values files (*.cov)", "cov");
    if (!name.isEmpty() && tablesReadable())
        (void)saveValuesFromDesign(name, *this, AncovaValueFileKind::Covariates);
}

void ANCOVADlg::loadCovariateValues()
{
    const QString name = chooseOpenFile("Open COV File", "ANCOVA covariate values files (*.cov)");
    if (name.isEmpty() || !loadValuesIntoDesign(name, *this, AncovaValueFileKind::Covariates))
        return;
    makeFolderCurrent(name);
    // As with the other partial files, just the marks of the values that were read are removed.
    badCovariates.clear();
    copyCovariatesMatrixToTable();
}
