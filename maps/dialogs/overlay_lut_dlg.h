#pragma once
// The editor of a document's 20 overlay colours: three spin boxes and a
// swatch button per entry. The dialog keeps its own colours until "Apply now"
// or OK hand them to the document and to the process-wide copy (g_lut_*);
// loading an OLT file only fills the dialog, saving writes what it shows.
//
//   OverlayLookUpTableDlg dlg(this);
//   dlg.doc = doc; dlg.initDlgVars();
//   if (runDialogOver(dlg, doc).accepted()) redraw(doc);

#include "ui_overlay_lut_dlg.h"

#include <QColor>
#include <QDialog>

#include <array>

class CerebrixZnDoc;
class QSpinBox;
class QToolButton;
struct DisplayTables;

// The 20 entries of an overlay colour table.
struct OverlayColors {
    std::array<unsigned char, 20> r{};
    std::array<unsigned char, 20> g{};
    std::array<unsigned char, 20> b{};
    friend bool operator==(const OverlayColors&, const OverlayColors&) = default;
};

OverlayColors overlayColorsOf(const DisplayTables& tables);
// Into the document's first table and the process-wide copy.
void applyOverlayColors(DisplayTables& tables, const OverlayColors& colors);

class OverlayLookUpTableDlg : public QDialog, public Ui::OverlayLookUpTableDlg
{
    Q_OBJECT

public:
    explicit OverlayLookUpTableDlg(QWidget* parent = nullptr);

    CerebrixZnDoc* doc = nullptr;   // set by the opener before initDlgVars()

    void initDlgVars();
    void applyNewColors();
    void showColors(const OverlayColors& colors);
    OverlayColors shownColors() const;

public slots:
    void clickedOkBtn();
    void clickedApplyNow();
    void updateColorBtns();
    void updateColor1();
    void updateColor2();
    void updateColor3();
    void updateColor4();
    void updateColor5();
    void updateColor6();
    void updateColor7();
    void updateColor8();
    void updateColor9();
    void updateColor10();
    void updateColor11();
    void updateColor12();
    void updateColor13();
    void updateColor14();
    void updateColor15();
    void updateColor16();
    void updateColor17();
    void updateColor18();
    void updateColor19();
    void updateColor20();
    void changedColor1Btn();
    void changedColor2Btn();
    void changedColor3Btn();
    void changedColor4Btn();
    void changedColor5Btn();
    void changedColor6Btn();
    void changedColor7Btn();
    void changedColor8Btn();
    void changedColor9Btn();
    void changedColor10Btn();
    void changedColor11Btn();
    void changedColor12Btn();
    void changedColor13Btn();
    void changedColor14Btn();
    void changedColor15Btn();
    void changedColor16Btn();
    void changedColor17Btn();
    void changedColor18Btn();
    void changedColor19Btn();
    void changedColor20Btn();
    void slotLoadLUT();
    void slotSaveLUT();

private:
    void updateColor(int entry);
    void changeColor(int entry);
    QColor entryColor(int entry) const;
    std::array<QSpinBox*, 20> m_r{};
    std::array<QSpinBox*, 20> m_g{};
    std::array<QSpinBox*, 20> m_b{};
    std::array<QToolButton*, 20> m_btn{};
};

// The file name a save uses: ".olt" appended unless the last extension is olt.
QString overlayLutSaveName(const QString& chosen);
