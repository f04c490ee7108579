#pragma once
// The multi-study GLM set-up: the list of studies (data file and design file
// of each run) kept in the document's study list, MDM files of the list, the
// model options and the name of the GLM file. It computes nothing; the opener
// copies the options into the document and runs the GLM.
//
//   GLMMultiStudyDlg dlg(mainWindow);
//   dlg.dataType = FunctionalDataType::VTC; dlg.doc = doc; dlg.init();
//   const DialogWatch docWatch(doc);
//   if (runDialogOver(dlg, docWatch).accepted() && dlg.studyCount() > 0) ...

#include "document/functional_data_type.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class CerebrixZnDoc;
struct SurfaceMesh;
namespace Ui {
class GLMMultiStudyDlg;
}

class GLMMultiStudyDlg : public QDialog
{
    Q_OBJECT

public:
    explicit GLMMultiStudyDlg(QWidget* parent = nullptr);
    ~GLMMultiStudyDlg() override;

    Ui::GLMMultiStudyDlg& form() { return *ui; }
    int studyCount() const;
    // The boxes as the document's modes: 1 study, 2 subject, 0 none; z 0, 1, 2.
    int separatePredictorsMode() const;
    int zTransformationMode() const;

    int dataType = 0;
    SurfaceMesh* mesh = nullptr;
    QPointer<CerebrixZnDoc> doc;   // none once the document went
    bool createAR1MapBefore = false;
    bool createAR1MapAfter = false;
    bool zTransformBaselineOnly = false;
    bool initialised = false;

    void setIndexAsCurrentItem(int index);
    void updateResultingGLMName();
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void init();
    void addStudyAndDesignFiles();
    void clearStudyList();
    void removeEntryFromList();
    void slotLoadMDM();
    void slotSaveMDM();
    void showDesignMatrix();
    void callOptionsDlg();
    void browseGLMFolder();
    void clickedRFXGLM();
    void clickedPSCNormalization();
    void clickedZNormalization();
    void clickedSerialCorrelationCorrection();
    void changeSeparateSubjectPredictors();
    void changeSeparateStudyPredictors();

private:
    void interlock(int clicked);
    void appendRow(const QString& ssm, const QString& functional, const QString& design);
    void resizeColumns();
    void setZState(int mode);

    std::unique_ptr<Ui::GLMMultiStudyDlg> ui;
};
