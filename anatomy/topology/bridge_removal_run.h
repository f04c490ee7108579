#pragma once
// One bridge removal: the object volume, its inverse and the intensities, the
// box of the work, the cut search that finds bridges (positive cuts) and
// tunnels (negative cuts), the choices between them and the log. Runs are
// independent objects; removeBridges (bridge_removal.h) drives one over files.
//
//   BridgeRemovalRun run(dimX, dimY, dimZ);
//   run.setObject(labels);  run.setIntensities(intensities);
//   run.prepare(); run.g_choiceHeuristic = 2;
//   run.cutAllST(run.listOfNegativeCutPs, run.negObj);
//   run.cutAllST(run.listOfPositiveCutPs, run.posObj);
//   run.establishCorrespondence(run.listOfPositiveCutPs, run.listOfNegativeCutPs, choices);
//   run.makeChanges(choices, run.posObj);

#include "anatomy/topology/topology_model.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class ProgressDialogHandle;

class BridgeRemovalRun
{
public:
    BridgeRemovalRun(int dimX, int dimY, int dimZ);
    BridgeRemovalRun(const BridgeRemovalRun&) = delete;
    BridgeRemovalRun& operator=(const BridgeRemovalRun&) = delete;

    // ---- Run state ----
    int DimX, DimY, DimZ;
    TopologyVolume posObj;        // object: labels, growth state, then the changes
    TopologyVolume negObj;        // the background seen as an object
    TopologyVolume unsegVMRobj;   // intensities; receives the visualisation marks
    int minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    int nVoxInPosObj = 0;
    int nVoxInBlock = 0;
    int nVoxInNegObj = 0;
    int nVoxIncludedInPosObj = 0;
    int nVoxIncludedInNegObj = 0;
    qint64 nVolSelftouchingChecks = 0;   // exceeds 32 bits on whole heads
    float g_averageGrayIntensity = 0.0f;
    float g_thresholdIntensity = 0.0f;
    float g_averageWhiteIntensity = 0.0f;
    int g_choiceHeuristic = 2;
    bool g_visualizationVMR_F = false;
    bool elaborateCutDescriptionF = true;
    psq<cutC*> listOfPositiveCutPs;
    psq<cutC*> listOfNegativeCutPs;
    QString logFileS;
    bool otherThreadDoneF = false;
    bool otherThreadErrorF = false;
    ProgressDialogHandle* pPD = nullptr;
    float PercentScale = 1.0f;
    int TotalStepsWhenPDWasCalled = 0;
    bool letEventsThrough = false;   // long loops let pending events through
    NeighbourTables tables{};

    // ---- Loading (voxels x fastest, then y, then z, as in a VMR) ----
    // Non-zero voxels become the unlabelled object (63), zero stays background.
    void setObject(const unsigned char* voxels);
    void setIntensities(const unsigned char* voxels);
    // The bridgeless volume in VMR order: 236 deleted, 245 added, grown
    // object voxels 225, everything else 0.
    std::vector<unsigned char> bridgelessVoxels() const;
    std::vector<unsigned char> visualizationVoxels() const;

    // ---- Data model ----
    void initNegObj();
    void fillFrameWithAir(TopologyVolume& vol);
    void determineBoxDimensions(const TopologyVolume& vol);
    void setFrameToCoreST(unsigned char value, TopologyVolume& vol);
    void clearFringeNfluid(TopologyVolume& vol);
    // The frame of air, the box and the inverse volume, with the counters reset.
    void prepare();

    // ---- Cut search ----
    bool cutAllST(psq<cutC*>& cuts, TopologyVolume& vol);
    int invCutting();
    bool existsCoreAdjacentToST(int label, voxT& cursor, const TopologyVolume& vol) const;
    bool coreVoxAdjacentToST(int label, const voxT& v, const TopologyVolume& vol) const;
    int surFloodfillST(int label, const voxT& seed, TopologyVolume& vol);
    bool surSelftouchingST(const voxT& v, const TopologyVolume& vol) const;
    bool volSelftouchingST(const voxT& v, const TopologyVolume& vol);
    voxT someLowestVox_normST(int label, TopologyVolume& vol);
    bool uVolFloodfillST(const voxT& seed, psq<cutC*>& cuts, TopologyVolume& vol);
    bool outerObjVoxST(const voxT& v, const TopologyVolume& vol) const;
    float deletionDamage(const voxT& v) const;
    float additionDamage(const voxT& v) const;

    // ---- Choices and changes ----
    bool establishCorrespondence(psq<cutC*>& positives, psq<cutC*>& negatives, psq<choiceC*>& choices);
    void searchPartners(cutC* cut, bool isPositive, psq<cutC*>& same, psq<cutC*>& other, choiceC* choice);
    void searchPartners_zerocrossing(cutC* cut, bool isPositive, psq<cutC*>& same, psq<cutC*>& other,
                                     choiceC* choice);
    float cutSetCost(const choiceC* choice, bool positive) const;
    void makeChanges(psq<choiceC*>& choices, TopologyVolume& vol);
    void setTheseCutsTo(const psq<cutC*>& cuts, unsigned char value, bool describe, TopologyVolume& vol);
    static bool cutsAdjacent(const cutC* a, const cutC* b);

    // ---- Log ----
    void startLog(const QString& directory, const QString& presegmented, const QString& unsegmented);
    void appendCounts();
    QString englishCutDescription(const cutC* cut) const;
    QString englishCutDescriptionElaboration(const cutC* cut) const;
    QString englishCutListDescription(const psq<cutC*>& cuts) const;
    QString englishChoiceListDescription(const psq<choiceC*>& choices) const;
    // The log as Latin-1 bytes up to the first zero byte.
    QByteArray logBytes() const;
    [[nodiscard]] bool writeLogFile(const QString& path, QString& why) const;

    // Records the run owns; the lists hold plain pointers into them.
    cutC* newCut();
    choiceC* newChoice();

    bool canceled() const { return m_canceled; }

private:
    // Flags are set only through these, so clearing walks just the flagged voxels.
    void setFlag(TopologyVolume& vol, size_t i, unsigned char bit);
    void clearFlags(TopologyVolume& vol);
    bool progressAt(int percent);   // false when cancelled
    bool inBox(int x, int y, int z) const
    {
        return x >= minX && x <= maxX && y >= minY && y <= maxY && z >= minZ && z <= maxZ;
    }
    bool blockInBox(const voxT& v) const
    {
        return v.x - 1 >= minX && v.x + 1 <= maxX && v.y - 1 >= minY && v.y + 1 <= maxY && v.z - 1 >= minZ &&
               v.z + 1 <= maxZ;
    }
    bool selftouching(const voxT& v, const TopologyVolume& vol, bool faceAndEdge, bool wholeBlockInBox) const;
    // Index steps to the 27 cells of a voxel's block, and the rows of the
    // neighbour tables as cell masks.
    std::ptrdiff_t m_cellOffsets[27] = {};
    unsigned m_easMasks[27] = {};
    unsigned m_pasMasks[27] = {};

    std::vector<std::unique_ptr<cutC>> m_cuts;
    std::vector<std::unique_ptr<choiceC>> m_choices;
    std::vector<size_t> m_flaggedPos;
    std::vector<size_t> m_flaggedNeg;
    std::vector<voxT> m_layerVoxels;   // voxels the peeling gave the current layer
    bool m_canceled = false;
    mutable bool m_warnedHeuristic = false;
};

// Heuristic texts of the log header.
QString choiceHeuristicText(int heuristic);
