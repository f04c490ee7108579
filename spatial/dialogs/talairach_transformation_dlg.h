#pragma once
// The options of a Talairach or inverse Talairach transformation of the
// anatomical volume and its maps: interpolation and sinc radius, data sets,
// TAL file, result folder and name, and the inverse's segmentation steps.
// It performs nothing itself; runTalairachCommand is the whole command.
//
//   TalairachCommand cmd;
//   cmd.talFileName = volumeToolsTalFile;
//   runTalairachCommand(mainWindow, doc, cmd);   // preset, dialog, transformations

#include "foundation/form_dialog_base.h"
#include "spatial/talairach_command.h"
#include "ui_talairach_transformation_dlg_base.h"

#include <functional>

class CerebrixZnDoc;

class TalairachTransformationDlgBase : public FormDialog<Ui::TalairachTransformationDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class TalairachTransformationDlg : public TalairachTransformationDlgBase
{
    Q_OBJECT

public:
    explicit TalairachTransformationDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                        Qt::WindowFlags flags = Qt::WindowFlags());

    // Folder and base name proposed for the volume and for the maps (set by the opener).
    QString recommendedVMRName;
    QString recommendedVMPName;

    // Shows the opener's presets (title, names, buttons, segmentation group).
    void setValues(const TalairachDlgValues& v);
    TalairachDlgValues values() const;

public slots:
    virtual void browseTALFile();
    virtual void browseResultingVMRFolder();
    virtual void clickedNearestNeighbor();
    virtual void clickedTrilinearInterpolation();
    virtual void clickedCubicSplineInterpolation();
    virtual void clickedSincInterpolation();
    virtual void clickedApplyToVMR();
    virtual void clickedApplyToVMP();
    // The result fields show the maps' proposal while "Apply to VMP" is checked, else the volume's.
    virtual void updatedRecommendedFileNames();

private:
    void checkInterpolation(QRadioButton* chosen);

    bool m_inverse = false;
    bool m_cubicSplineAllowed = true;   // false: the transformation has no cubic spline
};

// What the volume tools give their Talairach commands.
struct TalairachCommand {
    bool inverse = false;
    QString talFileName;                // the volume tools' TAL file
    bool segmentationLike = false;      // inverse: presets the three segmentation boxes
    // Opens the new volume; by default the main window opens it.
    std::function<void(const QString& fileName)> openResult;
};

// The volume tools' Talairach (and inverse Talairach) command: presets the
// dialog from the document, runs it modally over parent and, after GO, runs
// the transformations and opens the new volume. The values read back go to
// readBack when given (the segmentation steps are the caller's). True when
// something was written.
bool runTalairachCommand(QWidget* parent, CerebrixZnDoc& doc, const TalairachCommand& command,
                         TalairachDlgValues* readBack = nullptr);
