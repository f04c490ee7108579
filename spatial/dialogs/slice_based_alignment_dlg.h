#pragma once
// Gives every slice of an anatomical volume assembled from separately imaged
// slices an in-plane placement, shows it with its neighbours or the second
// volume, keeps the placements in SBT files and applies them into a new
// second volume ("AppliedSliceTransformations.vmr").

#include "spatial/slice_alignment.h"
#include "ui_slice_based_alignment_dlg.h"

#include <QDialog>
#include <QPixmap>

class CerebrixZnDoc;
class QTimer;

class SliceBasedAlignmentDlg : public QDialog, public Ui::SliceBasedAlignmentDlg
{
    Q_OBJECT

public:
    explicit SliceBasedAlignmentDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                    Qt::WindowFlags flags = Qt::WindowFlags());
    ~SliceBasedAlignmentDlg() override;

    void setDocument(CerebrixZnDoc* doc) { m_doc = doc; }
    void init();

    // Composes slice (current + offset) with the display options; `raw` shows
    // intensities instead of the view's colours.
    void showSlice(int offset, bool raw);
    void showVMR2Slice();
    void showVMR2TransformationValues();
    void createEmptySliceBasedParameters();
    [[nodiscard]] bool readSliceBasedParameters(const QString& fileName);
    [[nodiscard]] bool saveSliceBasedParameters(const QString& fileName);

    const QString& sbtFileName() const { return m_sbtFileName; }
    const QPixmap& slicePixmap() const { return m_slicePixmap; }
    int toggleMode() const { return m_toggleMode; }
    bool toggleTimerActive() const;

public slots:
    void slotShowSlice();
    void slotTranslationXChanged(double value);
    void slotTranslationYChanged(double value);
    void slotAngleChanged(double value);
    void slotVMR2TranslationXChanged(double value);
    void slotVMR2TranslationYChanged(double value);
    void slotVMR2TranslationZChanged(double value);
    void slotVMR2RotationXChanged(double value);
    void slotVMR2RotationYChanged(double value);
    void slotVMR2RotationZChanged(double value);
    void slotVMR2ScaleXChanged(double value);
    void slotVMR2ScaleYChanged(double value);
    void slotVMR2ScaleZChanged(double value);
    void slotSliceBeforeToggleTimer();
    void slotSliceBehindToggleTimer();
    void slotSliceVMR2ToggleTimer();
    void slotToggleSlicesTimerTick();
    void slotLoadSliceBasedParameters();
    void slotSaveSliceBasedParameters();
    void slotApplyToVMR();
    void slotMultiplyXY() {}

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SliceAlignmentRecord* currentRecord();
    void setSecondVolumeParameter(int index, double value);
    void startToggling(QRadioButton* own, int mode);
    void presentPixmap();
    VoxelColour viewColour() const;
    AlignedVolume primary() const;
    AlignedVolume secondary() const;

    CerebrixZnDoc* m_doc = nullptr;
    QString m_sbtFileName;
    SecondVolumeParameters m_vmr2 = kIdentitySecondVolume;
    QPixmap m_slicePixmap;
    QTimer* m_toggleTimer = nullptr;
    int m_toggleMode = 0;   // 0 none, 1 slice before, 2 slice behind, 3 second volume
    bool m_togglePhase = false;
};
