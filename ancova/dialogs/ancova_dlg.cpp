/*
 * Lets the user set up an ANCOVA from a GLM, from the subjects' maps or from a typed table, and
 * edit its factors, levels, covariates, condition assignments, contrast and cells. An input route
 * first sets counts and names, then opens the pages; while designDataReady is false the page and
 * tab handlers do nothing. Design edits go to free functions that take the dialog itself as the
 * state, and the widgets are then refilled from that state. Table cells also travel back: a table
 * that is left, and the tables before OK or Compute, are read into the data, grouping and
 * covariates matrices. tableInitialized goes false when the design changes, so cells laid out for
 * the old design are not read over the new state.
 */
#include "ancova/dialogs/ancova_dlg.h"

#include "ancova/ancova_table_windows.h"
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/dialogs/condition_combo_delegate.h"
#include "glm/glm_surface.h"
#include "plots/plot2d_dlg.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QAbstractItemDelegate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

namespace {

// Draws a box whose frame spans columns 4 to 12 and rows 3 to 11, which puts its centre at pixel
// (8, 7). The horizontal bar through the centre is shared by both signs; a positive sign adds the
// vertical bar and so turns the minus into a plus. Sign 0 leaves the box empty.
QPixmap weightIcon(int sign)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0xff, 0xff, 0xff));
    const QRgb frame = qRgb(0x52, 0x69, 0x84), blue = qRgb(0, 0, 0xff);
    for (int i = 4; i <= 12; ++i) {
        image.setPixel(i, 3, frame);
        image.setPixel(i, 11, frame);
    }
    for (int r = 3; r <= 11; ++r) {
        image.setPixel(4, r, frame);
        image.setPixel(12, r, frame);
    }
    if (sign != 0)
        for (int c = 6; c <= 10; ++c)
            image.setPixel(c, 7, blue);
    if (sign > 0)
        for (int r = 5; r <= 9; ++r)
            image.setPixel(8, r, blue);
    return QPixmap::fromImage(image);
}

// Writes into the existing item where there is one, so its flags and formatting survive. A cell
// past the last row or column is dropped silently, so the table must have its final size before it
// is filled.
void setCellText(QTableWidget* table, int row, int column, const QString& text)
{
    if (row >= table->rowCount() || column >= table->columnCount())
        return;
    if (QTableWidgetItem* item = table->item(row, column))
        item->setText(text);
    else
        table->setItem(row, column, new QTableWidgetItem(text));
}

// A cell that was never written has no item and reads as an empty text.
QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// The in-place editor on a list item, showing its bare name (the text after ": ").
void openNameEditor(QListWidget* list, QListWidgetItem* item)
{
    {
        // Setting the text and the flags both make the list emit itemChanged. The callers have
        // already remembered this item as the one being renamed, so without the blocker these
        // changes would be stored as if the user had typed them.
        const QSignalBlocker block(list);
        const QString text = item->text();
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        // Skips the colon and the blank after it. In a text such as "Factor 1: Group" the colon is
        // at 8, so the editor starts at 10 with "Group".
        item->setText(colon >= 0 ? text.mid(colon + 2) : text);
        // List items are not editable by default in Qt, and editItem would open no editor without
        // this flag. The flag goes away with the item when the list is next refilled.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    list->editItem(item);
}

// Stops at the shorter of the two, so surplus headers are ignored and surplus columns keep the
// header they had.
void setHeaders(QTableWidget* table, const QStringList& headers)
{
    for (int c = 0; c < headers.size() && c < table->columnCount(); ++c) {
        if (QTableWidgetItem* h = table->horizontalHeaderItem(c))
            h->setText(headers[c]);
        else
            table->setHorizontalHeaderItem(c, new QTableWidgetItem(headers[c]));
    }
}

} // namespace

ANCOVADlg::ANCOVADlg(QWidget* parent) : QDialog(parent)
{
    ui.setupUi(this);
    ui.retranslateUi(this);
    if (QLayout* outer = layout()) {
        outer->setContentsMargins(16, 22, 16, 10);
        outer->setSpacing(12);
    }
    ui.FactorNameLbl->hide();
    ui.FactorNameEd->hide();
    ui.LevelNameLbl->hide();
    ui.LevelNameEd->hide();
    adjustSize();
    // Set ahead of the connections below, so that this starting value does not run
    // changedNrOfSubjects, which changes the state and marks the design data as ready.
    ui.NrOfSubjectsForANCOVATableSpBx->setValue(10);

    connect(ui.OkBtn, &QPushButton::clicked, this, &ANCOVADlg::clickedOk);
    connect(ui.CancelBtn, &QPushButton::clicked, this, &ANCOVADlg::clickedCancel);
    connect(ui.ComputeBtn, &QPushButton::clicked, this, &ANCOVADlg::computeANCOVAForTableData);
    connect(ui.BrowseGLMBtn, &QPushButton::clicked, this, &ANCOVADlg::clickedBrowseGLMFile);
    connect(ui.BrowseCMPBtn, &QPushButton::clicked, this, &ANCOVADlg::clickedBrowseCMPFile);
    connect(ui.BrowseSMPBtn, &QPushButton::clicked, this, &ANCOVADlg::clickedBrowseSMPFile);
    connect(ui.BrowseAVAFolderBtn, &QPushButton::clicked, this, &ANCOVADlg::clickedBrowseAVAFolder);
    connect(ui.UseTableANCOVAGrpBx, &QGroupBox::clicked, this, &ANCOVADlg::clickedTableANCOVA);
    connect(ui.NrOfSubjectsForANCOVATableSpBx, &QSpinBox::valueChanged, this, &ANCOVADlg::changedNrOfSubjects);
    connect(ui.NrOfWithinFactorsSpBx, &QSpinBox::valueChanged, this, &ANCOVADlg::updateNrOfFactors);
    connect(ui.NrOfBetweenFactorsSpBx, &QSpinBox::valueChanged, this, &ANCOVADlg::updateNrOfFactors);
    connect(ui.FactorNameEd, &QLineEdit::textChanged, this, &ANCOVADlg::updateFactorName);
    connect(ui.NrOfLevelsSpBx, &QSpinBox::valueChanged, this, &ANCOVADlg::updateNrOfLevels);
    connect(ui.ANCOVATabWidget, &QTabWidget::currentChanged, this, &ANCOVADlg::pageChanged);
    connect(ui.LevelNameEd, &QLineEdit::textChanged, this, &ANCOVADlg::updateLevelName);
    connect(ui.NrOfCovariatesSpBx, &QSpinBox::valueChanged, this, &ANCOVADlg::updateNrOfCovariates);
    connect(ui.CovariatesCmBx, &QComboBox::activated, this, &ANCOVADlg::selectedCovariate);
    connect(ui.CovariateNameEd, &QLineEdit::textChanged, this, &ANCOVADlg::updateCovariateName);
    connect(ui.BetasTrWdg, &QTreeWidget::itemClicked, this, &ANCOVADlg::clickedBetasList);
    connect(ui.FactorsLsWdg, &QListWidget::itemSelectionChanged, this, &ANCOVADlg::slotSelectedFactor);
    connect(ui.FactorsLsWdg, &QListWidget::itemDoubleClicked, this, &ANCOVADlg::slotDoubleClickedItemInFactorList);
    connect(ui.FactorsLsWdg, &QListWidget::itemChanged, this, &ANCOVADlg::slotChangedFactorNameHelp);
    connect(ui.LevelsLsWdg, &QListWidget::itemSelectionChanged, this, &ANCOVADlg::slotSelectedLevel);
    connect(ui.LevelsLsWdg, &QListWidget::itemDoubleClicked, this, &ANCOVADlg::slotDoubleClickedItemInLevelsList);
    connect(ui.LevelsLsWdg, &QListWidget::itemChanged, this, &ANCOVADlg::slotChangedLevelNameHelp);
    // An in-place edit that ends without a change gives the item its prefix back.
    connect(ui.FactorsLsWdg->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            &ANCOVADlg::slotChangedFactorName, Qt::QueuedConnection);
    // Both closeEditor connections are queued because their slots refill the list, which deletes
    // the edited item. A direct call would do that while the view is still closing the editor on
    // it.
    connect(ui.LevelsLsWdg->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            &ANCOVADlg::slotChangedLevelName, Qt::QueuedConnection);
    connect(ui.ConditionAssignmentTblWdg, &QTableWidget::cellChanged, this, &ANCOVADlg::changedAssignedConditionInCell);
    connect(ui.AutoAssignBetasBtn, &QPushButton::clicked, this, &ANCOVADlg::autoAssignConditions);
    connect(ui.DesignDataTabWdg, &QTabWidget::currentChanged, this, &ANCOVADlg::newDesignDataPage);
    connectFileButtons();

    zeroIcon = weightIcon(0);
    plusIcon = weightIcon(1);
    minusIcon = weightIcon(-1);
    ui.FixedOrRandomCmBx->setEnabled(false);

    removePage(ui.InputPage);
    removePage(ui.ContrastPage);
    removePage(ui.AssignConditionsPage);
    // currentChanged reports just the new page, so pageChanged takes the page being left from this
    // pointer.
    previousPage = ui.ANCOVATabWidget->currentWidget();
    ui.FactorsLsWdg->installEventFilter(this);
    ui.LevelsLsWdg->installEventFilter(this);
    // An item view gets its mouse presses on the viewport, so a filter on the tree widget itself
    // would not see where a click fell.
    ui.BetasTrWdg->viewport()->installEventFilter(this);
}

// A view does not own its item delegate, so the dialog deletes it, after taking it off the table.
// The table still exists at this point, as child widgets are destroyed after this body has run.
ANCOVADlg::~ANCOVADlg()
{
    ui.ConditionAssignmentTblWdg->setItemDelegate(nullptr);
    delete conditionDelegate;
}

// ---- Pages ----

bool ANCOVADlg::hasPage(QWidget* page) const { return ui.ANCOVATabWidget->indexOf(page) >= 0; }

// Does nothing for a page that is already in place. The position is capped at the number of tabs:
// asking for 3 while one tab is open puts the page at 1. The final tab order therefore depends on
// the order of the calls.
void ANCOVADlg::insertPage(QWidget* page, int position, const QString& text)
{
    if (!hasPage(page))
        ui.ANCOVATabWidget->insertTab(std::min(position, ui.ANCOVATabWidget->count()), page, text);
}

// removeTab takes the page out without deleting the widget, so insertPage can bring it back later
// with its contents.
void ANCOVADlg::removePage(QWidget* page)
{
    const int at = ui.ANCOVATabWidget->indexOf(page);
    if (at >= 0)
        ui.ANCOVATabWidget->removeTab(at);
}

void ANCOVADlg::pageChanged()
{
    // Inserting and removing tabs during set-up can change the current tab as well. Until the
    // state is complete, such a change must neither read nor fill a table.
    if (!designDataReady)
        return;
    QWidget* now = ui.ANCOVATabWidget->currentWidget();
    // The sub-table in view goes first because its edits reach the full table only through this
    // call. Without it, the three copies below would read the older full-table cells and the edit
    // would be lost. Tables that no longer match the design are not read at all.
    if (previousPage == ui.TablePage && tableInitialized) {
        saveCurrentSubTableToSubMatrixAndFullTable();
        copyTableToDataMatrix();
        copyTableToGroupingMatrix();
        copyTableToCovariatesMatrix();
    }
    if (now == ui.DesignPage) {
        adjustSize();
    } else if (now == ui.AssignConditionsPage) {
        fillConditionAssignmentTable();
    } else if (now == ui.TablePage) {
        fillTable();
        // On the first fill after a design change the full table counts as the tab being left, so
        // the next tab change reads it and rewrites the sub-tables from the result.
        if (!tableInitialized)
            previousDesignDataPage = ui.FullTablePage;
        tableInitialized = true;
    } else if (now == ui.ContrastPage) {
        fillBetasTable();
    }
    previousPage = now;
}

// ---- Set-up ----

void ANCOVADlg::initInputOptions()
{
    // Leaves one kind of map import usable: volume maps for VTC data, surface maps for the other
    // types.
    if (dataType == FunctionalDataType::VTC)
        ui.ImportSMPsGrpBx->setEnabled(false);
    else
        ui.ImportVMPsGrpBx->setEnabled(false);
}

void ANCOVADlg::initGeneral()
{
    applyGeneralDefaults(*this);
    {
        // Blocked so that updateNrOfCovariates does not run in the middle of the reset.
        const QSignalBlocker block(ui.NrOfCovariatesSpBx);
        ui.NrOfCovariatesSpBx->setValue(0);
    }
    ui.CovariatesCmBx->clear();
    ui.CovariatesCmBx->setEnabled(false);
}

// Runs once the counts and names of an input are in the state and the factor spin boxes show them,
// since updateNrOfFactors reads the counts back from those boxes. Assignments of an earlier input
// are dropped first, and the contrast starts again at zero.
void ANCOVADlg::initDlg()
{
    assignedConditions1W.clear();
    assignedConditions2W.clear();
    assignedConditions3W.clear();
    // Comes before updateNrOfLevels because it selects a factor and puts that factor's level count
    // into the spin box, from which updateNrOfLevels then reads it.
    updateNrOfFactors();
    updateNrOfLevels();
    ui.BetasTrWdg->setAllColumnsShowFocus(true);
    ui.BetasTrWdg->setItemsExpandable(false);
    ui.BetasTrWdg->setSortingEnabled(false);
    ui.BetasTrWdg->setAlternatingRowColors(false);
    ui.BetasTrWdg->setRootIsDecorated(false);
    ui.BetasTrWdg->clear();
    updateBetaList(true);
    fillConditionAssignmentTable();
}

// Expects the state to hold the design and its values already. Both flags are set before the
// switch to the table page, so that pageChanged fills the tables and fillTable knows that the
// values were not derived from maps.
void ANCOVADlg::showTableForRegion()
{
    designDataReady = true;
    inputFromTable = true;
    ui.CancelBtn->hide();
    ui.OkBtn->setText(QStringLiteral("Close"));
    ui.OkBtn->setEnabled(true);
    ui.ComputeBtn->setEnabled(true);
    insertPage(ui.TablePage, 3, QStringLiteral("&Table"));
    ui.ANCOVATabWidget->setCurrentWidget(ui.TablePage);
}

// Each check that can refuse the design comes before the GLM is discarded, so a refused design
// leaves the document as it was. tablesReadable also brings the typed cells into the matrices,
// which is why it comes ahead of the design check.
void ANCOVADlg::clickedOk()
{
    // In table mode this button reads "Close" and there is no map-wise analysis to start, so the
    // dialog ends as rejected.
    if (inputFromTable) {
        reject();
        return;
    }
    if (!tablesReadable())
        return;
    if (designCodeFor(nrOfWithinFactors, nrOfBetweenFactors, nrOfCovariates) == kAncovaNoDesign) {
        showInfoMessageBox(QStringLiteral("ERROR - No map-wise analysis serves %1 within factors, %2 between factors "
                                          "and %3 covariates.")
                               .arg(nrOfWithinFactors)
                               .arg(nrOfBetweenFactors)
                               .arg(nrOfCovariates));
        return;
    }
    if (!doc)
        return;
    const bool mapInput = inputFromCMP || inputFromSMP;
    if (mapInput) {
        // The subjects' maps replace the GLM now that the design is accepted.
        if (discardGLMOnAccept) {
            // The beta plot is deleted and pending events are run before the GLM is removed, so
            // that no plot outlives the GLM.
            if (auto* view = qobject_cast<CerebrixZnView*>(doc->View.data()); view && view->betaPlot) {
                delete view->betaPlot.data();
                processPendingEvents();
            }
            doc->removeGLM(true, true);
        }
        if (discardAlignmentOnAccept && mesh)
            if (const GLMSurfaceAccess* s = glmSurfaceAccess(); s && s->discardAlignment)
                s->discardAlignment(mesh);
        // Cleared so that the discards happen once for an accepted input.
        discardGLMOnAccept = discardAlignmentOnAccept = false;
    }
    CerebrixZn* main = cxznMainWnd();
    // The automatic beta plot is for GLM input only, since maps take the place of the GLM.
    if (!mapInput && main && main->autoOpenVoxelBetaPlot &&
        (dataType == FunctionalDataType::FMR || dataType == FunctionalDataType::VTC))
        if (auto* view = qobject_cast<CerebrixZnView*>(doc->View.data()))
            view->createBetaPlotDlg(true);
    // 1 stands for the GLM, 2 for volume maps and 3 for surface maps. The input routes keep the
    // two map flags exclusive, so the order of the tests does not matter.
    doc->ancovaInputSource = inputFromCMP ? 2 : (inputFromSMP ? 3 : 1);
    contrastName = ui.ContrastNameEd->text();
    doc->ancovaTestName = contrastName;
    // Without factors but with a covariate the test is a correlation, and the document's test name
    // says so. A contrast named A becomes: Correlation of contrast "A" with covariate.
    // contrastName itself keeps the plain text from the field.
    if (nrOfWithinFactors == 0 && nrOfBetweenFactors == 0 && nrOfCovariates > 0)
        doc->ancovaTestName = QStringLiteral("Correlation of contrast \"%1\" with covariate").arg(contrastName);
    accept();
}

void ANCOVADlg::clickedCancel() { reject(); }

void ANCOVADlg::clickedBrowseAVAFolder()
{
    // The chooser starts in the GLM file's folder, so with an empty GLM field it is not opened.
    const QString glm = ui.MultiSubjectGLMFileEd->text();
    if (glm.isEmpty())
        return;
    const QString folder = chooseExistingDirectory(this, QStringLiteral("Select directory for resulting AVA file"),
                                                   getPathFromFullFileName(glm));
    if (folder.isEmpty())
        return;
    ui.AVAFolderEd->setText(folder);
    // Changes the working directory of the whole process, so relative paths used elsewhere resolve
    // against the chosen folder from here on.
    QDir::setCurrent(folder);
}

// ---- Factors and levels ----

void ANCOVADlg::updateNrOfFactors()
{
    // The Compute button is enabled by the table routes and disabled by the map-wise ones, so its
    // state serves here as the mark of table mode. Map-wise input gets at most one between factor.
    if (!ui.ComputeBtn->isEnabled() && ui.NrOfBetweenFactorsSpBx->value() > 1) {
        showInfoMessageBox(QStringLiteral("INFO - Only one between factor is possible at present."));
        const QSignalBlocker block(ui.NrOfBetweenFactorsSpBx);
        ui.NrOfBetweenFactorsSpBx->setValue(1);
        return;
    }
    nrOfWithinFactors = ui.NrOfWithinFactorsSpBx->value();
    nrOfBetweenFactors = ui.NrOfBetweenFactorsSpBx->value();
    // Input with a single value per subject has no repeated measures, so a requested within factor
    // goes back to 0 and the spin box is corrected below.
    if (nrOfWithinFactors >= 1 && !withinFactorsAllowed)
        nrOfWithinFactors = 0;
    {
        // This method is itself the handler of both spin boxes; unblocked, writing a corrected
        // value back would call it again.
        const QSignalBlocker a(ui.NrOfWithinFactorsSpBx), b(ui.NrOfBetweenFactorsSpBx);
        ui.NrOfWithinFactorsSpBx->setValue(nrOfWithinFactors);
        ui.NrOfBetweenFactorsSpBx->setValue(nrOfBetweenFactors);
    }
    checkWidgetsStateAfterFactorChange();
}

void ANCOVADlg::checkWidgetsStateAfterFactorChange()
{
    const int W = nrOfWithinFactors, B = nrOfBetweenFactors;
    // Places the new page right behind the Design page: at 2 when the Input page comes first, at 1
    // when it is absent.
    const int insertAt = hasPage(ui.InputPage) ? 2 : 1;
    const bool factors = W > 0 || B > 0;
    if (factors) {
        for (QWidget* w : {static_cast<QWidget*>(ui.FactorsLsWdg), static_cast<QWidget*>(ui.FactorNameEd),
                           static_cast<QWidget*>(ui.NrOfLevelsSpBx), static_cast<QWidget*>(ui.LevelsLsWdg),
                           static_cast<QWidget*>(ui.LevelNameEd)})
            w->setEnabled(true);
        ui.FixedOrRandomCmBx->setEnabled(false);
    }
    ensureTwoLevelNames(*this, true, false);
    const AncovaPages pages = designPagesFor(W, B, int(conditionNames.size()));
    if (!pages.contrast)
        removePage(ui.ContrastPage);
    if (!pages.assign)
        removePage(ui.AssignConditionsPage);
    else
        insertPage(ui.AssignConditionsPage, insertAt, QStringLiteral("&Assign Conditions"));
    // Comes after the block that enables the factor widgets, so a design with a contrast page ends
    // with them disabled whatever its factor counts are.
    if (pages.contrast) {
        insertPage(ui.ContrastPage, insertAt, QStringLiteral("&Contrast"));
        ui.FactorsLsWdg->clear();
        ui.LevelsLsWdg->clear();
        ui.FactorsLsWdg->setEnabled(false);
        ui.LevelsLsWdg->setEnabled(false);
        {
            const QSignalBlocker a(ui.FactorNameEd), b(ui.LevelNameEd);
            ui.FactorNameEd->clear();
            ui.LevelNameEd->clear();
        }
        ui.FactorNameEd->setEnabled(false);
        ui.LevelNameEd->setEnabled(false);
        ui.FixedOrRandomCmBx->setEnabled(false);
        ui.NrOfLevelsSpBx->setEnabled(false);
    }
    ensureTwoLevelNames(*this, false, true);
    // The factor counts decide the table's columns, so the present cells must not be read back
    // into the state until fillTable has laid them out again.
    tableInitialized = false;
    fillFactorListBox();
    if (factors)
        ui.FactorsLsWdg->setCurrentRow(0);
    // Called directly as well, because the list emits no selection signal when it is empty or when
    // row 0 was already selected under the blocker in fillFactorListBox.
    slotSelectedFactor();
}

void ANCOVADlg::fillFactorListBox()
{
    // Clearing the list and restoring the row would otherwise run slotSelectedFactor on a
    // half-filled list and change currentFactor.
    const QSignalBlocker block(ui.FactorsLsWdg);
    const int row = ui.FactorsLsWdg->currentRow();
    ui.FactorsLsWdg->clear();
    ui.FactorsLsWdg->addItems(factorListTexts(*this));
    if (row >= 0 && row < ui.FactorsLsWdg->count())
        ui.FactorsLsWdg->setCurrentRow(row);
    // clear() has deleted the items, so a remembered pointer to one of them must go as well.
    renamedFactorItem = nullptr;
}

// Sets currentFactor, which the level and name methods work on. It is 0 when the list is empty,
// and they test for that before touching names. The name field is filled with signals blocked,
// since updateFactorName would rebuild the list during its own selection change.
void ANCOVADlg::slotSelectedFactor()
{
    if (ui.FactorsLsWdg->count() == 0) {
        currentFactor = 0;
        return;
    }
    currentFactor = getCurrentFactorFromFactorListIndex(ui.FactorsLsWdg->currentRow());
    if (const QString* name = factorNameOf(*this, currentFactor)) {
        const QSignalBlocker block(ui.FactorNameEd);
        ui.FactorNameEd->setText(*name);
    }
    setLevelsForFactor();
}

void ANCOVADlg::setLevelsForFactor()
{
    if (currentFactor < 1)
        return;
    // When the value differs, this runs updateNrOfLevels, which stores the count for
    // currentFactor. currentFactor must therefore already be the newly selected factor, or the old
    // one would be given the new one's level count. When the value is the same no signal comes, so
    // the list is filled explicitly below.
    ui.NrOfLevelsSpBx->setValue(factorCount(*this, currentFactor));
    fillLevelListBox();
    ui.LevelsLsWdg->setCurrentRow(0);
    const QStringList* names = factorLevelNamesOf(*this, currentFactor);
    // This field is not blocked, so updateLevelName may run and write the text into the selected
    // row. Row 0 is selected just before, so the first level's name goes back to the first level.
    ui.LevelNameEd->setText(names ? names->value(0) : QString());
}

void ANCOVADlg::fillLevelListBox()
{
    const QSignalBlocker block(ui.LevelsLsWdg);
    const int row = ui.LevelsLsWdg->currentRow();
    ui.LevelsLsWdg->clear();
    ui.LevelsLsWdg->addItems(levelListTexts(*this, currentFactor));
    if (row >= 0 && row < ui.LevelsLsWdg->count())
        ui.LevelsLsWdg->setCurrentRow(row);
    // The remembered item was deleted by clear() with the others.
    renamedLevelItem = nullptr;
}

void ANCOVADlg::slotSelectedLevel()
{
    const int r = ui.LevelsLsWdg->currentRow();
    const QStringList* names = factorLevelNamesOf(*this, currentFactor);
    if (ui.LevelsLsWdg->count() == 0 || r < 0 || !names || names->size() <= r)
        return;
    // Showing a name must not run updateLevelName, which would rebuild the list during a selection
    // change.
    const QSignalBlocker block(ui.LevelNameEd);
    ui.LevelNameEd->setText(names->at(r));
}

void ANCOVADlg::updateNrOfLevels()
{
    setLevelCount(*this, currentFactor, ui.NrOfLevelsSpBx->value());
    tableInitialized = false;
    fillLevelListBox();
    if (ui.LevelsLsWdg->count() > 0) {
        const QSignalBlocker block(ui.LevelsLsWdg);
        // Selects the last level, which is the one a step up has just added. The signal is
        // blocked, so slotSelectedLevel below has to bring its name into the field.
        ui.LevelsLsWdg->setCurrentRow(ui.LevelsLsWdg->count() - 1);
    }
    slotSelectedLevel();
}

// The state changes first, and a refused removal returns before a widget is touched. The spin box
// is then set silently, since updateNrOfLevels reads the count from it and would otherwise run
// before the row is gone.
void ANCOVADlg::removeLevel(int row)
{
    if (!removeLevelAt(*this, currentFactor, row))
        return;
    {
        const QSignalBlocker block(ui.NrOfLevelsSpBx);
        ui.NrOfLevelsSpBx->setValue(factorCount(*this, currentFactor));
    }
    const QSignalBlocker block(ui.LevelsLsWdg);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete ui.LevelsLsWdg->takeItem(row);
    updateNrOfLevels();
}

void ANCOVADlg::removeFactor(int row)
{
    if (!removeFactorAt(*this, row))
        return;
    {
        // Both boxes must show the reduced counts before updateNrOfFactors runs at the end,
        // because it takes the counts from them; with the old values it would bring the removed
        // factor back.
        const QSignalBlocker a(ui.NrOfWithinFactorsSpBx), b(ui.NrOfBetweenFactorsSpBx);
        ui.NrOfWithinFactorsSpBx->setValue(nrOfWithinFactors);
        ui.NrOfBetweenFactorsSpBx->setValue(nrOfBetweenFactors);
    }
    {
        const QSignalBlocker block(ui.FactorsLsWdg);
        delete ui.FactorsLsWdg->takeItem(row);
    }
    updateNrOfFactors();
}

void ANCOVADlg::updateFactorName()
{
    if (QString* name = factorNameOf(*this, currentFactor)) {
        *name = ui.FactorNameEd->text();
        fillFactorListBox();
    }
}

void ANCOVADlg::updateLevelName()
{
    const int r = ui.LevelsLsWdg->currentRow();
    QStringList* names = factorLevelNamesOf(*this, currentFactor);
    if (currentFactor < 1 || r < 0 || !names)
        return;
    // Fills the gap with default names up to the selected row. With one stored name and row 2
    // selected, "Level 2" and "Level 3" are added, and the typed text then replaces "Level 3".
    while (names->size() <= r)
        names->append(QStringLiteral("Level %1").arg(names->size() + 1));
    (*names)[r] = ui.LevelNameEd->text();
    fillLevelListBox();
}

void ANCOVADlg::slotDoubleClickedItemInFactorList(QListWidgetItem* item)
{
    if (!item || currentFactor < 1)
        return;
    // Remembered before the editor opens, so that the itemChanged handler can tell this rename
    // from other item changes.
    renamedFactorItem = item;
    openNameEditor(ui.FactorsLsWdg, item);
}

// Takes the text over but leaves the list alone, since the editor is still open on the item;
// slotChangedFactorName refills it once the editor has closed. An empty text is not stored, so the
// former name comes back with that refill.
void ANCOVADlg::slotChangedFactorNameHelp(QListWidgetItem* item)
{
    // The open editor committed its text.
    if (item && item == renamedFactorItem && currentFactor > 0)
        if (QString* name = factorNameOf(*this, currentFactor); name && !item->text().isEmpty())
            *name = item->text();
}

void ANCOVADlg::slotChangedFactorName()
{
    // A null pointer means that the list was rebuilt after the editor opened, and then nothing is
    // left to restore.
    if (!renamedFactorItem)
        return;
    renamedFactorItem = nullptr;
    fillFactorListBox();
    if (const QString* name = factorNameOf(*this, currentFactor)) {
        const QSignalBlocker block(ui.FactorNameEd);
        ui.FactorNameEd->setText(*name);
    }
}

void ANCOVADlg::slotDoubleClickedItemInLevelsList(QListWidgetItem* item)
{
    if (!item || currentFactor < 1)
        return;
    renamedLevelItem = item;
    openNameEditor(ui.LevelsLsWdg, item);
}

// The item's row in the list is also its index in the factor's level names. A row without a stored
// name, or an empty text, changes nothing.
void ANCOVADlg::slotChangedLevelNameHelp(QListWidgetItem* item)
{
    if (!item || item != renamedLevelItem || currentFactor < 1)
        return;
    const int row = ui.LevelsLsWdg->row(item);
    QStringList* names = factorLevelNamesOf(*this, currentFactor);
    if (names && row >= 0 && row < names->size() && !item->text().isEmpty())
        (*names)[row] = item->text();
}

void ANCOVADlg::slotChangedLevelName()
{
    if (!renamedLevelItem)
        return;
    renamedLevelItem = nullptr;
    fillLevelListBox();
    slotSelectedLevel();
}

bool ANCOVADlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only notes the position and lets the press go on to the tree. itemClicked carries no
    // coordinates, so clickedBetasList relies on the x value kept here.
    if (watched == ui.BetasTrWdg->viewport() && event->type() == QEvent::MouseButtonPress)
        lastBetaClickX = int(static_cast<QMouseEvent*>(event)->position().x());
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both keys remove the current factor or level. Returning true keeps the key from the
        // list; without a current row the event goes on to the base class.
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            if (watched == ui.FactorsLsWdg && ui.FactorsLsWdg->currentRow() >= 0) {
                removeFactor(ui.FactorsLsWdg->currentRow());
                return true;
            }
            if (watched == ui.LevelsLsWdg && ui.LevelsLsWdg->currentRow() >= 0) {
                removeLevel(ui.LevelsLsWdg->currentRow());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Covariates ----

void ANCOVADlg::updateNrOfCovariates()
{
    const int n = ui.NrOfCovariatesSpBx->value();
    if (n > 0)
        ui.NrOfWithinFactorsSpBx->setValue(0);   // covariates go with designs without within factors
    // Ends only when the state's count equals the spin box's, so each stepCovariateCount call has
    // to move the count towards it.
    while (nrOfCovariates != ui.NrOfCovariatesSpBx->value())
        stepCovariateCount(*this, ui.NrOfCovariatesSpBx->value());
    const bool any = nrOfCovariates > 0;
    ui.CovariatesCmBx->setEnabled(any);
    ui.CovariateNameEd->setEnabled(any);
    if (!any) {
        const QSignalBlocker block(ui.CovariateNameEd);
        ui.CovariateNameEd->clear();
    }
    tableInitialized = false;
    fillCovariaesCmBx();
    if (any)
        ui.CovariatesCmBx->setCurrentIndex(0);
    // QComboBox emits activated for the user's choices and not for setCurrentIndex, so the name
    // field has to be filled by a direct call.
    selectedCovariate();
}

void ANCOVADlg::fillCovariaesCmBx()
{
    ui.CovariatesCmBx->clear();
    for (int k = 1; k <= nrOfCovariates; ++k)
        ui.CovariatesCmBx->addItem(QStringLiteral("Covariate %1").arg(k));
}

void ANCOVADlg::selectedCovariate()
{
    const int i = ui.CovariatesCmBx->currentIndex();
    if (i >= 0 && i < nrOfCovariates) {
        const QSignalBlocker block(ui.CovariateNameEd);
        ui.CovariateNameEd->setText(covariateNames.value(i));
    }
    ui.CovariatesCmBx->setEnabled(nrOfCovariates >= 1);
    ui.CovariateNameEd->setEnabled(nrOfCovariates >= 1);
}

// The combo box lists the covariates by number, so a new name needs no refill there.
void ANCOVADlg::updateCovariateName()
{
    const int i = ui.CovariatesCmBx->currentIndex();
    if (i >= 0 && i < covariateNames.size())
        covariateNames[i] = ui.CovariateNameEd->text();
}

// ---- Cell assignment ----

void ANCOVADlg::fillConditionAssignmentTable()
{
    if (!designDataReady)
        return;
    // The table exists for designs with a within factor or with exactly one between factor; for
    // others it stays as it is.
    if (nrOfWithinFactors == 0 && nrOfBetweenFactors != 1)
        return;
    const AncovaAssignmentTable t = layOutAssignment(*this);
    QTableWidget* table = ui.ConditionAssignmentTblWdg;
    // setItem emits cellChanged, and unblocked each cell written here would be taken as an
    // assignment by the user while the table is half built.
    const QSignalBlocker block(table);
    table->clear();
    table->setRowCount(t.rows);
    table->setColumnCount(t.columns);
    table->setVerticalHeaderLabels(t.rowHeaders);
    table->setHorizontalHeaderLabels(t.columnHeaders);
    // The cell texts are stored row by row: with 3 columns, row 1 and column 2 read entry 5. An
    // entry past the end of the list gives an empty cell.
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.columns; ++c)
            table->setItem(r, c, new QTableWidgetItem(t.cells.value(r * t.columns + c)));
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
}

void ANCOVADlg::changedAssignedConditionInCell(int row, int col)
{
    assignConditionInCell(*this, row, col, cellText(ui.ConditionAssignmentTblWdg, row, col));
}

// The :: in the first call picks the free function that works on the state; the bare name would
// find this method and call it without end. The table is laid out again afterwards to show the new
// assignment.
void ANCOVADlg::autoAssignConditions()
{
    ::autoAssignConditions(*this);
    if (nrOfWithinFactors > 0 && !conditionNames.isEmpty())
        fillConditionAssignmentTable();
    ui.ConditionAssignmentTblWdg->resizeColumnsToContents();
}

// The delegate takes the condition names as they are now, so this has to run again after
// conditionNames changes. The new delegate is on the table before the old one is deleted, so the
// table does not refer to a deleted delegate.
void ANCOVADlg::installConditionDelegate()
{
    auto* delegate = new ConditionComboDelegate;
    delegate->conditionNames = conditionNames;
    ui.ConditionAssignmentTblWdg->setItemDelegate(delegate);
    delete conditionDelegate;
    conditionDelegate = delegate;
}

// ---- Contrast ----

void ANCOVADlg::updateBetaList(bool ResetContrast)
{
    if (nrOfConditions < 1)
        return;
    ui.BetasTrWdg->clear();
    for (int b = 0; b < nrOfConditions; ++b) {
        auto* item = new QTreeWidgetItem(ui.BetasTrWdg);
        item->setText(0, QStringLiteral(" %1").arg(b + 1));
        item->setIcon(0, zeroIcon);
        item->setData(0, Qt::UserRole, 0);
        item->setText(1, b < levelNames[0].size() ? levelNames[0][b] : QStringLiteral("Beta %1").arg(b + 1));
    }
    // The weights survive a rebuild while their number still fits and no reset is asked for.
    // fillBetasTable relies on this, so a visit to the contrast page keeps the contrast.
    if (contrastWeights.size() != nrOfConditions || ResetContrast)
        contrastWeights.fill(0, nrOfConditions);
    showContrast();
}

void ANCOVADlg::showContrast()
{
    // Weights and list rows are matched by position, so nothing is shown while their numbers
    // differ.
    if (contrastWeights.size() != ui.BetasTrWdg->topLevelItemCount())
        return;
    for (int b = 0; b < contrastWeights.size(); ++b) {
        QTreeWidgetItem* item = ui.BetasTrWdg->topLevelItem(b);
        const int w = contrastWeights[b];
        item->setIcon(0, w > 0 ? plusIcon : (w < 0 ? minusIcon : zeroIcon));
        // The role keeps the sign as a code that clickedBetasList passes to nextContrastWeight: 0
        // for zero, 1 for positive, 2 for negative. A weight of -3 gets the minus icon and code 2,
        // while the weight itself stays in contrastWeights.
        item->setData(0, Qt::UserRole, w > 0 ? 1 : (w < 0 ? 2 : 0));
    }
}

// Moves the clicked condition on to its next weight. The x position comes from the press that
// eventFilter recorded, where 0 to 15 counts and 16 does not. A click that leaves the item
// unselected changes nothing either.
void ANCOVADlg::clickedBetasList(QTreeWidgetItem* ClickedItem, int /*column*/)
{
    if (!ClickedItem || contrastWeights.size() != ui.BetasTrWdg->topLevelItemCount())
        return;
    const int b = ui.BetasTrWdg->indexOfTopLevelItem(ClickedItem);
    // Only the icon band at the list's left edge changes the weight.
    if (b < 0 || !ClickedItem->isSelected() || lastBetaClickX < 0 || lastBetaClickX > 15)
        return;
    const AncovaContrastStep step = nextContrastWeight(ClickedItem->data(0, Qt::UserRole).toInt());
    contrastWeights[b] = step.weight;
    showContrast();
    showConrastName();
}

// Replaces whatever the field holds, a typed name included, so each change of a weight derives the
// name anew.
void ANCOVADlg::showConrastName() { ui.ContrastNameEd->setText(contrastNameFor(levelNames[0], contrastWeights)); }

void ANCOVADlg::fillBetasTable()
{
    QTableWidget* table = ui.BetaTblWdg;
    const int n = nrOfSubjects, V = nrOfConditions;
    table->setRowCount(n);
    table->setColumnCount(V + 1);
    adjustSize();
    const QStringList names = tableSubjectNames(*this);
    for (int b = 0; b < V && b < levelNames[0].size(); ++b)
        setHeaders(table, QStringList(QStringLiteral("Subjects")) + levelNames[0].mid(0, b + 1));
    // A matrix of another size was laid out for other subjects or conditions, so it is replaced by
    // zeros instead of being read with the wrong row width.
    if (originalMatrix.size() != qsizetype(n) * V)
        originalMatrix.fill(0.0f, qsizetype(n) * V);
    for (int s = 0; s < n; ++s) {
        setCellText(table, s, 0, names.value(s));
        // Values lie subject by subject: with 4 conditions, subject 2 and condition 1 (both from
        // 0) are entry 9 and appear in column 2, since column 0 holds the names.
        for (int b = 0; b < V; ++b)
            setCellText(table, s, b + 1, tableValueText(originalMatrix[qsizetype(s) * V + b]));
    }
    table->resizeColumnsToContents();
    updateBetaList(false);
}

// ---- Tables ----

void ANCOVADlg::writeCell(QTableWidget* table, int row, int column, Kind kind, qsizetype index, const QString& text)
{
    // A cell whose last text could not be read shows that text again instead of the matrix value,
    // so the user finds what has to be corrected. The key is the index in the matrix of its kind,
    // so the full table and the sub-table share one mark.
    const QHash<qsizetype, QString>& marks =
        kind == Kind::Data ? badData : (kind == Kind::Groups ? badGroups : badCovariates);
    const auto it = marks.constFind(index);
    setCellText(table, row, column, it != marks.constEnd() ? it.value() : text);
}

// Serves Data and Covariates only; Groups go through readGroup, as the choice of marks here has no
// case for them. A readable text removes an earlier mark, and an unreadable one is kept as typed
// for writeCell and tablesReadable.
float ANCOVADlg::readValue(QTableWidget* table, int row, int column, Kind kind, qsizetype index)
{
    QHash<qsizetype, QString>& marks = kind == Kind::Data ? badData : badCovariates;
    const QString text = cellText(table, row, column);
    float v = 0.0f;
    if (parseTableValue(text, v))
        marks.remove(index);
    else
        marks.insert(index, text);
    return v;
}

// The counterpart of readValue for whole group numbers, with marks of its own.
int ANCOVADlg::readGroup(QTableWidget* table, int row, int column, qsizetype index)
{
    const QString text = cellText(table, row, column);
    int v = 0;
    if (parseTableGroup(text, v))
        badGroups.remove(index);
    else
        badGroups.insert(index, text);
    return v;
}

// Lays the four tables out for the present design and fills them from the matrices. Sizes come
// before cells, because setCellText drops anything outside the table.
void ANCOVADlg::fillTable()
{
    const bool groups = nrOfBetweenFactors > 0, covariates = nrOfCovariates > 0;
    ui.LoadGroupAssignmentBtn->setEnabled(groups);
    ui.SaveGroupAssignmentBtn->setEnabled(groups);
    ui.LoadCovariatesBtn->setEnabled(covariates);
    ui.SaveCovariatesBtn->setEnabled(covariates);
    const AncovaTableLayout t = tableLayoutFor(*this);
    // Marks of unreadable cells hold while the table keeps its shape.
    const int shape = t.fullColumns * 1000003 + t.rows;
    if (shape != laidOutColumns) {
        badData.clear();
        badGroups.clear();
        badCovariates.clear();
        laidOutColumns = shape;
    }
    const struct {
        QTableWidget* table;
        int columns;
        const QStringList& headers;
    } tables[] = {{ui.ANCOVATblWdg, t.fullColumns, t.fullHeaders},
                  {ui.ANCOVAMeasurementsTblWdg, t.measurementColumns, t.measurementHeaders},
                  {ui.ANCOVAGroupingTblWdg, t.groupColumns, t.groupHeaders},
                  {ui.ANCOVACovariatesTblWdg, t.covariateColumns, t.covariateHeaders}};
    for (const auto& x : tables) {
        x.table->setRowCount(t.rows);
        x.table->setColumnCount(x.columns);
    }
    adjustSize();
    copySubjectNamesToTable();
    if (updateContrastValues(*this))
        for (int s = 0; s < nrOfSubjects; ++s)
            setCellText(ui.ANCOVATblWdg, s, 1, tableValueText(contrastValues[s]));
    // A typed table without conditions holds the values itself; only input values feed the cells.
    if (!(inputFromTable && conditionNames.isEmpty()))
        updateDependentDataFromAssignedConditions(*this);
    copyDependentDataMatrixToTable();
    copyGroupingMatrixToTable();
    copyCovariatesMatrixToTable();
    for (const auto& x : tables)
        setHeaders(x.table, x.headers);
    ui.ANCOVATypeEd->setText(designTypeText(nrOfWithinFactors, nrOfBetweenFactors, nrOfCovariates));
}

// Names are generated only when their number does not match the subjects, so names from an input
// are kept. tableSubjectNames has to return one entry per subject, since the loop indexes without
// a check.
void ANCOVADlg::copySubjectNamesToTable()
{
    if (subjectNames.size() != nrOfSubjects)
        subjectNames = tableSubjectNames(*this);
    for (QTableWidget* table :
         {ui.ANCOVATblWdg, ui.ANCOVAMeasurementsTblWdg, ui.ANCOVAGroupingTblWdg, ui.ANCOVACovariatesTblWdg})
        for (int s = 0; s < nrOfSubjects; ++s)
            setCellText(table, s, 0, subjectNames[s]);
}

void ANCOVADlg::copyDependentDataMatrixToTable()
{
    const int nData = getNrOfDataColumns(), n = nrOfSubjects;
    if (nData == 0)
        return;
    // Old values would land in the wrong cells if they were read with a new row width, so a matrix
    // of another size starts again from zeros.
    if (dependentDataMatrix.size() != qsizetype(n) * nData)
        dependentDataMatrix.fill(0.0f, qsizetype(n) * nData);
    // Map-wise input: the values are computed per voxel later.
    const bool values = ui.ComputeBtn->isEnabled();
    for (int s = 0; s < n; ++s)
        for (int c = 0; c < nData; ++c) {
            // With 3 data columns, subject 2 and column 1 are entry 7 and go to table column 2,
            // behind the names in column 0. The full table and the measurements table use the same
            // columns for the data.
            const qsizetype at = qsizetype(s) * nData + c;
            const QString text = values ? tableValueText(dependentDataMatrix[at]) : QStringLiteral(" ");
            writeCell(ui.ANCOVATblWdg, s, c + 1, Kind::Data, at, text);
            writeCell(ui.ANCOVAMeasurementsTblWdg, s, c + 1, Kind::Data, at, text);
        }
    ui.ANCOVATblWdg->resizeColumnsToContents();
    ui.ANCOVAMeasurementsTblWdg->resizeColumnsToContents();
}

void ANCOVADlg::copyGroupingMatrixToTable()
{
    const int B = nrOfBetweenFactors, nData = getNrOfDataColumns();
    if (B < 1)
        return;
    // Has to run before the loop, which reads one entry per subject and between factor without
    // checking the matrix size.
    assignDefaultGroups(*this);
    for (int s = 0; s < nrOfSubjects; ++s)
        for (int f = 0; f < B; ++f) {
            const qsizetype at = qsizetype(s) * B + f;
            const QString text = QString::number(groupingMatrix[at]);
            // In the full table the groups follow the data: with 3 data columns the first group
            // column is 4. In the grouping table it is column 1.
            writeCell(ui.ANCOVATblWdg, s, nData + 1 + f, Kind::Groups, at, text);
            writeCell(ui.ANCOVAGroupingTblWdg, s, f + 1, Kind::Groups, at, text);
        }
    ui.ANCOVATblWdg->resizeColumnsToContents();
    ui.ANCOVAGroupingTblWdg->resizeColumnsToContents();
}

void ANCOVADlg::copyCovariatesMatrixToTable()
{
    const int C = nrOfCovariates, n = nrOfSubjects;
    if (C < 1)
        return;
    if (covariatesMatrix.size() != qsizetype(n) * C)
        covariatesMatrix.fill(0.0f, qsizetype(n) * C);
    // The covariates come last, behind names, data and groups: 3 data columns and 1 between factor
    // put the first one at column 5.
    const int first = getNrOfDataColumns() + nrOfBetweenFactors + 1;
    for (int s = 0; s < n; ++s)
        for (int k = 0; k < C; ++k) {
            const qsizetype at = qsizetype(s) * C + k;
            const QString text = tableValueText(covariatesMatrix[at]);
            writeCell(ui.ANCOVATblWdg, s, first + k, Kind::Covariates, at, text);
            writeCell(ui.ANCOVACovariatesTblWdg, s, k + 1, Kind::Covariates, at, text);
        }
    ui.ANCOVATblWdg->resizeColumnsToContents();
    ui.ANCOVACovariatesTblWdg->resizeColumnsToContents();
}

// The way back from cells to matrix for all three kinds, with the same row-by-row index that the
// copies to the tables use. A width of 0 empties the matrix. Unreadable cells are marked by the
// two read methods, so the loop goes on past them.
void ANCOVADlg::readTable(QTableWidget* table, Kind kind, int width, int firstColumn)
{
    const int n = nrOfSubjects;
    if (kind == Kind::Groups)
        groupingMatrix.resize(qsizetype(n) * width, 0);
    // For groups this refers to the covariates matrix, but the tests of the kind below keep it
    // from being touched.
    QVector<float>& values = kind == Kind::Data ? dependentDataMatrix : covariatesMatrix;
    if (kind != Kind::Groups)
        values.resize(qsizetype(n) * width, 0.0f);
    for (int s = 0; s < n; ++s)
        for (int k = 0; k < width; ++k) {
            const qsizetype at = qsizetype(s) * width + k;
            if (kind == Kind::Groups)
                groupingMatrix[at] = readGroup(table, s, firstColumn + k, at);
            else
                values[at] = readValue(table, s, firstColumn + k, kind, at);
        }
}

void ANCOVADlg::copyTableToDataMatrix() { readTable(ui.ANCOVATblWdg, Kind::Data, getNrOfDataColumns(), 1); }

void ANCOVADlg::copyMeasurementsTableToDataMatrix()
{
    // Leaves the matrix alone when there are no data columns, whereas the copy from the full table
    // would empty it.
    if (getNrOfDataColumns() > 0)
        readTable(ui.ANCOVAMeasurementsTblWdg, Kind::Data, getNrOfDataColumns(), 1);
}

void ANCOVADlg::copyTableToGroupingMatrix()
{
    readTable(ui.ANCOVATblWdg, Kind::Groups, nrOfBetweenFactors, getNrOfDataColumns() + 1);
}

void ANCOVADlg::copyGroupingTableToGroupingMatrix()
{
    if (nrOfBetweenFactors > 0)
        readTable(ui.ANCOVAGroupingTblWdg, Kind::Groups, nrOfBetweenFactors, 1);
}

void ANCOVADlg::copyTableToCovariatesMatrix()
{
    // Counts the first covariate column from the right end: 6 columns with 1 covariate give column
    // 5. The table must therefore still be laid out for the present number of covariates.
    readTable(ui.ANCOVATblWdg, Kind::Covariates, nrOfCovariates, ui.ANCOVATblWdg->columnCount() - nrOfCovariates);
}

void ANCOVADlg::copyCovariatesTableToCovariatesMatrix()
{
    if (nrOfCovariates > 0)
        readTable(ui.ANCOVACovariatesTblWdg, Kind::Covariates, nrOfCovariates, 1);
}

// Takes over edits in the tab that is still in view; newDesignDataPage has done the same for tabs
// left earlier. The matrix is then written back, which brings the full table up to date as well.
void ANCOVADlg::saveCurrentSubTableToSubMatrixAndFullTable()
{
    QWidget* current = ui.DesignDataTabWdg->currentWidget();
    // Measurement cells are taken over for a typed table only; with map-wise input they show
    // blanks instead of values.
    if (current == ui.DependentVarsPage && inputFromTable) {
        copyMeasurementsTableToDataMatrix();
        copyDependentDataMatrixToTable();
    } else if (current == ui.GroupingPage) {
        copyGroupingTableToGroupingMatrix();
        copyGroupingMatrixToTable();
    } else if (current == ui.CovariatesPage) {
        copyCovariatesTableToCovariatesMatrix();
        copyCovariatesMatrixToTable();
    }
}

// Reads the tab just left into its matrix and writes the matrix to both tables that show it, so
// the tab now opened has the latest cells. The signal names just the new tab, so the one left is
// remembered in previousDesignDataPage.
void ANCOVADlg::newDesignDataPage()
{
    if (!designDataReady)
        return;
    QWidget* left = previousDesignDataPage;
    if (left == ui.DependentVarsPage) {
        copyMeasurementsTableToDataMatrix();
        copyDependentDataMatrixToTable();
    } else if (left == ui.GroupingPage) {
        copyGroupingTableToGroupingMatrix();
        copyGroupingMatrixToTable();
    } else if (left == ui.CovariatesPage) {
        copyCovariatesTableToCovariatesMatrix();
        copyCovariatesMatrixToTable();
    } else if (left == ui.FullTablePage && tableInitialized) {
        copyTableToDataMatrix();
        copyTableToGroupingMatrix();
        copyTableToCovariatesMatrix();
        copyDependentDataMatrixToTable();
        copyGroupingMatrixToTable();
        copyCovariatesMatrixToTable();
    }
    previousDesignDataPage = ui.DesignDataTabWdg->currentWidget();
}

// Brings the typed cells into the matrices and tells whether each of them could be read; OK and
// Compute both stop when it returns false.
bool ANCOVADlg::tablesReadable()
{
    // After a design change the tables are first laid out again. Otherwise the open sub-table is
    // saved, because the full table read next does not have its edits yet.
    if (!tableInitialized)
        fillTable();
    else
        saveCurrentSubTableToSubMatrixAndFullTable();
    copyTableToDataMatrix();
    copyTableToGroupingMatrix();
    copyTableToCovariatesMatrix();
    const int nData = getNrOfDataColumns(), B = nrOfBetweenFactors, C = nrOfCovariates;
    QVector<AncovaBadCell> cells;
    // Turns a matrix index back into a place in the full table: with width 3 and first column 1,
    // index 7 is row 2, column 2. The test of the width avoids a division by zero for a kind that
    // the design lacks.
    const auto collect = [&](const QHash<qsizetype, QString>& marks, int width, int firstColumn) {
        for (auto it = marks.constBegin(); it != marks.constEnd(); ++it)
            if (width > 0)
                cells.append({int(it.key() / width), firstColumn + int(it.key() % width), it.value()});
    };
    collect(badData, nData, 1);
    collect(badGroups, B, nData + 1);
    collect(badCovariates, C, nData + B + 1);
    if (cells.isEmpty())
        return true;
    // A QHash has no fixed order and the three kinds are collected one after the other, so sorting
    // by row and then column lists the cells in reading order.
    std::sort(cells.begin(), cells.end(),
              [](const AncovaBadCell& a, const AncovaBadCell& b) { return std::pair(a.row, a.column) < std::pair(b.row, b.column); });
    showInfoMessageBox(badCellsMessage(*this, cells));
    return false;
}

void ANCOVADlg::changedNrOfSubjects()
{
    const int n = ui.NrOfSubjectsForANCOVATableSpBx->value();
    // An unchanged count returns here, so the table stays valid and its cells are kept.
    if (n == nrOfSubjects)
        return;
    changeNrOfSubjects(*this, n);
    tableInitialized = false;
    designDataReady = true;
}

// The computation works on the state's matrices, so tablesReadable has to run first: it stores the
// typed cells there and stops when one cannot be read.
void ANCOVADlg::computeANCOVAForTableData()
{
    if (!tablesReadable())
        return;
    ::computeANCOVAForTableData(*this, tableName, this, resultWindowCount, resultNote);
}

// ---- Inputs ----

void ANCOVADlg::refuseInput(bool removeContrastPage)
{
    // Takes away the pages and buttons through which a refused input could still be edited or
    // accepted. The callers have set designDataReady to false, so removing tabs here does not
    // start any table work.
    removePage(ui.DesignPage);
    removePage(ui.TablePage);
    removePage(ui.AssignConditionsPage);
    if (removeContrastPage)
        removePage(ui.ContrastPage);
    for (QPushButton* b : {ui.LoadDesignBtn, ui.SaveDesignBtn, ui.OkBtn, ui.BrowseAVAFolderBtn})
        b->setEnabled(false);
}

// The common end of the GLM and map routes. The caller must have set subjects, conditions, levels
// and names; this puts them into the widgets, opens the pages and enables OK. designDataReady is
// still false while tabs are inserted and switched, so pageChanged stays idle until the state is
// complete.
void ANCOVADlg::acceptInput(const QString& fileName, QLineEdit* field)
{
    initGeneral();
    // Factor numbers are shared by both kinds: 1 is the first within factor and 4 the first
    // between factor.
    currentFactor = nrOfWithinFactors > 0 ? 1 : 4;
    {
        const QSignalBlocker a(ui.NrOfWithinFactorsSpBx), b(ui.NrOfBetweenFactorsSpBx);
        ui.NrOfWithinFactorsSpBx->setValue(nrOfWithinFactors);
        ui.NrOfBetweenFactorsSpBx->setValue(nrOfBetweenFactors);
    }
    dependentDataMatrix.fill(0.0f, qsizetype(nrOfSubjects) * getNrOfDataColumns());
    originalMatrix.fill(0.0f, qsizetype(nrOfSubjects) * nrOfConditions);
    insertPage(ui.DesignPage, 1, QStringLiteral("&Design"));
    if (nrOfWithinFactors > 0)
        insertPage(ui.AssignConditionsPage, 2, QStringLiteral("&Assign Conditions"));
    insertPage(ui.TablePage, 3, QStringLiteral("&Table"));
    ui.ANCOVATabWidget->setCurrentWidget(ui.DesignPage);
    // pageChanged returned early during the switch above, so the page has to be recorded by hand.
    previousPage = ui.DesignPage;
    tableInitialized = false;
    // Needed before initDlg, because fillConditionAssignmentTable returns at once while this is
    // false.
    designDataReady = true;
    for (QPushButton* b : {ui.LoadDesignBtn, ui.SaveDesignBtn, ui.OkBtn})
        b->setEnabled(true);
    field->setText(fileName);
    ui.AVAFolderEd->setText(getPathFromFullFileName(fileName));
    // The result is named after the input, so study.glm gives study.ava.
    ui.AVAFileNameEd->setText(removeExtension(getFileNameFromFullFileName(fileName)) + QStringLiteral(".ava"));
    ui.BrowseAVAFolderBtn->setEnabled(true);
    // Has to come before initDlg: the disabled button is what tells updateNrOfFactors to limit the
    // between factors, and what later makes the table show blanks for values.
    ui.ComputeBtn->setEnabled(false);
    initDlg();
    slotSelectedFactor();
    selectedCovariate();
}

void ANCOVADlg::initFromGLM()
{
    if (!doc)
        return;
    designDataReady = false;
    ui.MultiSubjectGLMFileEd->clear();
    insertPage(ui.InputPage, 0, QStringLiteral("&Input"));
    inputFromCMP = inputFromSMP = inputFromTable = false;
    discardGLMOnAccept = discardAlignmentOnAccept = false;
    AncovaGlmNames g;
    g.hasData = !doc->glmBetaMaps.empty();
    g.separatePredictors = doc->glmSeparatePredictors;
    g.rfxLayout = doc->glmRFX;
    g.rfxSubjects = doc->glmNrOfSubjects;
    g.rfxPredictorsPerSubject = doc->glmNrOfSubjectPredictors;
    g.predictors = doc->NrOfPredictors;
    g.studies = doc->NrOfStudies;
    // The subject and confound counts are asked for in this case only; otherwise g keeps its
    // initial values for them.
    if (g.hasData && g.separatePredictors == 2 && !g.rfxLayout) {
        g.subjects = doc->getNrOfGLMSubjects();
        g.confounds = doc->getNrOfConfounds();
    }
    g.predictorNames = doc->PredictorNames;
    const AncovaInputNames in = namesFromGLM(g);
    if (!in.accepted) {
        if (!in.message.isEmpty())
            showInfoMessageBox(in.message);
        refuseInput(!in.keepContrastPage);
        return;
    }
    // Counts and names change only after the input was accepted, so a refusal above leaves those
    // of the previous design in place.
    nrOfSubjects = in.nrOfSubjects;
    nrOfBetweenFactors = 0;
    nrOfWithinFactors = 1;
    withinFactorsAllowed = true;   // betas per subject always give a within factor
    withinFactorNames[0] = QStringLiteral("Within Factor 1");
    nrOfLevels[0] = in.valuesPerSubject;
    levelNames[0] = in.conditionNames;
    conditionNames = in.conditionNames;
    nrOfConditions = in.valuesPerSubject;
    subjectNames = in.subjectNames;
    // Comes after conditionNames is set, since the delegate takes the names at this moment.
    installConditionDelegate();
    acceptInput(doc->glmFileName, ui.MultiSubjectGLMFileEd);
}

// Shared by volume and surface maps; `surface` goes on to the naming rules and picks the file
// field. Counts and names stay as they were when the maps are refused.
void ANCOVADlg::takeMapInput(const QStringList& mapNames, const QString& fileName, bool surface)
{
    const AncovaInputNames in = namesFromMaps(mapNames, surface);
    if (!in.accepted) {
        showInfoMessageBox(in.message);
        refuseInput(false);
        return;
    }
    nrOfSubjects = in.nrOfSubjects;
    nrOfBetweenFactors = 0;
    nrOfWithinFactors = 1;
    withinFactorNames[0] = QStringLiteral("Within Factor 1");
    levelNames[0].clear();
    conditionNames.clear();
    const int k = in.valuesPerSubject;
    // One value per subject leaves nothing to compare within a subject, so the design becomes one
    // between factor, the single condition names the dependent variable, and within factors are
    // barred until another input allows them. With 3 values per subject the result is one within
    // factor of 3 levels instead.
    if (k == 1) {
        nrOfWithinFactors = 0;
        nrOfLevels[0] = 0;
        nrOfBetweenFactors = 1;
        dependentVariableName = in.conditionNames.value(0);
        withinFactorsAllowed = false;
    } else {
        nrOfLevels[0] = k;
        levelNames[0] = in.conditionNames;
        conditionNames = in.conditionNames;
        installConditionDelegate();
        withinFactorsAllowed = true;
    }
    subjectNames = in.subjectNames;
    // Groups and covariates belong to the former subjects, so they do not carry over.
    groupingMatrix.clear();
    covariatesMatrix.clear();
    nrOfConditions = k;
    acceptInput(fileName, surface ? ui.SMPFileEd : ui.CMPFileEd);
}

void ANCOVADlg::initFromCMP()
{
    if (!doc)
        return;
    designDataReady = false;
    ui.MultiSubjectGLMFileEd->clear();
    insertPage(ui.InputPage, 0, QStringLiteral("&Input"));
    // The GLM goes only when the design is accepted with these maps.
    discardGLMOnAccept = true;
    discardAlignmentOnAccept = false;
    inputFromCMP = true;
    inputFromSMP = inputFromTable = false;
    ui.CMPFileEd->clear();
    QStringList names;
    // Bounded by the stated count and by the list's real size, so a count that exceeds the loaded
    // maps does not read past the end.
    for (int m = 0; m < doc->cmpNrOfMaps && m < int(doc->CMPs.size()); ++m)
        names << doc->CMPs[size_t(m)].cmpMapName;
    takeMapInput(names, doc->cmpFileName, false);
}

void ANCOVADlg::initFromSMP()
{
    if (!doc || !mesh)
        return;
    designDataReady = false;
    ui.MultiSubjectGLMFileEd->clear();
    insertPage(ui.InputPage, 0, QStringLiteral("&Input"));
    // The alignment flag is not set here: clickedBrowseSMPFile does that after this call, when the
    // maps came from a file.
    discardGLMOnAccept = true;
    inputFromSMP = true;
    inputFromCMP = inputFromTable = false;
    ui.CMPFileEd->clear();
    const GLMSurfaceAccess* s = glmSurfaceAccess();
    // Without surface access, or without a function for the names, the list stays empty and
    // namesFromMaps decides on that.
    const QStringList names = s && s->smpMapNames ? s->smpMapNames(mesh) : QStringList();
    takeMapInput(names, s && s->smpFileName ? s->smpFileName(mesh) : QString(), true);
}

void ANCOVADlg::clickedBrowseGLMFile()
{
    if (!doc)
        return;
    QString name = chooseOpenFileName(this, QStringLiteral("Open GLM File"), getCurrentDir(),
                                      QStringLiteral("GLM statistics files (*.glm)"));
    if (name.isEmpty())
        return;
    // The comparison ignores case, so A.GLM stays as it is, while a becomes a.glm and a.txt
    // becomes a.txt.glm.
    if (QFileInfo(name).suffix().toLower() != QLatin1String("glm"))
        name += QStringLiteral(".glm");
    showBusyCursor();
    (void)doc->readGLMFile(name, dataType, mesh, 1);
    hideBusyCursor();
    // Judges by what the document holds after the read, not by the read's own result.
    initFromGLM();
}

void ANCOVADlg::clickedBrowseCMPFile()
{
    if (!doc)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open VMP File"), getCurrentDir(),
                                            QStringLiteral("VMP files (*.vmp)"));
    if (name.isEmpty())
        return;
    showBusyCursor();
    const bool loaded = doc->loadCMPs(name, false);
    hideBusyCursor();
    if (loaded)
        initFromCMP();
}

void ANCOVADlg::clickedBrowseSMPFile()
{
    if (!doc)
        return;
    const GLMSurfaceAccess* s = glmSurfaceAccess();
    // Loading needs the surface window, a mesh and a registered load function; if one of them is
    // missing, the user is told before a file is asked for.
    if (!surfaceView || !mesh || !s || !s->loadSMPs) {
        showInfoMessageBox(QStringLiteral("INFO - No surface mesh available!\n\nYou can only use this function from the "
                                          "surface window after loading a mesh file."));
        return;
    }
    const QString name = chooseOpenFileName(this, QStringLiteral("Open SMP File"), getCurrentDir(),
                                            QStringLiteral("SMP files (*.smp)"));
    if (name.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO - No file selected"));
        return;
    }
    showBusyCursor();
    const bool loaded = s->loadSMPs(*doc, name);
    hideBusyCursor();
    if (loaded) {
        // Has to run before the alignment flag is set, since the flag takes its value from
        // inputFromSMP, which this call sets.
        initFromSMP();
        // The alignment record goes with the GLM once these maps are accepted.
        discardAlignmentOnAccept = inputFromSMP;
    }
}

// Switches between the typed table and map-wise input. Switching on builds a start design of one
// within factor with two levels, filled with zeros, and opens its pages at once. Switching off
// opens none: an input has to be chosen first.
void ANCOVADlg::clickedTableANCOVA(bool checked)
{
    removePage(ui.DesignPage);
    removePage(ui.TablePage);
    removePage(ui.AssignConditionsPage);
    removePage(ui.ContrastPage);
    const bool mapsOn = !checked;
    if (checked) {
        inputFromTable = true;
        inputFromCMP = inputFromSMP = false;
        discardGLMOnAccept = discardAlignmentOnAccept = false;   // the table mode never takes the GLM
        for (QWidget* w : {static_cast<QWidget*>(ui.MultiSubjectGLMGrpBx), static_cast<QWidget*>(ui.ImportVMPsGrpBx),
                           static_cast<QWidget*>(ui.ImportSMPsGrpBx),
                           static_cast<QWidget*>(ui.ResultingAVAFileGrpBx)})
            w->setEnabled(false);
        for (QLineEdit* e : {ui.MultiSubjectGLMFileEd, ui.CMPFileEd, ui.SMPFileEd, ui.AVAFileNameEd, ui.AVAFolderEd})
            e->clear();
        ui.CancelBtn->hide();
        ui.OkBtn->setText(QStringLiteral("Close"));
        ui.OkBtn->setEnabled(true);
        // Besides allowing the computation, the enabled button marks table mode: the value cells
        // then show numbers, and more than one between factor is accepted.
        ui.ComputeBtn->setEnabled(true);
        withinFactorNames[0] = QStringLiteral("Within Factor 1");
        nrOfLevels[0] = 2;
        levelNames[0] = QStringList{QStringLiteral("Level 1"), QStringLiteral("Level 2")};
        // An empty list together with inputFromTable tells fillTable to leave the typed values
        // alone and not to derive them from assigned conditions.
        conditionNames.clear();
        withinFactorsAllowed = true;
        initGeneral();
        nrOfWithinFactors = 1;
        nrOfBetweenFactors = 0;
        currentFactor = 1;
        {
            const QSignalBlocker a(ui.NrOfWithinFactorsSpBx), b(ui.NrOfBetweenFactorsSpBx);
            ui.NrOfWithinFactorsSpBx->setValue(1);
            ui.NrOfBetweenFactorsSpBx->setValue(0);
        }
        nrOfSubjects = ui.NrOfSubjectsForANCOVATableSpBx->value();
        // In a typed table each data column counts as a condition, so both matrices below get the
        // same size.
        nrOfConditions = getNrOfDataColumns();
        subjectNames.clear();
        dependentDataMatrix.fill(0.0f, qsizetype(nrOfSubjects) * nrOfConditions);
        originalMatrix.fill(0.0f, qsizetype(nrOfSubjects) * nrOfConditions);
        insertPage(ui.DesignPage, 1, QStringLiteral("&Design"));
        insertPage(ui.AssignConditionsPage, 2, QStringLiteral("&Assign Conditions"));
        insertPage(ui.TablePage, 3, QStringLiteral("&Table"));
        tableInitialized = false;
        // Set before initDlg, which could not lay out the assignment table otherwise.
        designDataReady = true;
        ui.LoadDesignBtn->setEnabled(true);
        ui.SaveDesignBtn->setEnabled(true);
        initDlg();
        slotSelectedFactor();
        selectedCovariate();
        return;
    }
    inputFromTable = inputFromCMP = inputFromSMP = false;
    ui.MultiSubjectGLMGrpBx->setEnabled(true);
    ui.ImportVMPsGrpBx->setEnabled(mapsOn && dataType == FunctionalDataType::VTC);
    ui.ImportSMPsGrpBx->setEnabled(mapsOn && dataType == FunctionalDataType::MTC);
    ui.ResultingAVAFileGrpBx->setEnabled(true);
    ui.CancelBtn->show();
    ui.OkBtn->setText(QStringLiteral("&GO"));
    // OK stays disabled until acceptInput has taken a GLM or maps, so that no design without input
    // can be accepted.
    ui.OkBtn->setEnabled(false);
    ui.ComputeBtn->setEnabled(false);
}
