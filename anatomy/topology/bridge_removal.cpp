/*
 * Drives one bridge removal over files: it derives the output names, reads the two volumes and
 * hands their voxels to a BridgeRemovalRun that lives for the one call. The order matters: voxels
 * are loaded before prepare, which measures them, and the parameters are set before the log header
 * prints them. The two cut searches come next, then the pairing into choices and the changes.
 * Outputs are written last, so a refusal or a cancel up to then has written no file, and a failed
 * write removes the ones before it.
 */
#include "anatomy/topology/bridge_removal.h"

#include "anatomy/topology/bridge_removal_run.h"
#include "document/vmr_file.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QFile>
#include <QStringList>

#include <cmath>

// Puts back the same values the header gives these variables, so a change to a default belongs in
// both places. removeBridges doesn't read them; it works from its arguments.
void resetBridgeRemovalParameters()
{
    BridgeRemovalSegFileName.clear();
    BridgeRemovalUnsegFileName.clear();
    BridgeRemovalIntensityGM = BridgeRemovalIntensityWM = BridgeRemovalIntensityThresh = 0.0f;
    BridgeRemovalHeuristic = 2;
    BridgeRemovalVisualization = true;
}

// The outputs go beside the presegmented file; the folder of the unsegmented one isn't used. With
// "/d/a.vmr" and heuristic 2 the names are cutsDescr_a_BL2.txt, a_BL2.vmr and a_vis2.vmr in "/d/",
// so runs with different heuristics don't overwrite one another.
BridgeRemovalFiles bridgeRemovalFiles(const QString& presegmentedFile, const QString& unsegmentedFile, int heuristic)
{
    BridgeRemovalFiles f;
    f.directory = selectPath(presegmentedFile);
    f.presegmentedName = removeExtension(getFileNameFromFullFileName(presegmentedFile));
    f.unsegmentedName = removeExtension(getFileNameFromFullFileName(unsegmentedFile));
    const QString h = QString::number(heuristic);
    f.log = f.directory + QStringLiteral("cutsDescr_") + f.presegmentedName + QStringLiteral("_BL") + h +
            QStringLiteral(".txt");
    f.bridgeless = f.directory + f.presegmentedName + QStringLiteral("_BL") + h + QStringLiteral(".vmr");
    f.visualization = f.directory + f.presegmentedName + QStringLiteral("_vis") + h + QStringLiteral(".vmr");
    return f;
}

namespace {

bool readInput(const QString& path, int dimX, int dimY, int dimZ, VmrReadScope scope, VmrFileRecord& record,
               const QString& message)
{
    VmrReadOptions options;
    options.scope = scope;
    options.refuseCrossCorrelation = true;
    // setObject and setIntensities read dimX * dimY * dimZ bytes through a bare pointer, so a file
    // of another size must be refused here.
    options.expectDimX = dimX;
    options.expectDimY = dimY;
    options.expectDimZ = dimZ;
    QString why;
    if (readVmrFile(path, record, why, options))
        return true;
    showWarningMessageBox(message + QStringLiteral("\n") + why);
    return false;
}

class Progress
{
public:
    Progress(BridgeRemovalRun& run) : m_run(run) {}
    void at(int percent)
    {
        // The run takes a slice of the dialog that starts at the value found on entry. With a
        // start of 20 and percent 50, at(90) sets floor(45 + 0.5) + 20 = 65.
        if (m_run.pPD)
            m_run.pPD->setValue(int(std::floor(double(percent) * double(m_run.PercentScale) + 0.5)) +
                                m_run.TotalStepsWhenPDWasCalled);
        events();
    }
    void events()
    {
        if (m_run.letEventsThrough)
            processPendingEvents();
    }

private:
    BridgeRemovalRun& m_run;
};

}   // namespace

bool removeBridges(const QString& presegmentedFile, const QString& unsegmentedFile, float whiteMatter,
                   float threshold, float greyMatter, int heuristic, bool visualization, int dimX, int dimY, int dimZ,
                   bool letEventsThrough, ProgressDialogHandle* progressDialog, int percent)
{
    const BridgeRemovalFiles files = bridgeRemovalFiles(presegmentedFile, unsegmentedFile, heuristic);
    // Below 3 an axis has no voxel left once prepare clears the outermost planes.
    if (dimX < 3 || dimY < 3 || dimZ < 3)
        return false;
    BridgeRemovalRun run(dimX, dimY, dimZ);
    run.pPD = progressDialog;
    run.PercentScale = float(percent) / 100.0f;
    run.letEventsThrough = letEventsThrough;
    run.TotalStepsWhenPDWasCalled = progressDialog ? progressDialog->value() : 0;
    Progress progress(run);

    VmrFileRecord presegmented;
    if (!readInput(presegmentedFile, dimX, dimY, dimZ, VmrReadScope::Voxels, presegmented,
                   QStringLiteral("ERROR: Presegmented input-VMR couldn't be read.")))
        return false;
    run.setObject(presegmented.voxels.data());
    // The run has its own copy, so this buffer is released before the second file is read.
    presegmented.voxels = {};
    progress.at(2);
    VmrFileRecord unsegmented;
    if (!readInput(unsegmentedFile, dimX, dimY, dimZ, VmrReadScope::Full, unsegmented,
                   QStringLiteral("ERROR: Unsegmented input-VMR couldn't be read.")))
        return false;
    run.setIntensities(unsegmented.voxels.data());
    // The rest of the record stays: it is the header for both output volumes.
    unsegmented.voxels = {};
    progress.at(4);

    run.prepare();
    progress.events();
    run.g_averageGrayIntensity = greyMatter;
    run.g_thresholdIntensity = threshold;
    run.g_averageWhiteIntensity = whiteMatter;
    run.g_choiceHeuristic = heuristic;
    run.g_visualizationVMR_F = visualization;
    run.startLog(files.directory, files.presegmentedName, files.unsegmentedName);
    progress.events();

    // An empty object has nothing to grow from: the positive cutting fails.
    bool inverseOk = false;
    if (run.nVoxInPosObj > 0) {
        run.invCutting();
        inverseOk = !run.otherThreadErrorF;
    }
    // Tested before the results, as a search stopped by the user must end without an error
    // message.
    if (run.canceled())
        return false;
    const bool positiveOk = run.nVoxInPosObj > 0 && run.cutAllST(run.listOfPositiveCutPs, run.posObj);
    if (run.canceled())
        return false;
    // For an empty object both results are false; testing this one first picks its message.
    if (!positiveOk) {
        showWarningMessageBox(QStringLiteral("ERROR: Error during positive cutting."));
        return false;
    }
    if (!inverseOk) {
        showWarningMessageBox(QStringLiteral("ERROR: Error in inverse cutting (other thread)."));
        return false;
    }

    psq<choiceC*> choices;
    if (!run.establishCorrespondence(run.listOfPositiveCutPs, run.listOfNegativeCutPs, choices)) {
        showWarningMessageBox(QStringLiteral("ERROR: Error during establishment of the correspondence between the cuts."));
        return false;
    }
    progress.events();
    run.makeChanges(choices, run.posObj);
    progress.events();
    run.appendCounts();

    // The outputs; a failed one takes those already written with it.
    QStringList written;
    // A name joins the list after its write succeeded, so this deletes finished outputs and leaves
    // the failing file to its writer.
    auto fail = [&written](const QString& message, const QString& why) {
        for (const QString& name : written)
            QFile::remove(name);
        showWarningMessageBox(message + QStringLiteral("\n") + why);
        return false;
    };
    QString why;
    if (!run.writeLogFile(files.log, why))
        return fail(QStringLiteral("ERROR: Cuts-description file couldn't be written."), why);
    written << files.log;
    progress.at(90);
    unsegmented.dimX = dimX;
    unsegmented.dimY = dimY;
    unsegmented.dimZ = dimZ;
    // The record gives the header and the run gives the voxels; the temporary vector lives until
    // the call returns.
    if (!writeVmrFile(files.bridgeless, unsegmented, run.bridgelessVoxels().data(), why))
        return fail(QStringLiteral("Bridgeless VMR couldn't be written."), why);
    written << files.bridgeless;
    progress.at(95);
    if (visualization && !writeVmrFile(files.visualization, unsegmented, run.visualizationVoxels().data(), why))
        return fail(QStringLiteral("ERROR: Visualization-VMR couldn't be written."), why);
    progress.at(99);
    return true;
}
