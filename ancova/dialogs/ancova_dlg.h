#pragma once
// The ANCOVA dialog: a random-effects design over subjects (within factors
// with levels, a between factor with groups, covariates), its input from a
// separate-subject GLM, subject maps or a typed table, the cell assignment,
// the contrast over the betas and the tables of values. The rules live in
// ancova/ancova_dialog_model.h over the dialog's own AncovaDesign; the slots
// read widgets, call them and refresh.
//
//   ANCOVADlg dlg(mainWindow);
//   dlg.doc = doc;  dlg.dataType = FunctionalDataType::VTC;
//   dlg.initInputOptions();  dlg.initFromGLM();
//   if (runDialogOver(dlg, doc).accepted()) ...   // the design is in dlg's AncovaDesign part

#include "ancova/ancova_design.h"
#include "ancova/ancova_dialog_model.h"
#include "document/functional_data_type.h"
#include "ui_ancova_dlg.h"

#include <QDialog>
#include <QHash>
#include <QPixmap>

class CerebrixZnDoc;
class ConditionComboDelegate;
class QLineEdit;
class QListWidgetItem;
class QTableWidget;
class QTreeWidgetItem;
struct SurfaceMesh;

class ANCOVADlg : public QDialog, public AncovaDesign
{
    Q_OBJECT

public:
    explicit ANCOVADlg(QWidget* parent = nullptr);
    ~ANCOVADlg() override;
    ANCOVADlg(const ANCOVADlg&) = delete;
    ANCOVADlg& operator=(const ANCOVADlg&) = delete;

    Ui::ANCOVADlg ui;

    // Binding and input.
    CerebrixZnDoc* doc = nullptr;
    QWidget* surfaceView = nullptr;
    SurfaceMesh* mesh = nullptr;
    int dataType = 0;
    bool inputFromCMP = false;
    bool inputFromSMP = false;
    bool inputFromTable = false;
    bool withinFactorsAllowed = true;

    // Results of the table statistics.
    QString resultNote;
    QString tableName;
    int resultWindowCount = 0;

    // Dialog state.
    int currentFactor = 0;
    QListWidgetItem* renamedFactorItem = nullptr;
    QListWidgetItem* renamedLevelItem = nullptr;
    bool designDataReady = false;
    bool tableInitialized = false;
    QWidget* previousPage = nullptr;
    QWidget* previousDesignDataPage = nullptr;
    QPixmap zeroIcon, plusIcon, minusIcon;

    // Set-up by the creators.
    void initInputOptions();
    void initGeneral();
    void initDlg();
    void initFromGLM();
    void initFromCMP();
    void initFromSMP();

    // Counting helpers over the design.
    int getNrOfDataColumns() const { return ::getNrOfDataColumns(*this); }
    int getNrOfAllTableColumns() const { return ::getNrOfAllTableColumns(*this); }
    int getColumnOfFirstBetweenFactor() const { return ::getColumnOfFirstBetweenFactor(*this); }
    int getCurrentFactorFromFactorListIndex(int row) const
    {
        return factorFromListRow(nrOfWithinFactors, nrOfBetweenFactors, row);
    }

    // Factors, levels, covariates.
    void checkWidgetsStateAfterFactorChange();
    void fillFactorListBox();
    void setLevelsForFactor();
    void fillLevelListBox();
    void removeFactor(int row);
    void removeLevel(int row);
    void fillCovariaesCmBx();

    // Assignment, contrast and tables.
    void fillConditionAssignmentTable();
    void showContrast();
    void showConrastName();
    void fillBetasTable();
    void fillTable();
    void copySubjectNamesToTable();
    void copyDependentDataMatrixToTable();
    void copyGroupingMatrixToTable();
    void copyCovariatesMatrixToTable();
    void copyTableToDataMatrix();
    void copyTableToGroupingMatrix();
    void copyTableToCovariatesMatrix();
    void copyMeasurementsTableToDataMatrix();
    void copyGroupingTableToGroupingMatrix();
    void copyCovariatesTableToCovariatesMatrix();
    void saveCurrentSubTableToSubMatrixAndFullTable();
    // Brings every table into the matrices; false (with the message shown)
    // while a cell holds text that is no number.
    bool tablesReadable();
    void updateDisplay() {}

    // The table hook's set-up: Table page current, Cancel hidden, OK "Close".
    void showTableForRegion();

    // The full table as an ATD file, after the table copies; false (after a
    // message) while a cell is no number or the file can not be written.
    bool saveTableData(const QString& fileName);
    // Reads an ATD file into the dialog; false (after a message) leaves it unchanged.
    bool loadTableData(const QString& fileName);

public slots:
    void clickedOk();
    void clickedCancel();
    void clickedBrowseGLMFile();
    void clickedBrowseCMPFile();
    void clickedBrowseSMPFile();
    void clickedTableANCOVA(bool checked);
    void clickedBrowseAVAFolder();
    void updateNrOfFactors();
    void slotSelectedFactor();
    void slotChangedFactorNameHelp(QListWidgetItem* item);
    void slotChangedFactorName();
    void slotDoubleClickedItemInFactorList(QListWidgetItem* item);
    void updateFactorName();
    void slotSelectedLevel();
    void slotChangedLevelNameHelp(QListWidgetItem* item);
    void slotChangedLevelName();
    void slotDoubleClickedItemInLevelsList(QListWidgetItem* item);
    void updateLevelName();
    void updateNrOfLevels();
    void updateNrOfCovariates();
    void selectedCovariate();
    void updateCovariateName();
    void updateBetaList(bool ResetContrast);
    void pageChanged();
    void autoAssignConditions();
    void changedAssignedConditionInCell(int row, int col);
    void computeANCOVAForTableData();
    void changedNrOfSubjects();
    void newDesignDataPage();
    void slotSaveTableData();
    void slotLoadTableData();
    void saveDesign();
    void loadDesign();
    void loadConditionAssignment();
    void saveConditionAssignment();
    void loadMeasurements();
    void saveMeasurements();
    void loadGroupsAssignment();
    void saveGroupsAssignment();
    void loadCovariateValues();
    void saveCovariateValues();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    virtual void clickedBetasList(QTreeWidgetItem* ClickedItem, int column);

private:
    bool hasPage(QWidget* page) const;
    void insertPage(QWidget* page, int position, const QString& text);
    void removePage(QWidget* page);
    void refuseInput(bool removeContrastPage);
    void acceptInput(const QString& fileName, QLineEdit* field);
    void installConditionDelegate();
    void connectFileButtons();
    // A file name from the save dialog with its extension; the folder becomes current. Empty: cancelled.
    QString chooseSaveFile(const char* caption, const char* filter, const char* suffix);
    QString chooseOpenFile(const char* caption, const char* filter);
    void clearBadCellMarks() { badData.clear(), badGroups.clear(), badCovariates.clear(); }
    void takeMapInput(const QStringList& mapNames, const QString& fileName, bool surface);
    // Matrix <-> table copies of one kind of values.
    enum class Kind { Data, Groups, Covariates };
    void writeCell(QTableWidget* table, int row, int column, Kind kind, qsizetype index, const QString& text);
    // Reads `width` columns from `firstColumn` on into the matrix of the kind.
    void readTable(QTableWidget* table, Kind kind, int width, int firstColumn);
    float readValue(QTableWidget* table, int row, int column, Kind kind, qsizetype index);
    int readGroup(QTableWidget* table, int row, int column, qsizetype index);

    ConditionComboDelegate* conditionDelegate = nullptr;
    // Cells whose text is no number, by matrix index; they read 0 and keep their text.
    QHash<qsizetype, QString> badData, badGroups, badCovariates;
    int lastBetaClickX = -1;           // in the beta list's viewport
    bool discardGLMOnAccept = false;   // map input replaces the document's GLM once accepted
    bool discardAlignmentOnAccept = false;
    int laidOutColumns = -1;           // table columns when the bad-cell marks were taken
};
