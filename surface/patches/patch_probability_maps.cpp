/*
 * Counts, for each requested area, how many subjects' patches contain each vertex, and derives a
 * percentage map and a log line from those counts. The store's name index is rebuilt first, then
 * each subject and area pair is joined into a patch name and looked up there. The counting buffers
 * are shared between areas and reset for each one.
 */
#include "surface/patches/patch_probability_maps.h"

#include "surface/patches/mesh_patches.h"

namespace {

QString general(double value)
{
    return QString::number(value, 'g', 6);
}

}  // namespace

bool poiProbabilityMaps(MeshPatchesOfInterest& store, int nrOfVertices, const QStringList& areas,
                        std::vector<PoiProbabilityMap>& out, QString& why)
{
    // An empty text on a false return tells the caller that the failure was already reported.
    why.clear();
    const int V = std::max(0, nrOfVertices);
    store.m_POINameToIndex.clear();
    // Rebuilding drops entries of renamed or removed patches. When two patches share a name, the
    // later one wins.
    for (int i = 0; i < store.m_POINames.size(); ++i)
        store.m_POINameToIndex.insert(store.m_POINames[i], i);
    const QStringList subjects = store.getSubjectIDsFromPOINames();
    const int N = int(subjects.size());
    if (N == 0)
        return false;
    std::vector<int> counts(static_cast<size_t>(V));
    std::vector<int> stamp(static_cast<size_t>(V));   // the last subject that counted the vertex, + 1
    std::vector<int> histogram(size_t(N) + 1);
    for (const QString& area : areas) {
        std::fill(counts.begin(), counts.end(), 0);
        std::fill(stamp.begin(), stamp.end(), 0);
        for (int s = 0; s < N; ++s) {
            const QString name = store.m_SubjectIDFirst ? subjects[s] + QLatin1Char('_') + area
                                                        : area + QLatin1Char('_') + subjects[s];
            const auto found = store.m_POINameToIndex.constFind(name);
            const int index = found == store.m_POINameToIndex.cend() ? -1 : found.value();
            // The upper bound covers a name list longer than the patch count.
            if (index < 0 || index >= store.m_NrOfPOIs) {
                why = QStringLiteral("ERROR - Unable to retrieve information for referenced POI No. %1.").arg(index + 1);
                return false;
            }
            // A vertex listed twice in one patch counts once.
            for (const std::int32_t v : store.verticesOf(index))
                if (v >= 0 && v < V && stamp[size_t(v)] != s + 1) {
                    // Stamps start at 1 because 0 means not yet counted.
                    stamp[size_t(v)] = s + 1;
                    ++counts[size_t(v)];
                }
        }
        PoiProbabilityMap map;
        map.area = area;
        map.nrOfSubjects = N;
        map.values.resize(size_t(V));
        std::fill(histogram.begin(), histogram.end(), 0);
        long long extent = 0;
        double overlap = 0.0, share = 0.0;
        for (int v = 0; v < V; ++v) {
            // With 4 subjects, a vertex in 3 patches gets 75 percent, adds 2/3 to the overlap and
            // 0.75 to the share, and raises histogram slot 3. Slot 0 stays unused, since uncovered
            // vertices are left out of the statistics.
            const int c = counts[size_t(v)];
            map.values[size_t(v)] = float(c) / float(N) * 100.0f;
            if (c > 0) {
                ++extent;
                if (N > 1)
                    overlap += double(c - 1) / double(N - 1);
                share += double(c) / double(N);
                ++histogram[size_t(c)];
            }
        }
        // One subject leaves the overlap undefined, no covered vertex every mean.
        const auto mean = [extent](double sum) { return extent > 0 ? general(sum / double(extent)) : QStringLiteral("n/a"); };
        QString line = QStringLiteral("POI \"%1\": extent: %2, mean overlap: %3, mean subjects: %4  histogram: ")
                           .arg(area)
                           .arg(extent)
                           .arg(N > 1 ? mean(overlap) : QStringLiteral("n/a"), mean(share));
        // Slot c gives the fraction of covered vertices shared by exactly c subjects, padded to
        // ten characters. Two covered vertices with counts 1 and 3 among 4 subjects print 0.5, 0,
        // 0.5 and 0.
        for (int c = 1; c <= N; ++c) {
            if (c > 1)
                line += QLatin1Char(' ');
            line += QStringLiteral("%1").arg(extent > 0 ? general(double(histogram[size_t(c)]) / double(extent))
                                                        : QStringLiteral("n/a"),
                                             10);
        }
        map.logLine = line;
        out.push_back(std::move(map));
    }
    return true;
}
