#include "document/cerebrix_zn_doc.h"

void CerebrixZnDoc::getMinMaxOfSTCVolume(int& low, int& high, int, int, int, const std::int16_t*) { low = high = 0; }
void CerebrixZnDoc::convertImageToPixmap(const std::int16_t*, QImage&, int, int, int, int) {}
void CerebrixZnDoc::convertImageToPixmapWithDifferentResolution(const std::int16_t*, QImage&, int, int, int, int, int, int, bool, bool, bool, float) {}
void CerebrixZnDoc::adjustContrastBrightness(int, int, std::int16_t*, int, int) {}
void CerebrixZnDoc::prepareSTCVolumeFromAMR(int, int, int) {}
void CerebrixZnDoc::convertPreparedSTCVolumeToAMR(int, int, bool, int) {}
bool CerebrixZnDoc::convertFuncVolumeToAMR(const QString&, const std::int16_t*, int, int, bool, bool, bool, float) { return false; }
bool CerebrixZnDoc::convertAveragedVolumeToAMR(const QString&, int, int, bool, bool, bool, float) { return false; }
bool CerebrixZnDoc::convertFuncToAMR(const QString&, int, int, bool, bool, bool, float, int) { return false; }
bool CerebrixZnDoc::convertFuncImagesToAMR() { return false; }
