#pragma once
// Contrast and brightness of an anatomical document's 16-bit volume, mapped
// onto the 8-bit volume the view shows. While the dialog runs only the three
// planes through the cross point are mapped; the opener maps the whole volume
// after OK. "Invert" inverts a working copy of the 16-bit volume (a second
// press returns to the document's own); OK commits it with
// commitInvertedVolume(), Cancel leaves the document's 16-bit volume as it was.

#include "document/document_hooks.h"
#include "anatomy/v16_conversion.h"
#include "foundation/form_dialog_base.h"
#include "ui_contrast_brightness_v16_vmr_dlg_base.h"

#include <QPointer>

#include <cstdint>
#include <vector>

class CerebrixZnDoc;

class ContrastBrightnessV16VMRDlgBase : public FormDialog<Ui::ContrastBrightnessV16VMRDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;

protected:
    void retranslateForm() override { retranslateUi(this); }
};

class ContrastBrightnessV16VMRDlg : public ContrastBrightnessV16VMRDlgBase
{
    Q_OBJECT

public:
    explicit ContrastBrightnessV16VMRDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                         Qt::WindowFlags flags = Qt::WindowFlags());

    void setDocument(CerebrixZnDoc* doc);
    void initDlg();

    // A real 16-bit data set (true) or one the opener built from the 8-bit volume.
    bool genuine16Bit = true;

    bool isInverted() const { return m_inverted; }
    // Puts the inverted working copy into the document (after OK); nothing when not inverted.
    void commitInvertedVolume();

public slots:
    void adjustContrastBrightness();
    void invertIntensities();
    void setDefaultValues();

private:
    bool hasVolume() const;
    void setSlidersSpinBoxes();

    QPointer<CerebrixZnDoc> m_doc;
    bool m_inverted = false;
    std::vector<std::uint16_t> m_invertedVolume;
    V16Statistics m_invertedStatistics;
};

// Runs the window over doc's 16-bit volume as the main window and the 16-bit
// tools open it: a document without its own 16-bit volume gets a temporary one
// built from the 8-bit volume; OK maps the whole volume with the stored
// defaults; Cancel puts back the 8-bit volume, the 16-bit volume and the
// stored defaults. True after OK.
bool runContrastBrightnessV16Dlg(QWidget* parent, CerebrixZnDoc& doc);

// The contrast step after a volume was made: the window with "Apply
// immediately" and "Save changes to file" on (16-bit mode and title when the
// document holds a 16-bit volume); OK maps the volume to 8 bit with the
// chosen values. The choice says what the caller saves.
CreationContrastChoice runCreationContrastDlg(QWidget* parent, CerebrixZnDoc& doc);
