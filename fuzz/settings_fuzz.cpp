// The stored preferences read from a settings file in INI form: every key of
// the main window, the recent-file lists with their counts, and the colour,
// size, point and byte-array values Qt parses for them.

#include "app/settings_globals.h"
#include "app/stored_preferences.h"
#include "fuzz/fuzz_support.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    resetSettingsGlobals();
    // Qt reads a stored string or byte array in steps of up to a million
    // elements before it finds the value shorter than its length promised.
    FuzzInput input(data, size, ".ini", std::size_t(8) << 20);
    // A settings file that is a pipe or huge is never given to a store.
    checkHostileInputs(".conf", [](const QString& p, QString& w) {
        const bool safe = settingsFileIsSafeToParse(p);
        w = safe ? QString() : QStringLiteral("not safe to parse");
        return safe;
    });
    // QSettings keeps a parsed file while its size and time stay the same,
    // and two inputs can share both: a new time for every input.
    static qint64 serial = 0;
    QFile file(input.path());
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000 + ++serial), QFileDevice::FileModificationTime))
        fuzzFinding("the input's time could not be set");
    file.close();
    QSettings store(input.path(), QSettings::IniFormat);
    StoredPreferences prefs;
    std::array<bool, kRecentFileTypeCount> treeOpen{};
    if (readStoredPreferences(store, prefs, treeOpen)) {
        input.require(prefs.maxShownRecentlyOpenedFilesPerType >= 1 && prefs.maxShownRecentlyOpenedFilesPerType <= 100,
                      "the number of recent files shown is out of range");
        for (int type = 0; type < kRecentFileTypeCount; ++type)
            input.require(recentFileList(prefs, type).size() <= kMaxRecentFilesRead, "a recent-file list is too long");
    }
    return 0;
}
