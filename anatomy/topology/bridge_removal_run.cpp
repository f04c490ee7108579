/*
 * Sets up the volumes of a bridge removal, decides between the cuts that were found and builds the
 * log. setObject fills posObj; prepare derives the box and the inverse volume from it. Once the
 * search has filled the two cut lists, establishCorrespondence groups touching cuts into choices
 * and makeChanges applies one side of each to posObj, which bridgelessVoxels then exports. The log
 * describes voxels by their current state, so a description must be made before its voxels are
 * changed.
 */
#include "anatomy/topology/bridge_removal_run.h"

#include "foundation/feedback.h"
#include "foundation/safe_write.h"

#include <algorithm>
#include <cmath>

BridgeRemovalRun::BridgeRemovalRun(int dimX, int dimY, int dimZ)
    : DimX(dimX), DimY(dimY), DimZ(dimZ), posObj(dimX, dimY, dimZ), negObj(dimX, dimY, dimZ),
      unsegVMRobj(dimX, dimY, dimZ)
{
    initPasEasNSas(tables);
    // Cell c stands for the step (c / 9 - 1, (c / 3) % 3 - 1, c % 3 - 1) in x, y, z: cell 13 is
    // the voxel itself, 14 is z + 1 and 16 is y + 1. The three volumes share one size, so offsets
    // built from posObj fit the others too.
    for (int c = 0; c < 27; ++c) {
        m_cellOffsets[c] = std::ptrdiff_t(c / 9 - 1) * std::ptrdiff_t(posObj.strideX()) +
                           std::ptrdiff_t((c / 3) % 3 - 1) * std::ptrdiff_t(posObj.strideY()) + (c % 3 - 1);
        for (int i = 0; i < 13 && tables.eas[c][i] != 99; ++i)
            m_easMasks[c] |= 1u << tables.eas[c][i];
        for (int i = 0; i < 17 && tables.pas[c][i] != 99; ++i)
            m_pasMasks[c] |= 1u << tables.pas[c][i];
    }
}

cutC* BridgeRemovalRun::newCut()
{
    // The record is held by pointer, so the address given out stays valid when the vector grows;
    // it is freed with the run.
    m_cuts.push_back(std::make_unique<cutC>());
    return m_cuts.back().get();
}

choiceC* BridgeRemovalRun::newChoice()
{
    m_choices.push_back(std::make_unique<choiceC>());
    return m_choices.back().get();
}

// ---- Loading and the outputs ----

void BridgeRemovalRun::setObject(const unsigned char* voxels)
{
    // The input runs x fastest while the volume stores z neighbours side by side, so the loops
    // follow the input and i counts straight through it. Another nesting would swap the axes.
    size_t i = 0;
    for (int z = 0; z < DimZ; ++z)
        for (int y = 0; y < DimY; ++y)
            for (int x = 0; x < DimX; ++x)
                posObj(x, y, z) = voxels[i++] ? kUnlabelled : 0;
}

void BridgeRemovalRun::setIntensities(const unsigned char* voxels)
{
    size_t i = 0;
    for (int z = 0; z < DimZ; ++z)
        for (int y = 0; y < DimY; ++y)
            for (int x = 0; x < DimX; ++x)
                unsegVMRobj(x, y, z) = voxels[i++];
}

std::vector<unsigned char> BridgeRemovalRun::bridgelessVoxels() const
{
    std::vector<unsigned char> out(size_t(DimX) * size_t(DimY) * size_t(DimZ));
    size_t i = 0;
    for (int z = 0; z < DimZ; ++z)
        for (int y = 0; y < DimY; ++y)
            for (int x = 0; x < DimX; ++x) {
                // The change marks are compared as whole bytes before the bit test, so the bits
                // they happen to contain don't matter. An object voxel with neither a mark nor the
                // fluid bit comes out as 0, like the background.
                const unsigned char b = posObj(x, y, z);
                out[i++] = (b == 236 || b == 245) ? b : (b & kFluidBit) ? 225 : 0;
            }
    return out;
}

std::vector<unsigned char> BridgeRemovalRun::visualizationVoxels() const
{
    std::vector<unsigned char> out(size_t(DimX) * size_t(DimY) * size_t(DimZ));
    size_t i = 0;
    for (int z = 0; z < DimZ; ++z)
        for (int y = 0; y < DimY; ++y)
            for (int x = 0; x < DimX; ++x)
                out[i++] = unsegVMRobj(x, y, z);
    return out;
}

// ---- Data model ----

void BridgeRemovalRun::initNegObj()
{
    // Also over the planes around the data: outside the volume is background.
    for (size_t i = 0; i < negObj.size(); ++i)
        negObj[i] = posObj[i] ? 0 : kUnlabelled;
    m_flaggedNeg.clear();
}

// Clearing the outermost planes leaves object voxels at 1 to Dim - 2 on each axis. That keeps the
// box, which reaches one voxel further, inside the volume.
void BridgeRemovalRun::fillFrameWithAir(TopologyVolume& vol)
{
    for (int x = 0; x < DimX; ++x)
        for (int y = 0; y < DimY; ++y) {
            if (x == 0 || x == DimX - 1 || y == 0 || y == DimY - 1) {
                for (int z = 0; z < DimZ; ++z)
                    vol(x, y, z) = 0;
            } else {
                vol(x, y, 0) = 0;
                vol(x, y, DimZ - 1) = 0;
            }
        }
}

// The box has a margin of one voxel: an object from x = 10 to 20 gives minX 9 and maxX 21. For an
// empty object the bounds stay inverted (min 255, max 0) and the block counts mean nothing, so
// nVoxInPosObj must be checked first.
void BridgeRemovalRun::determineBoxDimensions(const TopologyVolume& vol)
{
    maxX = maxY = maxZ = 0;
    minX = minY = minZ = 255;
    nVoxInPosObj = 0;
    for (int x = 0; x < DimX; ++x)
        for (int y = 0; y < DimY; ++y) {
            const size_t row = vol.index(x, y, 0);
            for (int z = 0; z < DimZ; ++z)
                if (vol[row + size_t(z)]) {
                    ++nVoxInPosObj;
                    maxX = std::max(x + 1, maxX);
                    minX = std::min(x - 1, minX);
                    maxY = std::max(y + 1, maxY);
                    minY = std::min(y - 1, minY);
                    maxZ = std::max(z + 1, maxZ);
                    minZ = std::min(z - 1, minZ);
                }
        }
    nVoxInBlock = (maxX - minX + 1) * (maxY - minY + 1) * (maxZ - minZ + 1);
    nVoxInNegObj = nVoxInBlock - nVoxInPosObj;
}

// Edges and corners are written more than once, with the same value. Because of the margin the
// faces hold no object voxel, so in negObj they form a closed shell around the object.
void BridgeRemovalRun::setFrameToCoreST(unsigned char value, TopologyVolume& vol)
{
    for (int x = minX; x <= maxX; ++x)
        for (int y = minY; y <= maxY; ++y) {
            vol(x, y, minZ) = value;
            vol(x, y, maxZ) = value;
        }
    for (int y = minY; y <= maxY; ++y)
        for (int z = minZ; z <= maxZ; ++z) {
            vol(minX, y, z) = value;
            vol(maxX, y, z) = value;
        }
    for (int x = minX; x <= maxX; ++x)
        for (int z = minZ; z <= maxZ; ++z) {
            vol(x, minY, z) = value;
            vol(x, maxY, z) = value;
        }
}

void BridgeRemovalRun::clearFringeNfluid(TopologyVolume& vol)
{
    // Keeps just the label bits, so the volume loses its growth state, which bridgelessVoxels
    // still needs on posObj after the search. The matching list is picked by address: a volume
    // other than posObj is taken to be negObj.
    for (size_t i = 0; i < vol.size(); ++i)
        vol[i] &= kLabelMask;
    (&vol == &posObj ? m_flaggedPos : m_flaggedNeg).clear();
}

// Call it after setObject. The order is fixed: the air frame first, because the box measurement
// relies on it, and the inverse last, because it takes over the cleared frame as background.
void BridgeRemovalRun::prepare()
{
    fillFrameWithAir(posObj);
    determineBoxDimensions(posObj);
    nVoxIncludedInPosObj = nVoxIncludedInNegObj = nVolSelftouchingChecks = 0;
    initNegObj();
}

// ---- Choices and changes ----

namespace {

// Computes the box once and caches it in the cut, so outerVox must be complete before the first
// call. Without outer voxels the minimum stays at 2^30 and the maximum at -2^30, which makes
// cutsAdjacent reject the cut.
void knowOuterBounds(const cutC* c)
{
    if (c->outerBoundsKnown)
        return;
    int* b = c->outerBounds;
    b[0] = b[1] = b[2] = 1 << 30;
    b[3] = b[4] = b[5] = -(1 << 30);
    for (const voxT& v : c->outerVox) {
        b[0] = std::min(b[0], v.x);
        b[1] = std::min(b[1], v.y);
        b[2] = std::min(b[2], v.z);
        b[3] = std::max(b[3], v.x);
        b[4] = std::max(b[4], v.y);
        b[5] = std::max(b[5], v.z);
    }
    c->outerBoundsKnown = true;
}

void addToChoice(choiceC* choice, cutC* cut, bool positive)
{
    // Set as soon as the cut joins a choice: a cut thus belongs to one choice at most, and the
    // walk in followPartners ends.
    cut->assignedF = true;
    if (positive) {
        choice->positiveCuts.stackpush(cut);
        choice->positiveDamage += cut->damage;
    } else {
        choice->negativeCuts.stackpush(cut);
        choice->negativeDamage += cut->damage;
    }
}

// The chain of partners, depth first in the order of the lists, with an
// explicit stack. Each frame walks the cuts of its own kind (phase 0, unless
// only crossings are followed) and then those of the other kind (phase 1).
void followPartners(cutC* start, bool isPositive, psq<cutC*>& same, psq<cutC*>& other, choiceC* choice,
                    bool crossingsOnly)
{
    psq<cutC*>& positives = isPositive ? same : other;
    psq<cutC*>& negatives = isPositive ? other : same;
    struct Frame {
        cutC* cut;
        bool positive;
        int phase;
        int pos;
    };
    // Say positive cut P touches negative N and N touches positive Q, while P and Q are apart. P
    // finds N in phase 1, N finds Q in its own phase 1, and the three end in one choice.
    std::vector<Frame> stack{{start, isPositive, crossingsOnly ? 1 : 0, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const bool kind = f.phase == 0 ? f.positive : !f.positive;
        const psq<cutC*>& list = kind ? positives : negatives;
        cutC* found = nullptr;
        while (f.pos < list.count()) {
            cutC* d = list.at(f.pos++);
            if (!d->assignedF && BridgeRemovalRun::cutsAdjacent(f.cut, d)) {
                found = d;
                break;
            }
        }
        if (found) {
            addToChoice(choice, found, kind);
            // The push may move the stack's storage and leave f dangling, so the loop starts over
            // at once. f.pos was advanced before, and the frame later resumes behind the cut it
            // found.
            stack.push_back({found, kind, crossingsOnly ? 1 : 0, 0});
            continue;
        }
        if (f.phase == 0) {
            f.phase = 1;
            f.pos = 0;
        } else {
            stack.pop_back();
        }
    }
}

}   // namespace

bool BridgeRemovalRun::cutsAdjacent(const cutC* a, const cutC* b)
{
    knowOuterBounds(a);
    knowOuterBounds(b);
    const int* p = a->outerBounds;
    const int* q = b->outerBounds;
    // Boxes more than one step apart can't hold touching voxels, which spares the pairwise test
    // below. A box ending at x = 10 passes with one starting at 11 and fails with one starting at
    // 12.
    for (int k = 0; k < 3; ++k)
        if (p[k] > q[k + 3] + 1 || q[k] > p[k + 3] + 1)
            return false;
    for (const voxT& u : a->outerVox)
        for (const voxT& v : b->outerVox)
            if (std::abs(u.x - v.x) <= 1 && std::abs(u.y - v.y) <= 1 && std::abs(u.z - v.z) <= 1)
                return true;
    return false;
}

// Each positive cut not yet taken opens a choice and pulls in its whole chain of partners. A
// negative cut that no chain reaches stays in no choice and is left unapplied.
bool BridgeRemovalRun::establishCorrespondence(psq<cutC*>& positives, psq<cutC*>& negatives, psq<choiceC*>& choices)
{
    int n = 0;
    for (int i = 0; i < positives.count(); ++i) {
        cutC* c = positives.at(i);
        if (c->assignedF)
            continue;
        choiceC* choice = newChoice();
        choice->id = ++n;
        choices.stackpush(choice);
        addToChoice(choice, c, true);
        searchPartners(c, true, positives, negatives, choice);
    }
    // Must come before makeChanges, as the text depends on the voxels' present values.
    logFileS += englishChoiceListDescription(choices);
    return true;
}

void BridgeRemovalRun::searchPartners(cutC* cut, bool isPositive, psq<cutC*>& same, psq<cutC*>& other,
                                      choiceC* choice)
{
    followPartners(cut, isPositive, same, other, choice, false);
}

void BridgeRemovalRun::searchPartners_zerocrossing(cutC* cut, bool isPositive, psq<cutC*>& same, psq<cutC*>& other,
                                                   choiceC* choice)
{
    followPartners(cut, isPositive, same, other, choice, true);
}

// makeChanges compares the results for the two sides. For -1 and 0 the fixed 99 and 0 force the
// outcome; 1 counts voxels and 2 takes the damage summed by addToChoice. An unknown heuristic
// costs -999 on both sides, a tie, which makeChanges resolves by deletion.
float BridgeRemovalRun::cutSetCost(const choiceC* choice, bool positive) const
{
    switch (g_choiceHeuristic) {
    case -1:
        return positive ? 99.0f : 0.0f;
    case 0:
        return positive ? 0.0f : 99.0f;
    case 1: {
        int sum = 0;
        for (const cutC* c : positive ? choice->positiveCuts : choice->negativeCuts)
            sum += c->voxelCount();
        return float(sum);
    }
    case 2:
        return positive ? choice->positiveDamage : choice->negativeDamage;
    default:
        if (!m_warnedHeuristic) {
            m_warnedHeuristic = true;
            showWarningMessageBox(QStringLiteral("Indicated choice heuristic doesn't exist."));
        }
        return -999.0f;
    }
}

void BridgeRemovalRun::makeChanges(psq<choiceC*>& choices, TopologyVolume& vol)
{
    logFileS += QStringLiteral("\n_______________________________\nCHANGES CHOSEN (by heuristic %1)\n")
                    .arg(g_choiceHeuristic);
    int n = 0;
    for (choiceC* choice : choices) {
        logFileS += QStringLiteral("\nchoice: %1\n").arg(++n);
        // A tie falls to deletion. With damages 12.5 for the positive and 8 for the negative cuts,
        // the negative ones are added; with 8 and 8 the positive ones are removed.
        const float pos = cutSetCost(choice, true);
        const float neg = cutSetCost(choice, false);
        // A choice without negative cuts can only be resolved by deletion.
        if (pos > neg && !choice->negativeCuts.empty()) {
            logFileS += QStringLiteral("\n\tadded:\n");
            setTheseCutsTo(choice->negativeCuts, 245, true, vol);
            if (g_visualizationVMR_F) {
                setTheseCutsTo(choice->negativeCuts, 245, false, unsegVMRobj);
                setTheseCutsTo(choice->positiveCuts, 226, false, unsegVMRobj);
            }
        } else {
            logFileS += QStringLiteral("\n\tremoved:\n");
            setTheseCutsTo(choice->positiveCuts, 236, true, vol);
            if (g_visualizationVMR_F) {
                setTheseCutsTo(choice->positiveCuts, 236, false, unsegVMRobj);
                setTheseCutsTo(choice->negativeCuts, 226, false, unsegVMRobj);
            }
        }
    }
}

void BridgeRemovalRun::setTheseCutsTo(const psq<cutC*>& cuts, unsigned char value, bool describe, TopologyVolume& vol)
{
    for (const cutC* cut : cuts) {
        // Described before the writes: an added voxel already set to 245 would be logged as an
        // object voxel with its deletion damage.
        if (describe)
            logFileS += englishCutDescription(cut);
        for (const voxT& v : cut->outerVox)
            vol.at(v) = value;
        for (const voxT& v : cut->innerVox)
            vol.at(v) = value;
    }
}

// ---- Log ----

namespace {

QString number(float value) { return QString::number(double(value), 'g', 6); }

}   // namespace

QString choiceHeuristicText(int heuristic)
{
    switch (heuristic) {
    case -1:
        return QStringLiteral("-1, always choose negative cuts (only addition)");
    case 0:
        return QStringLiteral("0, always choose positive cuts (only deletion)");
    case 1:
        return QStringLiteral("1, choose the cut set inverting less voxels");
    case 2:
        return QStringLiteral("2, choose the cut set doing less total damage (sum of single voxel damage estimates "
                              "across all inverted voxels)");
    default:
        return {};
    }
}

void BridgeRemovalRun::startLog(const QString& directory, const QString& presegmented, const QString& unsegmented)
{
    logFileS = QStringLiteral("BRIDGE REMOVAL LOG FILE\n\nperformed with the following parameters:\ndirectory:\t\t") +
               directory + QStringLiteral("\npresegmented input VMR:\t\t") + presegmented +
               QStringLiteral("\nUNsegmented input VMR:\t\t") + unsegmented +
               QStringLiteral("\naverage gray matter intensity:\t") + number(g_averageGrayIntensity) +
               QStringLiteral("\nthreshold intensity:\t\t") + number(g_thresholdIntensity) +
               QStringLiteral("\naverage white matter intensity:\t") + number(g_averageWhiteIntensity) +
               QStringLiteral("\nseparate visualization VMR:\t") +
               (g_visualizationVMR_F ? QStringLiteral("yes") : QStringLiteral("no")) +
               QStringLiteral("\nchoice heuristic:\t\t") + choiceHeuristicText(g_choiceHeuristic) +
               QStringLiteral("\n\n\n");
}

void BridgeRemovalRun::appendCounts()
{
    logFileS += QStringLiteral("\n\nNumber of voxels in the block: %1\nNumber of volume selftouching checks: %2\n")
                    .arg(nVoxInBlock)
                    .arg(nVolSelftouchingChecks);
}

QString BridgeRemovalRun::englishCutDescription(const cutC* cut) const
{
    int count = 0;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (const psq<voxT>* list : {&cut->outerVox, &cut->innerVox})
        for (const voxT& v : *list) {
            ++count;
            sx += v.x;
            sy += v.y;
            sz += v.z;
        }
    // Rounds to the nearest voxel, halves upwards: x = 10 and 11 average 10.5 and print 11. A cut
    // without voxels gives 0 instead of dividing by zero.
    auto centre = [count](double sum) {
        return count > 0 ? qint64(std::floor(sum / count + 0.5)) : qint64(0);
    };
    // Coordinates are printed in the order z, x, y: a centroid at x 10, y 20, z 30 reads (30, 10,
    // 20).
    QString s = QStringLiteral("\t\t%1 voxels doing %2 damage at centroid: (%3, %4, %5)\n")
                    .arg(count)
                    .arg(number(cut->damage))
                    .arg(centre(sz))
                    .arg(centre(sx))
                    .arg(centre(sy));
    if (elaborateCutDescriptionF)
        s += englishCutDescriptionElaboration(cut);
    return s;
}

QString BridgeRemovalRun::englishCutDescriptionElaboration(const cutC* cut) const
{
    QString s;
    for (const psq<voxT>* list : {&cut->outerVox, &cut->innerVox})
        for (const voxT& v : *list) {
            const bool air = posObj.at(v) == 0;
            s += QStringLiteral("\t\t\t%1 voxel (%2,%3,%4) of intensity %5 doing %6 damage if %7.\n")
                     .arg(air ? QStringLiteral("air") : QStringLiteral("object"))
                     .arg(v.z)
                     .arg(v.x)
                     .arg(v.y)
                     .arg(int(unsegVMRobj.at(v)))
                     .arg(number(air ? additionDamage(v) : deletionDamage(v)))
                     .arg(air ? QStringLiteral("added") : QStringLiteral("deleted"));
        }
    return s;
}

QString BridgeRemovalRun::englishCutListDescription(const psq<cutC*>& cuts) const
{
    QString s;
    int m = 0;
    for (const cutC* cut : cuts)
        s += QStringLiteral("cut: %1\t").arg(++m) + englishCutDescription(cut);
    return s;
}

QString BridgeRemovalRun::englishChoiceListDescription(const psq<choiceC*>& choices) const
{
    QString s = QStringLiteral("_________________________________\n");
    // Counts from 1 in the same order as makeChanges, so choice 3 here is choice 3 in the part on
    // changes.
    int n = 0;
    for (const choiceC* choice : choices) {
        const QString negatives = englishCutListDescription(choice->negativeCuts);
        const QString positives = englishCutListDescription(choice->positiveCuts);
        s += QStringLiteral("\n\nCHOICE: %1\n\npositive cuts\n").arg(++n) + positives +
             QStringLiteral("\nnegative cuts\n") + negatives;
    }
    return s;
}

QByteArray BridgeRemovalRun::logBytes() const
{
    QByteArray bytes = logFileS.toLatin1();
    const qsizetype zero = bytes.indexOf('\0');
    // indexOf gives -1 when there is no zero byte; a zero at position 0 leaves an empty log.
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

bool BridgeRemovalRun::writeLogFile(const QString& path, QString& why) const
{
    return saveBytesSafely(path, logBytes(), why);
}
