#pragma once
// Where a test finds the checkout it was built from and its folder's data.
// Only the support library holds the checkout's absolute path, so the test
// objects themselves are the same in every clone (and found in ccache).
//
//   QFile script(testDataPath("writer.py"));            // <folder>/data/writer.py
//   QFile fixture(testSourcePath("tests/import/data/dicom_fixtures.py"));

#include <QByteArray>
#include <QString>

// The checkout's folder, without a trailing slash.
QString testSourceDir();
// `relative` below the checkout.
QString testSourcePath(const QString& relative);

// The whole file, or nothing when it can not be read.
QByteArray fileBytes(const QString& path);

#ifdef CXZN_TEST_DATA_SUBDIR
// The calling test folder's data folder ("tests/<folder>/data" below the checkout).
inline QString testDataDir() { return testSourcePath(QStringLiteral(CXZN_TEST_DATA_SUBDIR)); }
// `name` in that folder.
inline QString testDataPath(const QString& name) { return testDataDir() + QLatin1Char('/') + name; }
#endif
