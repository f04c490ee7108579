#pragma once
// Options of the multi-study GLM: intensity threshold, mask file, AR(1)
// correction and maps, z-transformation mode and baseline threshold. The
// multi-study dialog loads the controls, runs it and reads them back.

#include <QDialog>

#include <memory>

namespace Ui {
class GLMMultiStudyOptionsDlg;
}

class GLMMultiStudyOptionsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit GLMMultiStudyOptionsDlg(QWidget* parent = nullptr);
    ~GLMMultiStudyOptionsDlg() override;

    Ui::GLMMultiStudyOptionsDlg& form() { return *ui; }

public slots:
    void clickedRemoveAR1();
    void clickedZTransformFullTimeCourse();
    void clickedZTransformBaselineOnly();
    void slotEnableCortexBasedStatistics();
    void slotBrowseCortexBasedMaskFile();

private:
    std::unique_ptr<Ui::GLMMultiStudyOptionsDlg> ui;
};
