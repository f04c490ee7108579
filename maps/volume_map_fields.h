#pragma once
// The settings a map of either volume store keeps under names of its own
// (native resolution cmp..., anatomical resolution vmp...), as references
// into the map: code that works on both stores names each setting once.
//
//   const auto from = volumeMapFields(source);
//   const auto to = volumeMapFields(result);
//   to.threshMin = from.threshMin;

#include "maps/map_store.h"

#include <type_traits>

template <bool Const>
struct VolumeMapFields {
    template <class T>
    using Ref = std::conditional_t<Const, const T&, T&>;
    Ref<int> type;
    Ref<float> threshMin;
    Ref<float> threshMax;
    Ref<int> includeGreater;
    Ref<int> clusterSize;
    Ref<bool> clusterCheck;
    Ref<int> df1;
    Ref<int> df2;
    Ref<int> showPosNeg;
    Ref<int> fdrVoxels;
    Ref<int> lags;
    Ref<int> lagMin;
    Ref<int> lagMax;
    Ref<int> ccOverlay;
    Ref<MapColor> posMin;
    Ref<MapColor> posMax;
    Ref<MapColor> negMin;
    Ref<MapColor> negMax;
    Ref<bool> useMapColors;
    Ref<float> opacity;
    Ref<QString> lutFileName;
    Ref<QString> name;
};

template <class Map>
    requires std::is_same_v<std::remove_const_t<Map>, VolumeMapNR>
VolumeMapFields<std::is_const_v<Map>> volumeMapFields(Map& m)
{
    return {m.cmpMapType,     m.cmpThreshMin,      m.cmpThreshMax,    m.cmpIncludeValuesGreaterMax,
            m.cmpClusterSize, m.cmpClusterCheck,   m.cmpDF1,          m.cmpDF2,
            m.cmpShowPosNeg,  m.cmpFDRNrOfPValues, m.cmpNrOfLags,     m.cmpLagMin,
            m.cmpLagMax,      m.cmpCCOverlay,      m.cmpColorPosMin,  m.cmpColorPosMax,
            m.cmpColorNegMin, m.cmpColorNegMax,    m.cmpUseMapColors, m.cmpOpacity,
            m.cmpLUTFileName, m.cmpMapName};
}

template <class Map>
    requires std::is_same_v<std::remove_const_t<Map>, VolumeMapAR>
VolumeMapFields<std::is_const_v<Map>> volumeMapFields(Map& m)
{
    return {m.vmpMapType,     m.vmpThreshMin,      m.vmpThreshMax,    m.vmpIncludeValuesGreaterMax,
            m.vmpClusterSize, m.vmpClusterCheck,   m.vmpDF1,          m.vmpDF2,
            m.vmpShowPosNeg,  m.vmpFDRNrOfPValues, m.vmpNrOfLags,     m.vmpLagMin,
            m.vmpLagMax,      m.vmpCCOverlay,      m.vmpColorPosMin,  m.vmpColorPosMax,
            m.vmpColorNegMin, m.vmpColorNegMax,    m.vmpUseMapColors, m.vmpOpacity,
            m.vmpLUTFileName, m.vmpMapName};
}
