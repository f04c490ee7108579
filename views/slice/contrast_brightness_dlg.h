#pragma once
// Contrast and brightness of the slice images of a slice project (AMR, and
// the background images of FMR and DMR projects), previewed in the view.
// One volume of slice data is prepared in the document (stcVolume) and
// mapped into tempMem; both live only as long as the dialog. The opener
// decides what OK and Cancel do (CerebrixZn::callContrastBrightnessDlg).

#include "foundation/form_dialog_base.h"
#include "ui_contrast_brightness_dlg_base.h"

#include <QPointer>

#include <cstdint>
#include <vector>

class CerebrixZnDoc;

class ContrastBrightnessDlgBase : public FormDialog<Ui::ContrastBrightnessDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;

protected:
    void retranslateForm() override { retranslateUi(this); }
};

class ContrastBrightnessDlg : public ContrastBrightnessDlgBase
{
    Q_OBJECT

public:
    explicit ContrastBrightnessDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                   Qt::WindowFlags flags = Qt::WindowFlags());
    ~ContrastBrightnessDlg() override;

    void setDocument(CerebrixZnDoc* doc);
    void initDlg();
    void createTempMem();
    void setContrastBrightnessSlidersSpinBoxes();
    void loadAndPrepareSTCVolume(QString folder, QString prefix);
    void loadAndPrepareSTCVolumeFromLinkedFMR(QString folder, QString prefix);

    std::vector<std::int16_t> tempMem;
    QString linkedFMRName;
    QString linkedFMRPrefix;
    // False when the slice data of the chosen target could not be read: the
    // preview then shows no real data and nothing may be saved from it.
    bool sliceDataRead = true;

public slots:
    void setDefaultValues();
    void invertIntensities();
    void prepareSTCVolumeFromAMR();
    void adjustContrastBrightness();
    void useLinkedAMRFMR();
    void useCurrentAMRFMR();
    void useLinkedAMR();

private:
    int sliceCount() const;
    void measurePreparedVolume();
    void selectOnly(QRadioButton* button);

    QPointer<CerebrixZnDoc> m_doc;
};
