#pragma once
// " Volume-Of-Interest Analysis": the tool window over the main window's VOI
// list. Every list it shows is rebuilt from the VOI list and every edit goes
// there first. It works on one current anatomical document, saves that
// document's design around the analyses of its options and runs the one
// asked for. The main window makes it once, keeps it and shows it again.
//
//   auto* dlg = showRegionOfInterestDlg(mainWindow, doc);   // made, bound, shown
//   dlg->selectVOIFromIndex(2);
//   dlg->slotShowSelectedVOIsAsVMROverlay();

#include "roi/voi_analysis_design.h"
#include "roi/voi_analysis_dispatch.h"
#include "ui_region_of_interest_dlg.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class CerebrixZn;
class CerebrixZnDoc;
class RegionOfInterestOptionsDlg;
struct VoiList;

class RegionOfInterestDlg : public QDialog, public Ui::RegionOfInterestDlg
{
    Q_OBJECT

public:
    explicit RegionOfInterestDlg(QWidget* parent);
    ~RegionOfInterestDlg() override;

    QPointer<CerebrixZnDoc> doc;   // not owned; empty once its document is gone

    void fillVOIAndVTCListBox();
    int getSelectedVTCIndex() const;
    void selectVTCFromIndex(int index);
    void selectVOIFromIndex(int index);
    void addVTCUnique(QString fileName);
    void setNewVOIFile(QString fileName);
    bool updateVOIsSubjectsView();
    void convertVOISubjectSelections();
    void saveDocDesignAndGLMVars();
    void restoreDocDesignAndGLMVars();
    bool hasSavedDesign() const { return savedDesign.state.has_value(); }
    void checkVOIConsistency();
    void showVOIDetails();
    void mirrorVOIsLeftRight();
    void showFancy();
    void hideFancy();
    // "Save..." with its result: false when cancelled or the write failed.
    bool saveVOIDefinitionFile();

    // What each analysis of the options runs; filled at construction. Tests
    // and later modules may replace single entries.
    VoiAnalysisActions analysisActions;
    // Called with the options window after it is prepared, before it runs
    // modally (tests drive it from here); unset: it just runs.
    std::function<int(RegionOfInterestOptionsDlg&)> runOptionsDlg;

public slots:
    void clickedCloseButton();
    void clearAll();
    void slotBrowseVOIDefinitionFile();
    void slotAddVOIs();
    void slotSaveVOIDefinitionFile();
    void slotSignificantVoxels();
    void slotShowSelectedVOIsAsVMROverlay();
    void slotHideVOIs();
    void slotShowVOITimeCourse();
    void deleteVOI();
    void slotEditVOIProperties();
    void defineAndVOI();
    void defineOrVOI();
    void addVTCFile();
    void removeVTCFile();
    void slotOptionsDlg();
    void slotShowVOIsSubjectsView();
    void slotShowStandardVOIsView();
    void moveVOIUp();
    void moveVOIDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct BusyCursor {
        BusyCursor();
        ~BusyCursor();
        BusyCursor(const BusyCursor&) = delete;
        BusyCursor& operator=(const BusyCursor&) = delete;
    };
    VoiList& vois() const;
    // The VTC set of the time-course outputs; false after the information.
    bool vtcSetOrInform(bool useSelectedVTC, QStringList& vtcs);
    // A single-study design reads the VTC selected in the list; false after
    // the information or the document's report.
    bool switchToSelectedVTCForGLM();
    bool docIsVMR() const;
    std::vector<int> selectedVOIRows() const;
    void addCombinedVOI(bool intersection);
    void moveVOI(int step);
    // Asks before a modified list is replaced; false when the user keeps it.
    bool mayReplaceModifiedList(const QString& question);
    void installAnalysisActions();

    DocDesignSnapshot savedDesign;
};

// The main window's one VOI analysis window: made on first use (object name
// "RegionOfInterestDlg"), bound to doc, shown and raised.
RegionOfInterestDlg* showRegionOfInterestDlg(CerebrixZn& mainWindow, CerebrixZnDoc* doc);
// The hooks by which the main window reaches the window: a new VOI raises and
// refreshes it, the close question saves its VOIs.
void installVoiAnalysisHooks(CerebrixZn& mainWindow);
