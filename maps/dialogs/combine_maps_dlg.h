#pragma once
// The two map combination dialogs: volume maps of one store of a document
// (CombineVMPsDlg) and the surface maps of the current mesh of a 3D view
// (CombineSMPsDlg). Both list the maps in group 1, let the user move them
// between the groups and run one operation of maps/map_combiner.h on the
// selections; an operation that appended maps ends the run with 2.
//
//   CombineVMPsDlg dlg(this); dlg.doc = doc; dlg.fillG1List();
//   const DialogRun run = runDialogOver(dlg, doc);
//   if (!run.holderGone && run.result == 2) updateVMPList(true);

#include "maps/dialogs/combine_map_forms.h"
#include "maps/map_combiner.h"

class CerebrixZnDoc;
class SurfaceScene;
class QLineEdit;
class QCheckBox;

// The widgets the shared list and dispatch code works with.
struct CombineControls {
    QListWidget* group1 = nullptr;
    QListWidget* group2 = nullptr;
    QLineEdit* value = nullptr;
    QLineEdit* rangeFrom = nullptr;
    QLineEdit* rangeTo = nullptr;
    QLineEdit* setTo = nullptr;
    QCheckBox* smaller1 = nullptr;
    QLineEdit* smaller1Value = nullptr;
    QCheckBox* larger1 = nullptr;
    QLineEdit* larger1Value = nullptr;
    QCheckBox* smaller2 = nullptr;
    QLineEdit* smaller2Value = nullptr;
    QCheckBox* larger2 = nullptr;
    QLineEdit* larger2Value = nullptr;
};

// List handling of both dialogs.
void fillCombineLists(const CombineControls& c, MapContainer& maps);
void moveSelectedEntries(QListWidget* from, QListWidget* to);
void moveSelectedEntriesUp(QListWidget* list);
void moveSelectedEntriesDown(QListWidget* list);
// Container indices of the selected entries, top down.
std::vector<int> selectedMaps(QListWidget* list, const QString& noun);
CombineInputs readCombineInputs(const CombineControls& c);
// Runs the operation; true when maps were appended.
bool runCombineOperation(const CombineControls& c, MapContainer& maps, CombineOp op);

class CombineVMPsDlg : public CombineVMPsDlgBase
{
    Q_OBJECT

public:
    explicit CombineVMPsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = Qt::WindowFlags());
    CerebrixZnDoc* doc = nullptr;
    bool nativeResolution = false;   // the native-resolution store instead of the anatomical one
    void fillG1List();

public slots:
    void clickedMoveToGroup2Btn();
    void clickedMoveToGroup1Btn();
    void clickedMoveUpInGroup1Btn();
    void clickedMoveDownInGroup1Btn();
    void clickedMoveUpInGroup2Btn();
    void clickedMoveDownInGroup2Btn();
    void clickedAddValueToSelectedVMPs() { modifyVMPValues(true, false); }
    void clickedMultiplySelectedVMPsWithValue() { modifyVMPValues(false, true); }
    void clickedSetRangeToValueForSelectedVMPs() { run(CombineOp::SetRange); }
    void clickedSumSelectedVMPs() { combineSelectedVMPs(true, false, false); }
    void clickedAverageSelectedVMPs() { combineSelectedVMPs(false, true, false); }
    void clickedMultiplySelectedVMPs() { combineSelectedVMPs(false, false, true); }
    void clickedTTestOneGroup() { run(CombineOp::OneGroupT); }
    void clickedTTestTwoGroups() { run(CombineOp::TwoGroupT); }
    void clickedCorrelationBtn() { run(CombineOp::Correlation); }
    void clickedVMP1MinusVMP2() { run(CombineOp::Difference); }

private:
    void modifyVMPValues(bool add, bool multiply);
    void combineSelectedVMPs(bool sum, bool average, bool multiply);
    void run(CombineOp op);
    CombineControls m_controls;
};

class CombineSMPsDlg : public CombineSMPsDlgBase
{
    Q_OBJECT

public:
    explicit CombineSMPsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = Qt::WindowFlags());
    // The scene whose current mesh is worked on.
    SurfaceScene* scene = nullptr;
    void fillG1List();

public slots:
    void clickedMoveToGroup2Btn();
    void clickedMoveToGroup1Btn();
    void clickedMoveUpInGroup1Btn();
    void clickedMoveDownInGroup1Btn();
    void clickedMoveUpInGroup2Btn();
    void clickedMoveDownInGroup2Btn();
    void clickedAddValueToSelectedSMPs() { modifySMPValues(true, false); }
    void clickedMultiplySelectedSMPsWithValue() { modifySMPValues(false, true); }
    void clickedSetRangeToValueForSelectedSMPs() { run(CombineOp::SetRange); }
    void clickedSumSelectedSMPs() { combineSelectedSMPs(true, false, false); }
    void clickedAverageSelectedSMPs() { combineSelectedSMPs(false, true, false); }
    void clickedMultiplySelectedSMPs() { combineSelectedSMPs(false, false, true); }
    void clickedTTestOneGroup() { run(CombineOp::OneGroupT); }
    void clickedTTestTwoGroups() { run(CombineOp::TwoGroupT); }
    void clickedCorrelationBtn() { run(CombineOp::Correlation); }
    void clickedSMP1MinusSMP2() { run(CombineOp::Difference); }

private:
    void modifySMPValues(bool add, bool multiply);
    void combineSelectedSMPs(bool sum, bool average, bool multiply);
    void run(CombineOp op);
    CombineControls m_controls;
};
