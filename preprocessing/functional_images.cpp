#include "preprocessing/functional_images.h"

IntensityLut intensityLut() { return {}; }
SliceDisplayStats measureDisplayRange(const std::int16_t*, qint64, unsigned short, float) { return {}; }
int intensityLutIndex(float, int, int) { return 0; }
QImage sliceToImage(const std::int16_t*, int, int, int, int, const IntensityLut&) { return {}; }
QImage sliceToResizedImage(const std::int16_t*, int, int, int, int, const SliceImageResize&, const IntensityLut&) { return {}; }
ContrastBrightness applyContrastBrightness(const std::int16_t*, qint64, int, int, float, ContrastBrightness s, std::int16_t*) { return s; }
void imageToSlice(const QImage&, int, int, std::int16_t*) {}
