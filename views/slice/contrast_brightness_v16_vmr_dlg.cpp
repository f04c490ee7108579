/*
 * Maps a 16-bit volume to the 8-bit volume of an anatomical document. While the dialog is open,
 * each mapping covers just the planes at the cross position and stores its contrast and brightness
 * in the global defaults; the whole volume is converted from those defaults after OK. Inversion
 * works on a private copy that replaces the document's 16-bit data only through
 * commitInvertedVolume, which therefore runs before the conversion. The two run functions own this
 * sequence, and setDocument must precede initDlg.
 */
#include "views/slice/contrast_brightness_v16_vmr_dlg.h"

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/dialog_watch.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/contrast_brightness_controls.h"

#include <QCheckBox>

#include <algorithm>
#include <cmath>

namespace {

// The first factor is widened so that the whole product is 64-bit: 2048 x 2048 x 2048 is
// 8589934592, too large for a 32-bit int.
qint64 voxelCount(const CerebrixZnDoc& d)
{
    return qint64(d.ResolutionX) * d.ResolutionY * d.DimZ;
}

}  // namespace

ContrastBrightnessV16VMRDlg::ContrastBrightnessV16VMRDlg(QWidget* parent, const char* name, bool modal,
                                                         Qt::WindowFlags flags)
    : ContrastBrightnessV16VMRDlgBase(parent, name, modal, flags)
{
    connectContrastBrightnessDlg(this);
    SaveV16ChkBx->setChecked(true);
}

// An inverted copy belongs to the previous document, so it is dropped with it.
void ContrastBrightnessV16VMRDlg::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
    m_inverted = false;
    m_invertedVolume.clear();
}

bool ContrastBrightnessV16VMRDlg::hasVolume() const
{
    if (!m_doc)
        return false;
    const qint64 n = voxelCount(*m_doc);
    // Mapping reads one volume and writes the other, so both need at least n voxels; a zero
    // dimension gives n = 0 and false.
    return n > 0 && qint64(m_doc->V16Data.size()) >= n && qint64(m_doc->VMRData.size()) >= n;
}

void ContrastBrightnessV16VMRDlg::initDlg()
{
    setSlidersSpinBoxes();
}

void ContrastBrightnessV16VMRDlg::setSlidersSpinBoxes()
{
    showContrastBrightness(contrastBrightnessControls(*this), g_DefaultContrast, g_DefaultBrightness);
    adjustContrastBrightness();
}

void ContrastBrightnessV16VMRDlg::adjustContrastBrightness()
{
    if (!hasVolume())
        return;
    CerebrixZnDoc& d = *m_doc;
    // The statistics must describe the buffer being mapped, so they switch together with the data
    // pointer below.
    const V16Statistics st = m_inverted ? m_invertedStatistics : V16Statistics{d.v16Min, d.v16Max, d.v16Median};
    V16MappingParams p;
    p.contrast = ContrastSpinBox->value();
    p.brightness = BrightnessSpinBox->value();
    p.keepMaximum = genuine16Bit;
    p.referenceMax = d.V16MaxIntensity;
    p.referenceMedian = d.V16MedianIntensity;
    // floor, unlike a plain cast, rounds down below zero too: -0.5 becomes -1, not 0.
    const auto cross = [](float v) { return int(std::floor(v)); };
    mapV16PlanesTo8Bit(m_inverted ? m_invertedVolume.data() : d.V16Data.data(), d.VMRData.data(), d.ResolutionX,
                       d.ResolutionY, d.DimZ, cross(d.CrossX), cross(d.CrossY), cross(d.CrossZ), st, p);
    // OK converts with these globals, so it uses the values of the last mapping; a slider moved
    // without being applied does not count.
    g_DefaultContrast = p.contrast;
    g_DefaultBrightness = p.brightness;
    if (auto* view = qobject_cast<CerebrixZnView*>(d.View.data()))
        view->slotDocumentChangedRepaint();
}

// Toggles: the first call maps from an inverted copy, the next drops the copy and returns to the
// document's unchanged data.
void ContrastBrightnessV16VMRDlg::invertIntensities()
{
    if (!hasVolume())
        return;
    showBusyCursor();
    if (m_inverted) {
        m_inverted = false;
        m_invertedVolume.clear();
        m_invertedVolume.shrink_to_fit();
    } else {
        CerebrixZnDoc& d = *m_doc;
        const size_t n = size_t(voxelCount(d));
        m_invertedVolume.assign(d.V16Data.begin(), d.V16Data.begin() + std::ptrdiff_t(n));
        invertV16(m_invertedVolume.data(), n);
        m_invertedStatistics = centralV16Statistics(m_invertedVolume.data(), d.ResolutionX, d.ResolutionY, d.DimZ,
                                                    NrOfWorkerThreads);
        m_inverted = true;
    }
    adjustContrastBrightness();
    hideBusyCursor();
}

void ContrastBrightnessV16VMRDlg::commitInvertedVolume()
{
    if (!m_inverted || !hasVolume())
        return;
    std::copy(m_invertedVolume.begin(), m_invertedVolume.end(), m_doc->V16Data.begin());
    // v16Min, v16Max and v16Median still describe the data before the inversion.
    m_doc->computeV16MinMaxMedian();
    m_inverted = false;
    m_invertedVolume.clear();
}

// An active inversion stays on; only contrast and brightness are reset.
void ContrastBrightnessV16VMRDlg::setDefaultValues()
{
    g_DefaultContrast = 50;
    g_DefaultBrightness = 50;
    setSlidersSpinBoxes();
}

// The 16-bit window over an anatomical document: a document without its own
// 16-bit volume gets a temporary one built from the 8-bit volume. OK maps the
// whole volume with the stored defaults; Cancel puts back the 8-bit volume,
// the 16-bit volume and the stored defaults.
bool runContrastBrightnessV16Dlg(QWidget* parent, CerebrixZnDoc& doc)
{
    const qint64 n = qint64(doc.ResolutionX) * doc.ResolutionY * doc.DimZ;
    if (n <= 0 || qint64(doc.VMRData.size()) < n)
        return false;
    const bool own16Bit = qint64(doc.V16Data.size()) >= n;
    // A volume read from a V16 file is a real 16-bit data set; one made from the 8-bit volume is not.
    const bool genuine = own16Bit && doc.V16FromFile;
    const std::vector<unsigned char> shown(doc.VMRData.begin(), doc.VMRData.begin() + std::ptrdiff_t(n));
    // Each preview overwrites the defaults, starting with the one in initDlg, so they are saved
    // before the dialog exists.
    const int contrastBefore = g_DefaultContrast;
    const int brightnessBefore = g_DefaultBrightness;
    const int statistics[3] = {doc.v16Min, doc.v16Max, doc.v16Median};
    if (!own16Bit) {
        // 11 gives 32 and 255 gives 7840, so the window has a 16-bit range to map.
        doc.V16Data.assign(size_t(n), 0);
        std::transform(shown.begin(), shown.end(), doc.V16Data.begin(),
                       [](unsigned char v) { return static_cast<unsigned short>(v > 10 ? (v - 10) * 32 : 0); });
        doc.computeV16MinMaxMedian();
    }
    const DialogWatch watch(&doc);   // the window closes with the document
    ContrastBrightnessV16VMRDlg dlg(parent, "ContrastBrightnessV16VMRDlg", true);
    // Set before initDlg, whose first mapping already reads it.
    dlg.genuine16Bit = genuine;
    if (genuine)
        dlg.setWindowTitle(QStringLiteral(" Contrast And Brightness [16 bit -> 8 bit]"));
    dlg.setDocument(&doc);
    dlg.initDlg();
    for (QCheckBox* box : {dlg.SaveChangesChkBx, dlg.SaveV16ChkBx}) {
        box->setChecked(false);
        box->hide();
    }
    dlg.AdjustBtn->setFocus();
    const bool accepted = runDialogOver(dlg, watch).accepted();
    // doc no longer refers to a live object in this branch, so only the globals are restored.
    if (watch.documentGone()) {
        g_DefaultContrast = contrastBefore;
        g_DefaultBrightness = brightnessBefore;
        return false;
    }
    if (accepted) {
        dlg.commitInvertedVolume();
        doc.convert16To8Bit(g_DefaultContrast, g_DefaultBrightness, genuine, true, false);
    } else {
        // The previews wrote into VMRData itself, hence the copy back. V16Data needs none, as an
        // uncommitted inversion stayed in the dialog.
        std::copy(shown.begin(), shown.end(), doc.VMRData.begin());
        g_DefaultContrast = contrastBefore;
        g_DefaultBrightness = brightnessBefore;
    }
    // The temporary volume goes after OK as well as after Cancel, together with the statistics
    // computed from it.
    if (!own16Bit) {
        doc.V16Data.clear();
        doc.V16Data.shrink_to_fit();
        doc.v16Min = statistics[0];
        doc.v16Max = statistics[1];
        doc.v16Median = statistics[2];
    }
    if (auto* view = qobject_cast<CerebrixZnView*>(doc.View.data()))
        view->slotDocumentChangedUpdate();
    return accepted;
}

CreationContrastChoice runCreationContrastDlg(QWidget* parent, CerebrixZnDoc& doc)
{
    const bool has16Bit = !doc.V16Data.empty();
    ContrastBrightnessV16VMRDlg dlg(parent, "ContrastBrightnessV16VMRDlg", true);
    dlg.setDocument(&doc);
    dlg.initDlg();
    dlg.ApplyImmediatelyChkBx->setChecked(true);
    dlg.SaveChangesChkBx->setChecked(true);
    if (has16Bit) {
        dlg.setWindowTitle(QStringLiteral(" Contrast And Brightness [16 bit -> 8 bit]"));
        dlg.genuine16Bit = true;
    }
    CreationContrastChoice choice;
    // On Cancel the default choice is returned and nothing is put back here: VMRData and the
    // stored defaults keep the last preview.
    if (!runDialogOver(dlg, &doc).accepted())
        return choice;
    choice.accepted = true;
    // The save flags are only handed to the caller.
    choice.saveChanges = dlg.SaveChangesChkBx->isChecked();
    choice.saveV16 = dlg.SaveV16ChkBx->isChecked();
    dlg.commitInvertedVolume();
    showBusyCursor();
    doc.convert16To8Bit(g_DefaultContrast, g_DefaultBrightness, dlg.genuine16Bit, true, false);
    hideBusyCursor();
    if (auto* view = qobject_cast<CerebrixZnView*>(doc.View.data()))
        view->slotDocumentChangedUpdate();
    return choice;
}
