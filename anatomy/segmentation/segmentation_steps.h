#pragma once
// The step-wise segmentation of a 0.5 mm anatomical volume into white and
// grey matter: resampling, peeling, subcortical labelling, cerebellum
// removal, contrast enhancement, gradients, adaptive white matter and the
// two border polishings. Each step works on one document through a small
// host (windows, redraw), so the steps run headless; the window gathers the
// values and passes them in.
//
//   SegmentationSteps steps(host);
//   steps.peelBrain(doc, 5, 0.25f, 2);

#include <QString>

class CerebrixZnDoc;

// What the steps ask of the windows around the document.
class SegmentationStepHost
{
public:
    virtual ~SegmentationStepHost() = default;
    virtual void redraw(CerebrixZnDoc& doc) = 0;
    virtual void updateTitle(CerebrixZnDoc& doc) = 0;
    virtual void processEvents() = 0;
    // What closing the document's window asks about its unsaved work (Save,
    // Discard or Cancel); false keeps the window and the work.
    [[nodiscard]] virtual bool mayCloseDocumentWindow(CerebrixZnDoc& doc) = 0;
    // Closes the document's window (the document goes with it), asking nothing.
    virtual void closeDocumentWindow(CerebrixZnDoc& doc) = 0;
    // Opens the file in a new window; its document, or null.
    virtual CerebrixZnDoc* openFile(const QString& fileName) = 0;
};

// Names and texts of the step window.
QString halfMillimeterSuggestion(const QString& documentFileName);
// "%1 x %2 x %3" of the voxel sizes, "1 x 1 x 1" when y is below 0.
QString resolutionText(float x, float y, float z);
// False when all three sizes lie in (0, 0.5].
bool halfMillimeterButtonEnabled(float x, float y, float z);
QString suggestedWMOutputFileName(const QString& preparedInput);
QString suggestedWMGMOutputFileName(const QString& wmInput);
// The text as a number limited to [0, 0.99]; text that is no number gives 0.
float grayMatterInclusion(const QString& text);
// A chosen output name with ".vmr" appended unless it ends in it (any case).
QString withVmrExtension(const QString& name);
// The file without "_WM" parts and with the given ending.
QString withoutWMPart(const QString& fileName, const QString& ending);

struct HalfMillimeterRequest {
    QString sourceX, sourceY, sourceZ;   // voxel sizes as typed
    QString targetX, targetY, targetZ;
    bool trilinear = false, cubicSpline = false, sinc = true;
    int sincRadius = 3;
    int cube = 512;
    QString outputName;   // as chosen; ".vmr" is added when missing
};

// The gradient files of a prepared input.
struct GradientFileNames {
    QString magnitude, maps;
};
GradientFileNames gradientFileNames(const QString& preparedInput);

// Interpolated mask values back onto the labels 0, 226, 229 and 245.
void cleanUpMaskLabels(CerebrixZnDoc& mask);

// The program's Talairach brain mask (maskSource) carried into the AC-PC
// space of the landmark file and saved as resultName; the result's window
// stays open only with showResult. False after a message for a missing
// source; silently for a missing landmark file.
bool createBrainTalMaskInACPCSpace(SegmentationStepHost& host, const QString& maskSource, const QString& talFile,
                                   const QString& resultName, bool showResult);
// That mask at 0.5 mm in the 512 frame: the 1 mm mask1mm is made, resampled
// to mask1mm's name with "_0.5.vmr", cleaned up, cropped and saved, and
// deleted again. The 0.5 mm file's name, or empty when any part failed.
QString createHalfMillimeterACPCMask(SegmentationStepHost& host, const QString& maskSource, const QString& talFile,
                                     const QString& mask1mm);

class SegmentationSteps
{
public:
    explicit SegmentationSteps(SegmentationStepHost& host) : m_host(host) {}

    // Resampled into the cube, the source window closed and the new file
    // opened, cropped and saved; the new document, or null (a message for
    // sizes that are no number or not above 0; nothing closed when the export failed).
    CerebrixZnDoc* toHalfMillimeterIsoVoxel(CerebrixZnDoc& doc, const HalfMillimeterRequest& request);
    void peelBrain(CerebrixZnDoc& doc, int erosions, float inclusion, int fringeSteps);
    // False when the seeds and boxes do not fit the volume (nothing changed)
    // or the mask is missing (the ventricles stay labelled).
    bool labelSubcorticalAsWM(CerebrixZnDoc& doc, const QString& maskFile);
    bool removeCerebellum(CerebrixZnDoc& doc, const QString& maskFile);
    // False when there is nothing to smooth or the run was cancelled (not saved).
    bool enhanceTissueContrast(CerebrixZnDoc& doc, int cycles, int range);

    // Gradient files: loads existing ones (false after a message, names cleared)
    // or calculates and saves them from the document's volume.
    bool loadGradientFiles(CerebrixZnDoc& doc, const QString& preparedInput, GradientFileNames& names);
    bool calculateGradients(CerebrixZnDoc& doc, const QString& preparedInput, GradientFileNames& names);
    bool segmentAdaptively(CerebrixZnDoc& doc, float globalCut, float localCut, const QString& wmOutput);
    // False with the volume and files as at the start when the intensities
    // (or the white-matter reload) cannot be read.
    bool correctWMBorder(CerebrixZnDoc& doc, const QString& preparedInput);
    bool dilateToCSF(CerebrixZnDoc& doc, const QString& wmInput, const QString& gradsMagFile,
                     const QString& wmgmOutput);
    bool correctGMBorder(CerebrixZnDoc& doc);

private:
    bool keepLargestPartAndSave(CerebrixZnDoc& doc, int low, int high);
    SegmentationStepHost& m_host;
};
