#include "tests/support/test_paths.h"

QString testSourceDir() { return QStringLiteral(CXZN_SOURCE_DIR); }

QString testSourcePath(const QString& relative) { return testSourceDir() + QLatin1Char('/') + relative; }
