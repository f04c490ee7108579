/*
 * Lets the user choose a contrast or test for the ANCOVA result held by the document and hands the
 * choice over on OK. The design type of the result selects a page of the stacked widget, which
 * initDlg fills with texts from the overlay dialog model. Clicks and edits in a contrast table
 * pass through shared helpers that adjust the cell text and then rebuild the contrast name. slotOk
 * turns checked buttons, cells and list positions into a request for the document. A successfully
 * loaded result file runs initDlg again, so the set-up has to be repeatable.
 */
#include "ancova/dialogs/overlay_ancova_dlg.h"

#include "ancova/ancova_design.h"
#include "ancova/ancova_overlay_dialog_model.h"
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/glm_publish.h"
#include "glm/glm_surface.h"
#include "maps/dialogs/fdr_dlg.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

// A cell that was never given an item yields an empty text instead of a null access. slotOk relies
// on this to add one text per cell, so that later cells keep their position.
QString cellText(const QTableWidget* table, int row, int col)
{
    const QTableWidgetItem* item = table->item(row, col);
    return item ? item->text() : QString();
}

// A chosen file with the extension appended when its suffix differs.
QString withSuffix(QString name, const char* suffix)
{
    // The comparison is made in lower case: with "ava", run.AVA is kept, while run.1 becomes
    // run.1.ava because its suffix is 1.
    if (QFileInfo(name).suffix().toLower() != QLatin1String(suffix))
        name += QLatin1Char('.') + QLatin1String(suffix);
    return name;
}

} // namespace

OverlayANCOVADlg::OverlayANCOVADlg(QWidget* parent) : QDialog(parent)
{
    ui.setupUi(this);
    // The form may come without a top-level layout, in which case there are no margins to set.
    if (QLayout* outer = layout()) {
        outer->setContentsMargins(16, 12, 16, 12);
        outer->setSpacing(12);
    }
    ui.ANCOVAStackedWidget->setCurrentIndex(0);
    connect(ui.OkBtn, &QPushButton::clicked, this, &OverlayANCOVADlg::slotOk);
    connect(ui.CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.LoadAVABtn, &QPushButton::clicked, this, &OverlayANCOVADlg::loadANCOVAFile);
    connect(ui.SaveAVABtn, &QPushButton::clicked, this, &OverlayANCOVADlg::saveANCOVAFile);
    connect(ui.FDRBtn, &QPushButton::clicked, this, &OverlayANCOVADlg::callFDRDlg);
    ui.FDRBtn->hide();

    using D = OverlayANCOVADlg;
    // Pairs each contrast table with its click and change slots, so a table added to the form
    // needs a row here. The change signal also fires when code alters a cell, which is why the
    // helpers below block the signals of the table while they write.
    const struct {
        QTableWidget* table;
        void (D::*clicked)(int, int);
        void (D::*changed)(int, int);
    } tables[] = {
        {ui.OneWithinFactorTblWdg, &D::clickedOneWithinFactorTableCell, &D::changedValueInOneWithinFactorTableCell},
        {ui.TwoWithinFactorTblWdg, &D::clickedTwoWithinFactorTableCell, &D::changedValueInTwoWithinFactorTableCell},
        {ui.ThreeWithinFactorTblWdg, &D::clickedThreeWithinFactorTableCell, &D::changedValueInThreeWithinFactorTableCell},
        {ui.OneBetweenOneWithinFactorTblWdg, &D::clicked1B1WFactorTableCell, &D::changedValueIn1B1WFactorTableCell},
        {ui.OneBetweenTwoWithinFactorTblWdg, &D::clicked1B2WFactorTableCell, &D::changedValueIn1B2WFactorTableCell},
        {ui.OneBetweenFactorTblWdg, &D::clickedOneBetweenFactorTableCell, &D::changedValueInOneBetweenFactorTableCell},
        {ui.OneBetweenFactorCovTblWdg, &D::clickedOneBetweenFactorCovTableCell,
         &D::changedValueInOneBetweenFactorCovTableCell},
    };
    for (const auto& t : tables) {
        connect(t.table, &QTableWidget::cellClicked, this, t.clicked);
        connect(t.table, &QTableWidget::cellChanged, this, t.changed);
    }
    // The signal used here reports clicks but not setChecked, so initDlg has to call the slots
    // itself. On the pages with several factors the F tests share one slot, because that slot
    // merely switches the table off; slotOk finds out which test was meant from the name of the
    // checked button.
    const struct {
        QAbstractButton* option;
        void (D::*slot)();
    } options[] = {
        {ui.OneWithinFactorSpecificContrastOp, &D::clickedOneWithinFactorSpecifySpecificContrast},
        {ui.OneWithinFactorOverallFTestOp, &D::clickedOneWithinFactorSpecifyOverallFTest},
        {ui.SpecifyContrastTwoWithinOp, &D::clickedTwoWithinTestSpecification},
        {ui.TwoWithinFactorAFTestOp, &D::clickedTwoWithinAnyFTest},
        {ui.TwoWithinFactorBFTestOp, &D::clickedTwoWithinAnyFTest},
        {ui.TwoWithinFactorAxBFTestOp, &D::clickedTwoWithinAnyFTest},
        {ui.SpecifyContrastThreeWithinOp, &D::clickedThreeWithinTestSpecification},
        {ui.ThreeWithinFactorAFTestOp, &D::clickedThreeWithinAnyFTest},
        {ui.ThreeWithinFactorBFTestOp, &D::clickedThreeWithinAnyFTest},
        {ui.ThreeWithinFactorCFTestOp, &D::clickedThreeWithinAnyFTest},
        {ui.ThreeWithinFactorAxBFTestOp, &D::clickedThreeWithinAnyFTest},
        {ui.ThreeWithinFactorAxCFTestOp, &D::clickedThreeWithinAnyFTest},
        {ui.ThreeWithinFactorBxCFTestOp, &D::clickedThreeWithinAnyFTest},
        {ui.ThreeWithinFactorAxBxCFTestOp, &D::clickedThreeWithinAnyFTest},
        {ui.SpecifyContrast1W1BOp, &D::clicked1B1WTestSpecification},
        {ui.OneWithinOneBetweenFactorAFTestOp, &D::clicked1B1WAnyFTest},
        {ui.OneWithinOneBetweenFactorBFTestOp, &D::clicked1B1WAnyFTest},
        {ui.OneWithinOneBetweenInteractionAxBFTestOp, &D::clicked1B1WAnyFTest},
        {ui.SpecifyContrast1W2BOp, &D::clicked1B2WTestSpecification},
        {ui.OneBTwoWFactorAFTestOp, &D::clicked1B2WAnyFTest},
        {ui.OneBTwoWFactorBFTestOp, &D::clicked1B2WAnyFTest},
        {ui.OneBTwoWFactorCFTestOp, &D::clicked1B2WAnyFTest},
        {ui.OneBTwoWFactorAxBFTestOp, &D::clicked1B2WAnyFTest},
        {ui.OneBTwoWFactorAxCFTestOp, &D::clicked1B2WAnyFTest},
        {ui.OneBTwoWFactorBxCFTestOp, &D::clicked1B2WAnyFTest},
        {ui.OneBTwoWFactorAxBxCFTestOp, &D::clicked1B2WAnyFTest},
        {ui.OneBetweenFactorSpecificContrastOp, &D::clickedOneBetweenFactorSpecifySpecificContrast},
        {ui.OneBetweenFactorOverallFTestOp, &D::clickedOneBetweenFactorSpecifyOverallFTest},
        {ui.OneBetweenFactorCovSpecificContrastOp, &D::clickedOneBetweenFactorCovSpecifySpecificContrast},
        {ui.OneBetweenFactorCovOverallFTestOp, &D::clickedOneBetweenFactorCovSpecifyOverallFTest},
        {ui.FTestForHomogeneousSlopes1BCovOp, &D::clickedOneBetweenFactorCovHomogeneousSlopesFTest},
        {ui.CorrelationWithCovariate1BCovOp, &D::clickedOneBetweenFactorCovCorrelation},
        {ui.FTestForCovariateCorrelation1BCovOp, &D::clickedOneBetweenFactorCovCorrelationFTest},
    };
    for (const auto& o : options)
        connect(o.option, &QAbstractButton::clicked, this, o.slot);
    // The list can also report row -1, meaning no current row; the slot ignores it.
    connect(ui.CovariateMapsLsWdg, &QListWidget::currentRowChanged, this, &D::highlightedCovariateInListBox);
}

// Finds the table by its object name, so the names in the form must agree with those from
// overlayTableName. The result is null for a page without a table name or with a name the form
// does not contain, and callers have to test for that.
QTableWidget* OverlayANCOVADlg::tableOfPage(int page) const
{
    const QString name = overlayTableName(page);
    return name.isEmpty() ? nullptr : findChild<QTableWidget*>(name);
}

// ---- Set-up ----

void OverlayANCOVADlg::initDlg()
{
    // Runs again after each successful load, so the steps below replace what a former result left
    // in the widgets instead of adding to it.
    if (!doc)
        return;
    const ANCOVAState& b = *doc;
    // Without maps the controls that need a result are disabled and the set-up ends here. The Load
    // and Cancel buttons are left out of the list, so a result can still be read from a file.
    const bool result = !b.ancovaMaps.empty();
    // The casts give the entries one common type, without which the compiler could not deduce the
    // type of the braced list.
    for (QWidget* w : {static_cast<QWidget*>(ui.ANCOVAStackedWidget), static_cast<QWidget*>(ui.TestNameGrpBx),
                       static_cast<QWidget*>(ui.SaveAVABtn), static_cast<QWidget*>(ui.FDRBtn),
                       static_cast<QWidget*>(ui.OkBtn)})
        w->setEnabled(result);
    if (!result)
        return;
    // Captions are matched to buttons by object name, and a name without a matching button is
    // skipped.
    for (const OverlayCaption& c : overlayCaptionsFor(b))
        if (auto* option = findChild<QAbstractButton*>(c.objectName))
            option->setText(c.text);
    const OverlayTable t = overlayTableFor(b);
    // A negative page means there is none for this design, and the stack keeps showing the page it
    // had.
    if (t.page >= 0)
        ui.ANCOVAStackedWidget->setCurrentIndex(t.page);
    if (QTableWidget* table = tableOfPage(t.page)) {
        // Filling the table would otherwise run the change slot for each new item, adjusting cells
        // and forming names while the table is still incomplete.
        const QSignalBlocker block(table);
        table->clear();
        table->setRowCount(t.rows);
        table->setColumnCount(t.columns);
        // The loop is bounded by both the list and the table. If there are fewer captions than
        // columns, the remaining columns show their plain numbers, as clear() has removed the
        // former headers.
        for (int c = 0; c < t.columnHeaders.size() && c < t.columns; ++c)
            table->setHorizontalHeaderItem(c, new QTableWidgetItem(t.columnHeaders[c]));
        for (int r = 0; r < t.rowHeaders.size() && r < t.rows; ++r)
            table->setVerticalHeaderItem(r, new QTableWidgetItem(t.rowHeaders[r]));
        // The texts are ordered by contrast position, which need not be the row-by-row order of
        // the table; overlayContrastIndex gives the position that belongs to a cell.
        const QStringList cells = overlayInitialCells(t, b.ancovaContrast);
        for (int r = 0; r < t.rows; ++r)
            for (int c = 0; c < t.columns; ++c)
                table->setItem(r, c, new QTableWidgetItem(cells[overlayContrastIndex(t, r, c)]));
        table->resizeColumnsToContents();
    }
    // Setting a button by code does not emit clicked, so the slot of the contrast option is called
    // directly. On the pages with one factor the slot checks the button itself; the pages with
    // several factors need setChecked first, as their slots only deal with the table.
    switch (t.page) {
    case kOverlayOneWithinPage: clickedOneWithinFactorSpecifySpecificContrast(); break;
    case kOverlayOneBetweenPage: clickedOneBetweenFactorSpecifySpecificContrast(); break;
    case kOverlayOneBetweenCovPage: clickedOneBetweenFactorCovSpecifySpecificContrast(); break;
    case kOverlayTwoWithinPage:
        ui.SpecifyContrastTwoWithinOp->setChecked(true);
        clickedTwoWithinTestSpecification();
        break;
    case kOverlayThreeWithinPage:
        ui.SpecifyContrastThreeWithinOp->setChecked(true);
        clickedThreeWithinTestSpecification();
        break;
    case kOverlayOneBetweenOneWithinPage:
        ui.SpecifyContrast1W1BOp->setChecked(true);
        clicked1B1WTestSpecification();
        break;
    case kOverlayOneBetweenTwoWithinPage:
        ui.SpecifyContrast1W2BOp->setChecked(true);
        clicked1B2WTestSpecification();
        break;
    case kOverlayCovariateMapsPage: {
        // Keeps the refill from writing a covariate name into the name field before the user has
        // picked a row.
        const QSignalBlocker block(ui.CovariateMapsLsWdg);
        ui.CovariateMapsLsWdg->clear();
        // Shows no more names than the result has covariates: with 3 names and a count of 2, the
        // first two appear.
        ui.CovariateMapsLsWdg->addItems(b.ancovaCovariateNames.mid(0, b.ancovaNrOfCovariates));
        // Starts without a selection, so slotOk passes on row -1 until the user picks a covariate.
        ui.CovariateMapsLsWdg->setCurrentRow(-1);
        break;
    }
    default: break;
    }
    if (t.page == kOverlayOneBetweenCovPage) {
        // Cleared first, because names from an earlier result would otherwise pile up. slotOk
        // passes on the index and not the name, so the entries must keep the order of
        // ancovaCovariateNames.
        ui.OneBetweenFactorCovariatesCmBx->clear();
        ui.OneBetweenFactorCovariatesCmBx->addItems(b.ancovaCovariateNames);
        // A design-7 result after a design-11 one gets the page's own captions back.
        const bool regression = b.ancovaDesignType == kAncovaRegression;
        ui.CorrelationWithCovariate1BCovOp->setText(regression ? QStringLiteral("Covariate contribution")
                                                               : QStringLiteral("Covariate correlation"));
        // Both properties are set in either direction, so the button returns when a result of
        // another design type follows a regression.
        ui.FTestForCovariateCorrelation1BCovOp->setEnabled(!regression);
        ui.FTestForCovariateCorrelation1BCovOp->setVisible(!regression);
    }
    // Comes last, when captions, table and visible buttons are settled, so that the size fits the
    // new contents.
    adjustSize();
    updateDialogTitle();
}

void OverlayANCOVADlg::updateDialogTitle()
{
    if (doc)
        setWindowTitle(overlayDialogTitle(doc->ancovaFileName));
}

// ---- OK, files, FDR ----

void OverlayANCOVADlg::slotOk()
{
    if (!doc)
        return;
    // The inputs are gathered whatever the design type, including widgets the current page does
    // not show. The list row and the combo index are -1 when nothing is selected there.
    const int code = doc->ancovaDesignType;
    const int page = overlayPageOf(code);
    QStringList checked, cells;
    // The search is limited to the page of this design, because pages that are not showing can
    // hold checked buttons of their own. The request knows the buttons by object name, so renaming
    // one in the form changes what is passed on.
    if (page >= 0)
        for (const QRadioButton* option : ui.ANCOVAStackedWidget->widget(page)->findChildren<QRadioButton*>())
            if (option->isChecked())
                checked << option->objectName();
    // The texts are listed row by row: in a table with 4 columns, the cell in row 1 and column 2
    // lands at index 1 * 4 + 2 = 6. A page without a table leaves the list empty.
    if (const QTableWidget* table = tableOfPage(page))
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                cells << cellText(table, r, c);
    // The request reaches the document before accept() closes the dialog, so code that waits for
    // the dialog finds the choice already applied.
    applyOverlayRequest(*doc, overlayRequestFor(code, checked, cells, ui.ContrastNameEd->text(),
                                                ui.CovariateMapsLsWdg->currentRow(),
                                                ui.OneBetweenFactorCovariatesCmBx->currentIndex()));
    accept();
}

// Works in stages: the result file must be readable, the GLM file named by it is optional, and if
// no GLM was read the first study serves as the source of the time courses.
void OverlayANCOVADlg::loadANCOVAFile()
{
    if (!doc)
        return;
    QString name = chooseOpenFileName(this, QStringLiteral("Open AVA File"), getCurrentDir(),
                                      QStringLiteral("ANCOVA RFX statistics file (*.ava)"));
    if (name.isEmpty())
        return;
    // A name typed without the extension is completed here too, so run is read as run.ava.
    name = withSuffix(name, "ava");
    showBusyCursor();
    const bool read = doc->readANCOVAFile(name, dataType, mesh);
    // The cursor is restored before the result is tested, so the early return cannot leave the
    // busy cursor behind.
    hideBusyCursor();
    if (!read)   // the reader told why; the dialog, GLM, time courses and FDR setting stay
        return;
    initDlg();
    // initDlg leaves early if the result holds no maps, before it reaches the title, so the title
    // is brought up to date here as well.
    updateDialogTitle();
    bool glmRead = false;
    if (tryOpen(doc->ancovaGLMFileName)) {
        // Lets the rebuilt page be painted before the second, possibly long, read blocks the event
        // loop.
        processPendingEvents();
        showBusyCursor();
        glmRead = doc->readGLMFile(doc->ancovaGLMFileName, dataType, mesh, 1);
        hideBusyCursor();
        // The main window can be missing, and the view may be of another class, which makes the
        // cast return null; in both cases no plot is opened. The plot is also limited to FMR and
        // VTC data.
        const CerebrixZn* main = cxznMainWnd();
        if (main && main->autoOpenVoxelBetaPlot &&
            (dataType == FunctionalDataType::FMR || dataType == FunctionalDataType::VTC))
            if (auto* view = qobject_cast<CerebrixZnView*>(doc->View.data()))
                view->createBetaPlotDlg(true);
    }
    // Reached only after a successful read, so a failed load keeps the FDR setting of the result
    // that is still shown.
    setFdrEnabled(*doc, false);
    // A GLM that was read makes the fallback below unnecessary, and with an empty study list there
    // is no first study to switch to.
    if (glmRead || doc->StudyNames.isEmpty())
        return;
    const QString first = doc->StudyNames.first();
    // The choice depends on the data type stored with the result, not on the dataType of the
    // dialog. For types other than VTC and MTC nothing is switched.
    if (doc->ancovaDataType == FunctionalDataType::VTC) {
        (void)doc->switchToVTC(first, false, 1);
    } else if (doc->ancovaDataType == FunctionalDataType::MTC) {
        // The surface operations are reached through function pointers that can be unset, so the
        // structure and both pointers are tested before a call. Without a surface view for this
        // document the switch is skipped.
        const GLMSurfaceAccess* s = glmSurfaceAccess();
        if (s && s->hasSurfaceView && s->switchToMTC && s->hasSurfaceView(*doc))
            s->switchToMTC(*doc, first);
    }
}

void OverlayANCOVADlg::saveANCOVAFile()
{
    if (!doc)
        return;
    QString name = chooseSaveFileName(this, QStringLiteral("Save AVA File"), getCurrentDir(),
                                      QStringLiteral("ANCOVA RFX statistics file (*.ava)"));
    if (name.isEmpty())
        return;
    name = withSuffix(name, "ava");
    showBusyCursor();
    doc->saveANCOVAFile(name, dataType, mesh);
    hideBusyCursor();
    // The folder becomes current after the write, whereas the file name was still chosen starting
    // from the previous one.
    if (const QString folder = selectPath(name); !folder.isEmpty())
        QDir::setCurrent(folder);
    updateDialogTitle();
}

void OverlayANCOVADlg::callFDRDlg() { (void)callFDRDlgFor(this, doc); }

// ---- Shared cell rules ----

void OverlayANCOVADlg::clickCell(int page, int row, int col)
{
    // A page without a table or a cell without an item ends the click here, with cell and contrast
    // name unchanged.
    QTableWidget* table = tableOfPage(page);
    QTableWidgetItem* item = table ? table->item(row, col) : nullptr;
    if (!item)
        return;
    {
        // Changing the text would emit cellChanged and so run the change slot, which would apply
        // the sign rule to the new text and form the name as well.
        const QSignalBlocker block(table);
        item->setText(overlayClickedCellText(item->text()));
    }
    // With the change signal blocked, the name has to be rebuilt by hand.
    formName(page);
}

void OverlayANCOVADlg::plusSign(int page, int row, int col)
{
    QTableWidget* table = tableOfPage(page);
    QTableWidgetItem* item = table ? table->item(row, col) : nullptr;
    if (!item)
        return;
    // This runs from within the slot for cellChanged. Without the blocker, writing the adjusted
    // text would emit the signal again and enter the same slot a second time.
    const QSignalBlocker block(table);
    item->setText(overlayPlusSignText(item->text()));
}

// Builds the contrast name from the current cells and overwrites whatever is in the name field,
// including a name typed by the user. Without a table or a document the field is left alone.
void OverlayANCOVADlg::formName(int page)
{
    const QTableWidget* table = tableOfPage(page);
    if (!table || !doc)
        return;
    // The cell names come from the result the page was made for.
    const ANCOVAState& b = *doc;
    if (overlayPageOf(b.ancovaDesignType) != page)
        return;
    const OverlayTable t = overlayTableFor(b);
    // The texts are collected row by row, as in slotOk, and handed over together with the cell
    // names of the design.
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* item = table->item(r, c);
            if (!item)
                return;   // a cell without item leaves the name as it is
            texts << item->text();
        }
    ui.ContrastNameEd->setText(overlayContrastName(t.cellNames, texts));
}

// Switching a table on also restores the name that belongs to its cells. Switching it off leaves
// the name field untouched, so a caller that wants the name of a test there must set it itself.
void OverlayANCOVADlg::enableTableOfPage(int page, bool on)
{
    if (QTableWidget* table = tableOfPage(page))
        table->setEnabled(on);
    if (on)
        formName(page);
}

// Leaves exactly the chosen button checked and makes the table and name field follow it. The name
// is used only for options without a table; with one, the name comes from the cells.
void OverlayANCOVADlg::chooseCovOption(QAbstractButton* chosen, bool table, const QString& name)
{
    for (QAbstractButton* o :
         {static_cast<QAbstractButton*>(ui.OneBetweenFactorCovSpecificContrastOp),
          static_cast<QAbstractButton*>(ui.OneBetweenFactorCovOverallFTestOp),
          static_cast<QAbstractButton*>(ui.FTestForHomogeneousSlopes1BCovOp),
          static_cast<QAbstractButton*>(ui.CorrelationWithCovariate1BCovOp),
          static_cast<QAbstractButton*>(ui.FTestForCovariateCorrelation1BCovOp)}) {
        // Qt refuses to uncheck the checked button of an auto-exclusive group through
        // setChecked(false). The property is lifted for the change and then restored, so later
        // clicks are exclusive again.
        o->setAutoExclusive(false);
        o->setChecked(o == chosen);
        o->setAutoExclusive(true);
    }
    ui.OneBetweenFactorCovTblWdg->setEnabled(table);
    if (table)
        formName(kOverlayOneBetweenCovPage);
    else
        ui.ContrastNameEd->setText(name);
}

// ---- Pages ----

void OverlayANCOVADlg::addPlusSignToOneWithinFactorTableCells(int row, int col) { plusSign(kOverlayOneWithinPage, row, col); }
// The setters of this kind just tie a page number to formName, so they have no effect while the
// document holds a result that belongs to a different page.
void OverlayANCOVADlg::setContrastNameFromOneWithinFactorTable() { formName(kOverlayOneWithinPage); }
void OverlayANCOVADlg::addPlusSignToTwoWithinFactorTableCells(int row, int col) { plusSign(kOverlayTwoWithinPage, row, col); }
void OverlayANCOVADlg::setContrastNameFromTwoWithinFactorTable() { formName(kOverlayTwoWithinPage); }
void OverlayANCOVADlg::addPlusSignToThreeWithinFactorTableCells(int row, int col)
{
    plusSign(kOverlayThreeWithinPage, row, col);
}
void OverlayANCOVADlg::setContrastNameFromThreeWithinFactorTable() { formName(kOverlayThreeWithinPage); }
void OverlayANCOVADlg::addPlusSignTo1B1WTable(int row, int col) { plusSign(kOverlayOneBetweenOneWithinPage, row, col); }
void OverlayANCOVADlg::setContrastNameFrom1B1WFactorTable() { formName(kOverlayOneBetweenOneWithinPage); }
void OverlayANCOVADlg::addPlusSignTo1B2WTable(int row, int col) { plusSign(kOverlayOneBetweenTwoWithinPage, row, col); }
void OverlayANCOVADlg::setContrastNameFrom1B2WFactorTable() { formName(kOverlayOneBetweenTwoWithinPage); }
void OverlayANCOVADlg::addPlusSignToOneBetweenFactorTableCells(int row, int col)
{
    plusSign(kOverlayOneBetweenPage, row, col);
}
void OverlayANCOVADlg::setContrastNameFromOneBetweenFactorTable() { formName(kOverlayOneBetweenPage); }
void OverlayANCOVADlg::addPlusSignToOneBetweenFactorCovTableCells(int row, int col)
{
    plusSign(kOverlayOneBetweenCovPage, row, col);
}
void OverlayANCOVADlg::setContrastNameFromOneBetweenFactorCovTable() { formName(kOverlayOneBetweenCovPage); }

// Checks the buttons explicitly because initDlg also calls this without a click.
void OverlayANCOVADlg::clickedOneWithinFactorSpecifySpecificContrast()
{
    ui.OneWithinFactorSpecificContrastOp->setChecked(true);
    ui.OneWithinFactorOverallFTestOp->setChecked(false);
    enableTableOfPage(kOverlayOneWithinPage, true);
}

void OverlayANCOVADlg::clickedOneWithinFactorSpecifyOverallFTest()
{
    ui.OneWithinFactorOverallFTestOp->setChecked(true);
    ui.OneWithinFactorSpecificContrastOp->setChecked(false);
    enableTableOfPage(kOverlayOneWithinPage, false);
    // Set after the table was switched off, which does not touch the name field. Returning to the
    // specific contrast replaces this text with the name formed from the cells.
    ui.ContrastNameEd->setText(QStringLiteral("Overall F test"));
}

void OverlayANCOVADlg::changedValueInOneWithinFactorTableCell(int row, int col)
{
    // The sign comes first, because the name is formed from the text read back from the cells and
    // should contain the adjusted one. The other change slots keep the same order.
    addPlusSignToOneWithinFactorTableCells(row, col);
    setContrastNameFromOneWithinFactorTable();
}

void OverlayANCOVADlg::clickedOneWithinFactorTableCell(int row, int col) { clickCell(kOverlayOneWithinPage, row, col); }

// Does not check its button: a click has already done so, and initDlg sets it before the call.
void OverlayANCOVADlg::clickedTwoWithinTestSpecification() { enableTableOfPage(kOverlayTwoWithinPage, true); }
// Shared by the tests for A, B and AxB. The name field keeps the last contrast name, as no name is
// set for these tests.
void OverlayANCOVADlg::clickedTwoWithinAnyFTest() { enableTableOfPage(kOverlayTwoWithinPage, false); }

void OverlayANCOVADlg::changedValueInTwoWithinFactorTableCell(int row, int col)
{
    addPlusSignToTwoWithinFactorTableCells(row, col);
    setContrastNameFromTwoWithinFactorTable();
}

void OverlayANCOVADlg::clickedTwoWithinFactorTableCell(int row, int col) { clickCell(kOverlayTwoWithinPage, row, col); }

// Runs for edits made by the user; writes by clickCell, plusSign and initDlg are blocked and do
// not arrive here.
void OverlayANCOVADlg::changedValueInThreeWithinFactorTableCell(int row, int col)
{
    addPlusSignToThreeWithinFactorTableCells(row, col);
    setContrastNameFromThreeWithinFactorTable();
}

void OverlayANCOVADlg::clickedThreeWithinFactorTableCell(int row, int col)
{
    clickCell(kOverlayThreeWithinPage, row, col);
}

void OverlayANCOVADlg::clickedThreeWithinTestSpecification() { enableTableOfPage(kOverlayThreeWithinPage, true); }
// Serves the seven F tests of this page, from the main effects to AxBxC. The cell values stay in
// the disabled table and are still gathered by slotOk.
void OverlayANCOVADlg::clickedThreeWithinAnyFTest() { enableTableOfPage(kOverlayThreeWithinPage, false); }

void OverlayANCOVADlg::highlightedCovariateInListBox(int row)
{
    // Both limits are needed because the count and the name list are separate members: with a
    // count of 3 but 2 names, row 2 is ignored instead of read past the end. Row -1 is ignored
    // too.
    if (doc && row >= 0 && row < doc->ancovaNrOfCovariates && row < doc->ancovaCovariateNames.size())
        ui.ContrastNameEd->setText(doc->ancovaCovariateNames[row]);
}

void OverlayANCOVADlg::clicked1B1WTestSpecification() { enableTableOfPage(kOverlayOneBetweenOneWithinPage, true); }
// Stands for the two main effects and the interaction; the contrast values remain in the table for
// a return to the contrast option.
void OverlayANCOVADlg::clicked1B1WAnyFTest() { enableTableOfPage(kOverlayOneBetweenOneWithinPage, false); }

void OverlayANCOVADlg::changedValueIn1B1WFactorTableCell(int row, int col)
{
    addPlusSignTo1B1WTable(row, col);
    setContrastNameFrom1B1WFactorTable();
}

void OverlayANCOVADlg::clicked1B1WFactorTableCell(int row, int col)
{
    clickCell(kOverlayOneBetweenOneWithinPage, row, col);
}

void OverlayANCOVADlg::clicked1B2WTestSpecification() { enableTableOfPage(kOverlayOneBetweenTwoWithinPage, true); }
// As on the page with three within factors, seven F tests lead here and differ only in the button
// that slotOk finds checked.
void OverlayANCOVADlg::clicked1B2WAnyFTest() { enableTableOfPage(kOverlayOneBetweenTwoWithinPage, false); }

void OverlayANCOVADlg::changedValueIn1B2WFactorTableCell(int row, int col)
{
    addPlusSignTo1B2WTable(row, col);
    setContrastNameFrom1B2WFactorTable();
}

void OverlayANCOVADlg::clicked1B2WFactorTableCell(int row, int col)
{
    clickCell(kOverlayOneBetweenTwoWithinPage, row, col);
}

void OverlayANCOVADlg::clickedOneBetweenFactorSpecifySpecificContrast()
{
    ui.OneBetweenFactorSpecificContrastOp->setChecked(true);
    ui.OneBetweenFactorOverallFTestOp->setChecked(false);
    enableTableOfPage(kOverlayOneBetweenPage, true);
}

// Takes the same steps as its counterpart for one within factor, with the fixed name written last
// so that it remains in the field.
void OverlayANCOVADlg::clickedOneBetweenFactorSpecifyOverallFTest()
{
    ui.OneBetweenFactorOverallFTestOp->setChecked(true);
    ui.OneBetweenFactorSpecificContrastOp->setChecked(false);
    enableTableOfPage(kOverlayOneBetweenPage, false);
    ui.ContrastNameEd->setText(QStringLiteral("Overall F test"));
}

void OverlayANCOVADlg::changedValueInOneBetweenFactorTableCell(int row, int col)
{
    addPlusSignToOneBetweenFactorTableCells(row, col);
    setContrastNameFromOneBetweenFactorTable();
}

void OverlayANCOVADlg::clickedOneBetweenFactorTableCell(int row, int col)
{
    clickCell(kOverlayOneBetweenPage, row, col);
}

void OverlayANCOVADlg::clickedOneBetweenFactorCovSpecifySpecificContrast()
{
    // The empty name is not used, because the second argument makes chooseCovOption form the name
    // from the cells.
    chooseCovOption(ui.OneBetweenFactorCovSpecificContrastOp, true, QString());
}

void OverlayANCOVADlg::clickedOneBetweenFactorCovSpecifyOverallFTest()
{
    chooseCovOption(ui.OneBetweenFactorCovOverallFTestOp, false, QStringLiteral("Overall F test"));
}

void OverlayANCOVADlg::clickedOneBetweenFactorCovHomogeneousSlopesFTest()
{
    chooseCovOption(ui.FTestForHomogeneousSlopes1BCovOp, false, QStringLiteral("F test for homogeneous slopes"));
}

void OverlayANCOVADlg::clickedOneBetweenFactorCovCorrelation()
{
    // Without a document the wording for a regression is used. With one, the test matches the
    // condition by which initDlg captions the button, so caption and contrast name agree.
    const bool contribution = !doc || doc->ancovaDesignType == kAncovaRegression;
    chooseCovOption(ui.CorrelationWithCovariate1BCovOp, false,
                    contribution ? QStringLiteral("t-test of contribution of selected covariate")
                                 : QStringLiteral("Correlation between covariate and dependent variable"));
}

// Of use for covariate designs other than a regression, for which initDlg hides and disables the
// button.
void OverlayANCOVADlg::clickedOneBetweenFactorCovCorrelationFTest()
{
    chooseCovOption(ui.FTestForCovariateCorrelation1BCovOp, false,
                    QStringLiteral("F test for correlation between covariate and dependent variable"));
}

void OverlayANCOVADlg::changedValueInOneBetweenFactorCovTableCell(int row, int col)
{
    addPlusSignToOneBetweenFactorCovTableCells(row, col);
    setContrastNameFromOneBetweenFactorCovTable();
}

// A disabled table receives no mouse clicks, so cells change this way only while the specific
// contrast is the chosen option.
void OverlayANCOVADlg::clickedOneBetweenFactorCovTableCell(int row, int col)
{
    clickCell(kOverlayOneBetweenCovPage, row, col);
}
