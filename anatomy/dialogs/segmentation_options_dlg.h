#pragma once
// The modal "Segmentation Options" dialog of the volume tools: VOI from a
// mark, bridge removal, brain peeling, counting, masks, hole filling,
// thinning, sphere morphology, layered dilation, the largest component, the
// Canny request, the sub-space of the tools' box, the checking mode and the
// lag-map smoothing. Most buttons work on the document at once; Apply and
// Canny set a request and accept, the bridge removal sets one and rejects.
//
//   SegmentationOptionsDlg dlg(tools, "SegmentationOptionsDlg", true);
//   dlg.m_Doc = doc;  dlg.m_VolumeToolsDlg = tools;  dlg.m_MarkValue = 240;
//   if (runDialogOver(dlg, doc).accepted() && dlg.m_ApplyCannyFilter) ...

#include "foundation/form_dialog_base.h"
#include "ui_segmentation_options_dlg_base.h"

#include <QPointer>
#include <QString>

class CerebrixZnDoc;

// The six bounds of the volume tools' box as they stand in its spin boxes.
class SegmentationBoxBounds
{
public:
    virtual ~SegmentationBoxBounds() = default;
    virtual int boxMinX() const = 0;
    virtual int boxMaxX() const = 0;
    virtual int boxMinY() const = 0;
    virtual int boxMaxY() const = 0;
    virtual int boxMinZ() const = 0;
    virtual int boxMaxZ() const = 0;
};

class SegmentationOptionsDlgBase : public FormDialog<Ui::SegmentationOptionsDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class SegmentationOptionsDlg : public SegmentationOptionsDlgBase
{
    Q_OBJECT

public:
    SegmentationOptionsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = Qt::WindowFlags());

    QPointer<CerebrixZnDoc> m_Doc;
    SegmentationBoxBounds* m_VolumeToolsDlg = nullptr;
    int m_MarkValue = 0;
    int m_Box[6] = {0, 0, 0, 0, 0, 0};   // x0, x1, y0, y1, z0, z1, inclusive
    QString m_MaskFileName;
    bool m_ApplySubSpaceSelection = false;
    bool m_ApplyCannyFilter = false;
    bool m_StartBridgeRemoval = false;
    QString m_PresegmentedFileName;
    QString m_SourceFileName;
    int m_GreyMatterValue = 0;
    int m_WhiteMatterValue = 0;
    int m_ThresholdValue = 0;

protected slots:
    void slotSelectTALSpace();
    void slotSelectFullSpace();
    void slotSelectHemiSeparationWall();
    void slotApplySubSpaceSelection();
    void slotSelectBorderAsForeground();
    void slotSelectSegmentAsForeground();
    void slotSelectSmoothLags();
    void slotSelectSmoothLagsCircular();
    void slotApplyCannyFilter();
    void slotDilate();
    void slotErode();
    void slotFindMaxComponent();
    void slotFillHoles();
    void slotErodeByThinning();
    void slotDilateLayered();
    void slotRemoveMaxDilated();
    void slotCountMarkedVoxels();
    void slotDefineROI();
    void slotPeelBrain();
    void slotSelectMaskFile();
    void slotMergeWithMask();
    void slotIntersectWithMask();
    void slotRemoveBridgesDlg();

private:
    void selectSpace(QRadioButton* chosen);
    void setCheckingModeFromBoxes();
    void renderView();
    void updateView();
    void withMask(bool merge);
    // The tools' box read live, each bound in [0, its dimension].
    bool liveBox(int box[6]) const;
};

// The count of voxels holding value in the inclusive box (clamped to the volume).
long long countVoxelsOfValueInBox(const unsigned char* volume, int dimX, int dimY, int dimZ, int value,
                                  const int box[6]);
