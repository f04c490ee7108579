#pragma once
// The ANCOVA overlay dialog: one page per design of the document's ANCOVA
// result, with a table of contrast weights over the design's cells and the
// tests the design offers; OK writes the choice into the block's request
// fields. It also loads and saves AVA files. The rules live in
// ancova/ancova_overlay_dialog_model.h; the slots read widgets, call them
// and refresh.
//
//   OverlayANCOVADlg dlg(mainWindow);
//   dlg.doc = doc;  dlg.dataType = FunctionalDataType::VTC;  dlg.initDlg();
//   if (runDialogOver(dlg, doc).accepted()) doc->overlayANCOVA(FunctionalDataType::VTC, nullptr);

#include "document/functional_data_type.h"
#include "ui_overlay_ancova_dlg.h"

#include <QDialog>

class CerebrixZnDoc;
class QTableWidget;
struct SurfaceMesh;

class OverlayANCOVADlg : public QDialog
{
    Q_OBJECT

public:
    explicit OverlayANCOVADlg(QWidget* parent = nullptr);
    OverlayANCOVADlg(const OverlayANCOVADlg&) = delete;
    OverlayANCOVADlg& operator=(const OverlayANCOVADlg&) = delete;

    Ui::OverlayANCOVADlg ui;
    int dataType = 0;
    CerebrixZnDoc* doc = nullptr;
    SurfaceMesh* mesh = nullptr;

    void initDlg();
    void updateDialogTitle();

    // Plus-sign and name rules per page.
    void addPlusSignToOneWithinFactorTableCells(int row, int col);
    void setContrastNameFromOneWithinFactorTable();
    void addPlusSignToTwoWithinFactorTableCells(int row, int col);
    void setContrastNameFromTwoWithinFactorTable();
    void addPlusSignToThreeWithinFactorTableCells(int row, int col);
    void setContrastNameFromThreeWithinFactorTable();
    void addPlusSignTo1B1WTable(int row, int col);
    void setContrastNameFrom1B1WFactorTable();
    void addPlusSignTo1B2WTable(int row, int col);
    void setContrastNameFrom1B2WFactorTable();
    void addPlusSignToOneBetweenFactorTableCells(int row, int col);
    void setContrastNameFromOneBetweenFactorTable();
    void addPlusSignToOneBetweenFactorCovTableCells(int row, int col);
    void setContrastNameFromOneBetweenFactorCovTable();

public slots:
    void slotOk();
    void loadANCOVAFile();
    void saveANCOVAFile();
    void callFDRDlg();
    void clickedOneWithinFactorSpecifySpecificContrast();
    void clickedOneWithinFactorSpecifyOverallFTest();
    void changedValueInOneWithinFactorTableCell(int row, int col);
    void clickedOneWithinFactorTableCell(int row, int col);
    void clickedTwoWithinTestSpecification();
    void clickedTwoWithinAnyFTest();
    void changedValueInTwoWithinFactorTableCell(int row, int col);
    void clickedTwoWithinFactorTableCell(int row, int col);
    void changedValueInThreeWithinFactorTableCell(int row, int col);
    void clickedThreeWithinFactorTableCell(int row, int col);
    void clickedThreeWithinTestSpecification();
    void clickedThreeWithinAnyFTest();
    void highlightedCovariateInListBox(int row);
    void clicked1B1WTestSpecification();
    void clicked1B1WAnyFTest();
    void changedValueIn1B1WFactorTableCell(int row, int col);
    void clicked1B1WFactorTableCell(int row, int col);
    void clicked1B2WTestSpecification();
    void clicked1B2WAnyFTest();
    void changedValueIn1B2WFactorTableCell(int row, int col);
    void clicked1B2WFactorTableCell(int row, int col);
    void clickedOneBetweenFactorSpecifySpecificContrast();
    void clickedOneBetweenFactorSpecifyOverallFTest();
    void changedValueInOneBetweenFactorTableCell(int row, int col);
    void clickedOneBetweenFactorTableCell(int row, int col);
    void clickedOneBetweenFactorCovSpecifySpecificContrast();
    void clickedOneBetweenFactorCovSpecifyOverallFTest();
    void clickedOneBetweenFactorCovHomogeneousSlopesFTest();
    void clickedOneBetweenFactorCovCorrelation();
    void clickedOneBetweenFactorCovCorrelationFTest();
    void changedValueInOneBetweenFactorCovTableCell(int row, int col);
    void clickedOneBetweenFactorCovTableCell(int row, int col);

private:
    QTableWidget* tableOfPage(int page) const;
    // The shared cell rules over one page's table.
    void clickCell(int page, int row, int col);
    void plusSign(int page, int row, int col);
    void formName(int page);
    // A test option of a two- or three-factor page: the table on or off.
    void enableTableOfPage(int page, bool on);
    // The covariate page: `chosen` checked, the other four cleared, the table and the name field set.
    void chooseCovOption(QAbstractButton* chosen, bool table, const QString& name);
};
