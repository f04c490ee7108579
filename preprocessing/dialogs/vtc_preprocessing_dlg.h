#pragma once
// The dialog in which the user chooses the spatial and temporal filtering of
// the VTC linked to an anatomical document. It converts each value when its
// unit changes and proposes the output name; it computes nothing on data.
//
//   VTCPreprocessingDlg dlg(mainWindow, "VTCPreprocessingDlg", true);
//   dlg.setDocument(doc); dlg.initDlg();
//   if (runDialogOver(dlg, doc).accepted()) use(dlg.choice(), dlg.m_NewVTCFileName->text());

#include "preprocessing/dialogs/filter_units.h"
#include "preprocessing/dialogs/preprocessing_option_forms.h"

#include <QString>

#include <optional>

class CerebrixZnDoc;

class VTCPreprocessingDlg : public VTCPreprocessingDlgBase
{
    Q_OBJECT

public:
    explicit VTCPreprocessingDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                 Qt::WindowFlags flags = Qt::WindowFlags());

    // Takes the linked VTC's volume count, resolution and file name.
    void setDocument(const CerebrixZnDoc& doc);
    void setVTC(int nrOfVolumes, int resolution, const QString& vtcFileName);
    void initDlg();
    void checkNewVTCFileName();
    // The choices as the boxes show them, each value in its box's unit.
    VTCPreprocessingChoice choice() const;

    int highPassUnit = 1;   // 1 cycles in the time course, 2 Hz, 3 cycles per data point
    bool spatialFWHMInMM = true;
    bool temporalFWHMInSeconds = true;

public slots:
    void slotSpatialSmoothing();
    void slotTemporalSmoothing();
    void slotSpatialSmoothingInMM();
    void slotSpatialSmoothingInVoxel();
    void slotSpatialSmoothingInSpaceDomain();
    void slotSpatialSmoothingInFrequencyDomain();
    void slotTemporalSmoothingFWHminSeconds();
    void slotTemporalSmoothingFWHminDataPoints();
    void slotHighPassInHz();
    void slotHighPassInCyclesPerDataPoint();
    void slotHighPassInCyclesInTimeCourse();
    void slotChangeSpatialSmoothingFWHMValue();
    void slotChangeTemporalSmoothingFWHMValue();
    void slotChangeTemporalHighPassFilterValue();
    void slotEnableLinearTrendRemoval();
    void slotEnableTemporalHighPassFilter();
    void slotEnableTemporalLowPassFilter();
    void slotOverwriteVTC();

    // GO: refuses a cut-off the filter would skip, an unconvertible unit and an empty name.
    void accept() override;

private:
    void setHighPassUnit(HighPassUnit unit);
    float trValue() const;

    int m_nrOfVolumes = 0;
    int m_resolution = 0;
    QString m_vtcFileName;
};

// What the VTC preprocessing command runs after GO.
struct VTCPreprocessingRun
{
    VTCFilterSettings settings;
    QString outputFile;   // folder of the linked VTC joined with the dialog's name
    bool anyStep() const
    {
        return settings.spatial || settings.linearTrend || settings.highPass || settings.temporalSmoothing;
    }
};

// The opener of the VTC preprocessing command: shows the status text,
// refuses a document without a linked VTC, runs the dialog preset from the
// document and returns the converted choices; empty after Cancel or once the document went with its window.
std::optional<VTCPreprocessingRun> openVTCPreprocessingDlg(QWidget* parent, CerebrixZnDoc& doc);
