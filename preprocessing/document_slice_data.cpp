#include "document/cerebrix_zn_doc.h"

StcLocation CerebrixZnDoc::stcLocation() const { return {ProjectFolder, Prefix, DataFileExtension, DataStorageFormat}; }
StcGeometry CerebrixZnDoc::stcGeometry() const { return {ResolutionY, ResolutionX, NrOfSlices, NrOfVolumes}; }
bool CerebrixZnDoc::loadTimeCourseSTC(int) { return false; }
bool CerebrixZnDoc::saveSliceTimeCourse(int, const QString&) { return false; }
bool CerebrixZnDoc::saveSliceTimeCourseFormat2Append(int, const QString&) { return false; }
bool CerebrixZnDoc::loadSTCorDWIVolumeFromSliceFiles(int, const QString&, const QString&, const QString&, int, int, int, int, int, std::int16_t*) { return false; }
bool CerebrixZnDoc::loadFullSTCDWIAsVolumeTC() { return false; }
bool CerebrixZnDoc::saveDWISTCFromFullMemTC() { return false; }
bool CerebrixZnDoc::saveDWISTCFromMemFormat3(int, const QString&) { return false; }
bool CerebrixZnDoc::convertAndSaveSTCDWIToStorageFormat(int) { return false; }
bool CerebrixZnDoc::createVolumeTimeCourseMem(int) { return false; }
void CerebrixZnDoc::freeVolumeTimeCourseMem() { VolumeTimeCourses.clear(); }
bool CerebrixZnDoc::createMemForSTCVolume(int, int, int) { return false; }
void CerebrixZnDoc::freeSTCVolumeMemory() { std::vector<std::int16_t>().swap(STCVolume); }
bool CerebrixZnDoc::convertSTCDWIToStorageFormatInMemOnly(int) { return false; }
bool CerebrixZnDoc::averageVolumesFMR() { return false; }
