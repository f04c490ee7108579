// Host functions for the two volume-map stores of the current document.
// Names and parameter names go to the plug-in as fixed buffers kept here,
// beside each store; they are read back into the store before any call that
// reads, changes or saves maps and when the run ends.
#include "document/unsaved_document_results.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "maps/map_store_ops.h"
#include "maps/map_type.h"
#include "maps/volume_map_fields.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_host_context.h"
#include "pluginhost/plugin_run_answers.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <utility>

namespace {

// What the user answered in this run before the plug-in dropped a store's maps.
PluginRunAnswers<CerebrixZnDoc, DocumentMaps>& mapsAnswers()
{
    // Built on first use and shared by the functions below, so an answer given in one host call
    // holds in the next until forgetPluginMapAnswers clears it.
    static PluginRunAnswers<CerebrixZnDoc, DocumentMaps> answers;
    return answers;
}

// Before the plug-in drops a store's maps: the question a close asks about
// maps no file holds, at the first drop of a run; the answer holds for the
// rest of the run.
bool mayDropMaps(CerebrixZnDoc* doc, DocumentMaps which)
{
    // An empty optional means not asked yet, which differs from a recorded "no". A refusal is
    // stored like a grant, so the user meets the question once.
    if (const std::optional<bool> granted = mapsAnswers().find(doc, which))
        return *granted;
    const bool granted = mayReplaceDocumentMaps(doc, which);
    mapsAnswers().record(doc, which, granted);
    return granted;
}

// Before any other change the plug-in makes to a store: refused after a
// Cancel, so its maps, names and loads never join the user's kept ones. The
// first change to a store that holds nothing unsaved makes all it holds from
// then on the plug-in's own, which it may drop unasked.
bool mayChangeMaps(CerebrixZnDoc* doc, DocumentMaps which)
{
    // This never asks the user. With nothing unsaved in the store, the first create records a
    // grant and a later delete passes without a question. With unsaved maps nothing is recorded,
    // the change goes ahead, and the later delete asks.
    if (const std::optional<bool> granted = mapsAnswers().find(doc, which))
        return *granted;
    // Must run before the change itself, because afterwards the plug-in's own maps could count as
    // the unsaved ones.
    if (!hasUnsavedDocumentMaps(*doc, which))
        mapsAnswers().record(doc, which, true);
    return true;
}

// Room for 100 characters and the terminating zero.
constexpr int kNameBytes = 101;
constexpr int kParamNameBytes = 51;

// The plug-in's view of one document's map stores.
struct MapBuffers {
    // Turns null when the document is destroyed, which takeNamesBack tests before it writes.
    QPointer<CerebrixZnDoc> doc;
    // Plug-ins hold raw pointers to these arrays. Growing a deque at its end leaves existing
    // elements where they are, whereas a vector would move them and break pointers handed out
    // earlier.
    std::deque<std::array<char, kNameBytes>> nrNames, arNames;
    std::deque<std::array<char, kParamNameBytes>> paramNames;
    // Points into paramNames, so it has to be rebuilt whenever that list is refilled.
    std::vector<char*> paramNamePointers;
    std::vector<float*> nrData, arData;
    // The set's VTC, protocol and VOI names as handed out, and the buffers
    // the plug-in may overwrite.
    std::array<QByteArray, 3> references;
    std::array<std::array<char, CXZN_REFERENCE_TEXT_CAPACITY>, 3> referenceBuffers{};
};

// Keyed by the document's address. Entries of a std::map do not move when others are added, so a
// reference to one stays valid until it is erased.
std::map<const CerebrixZnDoc*, MapBuffers>& allBuffers()
{
    static std::map<const CerebrixZnDoc*, MapBuffers> buffers;
    return buffers;
}

// Reads at most size - 1 bytes, so a name without a terminating zero ends at the buffer's edge.
// The size must be at least 1.
QString fromBuffer(const char* buffer, int size)
{
    return QString::fromLatin1(buffer, qstrnlen(buffer, size_t(size - 1)));
}

template <typename Names>
void copyNamesIn(Names& names, int count, const std::function<QString(int)>& nameOf)
{
    // A negative count is treated as none; converted straight to size_t it would ask for a huge
    // list.
    names.resize(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        copyTextToPluginBuffer(nameOf(i).toLatin1(), names[size_t(i)].data(), int(names[size_t(i)].size()), true);
}

// Takes what the plug-in wrote into the name buffers back into the stores.
void takeNamesBack(MapBuffers& b)
{
    CerebrixZnDoc* doc = b.doc.data();
    if (!doc)
        return;
    // Buffers and maps are matched by index, and the shorter list ends the loop. After forget the
    // buffer list is empty, so nothing is written.
    for (size_t i = 0; i < b.nrNames.size() && i < doc->CMPs.size(); ++i)
        doc->CMPs[i].cmpMapName = fromBuffer(b.nrNames[i].data(), kNameBytes);
    for (size_t i = 0; i < b.arNames.size() && i < doc->VMPs.size(); ++i)
        doc->VMPs[i].vmpMapName = fromBuffer(b.arNames[i].data(), kNameBytes);
    for (qsizetype i = 0; i < qsizetype(b.paramNames.size()) && i < doc->cmpComponentParamNames.size(); ++i)
        doc->cmpComponentParamNames[i] = fromBuffer(b.paramNames[size_t(i)].data(), kParamNameBytes);
    // Only a name the plug-in changed is taken, so a long one handed out cut stays whole.
    QString* const references[3] = {&doc->cmpVTCFileName, &doc->cmpProtocolFileName, &doc->cmpVOIFileName};
    for (size_t i = 0; i < 3; ++i) {
        const char* buffer = b.referenceBuffers[i].data();
        const QByteArray now(buffer, qsizetype(qstrnlen(buffer, b.referenceBuffers[i].size() - 1)));
        // Both sides are limited to capacity - 1 bytes. A text too long for its buffer therefore
        // compares equal as long as the plug-in leaves it alone, and the document keeps its full
        // name.
        if (now != b.references[i].left(qsizetype(b.referenceBuffers[i].size() - 1)))
            *references[i] = QString::fromLocal8Bit(now);
    }
}

// Uses find because the index operator would add an empty entry for a document whose names were
// never handed out.
MapBuffers* buffersOf(CerebrixZnDoc* doc)
{
    auto it = allBuffers().find(doc);
    return it == allBuffers().end() ? nullptr : &it->second;
}

// The buffers of `doc`, refilled from its stores (after taking back what a
// plug-in wrote into the previous ones).
MapBuffers& refreshedBuffers(CerebrixZnDoc* doc)
{
    // Looked up before the index operator below creates the entry, so that it is known whether the
    // entry is new.
    MapBuffers* found = buffersOf(doc);
    if (found)
        takeNamesBack(*found);
    MapBuffers& b = allBuffers()[doc];
    if (!found) {
        b.doc = doc;
        // The lambda uses the address only as a key and does not touch the dying document. If the
        // table has been cleared since, erasing a missing key does nothing.
        QObject::connect(doc, &QObject::destroyed, [doc] { allBuffers().erase(doc); });
    }
    copyNamesIn(b.nrNames, int(doc->CMPs.size()), [doc](int i) { return doc->CMPs[size_t(i)].cmpMapName; });
    copyNamesIn(b.arNames, int(doc->VMPs.size()), [doc](int i) { return doc->VMPs[size_t(i)].vmpMapName; });
    copyNamesIn(b.paramNames, int(doc->cmpComponentParamNames.size()),
                [doc](int i) { return doc->cmpComponentParamNames[i]; });
    b.paramNamePointers.clear();
    // Runs after paramNames has its final size, so each pointer refers to a buffer that exists.
    for (auto& name : b.paramNames)
        b.paramNamePointers.push_back(name.data());
    // The maps' value storage can move when maps are added or loaded, so the addresses are
    // collected anew at every refresh.
    b.nrData.clear();
    for (VolumeMapNR& m : doc->CMPs)
        b.nrData.push_back(m.cmpData.data());
    b.arData.clear();
    for (VolumeMapAR& m : doc->VMPs)
        b.arData.push_back(m.vmpData.data());
    // Stored together with the buffers filled below: takeNamesBack compares the two to see what
    // the plug-in changed.
    b.references = {doc->cmpVTCFileName.toLocal8Bit(), doc->cmpProtocolFileName.toLocal8Bit(),
                    doc->cmpVOIFileName.toLocal8Bit()};
    for (size_t i = 0; i < 3; ++i)
        copyTextToPluginBuffer(b.references[i], b.referenceBuffers[i].data(), int(b.referenceBuffers[i].size()), true);
    return b;
}

// Before a call that reads or replaces the maps of `doc`.
void takeBack(CerebrixZnDoc* doc)
{
    // Does nothing for a document whose names no plug-in has fetched.
    if (MapBuffers* b = buffersOf(doc))
        takeNamesBack(*b);
}

// After a call that replaced or resized the stores: the old buffers no
// longer belong to any map.
void forget(CerebrixZnDoc* doc)
{
    // With the lists empty, the next takeNamesBack cannot put old names on new maps that happen to
    // have the same index. Callers that want the names kept must call takeBack before the change.
    if (MapBuffers* b = buffersOf(doc)) {
        b->nrNames.clear();
        b->arNames.clear();
        b->paramNames.clear();
    }
}

// Adds or removes `index` in a shown-maps list of `count` entries whose
// first `shown` are in use; the list never grows past the map count.
void updateShownList(std::vector<int>& list, int& shown, int index, int showMap, int nrOfMaps)
{
    // Brings the count within both the list and the number of maps, so that begin + shown stays a
    // valid position.
    shown = std::clamp(shown, 0, std::min(nrOfMaps, int(list.size())));
    const auto begin = list.begin(), end = list.begin() + shown;
    const auto at = std::find(begin, end, index);
    // Example: list {2, 0} with 1 shown and 3 maps; showing map 1 overwrites the unused second
    // entry, giving {2, 1} with 2 shown. A map already shown is not added twice, and a negative
    // showMap changes nothing.
    if (showMap > 0 && at == end && shown < nrOfMaps) {
        if (int(list.size()) < shown + 1)
            list.resize(size_t(shown + 1), 0);
        list[size_t(shown++)] = index;
    } else if (showMap == 0 && at != end) {
        // Closes the gap and keeps the order: hiding map 0 in {2, 0, 1} with 3 shown gives {2, 1,
        // 1} with 2 shown. The list keeps its length; the entry past the count is ignored.
        std::move(at + 1, end, at);
        --shown;
    }
}

bool isShown(const std::vector<int>& list, int shown, int index)
{
    // Clamps a local copy, so the document's count stays as it is. Entries behind the count are
    // leftovers and do not make a map shown.
    shown = std::clamp(shown, 0, int(list.size()));
    return std::find(list.begin(), list.begin() + shown, index) != list.begin() + shown;
}

// The lag fields go out only for a cross-correlation map.
template <typename Record>
void fieldsToRecord(const VolumeMapFields<true>& f, Record& r)
{
    r.MapType = f.type;
    r.ThreshMin = f.threshMin;
    r.ThreshMax = f.threshMax;
    r.IncludeValuesGreaterThreshMax = f.includeGreater;
    r.ClusterSize = f.clusterSize;
    r.EnableClusterCheck = f.clusterCheck ? 1 : 0;
    r.DF1 = f.df1;
    r.DF2 = f.df2;
    r.ShowPosNegValues = f.showPosNeg;
    r.NrOfVoxelsForFDR = f.fdrVoxels;
    // For other map types the lags go out as 0 and ShowSignificance as 1, whatever the map itself
    // holds.
    const bool lagged = f.type == kMapTypeCrossCorrelation;
    r.NrOfLags = lagged ? f.lags : 0;
    r.MinLag = lagged ? f.lagMin : 0;
    r.MaxLag = lagged ? f.lagMax : 0;
    r.ShowSignificance = lagged ? f.ccOverlay : 1;
    r.ColorPosMin = packMapColor(f.posMin);
    r.ColorPosMax = packMapColor(f.posMax);
    r.ColorNegMin = packMapColor(f.negMin);
    r.ColorNegMax = packMapColor(f.negMax);
    r.UseColorOfMap = f.useMapColors ? 1 : 0;
    r.TransparentColorFactor = f.opacity;
}

// The lag fields are taken only for a cross-correlation map; the map's own
// colour table gives way to the default one.
template <typename Record>
void fieldsFromRecord(const Record& r, const VolumeMapFields<false>& f)
{
    // The view is const but its members give access to the map's own values, so these assignments
    // change the map directly.
    f.type = r.MapType;
    f.threshMin = r.ThreshMin;
    f.threshMax = r.ThreshMax;
    f.includeGreater = r.IncludeValuesGreaterThreshMax;
    f.clusterSize = r.ClusterSize;
    f.clusterCheck = r.EnableClusterCheck != 0;
    f.df1 = r.DF1;
    f.df2 = r.DF2;
    f.showPosNeg = r.ShowPosNegValues;
    f.fdrVoxels = r.NrOfVoxelsForFDR;
    // Tests the type in the record, so a map turned into a cross-correlation map by this call
    // takes its lag fields at once. For other types the map's earlier lag values stay.
    if (r.MapType == kMapTypeCrossCorrelation) {
        f.lags = r.NrOfLags;
        f.lagMin = r.MinLag;
        f.lagMax = r.MaxLag;
        f.ccOverlay = r.ShowSignificance;
    }
    f.posMin = unpackMapColor(r.ColorPosMin);
    f.posMax = unpackMapColor(r.ColorPosMax);
    f.negMin = unpackMapColor(r.ColorNegMin);
    f.negMax = unpackMapColor(r.ColorNegMax);
    f.useMapColors = r.UseColorOfMap != 0;
    f.opacity = r.TransparentColorFactor;
    f.lutFileName = QStringLiteral("<default>");
}

// The axes change names on the way: the x range comes from the box's Y limits, y from its Z limits
// and z from its X limits.
void boxOfDefault(const CerebrixZnDoc& doc, int& xs, int& xe, int& ys, int& ye, int& zs, int& ze)
{
    xs = doc.talBoxYStart;
    xe = doc.talBoxYEnd;
    ys = doc.talBoxZStart;
    ye = doc.talBoxZEnd;
    zs = doc.talBoxXStart;
    ze = doc.talBoxXEnd;
}

} // namespace

int packMapColor(MapColor c)
{
    // Red 255, green 128 and blue 0 give 0xFF8000, which is 16744448.
    return (int(c.r) << 16) | (int(c.g) << 8) | int(c.b);
}

MapColor unpackMapColor(int packed)
{
    // Each part is masked to one byte, so bits above the lower 24 are ignored: 0x01FF8000 reads as
    // the same colour as 0xFF8000.
    return MapColor{static_cast<unsigned char>((packed >> 16) & 255), static_cast<unsigned char>((packed >> 8) & 255),
                    static_cast<unsigned char>(packed & 255)};
}

void takeBackPluginMapNames()
{
    // Covers each document that has buffers, not just the current one, since a plug-in may switch
    // documents during its run.
    for (auto& [doc, b] : allBuffers())
        takeNamesBack(b);
    // Name pointers handed out during the run are invalid from here on.
    allBuffers().clear();
}

void forgetPluginMapAnswers()
{
    mapsAnswers().clear();
}

extern "C" {

float** znGetNRVMPsOfCurrentVMR(PluginVolumeMapSet* set)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    // Set before the checks, so a plug-in that looks only at the count sees no maps when the call
    // fails.
    if (set)
        set->NrOfMaps = 0;
    if (!doc || doc->cmpNrOfMaps < 1 || !set)
        return nullptr;
    // Comes before the fields are copied, because it may first take changed names back into the
    // document.
    MapBuffers& b = refreshedBuffers(doc);
    set->NrOfMaps = doc->cmpNrOfMaps;
    copyTextToPluginBuffer(doc->cmpFileName.toLocal8Bit(), set->FileName, int(sizeof set->FileName), true);
    set->NrOfTimePoints = doc->cmpNrOfTimePoints;
    set->NrOfComponentParams = doc->cmpNrOfComponentParams;
    set->ComponentParamsDisplayRange[0] = doc->cmpShowParamsFrom;
    set->ComponentParamsDisplayRange[1] = doc->cmpShowParamsTo;
    set->ComponentParamsDisplayRange[2] = doc->cmpFingerprintParamsFrom;
    set->ComponentParamsDisplayRange[3] = doc->cmpFingerprintParamsTo;
    for (int i = 0; i < 3; ++i)
        set->ReferenceTexts[i] = b.referenceBuffers[size_t(i)].data();
    set->XStart = doc->cmpXStart;
    set->XEnd = doc->cmpXEnd;
    set->YStart = doc->cmpYStart;
    set->YEnd = doc->cmpYEnd;
    set->ZStart = doc->cmpZStart;
    set->ZEnd = doc->cmpZEnd;
    set->Resolution = doc->cmpResolution;
    set->ComponentParamNames = b.paramNamePointers.empty() ? nullptr : b.paramNamePointers.data();
    // This pointer list belongs to the host and is rebuilt at the next refresh, so a plug-in
    // should fetch it anew after other map calls. The values it points to are the maps' own.
    return b.nrData.data();
}

float* znGetNRVMPOfCurrentVMR(int index, PluginNrVolumeMap* map)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    // The count and the map list are separate members, so the index must lie within both.
    if (!doc || !map || index < 0 || index >= doc->cmpNrOfMaps || size_t(index) >= doc->CMPs.size())
        return nullptr;
    MapBuffers& b = refreshedBuffers(doc);
    VolumeMapNR& m = doc->CMPs[size_t(index)];
    map->Name = b.nrNames[size_t(index)].data();
    fieldsToRecord(volumeMapFields(std::as_const(m)), *map);
    // A plug-in gets null unless the store has time points and this map holds values for them; the
    // component parameters follow the same rule.
    map->TimeCourse = doc->cmpNrOfTimePoints > 0 && !m.cmpTimeCourses.empty() ? m.cmpTimeCourses.data() : nullptr;
    map->ComponentParams =
        doc->cmpNrOfComponentParams > 0 && !m.cmpComponentParams.empty() ? m.cmpComponentParams.data() : nullptr;
    map->ShowMap = isShown(doc->cmpShownMaps, doc->cmpNrOfShownMaps, index) ? 1 : 0;
    return m.cmpData.data();
}

int znSetNRVMPParametersOfCurrentVMR(int index, const PluginNrVolumeMap* map)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc || !map || !mayChangeMaps(doc, DocumentMaps::NativeResolution) || index < 0 || index >= doc->cmpNrOfMaps ||
        size_t(index) >= doc->CMPs.size())
        return 0;
    takeBack(doc);
    VolumeMapNR& m = doc->CMPs[size_t(index)];
    // The record's Name is not read here. A new name reaches the map through its buffer, in the
    // takeBack above.
    fieldsFromRecord(*map, volumeMapFields(m));
    // A count of 300 is stored as 255 and -4 as 0, where a plain conversion to a byte would turn
    // 300 into 44.
    m.cmpFDRNrOfPValues = std::clamp(map->NrOfVoxelsForFDR, 0, 255); // one byte in the document
    updateShownList(doc->cmpShownMaps, doc->cmpNrOfShownMaps, index, map->ShowMap, doc->cmpNrOfMaps);
    return 1;
}

int znCreateNRVMPsForCurrentVMR(int nrOfMaps, int nrOfTimePoints, int nrOfComponentParams,
                                const PluginVolumeMapSet* set)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc || !mayChangeMaps(doc, DocumentMaps::NativeResolution))
        return 0;
    takeBack(doc);
    int xs, xe, ys, ye, zs, ze, res = 3;
    boxOfDefault(*doc, xs, xe, ys, ye, zs, ze);
    // A given set replaces the whole default grid, including the resolution of 3; its values are
    // taken as they stand.
    if (set) {
        xs = set->XStart, xe = set->XEnd, ys = set->YStart, ye = set->YEnd, zs = set->ZStart, ze = set->ZEnd;
        res = set->Resolution;
    }
    // An empty store takes the grid given. It is stored before the allocation, which receives only
    // the counts.
    if (doc->cmpNrOfMaps < 1 || doc->CMPs.empty()) {
        if (nrOfMaps < 1 || res < 1)
            return 0;
        doc->cmpXStart = xs, doc->cmpXEnd = xe, doc->cmpYStart = ys, doc->cmpYEnd = ye;
        doc->cmpZStart = zs, doc->cmpZEnd = ze, doc->cmpResolution = res;
        if (!doc->allocateCMPsMemory1(nrOfMaps, nrOfTimePoints, nrOfComponentParams))
            return 0;
        doc->allocateCMPsMemory2();
    } else {
        // The maps held keep their grid; new maps join it or are refused.
        if (set && (xs != doc->cmpXStart || xe != doc->cmpXEnd || ys != doc->cmpYStart || ye != doc->cmpYEnd ||
                    zs != doc->cmpZStart || ze != doc->cmpZEnd || res != doc->cmpResolution))
            return 0;
        // Time-point and parameter counts are not used when maps are already held. A count of zero
        // or less adds nothing, and the call still returns 1.
        if (nrOfMaps > 0)
            doc->reallocateCMPMemory(nrOfMaps);
    }
    // Names were taken back before the allocation, so dropping the buffers loses none of them.
    forget(doc);
    return doc->cmpNrOfMaps >= 1 ? 1 : 0;
}

void znDeleteNRVMPsOfCurrentVMR(void)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (doc && mayDropMaps(doc, DocumentMaps::NativeResolution)) {
        // The names are not taken back first, since they go away with the maps.
        forget(doc);
        // Has to be a named object: it lives to the end of the block and so covers the call below,
        // while an unnamed one would be gone at its semicolon.
        const MapsReplaceGranted asked(doc, DocumentMaps::NativeResolution);
        (void)doc->freeCMPsMemory();   // granted: the run asked
    }
}

int znSetNRVMPsParamsDisplayRange(const PluginVolumeMapSet* set)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc || !set || doc->cmpNrOfMaps < 1)
        return 0;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        // With 5 parameters, 8 becomes 5 and -1 becomes 0. The four values are settled one by one;
        // their order as ranges is not checked.
        v[i] = std::min(set->ComponentParamsDisplayRange[i], doc->cmpNrOfComponentParams);
        if (v[i] < 1)
            v[i] = 0;
    }
    doc->cmpShowParamsFrom = v[0];
    doc->cmpShowParamsTo = v[1];
    doc->cmpFingerprintParamsFrom = v[2];
    doc->cmpFingerprintParamsTo = v[3];
    return 1;
}

int znLoadNRVMPsToCurrentVMR(const char* fileName)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc || !mayChangeMaps(doc, DocumentMaps::NativeResolution))
        return 0;
    // Before a load come the names, after it the buffers are dropped. Without the second step the
    // next call would write old names over the loaded ones.
    takeBack(doc);
    const int result = doc->loadCMPs(pluginText(fileName), false);
    forget(doc);
    return result;
}

void znSaveNRVMPsOfCurrentVMR(const char* fileName)
{
    if (CerebrixZnDoc* doc = currentPluginDoc()) {
        // Makes names the plug-in has written into its buffers part of the saved file.
        takeBack(doc);
        doc->saveCMPs(pluginText(fileName));
    }
}

float** znGetARVMPsOfCurrentVMR(PluginArVolumeMapSet* set)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    if (set)
        set->NrOfMaps = 0;
    if (!doc || !set || doc->vmpNrOfMaps < 1)
        return nullptr;
    MapBuffers& b = refreshedBuffers(doc);
    set->NrOfMaps = doc->vmpNrOfMaps;
    copyTextToPluginBuffer(doc->vmpFileName.toLocal8Bit(), set->FileName, int(sizeof set->FileName), true);
    set->XStart = doc->vmpXStart;
    set->XEnd = doc->vmpXEnd;
    set->YStart = doc->vmpYStart;
    set->YEnd = doc->vmpYEnd;
    set->ZStart = doc->vmpZStart;
    set->ZEnd = doc->vmpZEnd;
    // Unlike the other store's set, this record gets no time points, component parameters or
    // reference texts.
    set->Resolution = doc->vmpResolution;
    return b.arData.data();
}

float* znGetARVMPOfCurrentVMR(int index, PluginVolumeMap* map)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    if (!doc || !map || index < 0 || index >= doc->vmpNrOfMaps || size_t(index) >= doc->VMPs.size())
        return nullptr;
    MapBuffers& b = refreshedBuffers(doc);
    VolumeMapAR& m = doc->VMPs[size_t(index)];
    // Points to the buffer, not to the document's string; what the plug-in writes there is picked
    // up at the next take-back.
    map->Name = b.arNames[size_t(index)].data();
    fieldsToRecord(volumeMapFields(std::as_const(m)), *map);
    map->ShowMap = isShown(doc->vmpShownMaps, doc->vmpNrOfShownMaps, index) ? 1 : 0;
    return m.vmpData.data();
}

int znSetARVMPParametersOfCurrentVMR(int index, const PluginVolumeMap* map)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    if (!doc || !map || index < 0 || index >= doc->vmpNrOfMaps || size_t(index) >= doc->VMPs.size())
        return 0;
    takeBack(doc);
    VolumeMapAR& m = doc->VMPs[size_t(index)];
    fieldsFromRecord(*map, volumeMapFields(m));
    // Runs after the fields are set and changes only which maps are shown; the map's values are
    // not touched.
    updateShownList(doc->vmpShownMaps, doc->vmpNrOfShownMaps, index, map->ShowMap, doc->vmpNrOfMaps);
    return 1;
}

int znCreateARVMPsForCurrentVMR(int nrOfMaps, const PluginArVolumeMapSet* set)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    if (!doc || !mayChangeMaps(doc, DocumentMaps::Volume))
        return 0;
    takeBack(doc);
    int xs, xe, ys, ye, zs, ze, res = 1;
    boxOfDefault(*doc, xs, xe, ys, ye, zs, ze);
    // A box end of 100 becomes 99 here. Only the default is shifted; ends given in a set must
    // already be inclusive.
    xe -= 1, ye -= 1, ze -= 1; // this store's ends are inclusive
    if (set) {
        xs = set->XStart, xe = set->XEnd, ys = set->YStart, ye = set->YEnd, zs = set->ZStart, ze = set->ZEnd;
        res = set->Resolution;
    }
    if (doc->vmpNrOfMaps < 1 || doc->VMPs.empty()) {
        if (nrOfMaps < 1 || res < 1)
            return 0;
        doc->vmpXStart = xs, doc->vmpXEnd = xe, doc->vmpYStart = ys, doc->vmpYEnd = ye;
        doc->vmpZStart = zs, doc->vmpZEnd = ze, doc->vmpResolution = res;
        // The grid is in place before this call, which receives only the number of maps. On
        // failure the function returns with the map count not yet raised.
        if (!doc->allocateVMPMemory1(nrOfMaps))
            return 0;
        doc->allocateVMPMemory2(nrOfMaps);
        doc->vmpNrOfMaps = nrOfMaps;
    } else {
        // Maps in one store share a single grid, so a set that differs in any limit or in
        // resolution is refused before anything is added.
        if (set && (xs != doc->vmpXStart || xe != doc->vmpXEnd || ys != doc->vmpYStart || ye != doc->vmpYEnd ||
                    zs != doc->vmpZStart || ze != doc->vmpZEnd || res != doc->vmpResolution))
            return 0;
        if (nrOfMaps > 0) {
            doc->reallocateVMPMemory(nrOfMaps);
            // The count is kept in step by hand: 2 maps held and 3 new ones make 5.
            doc->vmpNrOfMaps += nrOfMaps;
        }
    }
    forget(doc);
    return doc->vmpNrOfMaps >= 1 ? 1 : 0;
}

void znDeleteARVMPsOfCurrentVMR(void)
{
    CerebrixZnDoc* doc = currentPluginDoc();
    // A refusal leaves maps and buffers as they are; the plug-in gets no return value to tell it
    // so.
    if (doc && mayDropMaps(doc, DocumentMaps::Volume)) {
        forget(doc);
        const MapsReplaceGranted asked(doc, DocumentMaps::Volume);
        (void)doc->freeVMPMemory();   // granted: the run asked
    }
}

int znLoadARVMPsToCurrentVMR(const char* fileName)
{
    CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR);
    if (!doc || !mayChangeMaps(doc, DocumentMaps::Volume))
        return 0;
    takeBack(doc);
    const int result = doc->loadVMPs(pluginText(fileName));
    forget(doc);
    // Only a result of 1 counts as loaded; any other value reaches the plug-in as 0.
    return result == 1 ? 1 : 0;
}

void znSaveARVMPsOfCurrentVMR(const char* fileName)
{
    if (CerebrixZnDoc* doc = currentPluginDoc(DocumentKind::VMR)) {
        // As with the other store, pending names go into the maps first so that the file carries
        // them.
        takeBack(doc);
        doc->saveVMPs(pluginText(fileName));
    }
}

} // extern "C"
