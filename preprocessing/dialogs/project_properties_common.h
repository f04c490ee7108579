#pragma once
// What the FMR and DMR properties windows share: the resolution fields with
// their "Verified" boxes, the linked AMR file, the field-of-view calculator,
// the position information and the commands of the main window they reach.
// Each window hands its widgets in; the functions act on the bound document.
//
//   ProjectPropertiesWidgets w{this, m_InplaneVoxelSizeX, ...};
//   projectProperties::fillResolution(w, *doc);      // no edit handler runs
//   projectProperties::changeTR(w, *doc);            // 2000 ms, 30 slices -> 66

#include <QString>

#include <functional>

class CerebrixZnDoc;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

struct ProjectPropertiesWidgets {
    QWidget* dialog = nullptr;
    QLineEdit* inplaneX = nullptr;
    QLineEdit* inplaneY = nullptr;
    QLineEdit* sliceThickness = nullptr;
    QLineEdit* gapThickness = nullptr;
    QLineEdit* tr = nullptr;
    QLineEdit* interSliceTime = nullptr;
    QCheckBox* voxelVerified = nullptr;
    QCheckBox* timeVerified = nullptr;
    QPushButton* voxelOptions = nullptr;
    QLineEdit* amrFile = nullptr;
    QPushButton* browseAMR = nullptr;
    QPushButton* detachAMR = nullptr;
};

// Dialogs of other subsystems the properties windows open; an unset one disables its button.
struct ProjectPropertiesHooks {
    // The header-based position information of the document (modal).
    std::function<void(QWidget* parent, CerebrixZnDoc& doc)> runPositioningInfoDlg;
    // The diffusion volumes and gradients table (modal); true when accepted and copied back.
    std::function<bool(QWidget* parent, CerebrixZnDoc& doc)> runDWIVolumesSpecificationsDlg;
};
inline ProjectPropertiesHooks g_ProjectPropertiesHooks;

namespace projectProperties {

// saveFMRFile or saveDMRFile after the document's type; true when written.
bool saveProject(CerebrixZnDoc& doc);

// Resolution fields, "Verified" boxes and the AMR group from the document, edit signals blocked.
void fillResolution(const ProjectPropertiesWidgets& w, const CerebrixZnDoc& doc);

// Unticks a box and clears its flag in the document: values typed after a
// confirmation are unconfirmed until the box is ticked again.
void turnOffVoxelVerify(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc);
void turnOffTimeVerify(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc);

// Edits: the box goes off; a valid number is stored (sizes and TR above 0,
// gap and inter-slice time at least 0); anything else leaves the document's value.
void changeInplaneX(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc);
void changeInplaneY(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc);
void changeSliceThickness(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc);
void changeGapThickness(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc);
// Also fills the inter-slice field with TR / NrOfSlices cut toward zero.
void changeTR(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc);
void changeInterSliceTime(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc);

// Clicks of the "Verified" boxes: store the fields and the flag and write the
// project; ticking a box over a field that is no valid value is refused with a message.
void voxelResolutionStatus(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc);
void timeResolutionStatus(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc);

// The field-of-view calculator; on OK the in-plane fields take its sizes and the box goes off.
void pixelResolutionFromFOV(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc);

// A file chosen in a dialog starting in the project folder: its bare name when
// it lies there, else the full path; empty when cancelled.
QString chooseLinkedFile(QWidget* parent, const QString& caption, const QString& filter, const CerebrixZnDoc& doc);

// Links a protocol chosen by the user (an FMR also counts one linked protocol),
// writes the project and reads the protocol; a failed write restores the old
// name. True when linked.
bool linkProtocolFile(QWidget* parent, CerebrixZnDoc& doc, bool countLinks);

// Links or detaches the AMR file; a failed write restores LoadAMRFile. True when the window should refresh.
bool selectAMRFile(const ProjectPropertiesWidgets& w, CerebrixZnDoc& doc);
bool detachAMRFile(CerebrixZnDoc& doc);

// Position information through the hook, or the information box noInfoText.
void invokePositioningInfo(QWidget* parent, CerebrixZnDoc& doc, const QString& noInfoText);

// The document's slice view rebuilds its images.
void redrawView(CerebrixZnDoc& doc);

// Commands of the main window by slot signature ("slotLayoutOptions()"); absent ones are false.
bool mainWindowHas(const char* slotSignature);
void callMainWindow(const char* slotName);

}  // namespace projectProperties
