#pragma once
// The rules of the ANCOVA overlay dialog without widgets: the page and table
// of a design code (shape, headers, cell names in contrast order), the click
// cycle and plus sign of a weight cell, the contrast name, the captions of
// the F-test options and the request that OK writes into the block.
//
//   const OverlayTable t = overlayTableFor(block);          // page -1: no page
//   const QStringList cells = overlayInitialCells(t, block.ancovaContrast);
//   applyOverlayRequest(block, overlayRequestFor(block.ancovaDesignType, checked, cells, name, row, combo));

#include "ancova/ancova_state.h"

#include <QString>
#include <QStringList>

#include <vector>

// Pages of the dialog's stack, by index.
enum OverlayPageIndex : int {
    kOverlayOneWithinPage = 0,
    kOverlayTwoWithinPage = 1,
    kOverlayThreeWithinPage = 2,
    kOverlayOneBetweenPage = 3,
    kOverlayOneBetweenOneWithinPage = 4,
    kOverlayOneBetweenTwoWithinPage = 5,
    kOverlayCovariateMapsPage = 6,
    kOverlayOneBetweenCovPage = 7,
};

// The page of a design code; -1 for a code without page.
int overlayPageOf(int designCode);
// Object name of a page's table ("OneWithinFactorTblWdg", ...); empty for the list page.
QString overlayTableName(int page);

struct OverlayTable {
    int page = -1;
    int rows = 0;
    int columns = 0;
    QStringList rowHeaders;      // empty: the table's own numbering
    QStringList columnHeaders;
    QStringList cellNames;       // by contrast index, row * columns + column
};
// Shape, headers and cell names of the block's design page.
OverlayTable overlayTableFor(const ANCOVAState& block);
inline int overlayContrastIndex(const OverlayTable& t, int row, int column) { return row * t.columns + column; }

// A cell after a click: "0" (or no number) -> "+1" -> "-1" -> "0"; anything else -> "0".
QString overlayClickedCellText(const QString& text);
// A typed cell: a positive whole number gets its plus sign ("3" -> "+3"); anything else stays.
QString overlayPlusSignText(const QString& text);
// The cells a page opens with, by contrast index: the stored weights (6
// significant digits, plus sign) when they fit the table, else all "0".
QStringList overlayInitialCells(const OverlayTable& t, const std::vector<float>& stored);
// "L1 + L3 > L2" from the cells' whole-number weights, in contrast order.
QString overlayContrastName(const QStringList& cellNames, const QStringList& cellTexts);

struct OverlayCaption {
    QString objectName;
    QString text;
};
// Captions of the F-test options that carry factor names.
std::vector<OverlayCaption> overlayCaptionsFor(const ANCOVAState& block);

// What OK writes into the four request fields.
struct OverlayRequest {
    bool writesName = false;
    QString testName;
    bool writesContrast = false;
    std::vector<float> contrast;
    bool writesType = false;
    int testType = 0;
    bool writesCovariate = false;
    int covariateIndex = 0;
};
// From the design code, the object names of the checked options, the cell
// texts by contrast index, the name field, the covariate list's current row
// and the covariate combo box's index.
OverlayRequest overlayRequestFor(int designCode, const QStringList& checkedOptions, const QStringList& cellTexts,
                                 const QString& nameField, int listRow, int comboIndex);
void applyOverlayRequest(ANCOVAState& block, const OverlayRequest& request);
// " Overlay RFX ANCOVA Tests", with " - " and the file's name when one is set.
QString overlayDialogTitle(const QString& ancovaFileName);
