#include "preprocessing/fmr_dmr_probe.h"

bool probeFmrDmrHeader(const QString&, const QString&, bool, FmrDmrProbe&, QString&) { return false; }
StcLocation stcLocationOfProbe(const FmrDmrProbe&) { return {}; }
StcGeometry stcGeometryOfProbe(const FmrDmrProbe&) { return {}; }
