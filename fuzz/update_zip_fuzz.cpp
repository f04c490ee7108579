// Zip packages of the updater: listing and extraction stay inside their folder.

#include "fuzz/fuzz_support.h"
#include "updater/zip_archive.h"

#include <QDir>
#include <QTemporaryDir>

// Extracts the input into a/b below a temporary folder, then checks that nothing else appeared
// beside a or beside b.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".zip");
    QTemporaryDir outer;
    // Two levels let the check see entries that climb: ../x would land in a, and ../../x next to
    // a.
    const QString inside = QDir(outer.path()).filePath(QStringLiteral("a/b"));
    QDir().mkpath(inside);
    zip archive(input.path());
    if (archive.open(zipModeDecompress) == 0) {
        QStringList names;
        archive.listFiles(names);
        archive.extractAll(inside);
        archive.close();
    }
    // Hidden entries are listed too, so a dot file counts. The check also runs when the archive
    // did not open.
    input.require(QDir(outer.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) ==
                      QStringList{QStringLiteral("a")} &&
                      QDir(outer.path() + QStringLiteral("/a")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                          QDir::Hidden) == QStringList{QStringLiteral("b")},
                  "a zip package wrote outside its folder");
    return 0;
}
