// Contrast and brightness of the active slice project's images.
#include "app/cerebrix_zn.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/contrast_brightness_dlg.h"
#include "views/slice/contrast_brightness_v16_vmr_dlg.h"
#include "app/settings_globals.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>

namespace {

bool canOpen(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return false;
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::ReadOnly);
}

void redraw(CerebrixZnDoc& doc)
{
    if (auto* view = qobject_cast<CerebrixZnView*>(doc.View.data()))
        view->slotDocumentChangedUpdate();
}

// The 16-bit window over an anatomical document: a document without its own
// 16-bit volume gets a temporary one built from the 8-bit volume. OK maps the
// whole volume with the stored defaults; Cancel puts back the 8-bit volume,
// the 16-bit volume and the stored defaults.
void runContrastBrightnessV16Dlg(QWidget* parent, CerebrixZnDoc& doc)
{
    const qint64 n = qint64(doc.ResolutionX) * doc.ResolutionY * doc.DimZ;
    if (n <= 0 || qint64(doc.VMRData.size()) < n)
        return;
    const bool genuine = qint64(doc.V16Data.size()) >= n;
    const std::vector<unsigned char> shown(doc.VMRData.begin(), doc.VMRData.begin() + std::ptrdiff_t(n));
    const int contrastBefore = g_DefaultContrast;
    const int brightnessBefore = g_DefaultBrightness;
    const int statistics[3] = {doc.v16Min, doc.v16Max, doc.v16Median};
    if (!genuine) {
        doc.V16Data.assign(shown.begin(), shown.end());
        doc.computeV16MinMaxMedian();
    }
    ContrastBrightnessV16VMRDlg dlg(parent, "ContrastBrightnessV16VMRDlg", true);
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
    const bool accepted = dlg.exec() == QDialog::Accepted;
    if (accepted) {
        dlg.commitInvertedVolume();
        doc.convert16To8Bit(g_DefaultContrast, g_DefaultBrightness, genuine, true, false);
    } else {
        std::copy(shown.begin(), shown.end(), doc.VMRData.begin());
        g_DefaultContrast = contrastBefore;
        g_DefaultBrightness = brightnessBefore;
    }
    if (!genuine) {
        doc.V16Data.clear();
        doc.V16Data.shrink_to_fit();
        doc.v16Min = statistics[0];
        doc.v16Max = statistics[1];
        doc.v16Median = statistics[2];
    }
    redraw(doc);
}

}   // namespace

void CerebrixZn::callContrastBrightnessDlg()
{
    if (CerebrixZnDoc* vmr = checkDocIsVMR()) {
        runContrastBrightnessV16Dlg(this, *vmr);
        return;
    }
    CerebrixZnDoc* doc = checkDocIsFMRorDMRorAMR();
    if (!doc)
        return;
    const bool amr = doc->TypeExtension.compare(QLatin1String(".amr"), Qt::CaseInsensitive) == 0;
    ContrastBrightnessDlg dlg(this, "ContrastBrightnessDlg", true);
    dlg.setDocument(doc);
    dlg.initDlg();
    if (!amr)
        dlg.SaveChangesChkBx->setChecked(true);
    dlg.AdjustBtn->setFocus();
    const bool accepted = dlg.exec() == QDialog::Accepted;
    if (accepted) {
        if (amr) {
            if (dlg.SaveChangesChkBx->isChecked() && !doc->save())
                return;   // the save reported its failure
        } else {
            if (!dlg.tempMem.empty())
                doc->adjustContrastBrightness(dlg.ContrastSpinBox->value(), dlg.BrightnessSpinBox->value(),
                                              dlg.tempMem.data(), 256, 256);
            const bool linkedTarget = dlg.UseLinkedFMRRBtn->isChecked() || dlg.UseLinkedAMRRBtn->isChecked();
            if (dlg.SaveChangesChkBx->isChecked() && !dlg.sliceDataRead)
                showWarningMessageBox(QStringLiteral("The slice data could not be read: the linked AMR file is "
                                                     "left unchanged."),
                                      this);
            else if (dlg.SaveChangesChkBx->isChecked() && linkedTarget
                     && canOpen(doc->ProjectFolder, dlg.linkedFMRName))
                doc->saveLinkedAMR();
        }
        redraw(*doc);
        return;
    }
    if (amr) {
        if (!doc->loadAMR(doc->FileName, false))
            return;
    } else if (!canOpen(doc->ProjectFolder, doc->LoadAMRFile) || !doc->loadAMR(doc->LoadAMRFile, false)) {
        doc->SlicePixmaps.clear();
        doc->SlicePixmaps.resize(size_t(std::max(doc->NrOfSlices, 0)));
        (void)doc->convertFuncImagesToAMR();
        doc->ShowAMRFile = true;
    }
    redraw(*doc);
}
