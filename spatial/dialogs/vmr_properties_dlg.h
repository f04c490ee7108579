#pragma once
// The properties of an anatomical volume: dimensions, offsets, framing cube,
// voxel size, left/right convention and its past spatial transformations;
// from here the volume is flipped, cropped or reframed, its positioning shown
// and its transformations replayed on the source volume. The dialog speaks in
// Dicom/Talairach axes: its X is the internal z axis, Y internal x, Z internal y.

#include "spatial/dialogs/anatomical_forms.h"

#include <QPointer>

class CerebrixZnDoc;

class VMRPropertiesOptionsDlg : public VMRPropertiesOptionsDlgBase
{
    Q_OBJECT

public:
    enum Result { Cancelled = 0, Ok = 1, Minimize = 2, Frame = 3 };
    explicit VMRPropertiesOptionsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                     Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void slotMinimizeDimensions() { done(Minimize); }
    void slotMakeNewDims() { done(Frame); }
};

class VMRPropertiesDlg : public VMRPropertiesDlgBase
{
    Q_OBJECT

public:
    explicit VMRPropertiesDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                              Qt::WindowFlags flags = Qt::WindowFlags());

    void setDocument(CerebrixZnDoc* doc);
    void setDocValues();
    // Writes the editable values back (the opener, after OK).
    void writeBack();

    void makeNewDimensions(int x, int y, int z);   // internal axes
    void minimizeDimensions(int min, int max, int fringe);
    // Maps, GLM and the linked time course of the volume's old grid, after the
    // questions about maps no file holds; false (nothing dropped) when kept.
    [[nodiscard]] bool discardDataOfTheOldGrid();

public slots:
    void flipXAxis();
    void changedNrOfSpatialTransfromation();
    void clickedVoxelResolutionVerifiedOption() {}
    void invokePositioningInfoDlg();
    void invokeReApplyTRFsDlg();
    void invokeOptionsDlg();

private:
    void saveAs();

    QPointer<CerebrixZnDoc> m_doc;   // none once the document went
};
