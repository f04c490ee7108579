/*
 * Computes new maps from selected maps of one container and appends them to it, while the values
 * of the source maps are only read. MapCombiner::run checks the selection, and the two container
 * classes turn its index-based calls into accesses to a document's volume maps or a mesh's surface
 * maps. resultSpecFor decides which settings of a result differ from its source, and takeSettings
 * writes them. The order append, takeSettings, values, finishAppend matters: append can move the
 * map records, the computation reads settings back from the result map, and the anatomical store
 * counts its new maps only in finishAppend.
 */
#include "maps/map_combiner.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "maps/map_store_ops.h"
#include "maps/map_type.h"
#include "maps/volume_map_fields.h"
#include "preprocessing/worker_pool.h"
#include "surface/maps/surface_map_block.h"

#include <algorithm>
#include <new>

namespace {

const QString kLagMapsNotSupported = QStringLiteral("INFO - This function is not supported for lag correlation maps.");
const QString kCrossCorrelationNotSupported = QStringLiteral("INFO - Cross-correlation maps not supported.");
const QString kDifferentTypes =
    QStringLiteral("INFO - You are using maps of different types, which likely produces uninterpretable results.\n\n"
                   "Do you want to continue?");

// The busy cursor for one run, removed on every way out.
class BusyCursor
{
public:
    BusyCursor() { showBusyCursor(); }
    ~BusyCursor() { hideBusyCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Gives at most six significant digits without trailing zeros: 0.5 becomes "0.5" and 1234567
// becomes "1.23457e+06".
QString formatG(float v)
{
    return QString::number(double(v), 'g', 6);
}

// Map d takes the settings of map s, then those the result settings set.
template <class Map>
void takeResultSettings(const Map& s, Map& d, const ResultSpec& spec)
{
    // The field view gives both volume record types the same member names. Assigning to a member
    // of `to` writes into d itself, although the view is const.
    const auto from = volumeMapFields(s);
    const auto to = volumeMapFields(d);
    // An unset optional keeps the source's value. A sum leaves threshMin unset, for instance, so
    // its result takes over the threshold of the first map in group 1.
    to.type = spec.type.value_or(from.type);
    to.threshMin = spec.threshMin.value_or(from.threshMin);
    to.threshMax = spec.threshMax.value_or(from.threshMax);
    to.df1 = spec.df1.value_or(from.df1);
    to.df2 = spec.df2.value_or(from.df2);
    to.showPosNeg = spec.signCode.value_or(from.showPosNeg);
    to.useMapColors = spec.ownColorsOff ? false : from.useMapColors;
    to.posMin = from.posMin;
    to.posMax = from.posMax;
    to.negMin = from.negMin;
    to.negMax = from.negMax;
    to.lags = from.lags;
    to.lagMin = from.lagMin;
    to.lagMax = from.lagMax;
    to.ccOverlay = from.ccOverlay;
    to.clusterSize = from.clusterSize;
    to.clusterCheck = from.clusterCheck;
    to.includeGreater = from.includeGreater;
    to.fdrVoxels = from.fdrVoxels;
    to.opacity = from.opacity;
    to.lutFileName = spec.defaultLUT ? QStringLiteral("<default>") : from.lutFileName;
    to.name = spec.name;
}

}  // namespace

// Starts with everything unset and fills in only what the operation changes. The group sizes enter
// just the degrees of freedom, and the value appears just in surface map names.
ResultSpec resultSpecFor(CombineOp op, const MapContainerTraits& traits, int n1, int n2, float value)
{
    ResultSpec s;
    // df2 is set to 0 rather than left unset, as otherwise the second degrees of freedom of an F
    // source map would be carried into a t or r result.
    auto statistic = [&](int type, int df1) {
        s.type = type;
        s.df1 = df1;
        s.df2 = 0;
    };
    switch (op) {
    case CombineOp::AddValue:
        // Changing values within one map keeps that map's colour table; the operations that
        // combine maps leave defaultLUT at true.
        s.defaultLUT = false;
        s.name = traits.surface ? QStringLiteral("<value %1 added>").arg(formatG(value)) : QStringLiteral("<value added>");
        break;
    case CombineOp::MultiplyValue:
        s.defaultLUT = false;
        s.name = traits.surface ? QStringLiteral("<multiplied with %1>").arg(formatG(value))
                                : QStringLiteral("<multiplied with value>");
        break;
    case CombineOp::SetRange:
        s.defaultLUT = false;
        s.name = QStringLiteral("<values in range changed>");
        break;
    // Only the name is set here, as for average, product and difference, so type, thresholds and
    // degrees of freedom come from the first map of group 1.
    case CombineOp::Sum:
        s.name = QStringLiteral("<summed>");
        break;
    case CombineOp::Average:
        s.name = QStringLiteral("<averaged>");
        break;
    case CombineOp::Product:
        s.name = QStringLiteral("<multiplied>");
        break;
    case CombineOp::OneGroupT:
        // One sample per map: five selected maps give t with 4 degrees of freedom.
        statistic(kMapTypeT, n1 - 1);
        s.signCode = 3;
        if (traits.oneGroupTThresholds) {
            s.threshMin = 3.0f;
            s.threshMax = 8.0f;
        }
        s.name = traits.surface ? QStringLiteral("<comparison: group mean > 0 >")
                                : QStringLiteral("[comparison: group mean > 0]");
        break;
    case CombineOp::TwoGroupT:
        // Both group sizes count, less one mean for each group: 3 and 4 maps give 5 degrees of
        // freedom.
        statistic(kMapTypeT, n1 + n2 - 2);
        s.signCode = 3;
        // Unlike the one-group test, both volume stores keep the thresholds of the source map
        // here.
        if (traits.surface) {
            s.threshMin = 3.0f;
            s.threshMax = 8.0f;
        }
        s.name = QStringLiteral("<comparison of two groups>");
        break;
    case CombineOp::Correlation:
        // run() demands groups of equal size, so n1 is the number of pairs: 10 pairs give 8
        // degrees of freedom. Two pairs give 0, which legendStatisticLabel shows as a plain "r".
        statistic(kMapTypeR, n1 - 2);
        s.signCode = 1;
        // Correlations lie between -1 and 1, so the thresholds used for t maps would be out of
        // reach.
        s.threshMin = 0.3f;
        s.threshMax = 0.8f;
        s.ownColorsOff = true;
        s.name = QStringLiteral("<correlation between two groups>");
        break;
    case CombineOp::Difference:
        s.name = QStringLiteral("<subtraction result>");
        break;
    }
    if (!traits.hasSignCode)
        s.signCode.reset();
    return s;
}

// Reverses mapListEntry. "SMP 12: a:b" is cut at the first colon to "SMP 12", loses "SMP " and
// yields 12 - 1 = 11, so colons in the map name do no harm. Text without a readable number yields
// -1, which run() rejects as an index.
int mapIndexOfEntry(const QString& entry, const QString& noun)
{
    QString head = entry.section(QLatin1Char(':'), 0, 0);
    head.remove(noun + QLatin1Char(' '));
    bool ok = false;
    const int number = head.trimmed().toInt(&ok);
    return ok ? number - 1 : -1;
}

// Entries count from 1, store indices from 0. The name is inserted last, so a "%1" inside it is
// not taken as a placeholder by a further arg().
QString mapListEntry(const QString& noun, int index, const QString& name)
{
    return QStringLiteral("%1 %2: %3").arg(noun).arg(index + 1).arg(name);
}

// ---- the volume stores ----

MapContainerTraits VolumeStoreMaps::traits() const
{
    MapContainerTraits t;
    t.oneGroupTThresholds = !m_native;
    return t;
}

// Takes the smaller of the counter and the vector size, so that every index below the result
// exists in the vector. The two differ between append and finishAppend of the anatomical store.
int VolumeStoreMaps::count() const
{
    return m_native ? std::min<int>(m_doc.cmpNrOfMaps, int(m_doc.CMPs.size()))
                    : std::min<int>(m_doc.vmpNrOfMaps, int(m_doc.VMPs.size()));
}

QString VolumeStoreMaps::name(int m) const
{
    return m_native ? m_doc.CMPs[size_t(m)].cmpMapName : m_doc.VMPs[size_t(m)].vmpMapName;
}

int VolumeStoreMaps::type(int m) const
{
    return m_native ? m_doc.CMPs[size_t(m)].cmpMapType : m_doc.VMPs[size_t(m)].vmpMapType;
}

int VolumeStoreMaps::nrOfLags(int m) const
{
    return m_native ? m_doc.CMPs[size_t(m)].cmpNrOfLags : m_doc.VMPs[size_t(m)].vmpNrOfLags;
}

std::size_t VolumeStoreMaps::valuesPerMap() const
{
    // A negative voxel count is raised to 0 first, as its conversion to size_t would give a huge
    // number.
    return size_t(std::max<std::int64_t>(0, m_native ? cmpGridVoxels(m_doc) : vmpBoxVoxels(m_doc)));
}

// A map whose vector is shorter than the voxel box gives null, which run() turns into a refusal.
// The pointer holds only until the map records or their data are reallocated, so it must be
// fetched again after an append.
float* VolumeStoreMaps::values(int m)
{
    std::vector<float>& v = m_native ? m_doc.CMPs[size_t(m)].cmpData : m_doc.VMPs[size_t(m)].vmpData;
    return v.size() >= valuesPerMap() ? v.data() : nullptr;
}

int VolumeStoreMaps::append(int k)
{
    // Read before the store grows, because the native call raises the count. With 3 maps present,
    // the new ones start at index 3.
    const int first = count();
    if (m_native)
        m_doc.reallocateCMPMemory(k);   // raises the count itself
    else
        m_doc.reallocateVMPMemory(k);
    return first;
}

// Indexes the vectors directly and does not check against count(), since new anatomical maps still
// lie beyond it at this point.
void VolumeStoreMaps::takeSettings(int from, int to, const ResultSpec& spec)
{
    if (m_native)
        takeResultSettings(m_doc.CMPs[size_t(from)], m_doc.CMPs[size_t(to)], spec);
    else
        takeResultSettings(m_doc.VMPs[size_t(from)], m_doc.VMPs[size_t(to)], spec);
}

// The native store has already counted its maps in append, so adding k there would count them
// twice.
void VolumeStoreMaps::finishAppend(int k)
{
    if (!m_native)
        m_doc.vmpNrOfMaps += k;
}

// ---- the surface maps of a mesh ----

MapContainerTraits SurfaceMeshMaps::traits() const
{
    MapContainerTraits t;
    t.noun = QStringLiteral("SMP");
    t.lagScale = 1000;
    t.surface = true;
    // Makes resultSpecFor drop the sign code, which takeSettings of this class does not read.
    t.hasSignCode = false;
    return t;
}

int SurfaceMeshMaps::count() const
{
    return nrOfSurfaceMaps(m_mesh);
}

// The mesh must already have a map set that holds index m; nothing is checked here.
QString SurfaceMeshMaps::name(int m) const
{
    return surfaceMapsOf(m_mesh)->maps[size_t(m)].smpMapName;
}

int SurfaceMeshMaps::type(int m) const
{
    return surfaceMapsOf(m_mesh)->maps[size_t(m)].smpType;
}

int SurfaceMeshMaps::nrOfLags(int m) const
{
    return surfaceMapsOf(m_mesh)->maps[size_t(m)].smpNrOfLags;
}

// Surface maps hold one value per vertex, so this length follows the mesh and not the map.
std::size_t SurfaceMeshMaps::valuesPerMap() const
{
    return size_t(std::max(0, m_mesh.nrOfVertices));
}

float* SurfaceMeshMaps::values(int m)
{
    std::vector<float>& v = surfaceMapsOf(m_mesh)->maps[size_t(m)].smpData;
    return v.size() >= valuesPerMap() ? v.data() : nullptr;
}

int SurfaceMeshMaps::append(int k)
{
    SurfaceMapSet& set = ensureSurfaceMaps(m_mesh);
    // Taken before the new maps are added, so it is the index of the first of them.
    const int first = set.smpNrOfMaps();
    try {
        // The new maps are built apart and room for them is reserved before the set receives any.
        // Both large allocations thus come before the first push_back, which then needs no
        // reallocation and moves each map over.
        std::vector<SurfaceMap> fresh = newSurfaceMaps(first, k, false, m_mesh.nrOfVertices);
        set.maps.reserve(set.maps.size() + fresh.size());
        for (SurfaceMap& m : fresh)
            set.maps.push_back(std::move(m));   // the shown maps stay shown
    } catch (const std::bad_alloc&) {
        showQtMessageBox(QStringLiteral("Insufficient memory!"));
        terminateCerebrix();
    }
    return first;
}

void SurfaceMeshMaps::takeSettings(int from, int to, const ResultSpec& spec)
{
    std::vector<SurfaceMap>& maps = surfaceMapsOf(m_mesh)->maps;
    // Both references point into the same vector, so nothing in this method may add or remove
    // maps.
    const SurfaceMap& s = maps[size_t(from)];
    SurfaceMap& d = maps[size_t(to)];
    d.smpType = spec.type.value_or(s.smpType);
    d.smpNrOfLags = s.smpNrOfLags;
    d.smpMinLag = s.smpMinLag;
    d.smpMaxLag = s.smpMaxLag;
    d.smpCCShowValues = s.smpCCShowValues;
    d.smpClusterSize = s.smpClusterSize;
    d.smpClusterCheck = s.smpClusterCheck;
    d.smpThreshMin = spec.threshMin.value_or(s.smpThreshMin);
    d.smpThreshMax = spec.threshMax.value_or(s.smpThreshMax);
    d.smpIncludeGreaterMax = s.smpIncludeGreaterMax;
    d.smpDF1 = spec.df1.value_or(s.smpDF1);
    d.smpDF2 = spec.df2.value_or(s.smpDF2);
    d.smpBonferroniValue = s.smpBonferroniValue;
    d.smpColorPosMin = s.smpColorPosMin;
    d.smpColorPosMax = s.smpColorPosMax;
    d.smpColorNegMin = s.smpColorNegMin;
    d.smpColorNegMax = s.smpColorNegMax;
    d.smpUseOwnColors = spec.ownColorsOff ? 0 : s.smpUseOwnColors;
    d.smpTransparency = s.smpTransparency;
    d.smpLUTName = spec.defaultLUT ? kSmpDefaultLut : s.smpLUTName;
    d.smpMapName = spec.name;
}

// ---- the operations ----

bool MapCombiner::refuse(const QString& text) const
{
    // The constant false lets run() show its reason and leave in one statement.
    showInfoMessageBox(text);
    return false;
}

// Compares both lists with the type of the reference map and asks at most once, however many maps
// differ. Empty lists agree without a question.
bool MapCombiner::typesAgree(int reference, const std::vector<int>& a, const std::vector<int>& b) const
{
    const int type = m_maps.type(reference);
    auto differs = [&](int m) { return m_maps.type(m) != type; };
    if (std::none_of(a.begin(), a.end(), differs) && std::none_of(b.begin(), b.end(), differs))
        return true;
    return showYesNoMessageBox(kDifferentTypes);
}

// Map 0 is a valid hit, so callers must test for >= 0 and not for a nonzero result.
int MapCombiner::firstLagMap(const std::vector<int>& maps) const
{
    for (int m : maps) {
        if (m_maps.type(m) == kMapTypeCrossCorrelation)
            return m;
    }
    return -1;
}

// Goes through the indices, then the rules of the operation, then the value arrays, and touches
// the container only after all three.
bool MapCombiner::run(CombineOp op, const std::vector<int>& group1, const std::vector<int>& group2,
                      const CombineInputs& in)
{
    const MapContainerTraits traits = m_maps.traits();
    const QString& noun = traits.noun;
    const int total = m_maps.count();
    // An empty group passes, so the size rules below must deal with it. An index outside the
    // container ends the run without a message.
    auto inRange = [&](const std::vector<int>& g) {
        return std::all_of(g.begin(), g.end(), [&](int m) { return m >= 0 && m < total; });
    };
    if (!inRange(group1) || !inRange(group2))
        return false;
    const int n1 = int(group1.size()), n2 = int(group2.size());
    const QString atLeastTwo = traits.surface ? QStringLiteral("INFO - At least two SMPs needed for this function.")
                                              : QStringLiteral("INFO - At least two VMPs needed for this function!");
    // used2 stays empty unless groupsUsable fills it. A group 2 selection that the operation does
    // not read therefore cannot fail the value check below.
    std::vector<int> used1 = group1, used2;
    // Group 1 holds two maps or more, all of one type (or the user goes on).
    auto twoOfOneType = [&] {
        if (n1 < 2)
            return refuse(atLeastTwo);
        return typesAgree(group1.front(), group1, {});
    };
    // The types agree with group 1's first map, and no group holds lag maps;
    // then group 2 is used too.
    auto groupsUsable = [&](const std::vector<int>& typed1) {
        // group1.front() needs a non-empty group, so each caller tests the group sizes first.
        if (!typesAgree(group1.front(), typed1, group2))
            return false;
        if (firstLagMap(group1) >= 0 || firstLagMap(group2) >= 0)
            return refuse(kCrossCorrelationNotSupported);
        used2 = group2;
        return true;
    };
    switch (op) {
    case CombineOp::AddValue:
    case CombineOp::MultiplyValue:
    case CombineOp::SetRange:
        // One map is enough and no type question is needed, because each result comes from a
        // single source map.
        if (n1 == 0) {
            if (traits.surface || op == CombineOp::SetRange)
                return refuse(QStringLiteral("INFO - One or more %1s need to be selected for this function!").arg(noun));
            return refuse(QStringLiteral("INFO - One or more volume maps need to be selected for this function!"));
        }
        break;
    case CombineOp::Sum:
    case CombineOp::Product:
        // Average enters below this test, so it accepts lag maps; reduceMaps gets the lag count
        // and scale for them.
        if (firstLagMap(group1) >= 0)
            return refuse(kLagMapsNotSupported);
        [[fallthrough]];
    case CombineOp::Average:
        if (!twoOfOneType())
            return false;
        break;
    case CombineOp::OneGroupT:
        // The order decides which message appears: a single lag map is refused as a lag map in a
        // volume store, but as too few maps on a surface.
        if (!traits.surface && firstLagMap(group1) >= 0)
            return refuse(kCrossCorrelationNotSupported);
        if (!twoOfOneType())
            return false;
        if (firstLagMap(group1) >= 0)
            return refuse(kCrossCorrelationNotSupported);
        break;
    case CombineOp::TwoGroupT:
        if (n1 < 2)
            return refuse(QStringLiteral("INFO - Please select at least two %1s in group 1 for t-Test.").arg(noun));
        if (n2 < 2)
            return refuse(QStringLiteral("INFO - Please select at least two %1s in group 2 for t-Test.").arg(noun));
        if (!groupsUsable(group1))
            return false;
        break;
    case CombineOp::Correlation:
        if (n1 < 2)
            return refuse(
                QStringLiteral("INFO - Please select at least two %1s in group 1 for correlation test.").arg(noun));
        // Maps are correlated pairwise by their position in the two groups, so the sizes must
        // match.
        if (n2 != n1)
            return refuse(QStringLiteral("INFO - Please select the same number of %1s in group 1 and group 2 for "
                                         "correlation test.")
                              .arg(noun));
        if (!groupsUsable(group1))
            return false;
        break;
    case CombineOp::Difference:
        // The only map of group 1 is itself the reference of the type comparison, hence the empty
        // list passed to groupsUsable.
        if (n1 != 1 || n2 != 1)
            return refuse(
                QStringLiteral("INFO - There must be exactly one %1 per group selected for subtraction!").arg(noun));
        // Packed lags do not subtract: lag codes would be taken as values.
        if (!groupsUsable({}))
            return false;
        break;
    }
    const std::size_t n = m_maps.valuesPerMap();
    // Done before the append, so that a map with too few values leaves no unfilled result map
    // behind.
    for (const std::vector<int>* g : {&used1, &used2}) {
        for (int m : *g) {
            if (!m_maps.values(m))
                return refuse(QStringLiteral("ERROR: The selected maps do not hold a value for every voxel."));
        }
    }

    // Starts after the last message or question, and its destructor restores the cursor at the
    // return.
    BusyCursor busy;
    const bool perMap = op == CombineOp::AddValue || op == CombineOp::MultiplyValue || op == CombineOp::SetRange;
    // Three maps selected for adding a value give three results; three maps summed give one.
    const int results = perMap ? n1 : 1;
    const int first = m_maps.append(results);
    const ResultSpec spec = resultSpecFor(op, traits, n1, n2, in.value);
    // Must come before the computation, which reads the type and the lag count from the first
    // result map.
    for (int j = 0; j < results; ++j)
        m_maps.takeSettings(perMap ? group1[size_t(j)] : group1.front(), first + j, spec);

    // Pointers only now: the append may have moved the map records.
    std::vector<const float*> g1, g2;
    // Runs parallel to g1: types1[j] belongs to the values in g1[j].
    std::vector<int> types1;
    for (int m : used1) {
        g1.push_back(m_maps.values(m));
        types1.push_back(m_maps.type(m));
    }
    for (int m : used2)
        g2.push_back(m_maps.values(m));

    // A thread count of 0 or less still gives one worker.
    WorkerPool pool(std::max(1, m_threads));
    switch (op) {
    case CombineOp::AddValue:
    case CombineOp::MultiplyValue:
        // Source j fills result first + j: maps 2 and 5 of a store with six maps fill maps 6 and
        // 7.
        for (int j = 0; j < results; ++j)
            addOrMultiplyValue(g1[size_t(j)], m_maps.values(first + j), n, types1[size_t(j)], in.value,
                               op == CombineOp::MultiplyValue, in.group1, &pool);
        break;
    case CombineOp::SetRange:
        for (int j = 0; j < results; ++j)
            setRangeToValue(g1[size_t(j)], m_maps.values(first + j), n, types1[size_t(j)], in.rangeFrom, in.rangeTo,
                            in.setTo, &pool);
        break;
    case CombineOp::Sum:
    case CombineOp::Average:
    case CombineOp::Product: {
        const MapReduction r = op == CombineOp::Sum       ? MapReduction::Sum
                               : op == CombineOp::Average ? MapReduction::Average
                                                          : MapReduction::Product;
        // The type and lag count passed here are those takeSettings copied from the first selected
        // map, so that map decides how the whole group is reduced.
        reduceMaps(g1, types1, m_maps.values(first), n, r, m_maps.type(first), m_maps.nrOfLags(first), traits.lagScale,
                   &pool);
        break;
    }
    case CombineOp::OneGroupT:
        oneGroupT(g1, m_maps.values(first), n, &pool);
        break;
    case CombineOp::TwoGroupT:
        twoGroupT(g1, g2, m_maps.values(first), n, &pool);
        break;
    case CombineOp::Correlation:
        correlationAcrossMaps(g1, g2, m_maps.values(first), n, &pool);
        break;
    case CombineOp::Difference:
        // Only the subtraction passes on the exclusions of both groups; adding and multiplying use
        // those of group 1.
        maskedDifference(g1.front(), g2.front(), m_maps.values(first), n, in.group1, in.group2, &pool);
        break;
    }
    // Comes last, so the anatomical store counts the new maps only once their values are filled
    // in.
    m_maps.finishAppend(results);
    return true;
}
