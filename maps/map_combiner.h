#pragma once
// The operations of the two map combination dialogs over one map container:
// the anatomical- or native-resolution volume store of a document, or the
// surface maps of a mesh. MapCombiner checks a selection (messages and the
// type question through the feedback helpers), appends the result maps with
// their settings (resultSpecFor) and fills them with the functions of
// maps/map_combination.h. A refused operation changes nothing.
//
//   VolumeStoreMaps maps(doc, false);
//   if (MapCombiner(maps).run(CombineOp::TwoGroupT, {0, 1, 2}, {3, 4, 5}, {}))
//       ;   // one t map appended

#include "maps/map_combination.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

class CerebrixZnDoc;
struct SurfaceMesh;

enum class CombineOp {
    AddValue,
    MultiplyValue,
    SetRange,
    Sum,
    Average,
    Product,
    OneGroupT,
    TwoGroupT,
    Correlation,
    Difference
};

// What distinguishes the containers.
struct MapContainerTraits {
    QString noun = QStringLiteral("VMP");   // list entries and messages
    int lagScale = 1;
    bool surface = false;                   // the surface dialog's texts and rules
    bool hasSignCode = true;
    bool oneGroupTThresholds = true;        // 3 and 8; the native-resolution store keeps the copied ones
};

// The settings a result map gets on top of those copied from its source.
struct ResultSpec {
    std::optional<int> type;
    std::optional<float> threshMin;
    std::optional<float> threshMax;
    std::optional<int> df1;
    std::optional<int> df2;
    std::optional<int> signCode;     // only where the container has one
    bool ownColorsOff = false;
    bool defaultLUT = true;          // false: the source's colour table is kept
    QString name;
};

// n1, n2: maps selected in group 1 and group 2; value: the value field.
ResultSpec resultSpecFor(CombineOp op, const MapContainerTraits& traits, int n1, int n2, float value);

class MapContainer
{
public:
    virtual ~MapContainer() = default;
    virtual MapContainerTraits traits() const = 0;
    virtual int count() const = 0;
    virtual QString name(int m) const = 0;
    virtual int type(int m) const = 0;
    virtual int nrOfLags(int m) const = 0;
    virtual std::size_t valuesPerMap() const = 0;
    // The values of map m (at least valuesPerMap() of them, or null).
    virtual float* values(int m) = 0;
    // Appends k maps with the container's defaults (the count may stay until
    // finishAppend); returns the index of the first.
    virtual int append(int k) = 0;
    // Map `to` takes the settings of map `from`, then those the result settings set.
    virtual void takeSettings(int from, int to, const ResultSpec& spec) = 0;
    // Raises the count where append left it.
    virtual void finishAppend(int k) = 0;
};

// The anatomical-resolution (native = false) or native-resolution store.
class VolumeStoreMaps : public MapContainer
{
public:
    VolumeStoreMaps(CerebrixZnDoc& doc, bool native) : m_doc(doc), m_native(native) {}
    MapContainerTraits traits() const override;
    int count() const override;
    QString name(int m) const override;
    int type(int m) const override;
    int nrOfLags(int m) const override;
    std::size_t valuesPerMap() const override;
    float* values(int m) override;
    int append(int k) override;
    void takeSettings(int from, int to, const ResultSpec& spec) override;
    void finishAppend(int k) override;

private:
    CerebrixZnDoc& m_doc;
    bool m_native;
};

// The surface maps of a mesh.
class SurfaceMeshMaps : public MapContainer
{
public:
    explicit SurfaceMeshMaps(SurfaceMesh& mesh) : m_mesh(mesh) {}
    MapContainerTraits traits() const override;
    int count() const override;
    QString name(int m) const override;
    int type(int m) const override;
    int nrOfLags(int m) const override;
    std::size_t valuesPerMap() const override;
    float* values(int m) override;
    int append(int k) override;
    void takeSettings(int from, int to, const ResultSpec& spec) override;
    void finishAppend(int) override {}

private:
    SurfaceMesh& m_mesh;
};

// The inputs of the value fields and exclusion options.
struct CombineInputs {
    float value = 1.0f;      // add or multiply with
    float rangeFrom = 0.0f;
    float rangeTo = 0.0f;
    float setTo = 0.0f;
    Exclusion group1;
    Exclusion group2;
};

class MapCombiner
{
public:
    // The voxel loops run on `threads` workers; the result is the same for every count.
    explicit MapCombiner(MapContainer& maps, int threads = 1) : m_maps(maps), m_threads(threads) {}
    // Runs the operation on the selected maps (container indices in list
    // order); true when result maps were appended.
    bool run(CombineOp op, const std::vector<int>& group1, const std::vector<int>& group2,
             const CombineInputs& inputs);

private:
    bool refuse(const QString& text) const;
    bool typesAgree(int reference, const std::vector<int>& a, const std::vector<int>& b) const;
    int firstLagMap(const std::vector<int>& maps) const;

    MapContainer& m_maps;
    int m_threads = 1;
};

// Store index of a list entry "VMP 3: name" (2), or -1.
int mapIndexOfEntry(const QString& entry, const QString& noun);
QString mapListEntry(const QString& noun, int index, const QString& name);
