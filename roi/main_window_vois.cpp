// The main window's VOI list: file commands, definitions and edits, time
// courses, and the hooks through which the slice view, the time-course
// windows and the averaging reach the list.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "plots/time_course_plot_dlg.h"
#include "plots/time_course_plot_hooks.h"
#include "protocols/region_time_courses.h"
#include "roi/define_roi_dlg.h"
#include "roi/region_of_interest_dlg.h"
#include "roi/roi_details_dlg.h"
#include "roi/voi_edit.h"
#include "roi/voi_file.h"
#include "roi/voi_maps.h"
#include "roi/voi_queries.h"
#include "roi/voi_report.h"
#include "views/slice/slice_view_globals.h"
#include "foundation/dialog_watch.h"

#include <algorithm>

namespace {

VoiVoxel voxelOf(const ClusterVoxel& c)
{
    return {c.x, c.y, c.z};
}

// Voxels of a byte volume equal to `value`, slice by slice, row by row.
template <typename T>
std::vector<VoiVoxel> voxelsWithValue(const std::vector<T>& volume, int dimX, int dimY, int dimZ, int value)
{
    std::vector<VoiVoxel> out;
    // A volume shorter than its dimensions claim gives an empty result instead of a read past its
    // end. The product is formed in 64 bits, so large dimensions do not overflow an int.
    if (qint64(volume.size()) < qint64(dimX) * dimY * dimZ)
        return out;
    // Runs along with the loops, x fastest, so voxel (x, y, z) sits at (z * dimY + y) * dimX + x:
    // in a 256 cube (3, 2, 1) is element 66051.
    size_t i = 0;
    for (int z = 0; z < dimZ; ++z)
        for (int y = 0; y < dimY; ++y)
            for (int x = 0; x < dimX; ++x, ++i)
                if (int(volume[i]) == value)
                    out.push_back({x, y, z});
    return out;
}

}  // namespace

bool CerebrixZn::loadVOIFile(QString fileName, bool append)
{
    // The leading :: reaches the free function, which the member of the same name would otherwise
    // hide. The other thin wrappers below do the same and add only the main window's voiList.
    return ::loadVOIFile(voiList, fileName, append);
}

void CerebrixZn::saveVOIFile(QString fileName)
{
    (void)::saveVOIFile(voiList, fileName);
}

int CerebrixZn::getVOIIndexFromVOIName(QString name) const
{
    return voiList.getVOIIndexFromVOIName(name);
}

bool CerebrixZn::createVOIsSubjectsRepresentation()
{
    return ::createVOIsSubjectsRepresentation(voiList);
}

bool CerebrixZn::defineCombinationVOI(bool intersection)
{
    return ::defineCombinationVOI(voiList, intersection);
}

bool CerebrixZn::checkVOI(int voi)
{
    return ::checkVOI(voiList, voi);
}

void CerebrixZn::removeVOI(int voi)
{
    ::removeVOI(voiList, voi);
}

bool CerebrixZn::moveSelectedVOI(int voi, int step)
{
    return ::moveSelectedVOI(voiList, voi, step);
}

// Mirrors within the DimZ of the active window's document, or within 256 when there is no document
// or its DimZ is not positive.
void CerebrixZn::mirrorVOIsLeftRight()
{
    auto* window = qobject_cast<MDIWindow*>(workspaceZN()->activeChildWindow());
    const CerebrixZnDoc* doc = window ? window->doc : nullptr;
    ::mirrorVOIsLeftRight(voiList, doc && doc->DimZ > 0 ? doc->DimZ : 256);
}

// Writes the VOI's mean course into `tc`, which carries no length: the caller must have made room
// for every volume. True means that at least one voxel was used; zero also brings up the warning.
bool CerebrixZn::getVOITC(int voi, QString vtcFile, CerebrixZnDoc* doc, float* tc, bool otherVTC)
{
    if (!doc || !tc)
        return false;
    const int used = ::getVOITC(voiList, voi, vtcFile, *doc, tc, otherVTC);
    if (used == 0)
        showWarningMessageBox(QStringLiteral("ERROR: No voxel of VOI \"%1\" lies inside the VTC.")
                                  .arg(voiList.voiNames.value(voi)));
    return used > 0;
}

// Collects voxels from one source, settles name and colour, then appends the VOI. The sources are
// tried in the order overlay, plot, cluster, and with no flag set the voxels marked with
// voiMarkValue are taken. Every early return comes before the list is touched.
void CerebrixZn::defineVOI(CerebrixZnDoc* doc, QString name, bool fromOverlay, int value, bool fromPlot,
                           TimeCoursePlotDlg* plot, bool fromCluster, int clusterIndex)
{
    if (!doc)
        return;
    CerebrixZnDoc& d = *doc;
    std::vector<VoiVoxel> voxels;
    if (fromOverlay) {
        if (d.voiOverlay.empty() || fromPlot)
            return;
        // The overlay of a functional project covers the 256 cube.
        const bool fmr = isDocumentKind(d.TypeExtension, DocumentKind::FMR);
        voxels = voxelsWithValue(d.voiOverlay, fmr ? 256 : d.ResolutionX, fmr ? 256 : d.ResolutionY,
                                 fmr ? 256 : d.DimZ, value);
        if (voxels.empty()) {
            showInfoMessageBox(QStringLiteral("ERROR: No voxels found !"));
            return;
        }
    } else if (fromPlot) {
        if (!plot || plot->sourceKind != kTimeCourseSourceVTC)
            return;
        // At least 1, because std::clamp needs a lower bound no greater than the upper one: a plot
        // with 0 curves would otherwise ask for the range 1 to 0.
        const int regions = std::max(1, plot->nrOfCurves);
        const TimeCourseRegionRecord record =
            plot->regionRecord(std::clamp(plot->m_CurrentTC->value(), 1, regions), plot->m_AverageTCs->isChecked());
        for (const std::vector<ClusterVoxel>* cluster : clustersOfPlot(record, d.clusterVoxels))
            for (const ClusterVoxel& c : *cluster)
                voxels.push_back(voxelOf(c));
    } else if (fromCluster) {
        if (clusterIndex < 0 || size_t(clusterIndex) >= d.clusterVoxels.size())
            return;
        for (const ClusterVoxel& c : d.clusterVoxels[size_t(clusterIndex)])
            voxels.push_back(voxelOf(c));
    } else {
        voxels = voxelsWithValue(d.VMRData, d.ResolutionX, d.ResolutionY, d.DimZ, d.voiMarkValue);
        if (voxels.empty()) {
            showInfoMessageBox(QStringLiteral("ERROR: No voxels marked in specified color value !"));
            return;
        }
    }
    // The colour entry of the VOI about to be appended: with 2 VOIs in the list it is entry 2.
    // From 255 VOIs on, further ones share entry 254.
    const size_t entry = size_t(std::clamp(voiList.nrOfVOIs, 0, 254));
    int r = voiList.overlayColorsR[entry], g = voiList.overlayColorsG[entry], b = voiList.overlayColorsB[entry];
    // Only an empty name opens the dialog; a given name takes the colour already in the table.
    if (name.isEmpty()) {
        DefineROIDlg dlg(this);
        dlg.red = r, dlg.green = g, dlg.blue = b;
        dlg.showColour();
        dlg.m_NameOfROI->setFocus();
        // Cancel leaves list and colour table unchanged, since both are written further down.
        if (!runDialogOver(dlg, doc).accepted())
            return;
        name = dlg.m_NameOfROI->text();
        // An empty entry is numbered from 1: the third VOI becomes "VOI: 3".
        if (name.isEmpty())
            name = QStringLiteral("VOI: %1").arg(voiList.nrOfVOIs + 1);
        r = dlg.red, g = dlg.green, b = dlg.blue;
    }
    // Written before the analysis window is asked to show the new VOI in this colour.
    voiList.overlayColorsR[entry] = std::uint8_t(r);
    voiList.overlayColorsG[entry] = std::uint8_t(g);
    voiList.overlayColorsB[entry] = std::uint8_t(b);
    appendVoi(voiList, name, voxels, d.acPoint, d.RadiologicalConvention, voiListTalairachFor(d));
    // The new VOI is the last one, so the index is read after appending. A functional project is
    // left out, as the analysis window binds to anatomical documents only. The hook is empty once
    // removeVoiHooks() has run.
    if (!isDocumentKind(d.TypeExtension, DocumentKind::FMR) && showVOIAnalysis)
        showVOIAnalysis(doc, voiList.nrOfVOIs - 1);
}

// Opens a modeless report window without a parent. It deletes itself when closed, so a caller must
// not rely on the returned pointer after that.
ROIDetailsDlg* CerebrixZn::showVOIDetails(CerebrixZnDoc* doc, int voi, QString name)
{
    if (!doc)
        return nullptr;
    auto* dlg = new ROIDetailsDlg(nullptr, "ROIDetailsDlg", false,
                                  Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                      Qt::WindowMaximizeButtonHint);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    QFont font(QStringLiteral("Courier New"), 10, QFont::Normal);
    // Asks for a typewriter face where Courier New is not installed, so that the report's columns
    // still line up.
    font.setStyleHint(QFont::TypeWriter);
    dlg->ROIDetailsTxEd->setFont(font);
    dlg->ROIDetailsTxEd->setPlainText(voiDetailsReport(voiList, voi, name, *doc));
    dlg->show();
    return dlg;
}

// The mask goes into the main window's vtcMask and its cell count into `nrOfMaskCells`.
bool CerebrixZn::createMaskFromVOIs(bool, int resolution, bool useVTCBox, CerebrixZnDoc* doc, int& nrOfMaskCells)
{
    if (!doc || !::createMaskFromVOIs(voiList, resolution, useVTCBox, *doc, vtcMask, nrOfMaskCells))
        return false;
    // Cleared before the volume tools are refreshed, so that they already find the map overlay
    // off.
    doc->mapOverlayShown = false;
    if (g_SliceViewHooks.updateVolumeTools)
        g_SliceViewHooks.updateVolumeTools(doc);
    return true;
}

void CerebrixZn::createProbabilityMapFromVOIs(QStringList pureNames, int resolution)
{
    auto* window = qobject_cast<MDIWindow*>(workspaceZN()->activeChildWindow());
    CerebrixZnDoc* doc = window ? window->doc : nullptr;
    if (!doc || !isDocumentKind(doc->TypeExtension, DocumentKind::VMR))
        return;
    if (!::createProbabilityMapFromVOIs(voiList, pureNames, resolution, *doc))
        return;
    // Set before the signal, so that whatever redraws in answer to it finds the overlay on.
    doc->mapOverlayShown = true;
    showBusyCursor();
    doc->emitVolumeMapsChangedSignal();
    hideBusyCursor();
}

// Gives the slice view, the time-course windows and the averaging access to this window's list.
// The lambdas hold a bare `this`, so removeVoiHooks() has to run before the window is destroyed.
void CerebrixZn::installVoiHooks()
{
    g_SliceViewHooks.voiList = [this]() -> const VoiList* { return &voiList; };
    g_TimeCoursePlotHooks.defineVOI = [this](CerebrixZnDoc* doc, TimeCoursePlotDlg* plot) {
        // The empty name makes defineVOI() ask for one; both -1 values are placeholders that the
        // plot branch does not read.
        defineVOI(doc, QString(), false, -1, true, plot, false, -1);
    };
    g_TimeCoursePlotHooks.runROIGLMDlg = [this](TimeCoursePlotDlg* plot) { runROIGLMDlg(plot); };
    installVoiAnalysisHooks(*this);
    setVoiTimeCourseHook([this](int voi, const QString& vtcFile, CerebrixZnDoc& doc, std::vector<float>& values) {
        // The header read last (doc.vtcInfo) gives the grid; its data stay in the file.
        if (int(values.size()) < doc.vtcInfo.NrOfVolumes)
            values.resize(size_t(std::max(0, doc.vtcInfo.NrOfVolumes)), 0.0f);
        return getVOITC(voi, vtcFile, &doc, values.data(), true);
    });
}

// Empties the hooks that captured the main window, so that no later call reaches it through them.
void CerebrixZn::removeVoiHooks()
{
    g_SliceViewHooks.voiList = nullptr;
    g_TimeCoursePlotHooks.defineVOI = nullptr;
    g_TimeCoursePlotHooks.runROIGLMDlg = nullptr;
    showVOIAnalysis = nullptr;
    setVoiTimeCourseHook({});
}
