// The document's 16-bit volume statistics and its 16-to-8-bit mapping.

#include "document/cerebrix_zn_doc.h"

#include "anatomy/v16_conversion.h"
#include "app/settings_globals.h"

void CerebrixZnDoc::computeV16MinMaxMedian()
{
    const qint64 n = qint64(ResolutionX) * ResolutionY * DimZ;
    if (V16Data.empty() || n <= 0 || qint64(V16Data.size()) < n)
        return;
    const V16Statistics st = centralV16Statistics(V16Data.data(), ResolutionX, ResolutionY, DimZ);
    v16Min = st.min;
    v16Max = st.max;
    v16Median = st.centre;
}

void CerebrixZnDoc::convert16To8Bit(int contrast, int brightness, bool noOriginalRangeScaling, bool useV16Statistics,
                                    bool directCopy)
{
    const qint64 n = qint64(ResolutionX) * ResolutionY * DimZ;
    if (V16Data.empty() || n <= 0 || qint64(V16Data.size()) < n)
        return;
    if (qint64(VMRData.size()) < n)
        VMRData.resize(size_t(n));
    const V16Statistics st = useV16Statistics ? V16Statistics{v16Min, v16Max, v16Median}
                                              : wholeV16Statistics(V16Data.data(), size_t(n), g_BlackIntensityThreshold);
    V16MappingParams p;
    p.contrast = contrast;
    p.brightness = brightness;
    p.keepMaximum = noOriginalRangeScaling;
    p.lowByte = directCopy;
    p.referenceMax = V16MaxIntensity;
    p.referenceMedian = V16MedianIntensity;
    mapV16To8Bit(V16Data.data(), VMRData.data(), size_t(n), st, p);
    ModifiedFlag = true;   // the 8-bit volume was remade
    g_DefaultContrast = p.contrast;
    g_DefaultBrightness = p.brightness;
}
