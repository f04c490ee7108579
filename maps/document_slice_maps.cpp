// The document's ".map" files of slice maps (maps/slice_map_file.h).
#include "document/cerebrix_zn_doc.h"
#include "foundation/content_stamp.h"
#include "foundation/regular_file.h"
#include "maps/map_type.h"

#include "document/unsaved_document_results.h"
#include "foundation/feedback.h"
#include "maps/fdr_state.h"
#include "maps/slice_map_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <QHashFunctions>

#include <new>

namespace {

// Loads, saves and replaces the document's slice maps, and uses content stamps to tell whether
// maps would be lost. Saving and loading keep sliceMapsStamp in sliceMapsSavedStamp, and
// hasUnsavedSliceMaps compares that with a fresh one. replaceSliceMaps stores a second stamp, of
// the values alone, beside the model, which lets mayReplaceSliceMaps skip the question for
// untouched maps of the same model.
std::size_t sliceMapsStamp(const CerebrixZnDoc& d)
{
    std::size_t h = qHashMulti(0, d.nrOfSliceMaps, d.currentMapType, d.sliceMaps.size());
    for (const std::vector<float>& m : d.sliceMaps)
        h = contentStamp(m.data(), m.size() * sizeof(float), h);
    return h;
}

// The maps' values alone: a later map type or threshold keeps them the model's.
std::size_t sliceMapValuesStamp(const CerebrixZnDoc& d)
{
    std::size_t h = qHashMulti(0, d.sliceMaps.size());
    for (const std::vector<float>& m : d.sliceMaps)
        h = contentStamp(m.data(), m.size() * sizeof(float), h);
    return h;
}

// Both parts must match: maps of the same model whose values were changed since are no longer
// taken as the model's.
bool sliceMapsAreOfModel(const CerebrixZnDoc& d, std::size_t model)
{
    return d.sliceMapsModel == model && d.sliceMapsModelStamp == sliceMapValuesStamp(d);
}

}  // namespace

// Without a model the decision is always left to mayReplaceDocumentMaps.
bool mayReplaceSliceMaps(CerebrixZnDoc& doc, std::optional<std::size_t> model)
{
    if (model && sliceMapsAreOfModel(doc, *model))
        return true;
    return mayReplaceDocumentMaps(&doc, DocumentMaps::Slice);
}

bool replaceSliceMaps(CerebrixZnDoc& doc, std::vector<std::vector<float>> maps, std::optional<std::size_t> model)
{
    if (!mayReplaceSliceMaps(doc, model))
        return false;
    // The count is taken before the move, which leaves the parameter without its maps.
    doc.nrOfSliceMaps = int(maps.size());
    doc.sliceMaps = std::move(maps);
    doc.sliceMapsModel = model;
    // The stamp reads doc.sliceMaps, so it has to follow the assignment of the new maps.
    doc.sliceMapsModelStamp = model ? std::optional<std::size_t>(sliceMapValuesStamp(doc)) : std::nullopt;
    return true;
}

// Empty maps never count as unsaved. The stamp runs over all values and is therefore compared
// last.
bool CerebrixZnDoc::hasUnsavedSliceMaps() const
{
    const bool any = std::any_of(sliceMaps.begin(), sliceMaps.end(), [](const auto& m) { return !m.empty(); });
    return nrOfSliceMaps > 0 && any && sliceMapsSavedStamp != sliceMapsStamp(*this);
}

void CerebrixZnDoc::saveFMRMaps(const QString& fileName)
{
    SliceMapHeader h;
    h.mapType = currentMapType;
    h.nrOfSlices = NrOfSlices;
    h.nrOfSliceMaps = nrOfSliceMaps;
    h.rows = ResolutionY;
    h.columns = ResolutionX;
    h.clusterThreshold = sliceMapClusterThreshold;
    h.threshMin = currentThreshMin;
    h.threshMax = currentThreshMax;
    h.nrOfLags = currentNrOfLags;
    h.df1 = currentDF1;
    h.df2 = currentDF2;
    h.designFileName = designFileName;
    QString why;
    if (!writeSliceMapFile(fileName, h, sliceMaps, why)) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not write FMR maps file !"));
        return;
    }
    // Stamped only after a successful write, so maps whose saving failed still count as unsaved.
    sliceMapsSavedStamp = sliceMapsStamp(*this);
    if (designFileName != QLatin1String("<untitled>"))
        glmDesignFileName = designFileName;
}

// Reads into local variables and checks the dimensions first, so a file that is refused leaves the
// document's maps and settings as they were.
bool CerebrixZnDoc::loadFMRMaps(const QString& fileName)
{
    if (!mayReplaceDocumentMaps(this, DocumentMaps::Slice))
        return false;
    {
        QFile probe(fileName);
        if (!openRegularFile(probe)) {
            showWarningMessageBox(QStringLiteral("ERROR - Can not open FMR maps file !"));
            return false;
        }
    }
    SliceMapHeader h;
    std::vector<std::vector<float>> maps;
    QString why;
    bool ok = false;
    try {
        ok = readSliceMapFile(fileName, h, maps, why);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("not enough memory for its maps");
    }
    if (!ok) {
        showWarningMessageBox(QStringLiteral("ERROR - Can not read FMR maps file \"%1\":\n%2.")
                                  .arg(QFileInfo(fileName).fileName(), why));
        return false;
    }
    // Functional and diffusion projects alike: the maps must fit the project's slices.
    if (h.nrOfSlices != NrOfSlices) {
        showWarningMessageBox(QStringLiteral("ERROR - Different number of slices in FMR and maps file"));
        return false;
    }
    if (h.rows != ResolutionY || h.columns != ResolutionX) {
        showWarningMessageBox(QStringLiteral("ERROR - Mismatch between dimensions of map and FMR."));
        return false;
    }
    // The p values belong to the maps being replaced and would give wrong thresholds for the new
    // ones.
    clearFdrPValues(*this);
    setFdrEnabled(*this, false);
    currentMapType = h.mapType;
    if (h.mapType == kMapTypeCrossCorrelation)
        currentNrOfLags = h.nrOfLags;
    sliceMapClusterThreshold = h.clusterThreshold;
    currentThreshMin = h.threshMin;
    currentThreshMax = h.threshMax;
    // A file without degrees of freedom leaves the document's values in place.
    if (h.hasDF) {
        currentDF1 = h.df1;
        currentDF2 = h.df2;
    }
    if (h.hasDesignFileName)
        designFileName = h.designFileName;
    {
        // The user was already asked at the top. This grant covers the second check inside
        // replaceSliceMaps and ends with the block.
        const MapsReplaceGranted asked(this, DocumentMaps::Slice);
        if (!replaceSliceMaps(*this, std::move(maps)))
            return false;
    }
    // The header's count replaces the one taken from the vector's size. It must be set before the
    // stamp, which includes it; otherwise freshly loaded maps could count as unsaved.
    nrOfSliceMaps = h.nrOfSliceMaps;
    sliceMapsSavedStamp = sliceMapsStamp(*this);
    return true;
}
