#include "document/cerebrix_zn_doc.h"

bool CerebrixZnDoc::getInfosFromFMRDMR(const QString&) { return false; }
bool CerebrixZnDoc::loadSTCVolumeFromSecondaryFMR(int) { return false; }
bool CerebrixZnDoc::loadSTCVolumeFromSecondaryFMREx(int, std::int16_t*) { return false; }
