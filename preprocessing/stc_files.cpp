#include "preprocessing/stc_files.h"

bool checkStcGeometry(const StcGeometry&, QString& why) { why = QStringLiteral("not available"); return false; }
bool checkStcPrefix(const QString&, QString& why) { why = QStringLiteral("not available"); return false; }
QString stcDataFileName(const StcLocation&) { return {}; }
QString stcSliceFileName(const StcLocation&, int) { return {}; }
QStringList stcFileNames(const StcLocation&, int) { return {}; }
qint64 stcFileSize(int, const StcGeometry&) { return 0; }
bool readStcSliceTimeCourse(const StcLocation&, const StcGeometry&, int, std::vector<std::int16_t>&, QString&) { return false; }
bool readStcVolume(const StcLocation&, const StcGeometry&, int, std::int16_t*, QString&) { return false; }
bool readStcDataSet(const StcLocation&, const StcGeometry&, FunctionalDataSet&, QString&) { return false; }
bool writeStcSliceFile(const QString&, const StcGeometry&, const std::int16_t*, QString&) { return false; }
bool appendStcFormat2Slice(const QString&, const StcGeometry&, int, const std::int16_t*, QString&) { return false; }
bool writeStcDataSet(const StcLocation&, const StcGeometry&, const FunctionalDataSet&, QString&) { return false; }
bool convertStcStorageFormat(const StcLocation&, const StcGeometry&, int, const StcHeaderCommit&, StcLocation&,
                             FunctionalDataSet*, QString&) { return false; }
