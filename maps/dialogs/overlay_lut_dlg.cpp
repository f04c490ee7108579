/*
 * Edits a 20-entry colour table through spin boxes, which hold the dialog's working colours; the
 * button swatches are derived from them. The constructor binds the widgets by name and wires them
 * to numbered slots, which end in updateColor or changeColor. Colours come in through showColors,
 * from the document or from a file, and go out through shownColors, to applyOverlayColors or to a
 * file. Entry numbers run from 1 to 20 in slots and widget names, while array indices run from 0
 * to 19.
 */
#include "maps/dialogs/overlay_lut_dlg.h"

#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/color_chooser.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "maps/overlay_lut.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/marker_tables.h"

#include <QPixmap>

namespace {

const QString kOltFilter = QStringLiteral("Overlay-Look-Up table (*.olt)");

// Start folder of both the open and the save dialog, so a table saved there is offered again on
// the next load.
QString lutFolder()
{
    return combinePathAndFileName(PathToCerebrix, QStringLiteral("MapLUTs"));
}

}  // namespace

// The three channels are copied into one value, so later edits in the dialog do not reach the
// tables.
OverlayColors overlayColorsOf(const DisplayTables& tables)
{
    return {tables.overlayColorR, tables.overlayColorG, tables.overlayColorB};
}

// Both destinations are written together; otherwise code reading g_lut_* would go on using the
// previous colours.
void applyOverlayColors(DisplayTables& tables, const OverlayColors& colors)
{
    tables.overlayColorR = colors.r;
    tables.overlayColorG = colors.g;
    tables.overlayColorB = colors.b;
    g_lut_r = colors.r;
    g_lut_g = colors.g;
    g_lut_b = colors.b;
}

// Another extension is kept and extended: "warm" becomes "warm.olt", "warm.txt" becomes
// "warm.txt.olt", and "warm.olt" stays as it is.
QString overlayLutSaveName(const QString& chosen)
{
    return getExtension(chosen) == QLatin1String("olt") ? chosen : chosen + QStringLiteral(".olt");
}

// The two slot tables run parallel to the widget arrays: position k holds the slot of entry k + 1,
// so their order decides which entry a widget changes.
OverlayLookUpTableDlg::OverlayLookUpTableDlg(QWidget* parent) : QDialog(parent)
{
    // setupUi creates the child widgets, so it has to run before findChild looks for them.
    setupUi(this);
    using Slot = void (OverlayLookUpTableDlg::*)();
    static const Slot kUpdate[20] = {
        &OverlayLookUpTableDlg::updateColor1,  &OverlayLookUpTableDlg::updateColor2,
        &OverlayLookUpTableDlg::updateColor3,  &OverlayLookUpTableDlg::updateColor4,
        &OverlayLookUpTableDlg::updateColor5,  &OverlayLookUpTableDlg::updateColor6,
        &OverlayLookUpTableDlg::updateColor7,  &OverlayLookUpTableDlg::updateColor8,
        &OverlayLookUpTableDlg::updateColor9,  &OverlayLookUpTableDlg::updateColor10,
        &OverlayLookUpTableDlg::updateColor11, &OverlayLookUpTableDlg::updateColor12,
        &OverlayLookUpTableDlg::updateColor13, &OverlayLookUpTableDlg::updateColor14,
        &OverlayLookUpTableDlg::updateColor15, &OverlayLookUpTableDlg::updateColor16,
        &OverlayLookUpTableDlg::updateColor17, &OverlayLookUpTableDlg::updateColor18,
        &OverlayLookUpTableDlg::updateColor19, &OverlayLookUpTableDlg::updateColor20};
    static const Slot kChange[20] = {
        &OverlayLookUpTableDlg::changedColor1Btn,  &OverlayLookUpTableDlg::changedColor2Btn,
        &OverlayLookUpTableDlg::changedColor3Btn,  &OverlayLookUpTableDlg::changedColor4Btn,
        &OverlayLookUpTableDlg::changedColor5Btn,  &OverlayLookUpTableDlg::changedColor6Btn,
        &OverlayLookUpTableDlg::changedColor7Btn,  &OverlayLookUpTableDlg::changedColor8Btn,
        &OverlayLookUpTableDlg::changedColor9Btn,  &OverlayLookUpTableDlg::changedColor10Btn,
        &OverlayLookUpTableDlg::changedColor11Btn, &OverlayLookUpTableDlg::changedColor12Btn,
        &OverlayLookUpTableDlg::changedColor13Btn, &OverlayLookUpTableDlg::changedColor14Btn,
        &OverlayLookUpTableDlg::changedColor15Btn, &OverlayLookUpTableDlg::changedColor16Btn,
        &OverlayLookUpTableDlg::changedColor17Btn, &OverlayLookUpTableDlg::changedColor18Btn,
        &OverlayLookUpTableDlg::changedColor19Btn, &OverlayLookUpTableDlg::changedColor20Btn};
    for (int k = 0; k < 20; ++k) {
        const int n = k + 1;
        // For k = 0 the names are R1SpinBox, G1SpinBox, B1SpinBox and C1Btn. findChild gives null
        // for a name the form lacks, and the other methods use these pointers unchecked, so a
        // widget renamed in the form must be renamed here too.
        m_r[k] = findChild<QSpinBox*>(QStringLiteral("R%1SpinBox").arg(n));
        m_g[k] = findChild<QSpinBox*>(QStringLiteral("G%1SpinBox").arg(n));
        m_b[k] = findChild<QSpinBox*>(QStringLiteral("B%1SpinBox").arg(n));
        m_btn[k] = findChild<QToolButton*>(QStringLiteral("C%1Btn").arg(n));
        // The three channels of an entry share one slot, which rebuilds the swatch from all three
        // current values and so needs no argument from the signal.
        for (QSpinBox* box : {m_r[k], m_g[k], m_b[k]})
            connect(box, &QSpinBox::valueChanged, this, kUpdate[k]);
        connect(m_btn[k], &QToolButton::clicked, this, kChange[k]);
    }
    // OK has its own slot because the colours must be handed over before the dialog closes; Cancel
    // goes straight to reject, so colours not yet applied are dropped.
    connect(OkBtn, &QPushButton::clicked, this, &OverlayLookUpTableDlg::clickedOkBtn);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyNowBtn, &QPushButton::clicked, this, &OverlayLookUpTableDlg::clickedApplyNow);
    connect(LoadOLTBtn, &QPushButton::clicked, this, &OverlayLookUpTableDlg::slotLoadLUT);
    connect(SaveOLTBtn, &QPushButton::clicked, this, &OverlayLookUpTableDlg::slotSaveLUT);
}

void OverlayLookUpTableDlg::showColors(const OverlayColors& colors)
{
    for (size_t k = 0; k < 20; ++k) {
        m_r[k]->setValue(colors.r[k]);
        m_g[k]->setValue(colors.g[k]);
        m_b[k]->setValue(colors.b[k]);
    }
    // setValue emits valueChanged only when the number differs, so an entry equal to what the
    // boxes already hold, such as black over three zeros, gets its swatch here.
    updateColorBtns();
}

// The casts keep the low eight bits, so the boxes must stay limited to 0 to 255; a 256 would come
// back as 0.
OverlayColors OverlayLookUpTableDlg::shownColors() const
{
    OverlayColors c;
    for (size_t k = 0; k < 20; ++k) {
        c.r[k] = static_cast<unsigned char>(m_r[k]->value());
        c.g[k] = static_cast<unsigned char>(m_g[k]->value());
        c.b[k] = static_cast<unsigned char>(m_b[k]->value());
    }
    return c;
}

// With no document set, the boxes keep the values the form gave them.
void OverlayLookUpTableDlg::initDlgVars()
{
    if (doc)
        showColors(overlayColorsOf(*doc));
}

// Entry 1 reads index 0 and entry 20 reads index 19. There is no range check, so callers must stay
// within 1 to 20.
QColor OverlayLookUpTableDlg::entryColor(int entry) const
{
    const int k = entry - 1;
    return QColor(m_r[k]->value(), m_g[k]->value(), m_b[k]->value());
}

void OverlayLookUpTableDlg::updateColor(int entry)
{
    m_btn[entry - 1]->setIcon(colorSwatch(entryColor(entry)));
}

void OverlayLookUpTableDlg::updateColorBtns()
{
    for (int n = 1; n <= 20; ++n)
        updateColor(n);
}

// Offers the entry's present colour as the start value and writes the choice into the spin boxes,
// from where Apply now, OK and Save pick it up.
void OverlayLookUpTableDlg::changeColor(int entry)
{
    const QColor chosen = chooseColor(this, entryColor(entry));
    // A cancelled choice comes back as an invalid colour and leaves the entry alone.
    if (!chosen.isValid())
        return;
    const int k = entry - 1;
    m_btn[k]->setIcon(colorSwatch(chosen));
    // Each setValue that changes a number repaints the swatch through updateColor. Going from (10,
    // 20, 30) to (200, 0, 0), the swatch passes through (200, 20, 30) and (200, 0, 30) before it
    // settles on the chosen colour.
    m_r[k]->setValue(chosen.red());
    m_g[k]->setValue(chosen.green());
    m_b[k]->setValue(chosen.blue());
}

void OverlayLookUpTableDlg::applyNewColors()
{
    if (doc)
        applyOverlayColors(*doc, shownColors());
}

// Hands the colours over but does not redraw; that is left to the opener once the dialog is
// accepted.
void OverlayLookUpTableDlg::clickedOkBtn()
{
    applyNewColors();
    accept();
}

// Hands the colours over and redraws while the dialog stays open.
void OverlayLookUpTableDlg::clickedApplyNow()
{
    applyNewColors();
    if (!doc)
        return;
    // For a VMR document the map colour tables are emptied and, with at least one component map
    // shown, the selection is run again. This comes before the view update so that the redraw
    // works with the new state.
    if (isDocumentKind(doc->TypeExtension, DocumentKind::VMR)) {
        doc->mapLutR.clear();
        doc->mapLutG.clear();
        doc->mapLutB.clear();
        if (doc->cmpNrOfShownMaps >= 1)
            doc->showSelectedComponents(doc->cmpInterpolate);
    }
    // The cast gives null when there is no view or it is of another class, and then nothing is
    // redrawn.
    if (auto* view = qobject_cast<CerebrixZnView*>(doc->View.data()))
        view->slotDocumentChangedUpdate();
}

// The file's colours go into the dialog only; the document and the
// process-wide copy take them on Apply now or OK.
void OverlayLookUpTableDlg::slotLoadLUT()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Open OLT File"), lutFolder(), kOltFilter);
    if (name.isEmpty())
        return;
    // 20 entries with three channels each make the 60 values.
    std::array<int, 60> rgb{};
    QString why;
    // On failure the method returns before showColors, so a bad file cannot leave the dialog half
    // filled.
    if (!readOverlayLutFile(name, rgb, why)) {
        showWarningMessageBox(
            QStringLiteral("ERROR: Can not read the look-up-table file \"%1\" (%2); the colours stay as they were.")
                .arg(name, why));
        return;
    }
    OverlayColors c;
    overlayLutColors(rgb, c.r, c.g, c.b);
    showColors(c);
}

// Writes the colours the dialog shows, applied or not.
void OverlayLookUpTableDlg::slotSaveLUT()
{
    const QString chosen = chooseSaveFileName(this, QStringLiteral("Save OLT File"), lutFolder(), kOltFilter);
    if (chosen.isEmpty())
        return;
    // The completed name is used for writing and in the error message, so the user sees the file
    // that was really tried.
    const QString name = overlayLutSaveName(chosen);
    const OverlayColors c = shownColors();
    QString why;
    if (!saveBytesSafely(name, overlayLutText(c.r, c.g, c.b), why))
        showWarningMessageBox(QStringLiteral("ERROR: Could not write the look-up-table file \"%1\" (%2).").arg(name, why));
}

// The signals do not carry an entry number, so each numbered slot supplies its own.
void OverlayLookUpTableDlg::updateColor1() { updateColor(1); }
void OverlayLookUpTableDlg::updateColor2() { updateColor(2); }
void OverlayLookUpTableDlg::updateColor3() { updateColor(3); }
void OverlayLookUpTableDlg::updateColor4() { updateColor(4); }
void OverlayLookUpTableDlg::updateColor5() { updateColor(5); }
void OverlayLookUpTableDlg::updateColor6() { updateColor(6); }
void OverlayLookUpTableDlg::updateColor7() { updateColor(7); }
void OverlayLookUpTableDlg::updateColor8() { updateColor(8); }
void OverlayLookUpTableDlg::updateColor9() { updateColor(9); }
void OverlayLookUpTableDlg::updateColor10() { updateColor(10); }
void OverlayLookUpTableDlg::updateColor11() { updateColor(11); }
void OverlayLookUpTableDlg::updateColor12() { updateColor(12); }
void OverlayLookUpTableDlg::updateColor13() { updateColor(13); }
void OverlayLookUpTableDlg::updateColor14() { updateColor(14); }
void OverlayLookUpTableDlg::updateColor15() { updateColor(15); }
void OverlayLookUpTableDlg::updateColor16() { updateColor(16); }
void OverlayLookUpTableDlg::updateColor17() { updateColor(17); }
void OverlayLookUpTableDlg::updateColor18() { updateColor(18); }
void OverlayLookUpTableDlg::updateColor19() { updateColor(19); }
void OverlayLookUpTableDlg::updateColor20() { updateColor(20); }
// The same scheme for the swatch buttons, leading to the colour chooser.
void OverlayLookUpTableDlg::changedColor1Btn() { changeColor(1); }
void OverlayLookUpTableDlg::changedColor2Btn() { changeColor(2); }
void OverlayLookUpTableDlg::changedColor3Btn() { changeColor(3); }
void OverlayLookUpTableDlg::changedColor4Btn() { changeColor(4); }
void OverlayLookUpTableDlg::changedColor5Btn() { changeColor(5); }
void OverlayLookUpTableDlg::changedColor6Btn() { changeColor(6); }
void OverlayLookUpTableDlg::changedColor7Btn() { changeColor(7); }
void OverlayLookUpTableDlg::changedColor8Btn() { changeColor(8); }
void OverlayLookUpTableDlg::changedColor9Btn() { changeColor(9); }
void OverlayLookUpTableDlg::changedColor10Btn() { changeColor(10); }
void OverlayLookUpTableDlg::changedColor11Btn() { changeColor(11); }
void OverlayLookUpTableDlg::changedColor12Btn() { changeColor(12); }
void OverlayLookUpTableDlg::changedColor13Btn() { changeColor(13); }
void OverlayLookUpTableDlg::changedColor14Btn() { changeColor(14); }
void OverlayLookUpTableDlg::changedColor15Btn() { changeColor(15); }
void OverlayLookUpTableDlg::changedColor16Btn() { changeColor(16); }
void OverlayLookUpTableDlg::changedColor17Btn() { changeColor(17); }
void OverlayLookUpTableDlg::changedColor18Btn() { changeColor(18); }
void OverlayLookUpTableDlg::changedColor19Btn() { changeColor(19); }
void OverlayLookUpTableDlg::changedColor20Btn() { changeColor(20); }
