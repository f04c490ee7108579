#include "spatial/vtc_file.h"

bool readVtcFile(const QString&, bool, bool, VtcFileRecord&, QString&) { return false; }
bool vtcBoxInsideGrid(const VtcFileRecord&, int, int, int) { return false; }
bool writeVtcFile(const QString&, const VtcFileRecord&, QString&) { return false; }
qint64 vtcHeaderSize(const VtcFileRecord&) { return 0; }
