#pragma once
// The tool window of an anatomical document's 16-bit volume: loading, saving
// and exporting V16 files, making one from the 8-bit volume, freeing it,
// resampling it into new V16 files (through the current transformation, into
// Talairach space, to cubic voxels, to sagittal orientation) and shifting and
// mirroring it in place. After an in-place change the 8-bit volume is derived
// again and the view redrawn.
//
//   V16ToolsDlg dlg(mainWindow, "V16ToolsDlg", true);
//   dlg.setDocument(doc);                 // may be null: a load then makes a document
//   dlg.setFromFile(doc && doc->V16FromFile);
//   dlg.clickedTALAxesConvention();
//   dlg.checkEnabledState();
//   (void)runDialogOver(dlg, doc);   // ends when doc goes with its window

#include "anatomy/v16_edits.h"
#include "spatial/dialogs/anatomical_forms.h"

#include <QPointer>

#include <functional>

class CerebrixZnDoc;

class V16ToolsDlg : public V16ToolsDlgBase
{
    Q_OBJECT

public:
    explicit V16ToolsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = Qt::WindowFlags());

    void setDocument(CerebrixZnDoc* doc);
    CerebrixZnDoc* document() const;
    // The 16-bit volume was read from a V16 file (not made from the 8-bit one).
    void setFromFile(bool on) { m_fromFile = on; }
    bool fromFile() const { return m_fromFile; }

    void checkEnabledState();
    // Dimensions of a V16 file; a warning and the outputs unchanged when it cannot be read.
    static void getV16Dims(const QString& fileName, int& dimX, int& dimY, int& dimZ);

    // Mirrors in Talairach axes: X reverses the slices (z), Y reverses x, Z reverses y.
    void flipTALXAxis();
    void flipTALYAxis();
    void flipTALZAxis();

public slots:
    virtual void convert16to8Bit();
    virtual void clearV16Mem();
    virtual void callContrastBrightnessDlg();
    virtual void convertVMRToV16();
    virtual void clickedCubicSplineInterpolation();
    virtual void clickedTALAxesConvention();

    void loadV16();
    void saveV16();
    void exportV16();
    void TalScaleV16();
    void makeIsoVoxel();
    void rotateToSAG();
    void shiftX();
    void shiftY();
    void shiftZ();
    void flipXAxis();
    void flipYAxis();
    void flipZAxis();
    void correctInhomogeneitiesPresegBased();
    void clickedMultiplicativeModel();
    void clickedAdditiveModel();
    void clickedTrilinearInterpolation();
    void clickedSincInterpolation();
    void clickedCXAxesConvention();

private:
    bool hasV16() const;
    // Save dialog with ".v16" appended and the overwrite question; empty when cancelled or refused.
    QString askV16SaveName();
    // With a 16-bit volume: asks for the name, then writes under the busy cursor.
    void writeUnderAskedName(bool modalMarkers, const std::function<void(const QString&)>& write);
    // Replaces the 16-bit volume by what `edit` makes of it, then derives the
    // 8-bit volume; a failed edit reports noMemory and changes nothing.
    using V16Edit = std::function<bool(const std::uint16_t*, VolumeDims16, GrowingVolume<std::uint16_t>&)>;
    bool replaceV16(const V16Edit& edit, const QString& noMemory);
    void shift(VolumeAxis axis);
    void flip(VolumeAxis axis);
    void volumeToolsChanged();

    QPointer<CerebrixZnDoc> m_doc;
    bool m_fromFile = false;
};
