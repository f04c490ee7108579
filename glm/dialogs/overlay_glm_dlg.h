#pragma once
// Contrasts over the predictors of the document's current GLM: signs set by
// clicks on the icon column (Shift types a weight, Ctrl or an RFX GLM copies
// it to the same condition of every subject), balance, "> 0" sets, GLM and
// CTR files, predictor names and the overlay options. The document holds the
// contrasts and is edited at once; CerebrixZn::slotOverlayGLM makes the map
// after OK from readBack().

#include "glm/contrast_edits.h"
#include "ui_overlay_glm_dlg.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>

class CerebrixZnDoc;
class QTreeWidgetItem;
struct SurfaceMesh;

// The document's choice to list the confound predictors too.
bool docShowsConfoundPredictors(const CerebrixZnDoc& doc);
void setDocShowsConfoundPredictors(CerebrixZnDoc& doc, bool show);

class OverlayGLMDlg : public QDialog
{
    Q_OBJECT

public:
    explicit OverlayGLMDlg(QWidget* parent = nullptr);

    void initDlg();
    void updatePredictorList();
    void showContrast(int c);
    void deleteAllContrasts();
    void updateDialogTitle();
    void checkDisplayOfANCOVABtn();
    void checkRFXGLMAdaptations();
    // The settings the document takes back after OK.
    OverlayReadBack readBack() const;

    Ui::OverlayGLMDlg ui;
    int glmKind = 0;                 // a FunctionalDataType
    SurfaceMesh* mesh = nullptr;
    QPointer<CerebrixZnDoc> doc;   // none once the document went
    bool showPositiveBetaContributions = true;
    bool showNegativeBetaContributions = true;
    bool ancovaRequested = false;
    float extremeRCThreshold = 0.0f;
    float twoSetDisplayMode = 1.0f;  // 1 significance, 0 relative contribution
    float twoSetPThreshold = 0.0001f;
    bool trilinearInterpolation = true;
    bool onlyPlusAsContrast = true;
    bool randomEffectsAnalysis = false;
    bool showConfoundPredictors = false;
    // The ANCOVA dialog can be reached (the main window has it).
    bool ancovaAvailable = false;
    QPixmap neutralImage, plusImage, minusImage;

public slots:
    void slotClickedPredictorList(QTreeWidgetItem* item, int column);
    void slotAddContrast();
    void slotDeleteAllContrasts();
    void slotSelectAllPredictors();
    void slotDeselectAllPredictors();
    void slotBalanceContrast();
    void slotAddPlusGtZeroContrasts();
    void slotAddMinusGtZeroContrasts();
    void slotChangeContrastName(const QString& text);
    void slotChangeCurrentContrast(int value);
    void slotEditName();
    void slotLoadGLM();
    void slotSaveGLM();
    void slotLoadContrasts();
    void slotSaveContrasts();
    void slotOverlayGLMOptionsDlg();
    void slotOk();
    void slotCancel();
    void callANCOVADlg();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int currentContrast() const { return ui.m_CurrentContrast->value() - 1; }
    int listedCount() const;
    bool listHasSign(int sign) const;
    void setItemSign(QTreeWidgetItem* item, int sign);
    void addGreaterThanZero(bool positive);
    void showFirstContrast();

    int m_clickX = 1000;             // of the last press or release on the list, in list pixels
    Qt::KeyboardModifiers m_clickModifiers;
};
