/*
 * Sets up and tears down the document object and holds its small housekeeping operations. The
 * constructor copies process-wide defaults into the fields, and the destructor hands some of them
 * back, so the next document starts with the settings last used. Windows and dialogs are reached
 * through optional hooks, each tested before its call. Tables are emptied by swapping with a
 * temporary, which releases their memory where clear() would keep the capacity.
 */
#include "document/cerebrix_zn_doc.h"

#include "document/document_core_ops.h"
#include "document/document_globals.h"
#include "document/document_hooks.h"
#include "document/document_kind.h"
#include "glm/glm_publish.h"

#include <QVariant>

#include <algorithm>
#include <new>

CerebrixZnDoc::CerebrixZnDoc()
    : QObject(nullptr)
{
    // Defaults taken from the process-wide values at this moment.
    LayoutZoomLevel = newdoc_ima_zoom;
    ima_zoom = static_cast<float>(newdoc_ima_zoom);
    LayoutNRows = G_NRowBmps;
    LayoutNColumns = G_NColBmps;
    SpreadAllDims = g_DefaultFuncSpreadAllDims;
    SpreadX = g_DefaultFuncSpreadX;
    SpreadY = g_DefaultFuncSpreadY;
    SpreadZ = g_DefaultFuncSpreadZ;
    setGlmSettingsDefaults(*this, g_ShowNegativeBetaContribsGLM, g_InterpolationGLM);
    setHighBitToZero = g_SetHighBitToZero;
    SegmentSize = G_segsize;
    SegmentOffset = G_segmoffset;
    HemoDelay = G_hemodelay;
    HemoDelta = G_hemo_delta;
    HemoTau = G_hemo_tau;

    fillDefaultDisplayTables(*this);
    // The newest document becomes the current one.
    g_pDoc = this;
}

CerebrixZnDoc::~CerebrixZnDoc()
{
    // Only a VMR passes its spread settings on to the next document; the GLM interpolation below
    // is taken from every type.
    if (isDocumentKind(TypeExtension, DocumentKind::VMR)) {
        g_DefaultFuncSpreadAllDims = SpreadAllDims;
        g_DefaultFuncSpreadX = SpreadX;
        g_DefaultFuncSpreadY = SpreadY;
        g_DefaultFuncSpreadZ = SpreadZ;
    }
    g_InterpolationGLM = InterpolationGLM;
    g_pDoc = nullptr;

    // The main window's dialogs bound to this document let it go.
    if (g_DocumentHooks.detachClosingDocument)
        g_DocumentHooks.detachClosingDocument(this);
    if (Has3DView && Linked3DView && g_DocumentHooks.clearDocumentOfWindow)
        g_DocumentHooks.clearDocumentOfWindow(Linked3DView.data());
    // Must run in the destructor body, while the window list and the other members still exist.
    closeAllTimeCourseWindows(true);
    // Buffers, tables and the tensor volume are owned by value members and
    // go with them; each table frees exactly what it holds.
}

// Sets the title on the parent of the view by property name, so no widget type is needed here.
// Without a view or parent nothing happens.
void CerebrixZnDoc::setTitle(const QString& title)
{
    if (View && View->parent())
        View->parent()->setProperty("windowTitle", QVariant(title));
}

// Stores both grid dimensions but returns the rows only; callers read the columns from
// LayoutNColumns.
int CerebrixZnDoc::computeDefaultLayout(int nrOfSlices)
{
    const MosaicGrid layout = defaultMosaicLayout(nrOfSlices);
    LayoutNRows = layout.rows;
    LayoutNColumns = layout.columns;
    return layout.rows;
}

void CerebrixZnDoc::roundMatrixValuesToZeroAndOne() { roundRotationToZeroAndOne(trfMatrix); }

void CerebrixZnDoc::setMatrixValuesToZeroAndOne() { snapMatrixToZeroAndOne(trfMatrix); }

void CerebrixZnDoc::setSmallPosValuesToZero() { zeroSmallPositionValues(ScanPositionParams, SliceGap); }

// Data, file name, volume count and link flag are reset together, so none of them still describes
// the old VTC.
void CerebrixZnDoc::detachVTC()
{
    std::vector<std::uint16_t>().swap(VTCData);
    LinkedVTCFile.clear();
    VTCNrOfVolumes = 0;
    VTCLinked = false;
}

void CerebrixZnDoc::deleteProtocol(bool forgetProtocolFile)
{
    std::vector<ProtocolCondition>().swap(conditions);
    nrOfConditions = 0;
    experimentName = QStringLiteral("Untitled");
    // Keeping the name allows the same protocol file to be read again later.
    if (forgetProtocolFile)
        protocolFileName.clear();
}

void CerebrixZnDoc::removeAllClusters()
{
    if (clusterCount <= 0)
        return;
    std::vector<std::vector<ClusterVoxel>>().swap(clusterVoxels);
    std::vector<int>().swap(clusterSizes);
    clusterCount = 0;
}

void CerebrixZnDoc::closeAllTimeCourseWindows(bool clearDocumentPointers)
{
    // Works on a copy, so changes to the member list while windows are being deleted cannot
    // disturb the loop. The guarded pointers turn null when a window goes, so one destroyed along
    // with another is not deleted twice.
    const QList<QPointer<QObject>> windows = TimeCourseWindows;
    const qsizetype n = std::min<qsizetype>(NrOfTimeCourseWindows, windows.size());
    for (qsizetype i = 0; i < n; ++i) {
        QObject* window = windows[i].data();
        if (window == nullptr)
            continue;   // already gone
        // The window has to drop its document before the delete, while it is still a valid object.
        if (clearDocumentPointers && g_DocumentHooks.clearDocumentOfWindow)
            g_DocumentHooks.clearDocumentOfWindow(window);
        delete window;
    }
    TimeCourseWindows.clear();
    NrOfTimeCourseWindows = 0;
}

void CerebrixZnDoc::renameLinkedPosFileVMR(const QString& newProjectFileName)
{
    renameVMRPositionFile(FileName, newProjectFileName);
}

// Makes zeroed gradient and b-value tables with one entry per volume. The probed count goes first,
// then a DMR's own, then that of the linked data: a DMR of 60 volumes without probing gets 60
// entries in each. A count of 0 succeeds with empty tables.
bool CerebrixZnDoc::allocDWIDescriptionData(bool sizeFromProbe)
{
    int n = VTCNrOfVolumes;   // a linked VDW
    if (sizeFromProbe)
        n = probeNrOfVolumes;
    else if (isDocumentKind(TypeExtension, DocumentKind::DMR))
        n = NrOfVolumes;
    if (n < 0) {   // nothing probed
        freeDWIDescriptionData(sizeFromProbe);
        return false;
    }
    try {
        // Both tables are built before either is swapped in, so they always have equal length.
        std::vector<GradientDirection> directions(static_cast<size_t>(n));
        std::vector<float> values(static_cast<size_t>(n), 0.0f);
        gradientDirections.swap(directions);
        bValues.swap(values);
    } catch (const std::bad_alloc&) {
        // Running out of memory also drops the previous tables, so a false result leaves both
        // empty.
        freeDWIDescriptionData(sizeFromProbe);
        return false;
    }
    return true;
}

void CerebrixZnDoc::freeDWIDescriptionData(bool /*sizeFromProbe*/)
{
    // The table knows its own length; no count field is consulted.
    std::vector<GradientDirection>().swap(gradientDirections);
    std::vector<float>().swap(bValues);
}
