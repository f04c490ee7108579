// The path and string helpers that take names and text apart: every helper on
// the input as one name, the delimited readers on it as a text stream and as
// a C file, the number formats, and the sorting of delimited names.

#include "app/recent_files.h"
#include "foundation/delimited_sort.h"
#include "foundation/file_list.h"
#include "foundation/path_helpers.h"
#include "foundation/string_helpers.h"
#include "fuzz/fuzz_support.h"

#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

// Feeds one input to the helpers in three forms: a decoded string for names, text streams and
// sorting, and the raw file for the C readers. Many results are discarded, since those calls only
// have to return. The loops and the sorted list are capped, which bounds the work per input.
void takeNameApart(const FuzzInput& input, const QString& name)
{
    const QString file = getFileNameFromFullFileName(name);
    // For "/a/b.txt" the parts would be "/a/" and "b.txt"; the folder part must keep its slash for
    // the sum to match.
    input.require(selectPath(name) + file == name, "folder and file part do not make up the name");
    (void)getPathFromFullFileName(name);
    input.require(name.startsWith(removeExtension(name)), "removing the extension changed the folder");
    (void)getExtension(name);
    (void)getPartUntilUnderscore(name);
    (void)combinePathAndFileName(name, file);
    (void)addPathSlash(name);
    (void)currentPathFileName(name);
    QString slashes = name;
    convertWinDirSlashes2UnixSlashes(slashes);
    convertUnixDirSlashes2WinSlashes(slashes);
    (void)cleanString(name, true);
    (void)cleanString(name, false);
    (void)removeBlanks(name);
    (void)strfromfloatformat(name, 1.5);
    const int type = recentFileTypeOf(name);
    // -1 is an accepted answer besides the valid type indices.
    input.require(type >= -1 && type < kRecentFileTypeCount, "a recent-file type out of range");
    // The name is already in the list before it is added, so the add must not leave a second
    // entry. If the name is itself "/a.vmr", the list starts with two copies and must end with
    // one.
    QStringList recent{QStringLiteral("/a.vmr"), name};
    addRecentFile(recent, name);
    input.require(recent.count(name) == 1, "a recent file listed twice");
    (void)removeRecentFile(recent, name);
}

void readDelimited(const QString& text)
{
    QString copy = text;
    QTextStream stream(&copy);
    QString word;
    for (int i = 0; i < 64 && getNextQString(QLatin1Char('"'), word, stream); ++i) {
    }
    // A new stream starts again at the beginning of the text, whatever the first loop consumed.
    QTextStream stream2(&copy);
    for (int i = 0; i < 64 && getNextQString2(QLatin1Char('<'), QLatin1Char('>'), word, stream2); ++i) {
    }
}

void readCFile(const FuzzInput& input)
{
    std::FILE* f = std::fopen(input.path().toLocal8Bit().constData(), "rb");
    if (!f)
        fuzzFinding("the input can not be opened as a C file");
    char buffer[33];
    int count = 0;
    for (int i = 0; i < 64 && !std::feof(f); ++i) {
        // The returned count is handed to the next call, so state carries over from line to line.
        count = get_until_return(f, count, buffer, sizeof buffer);
        // The buffer has 33 bytes, so the longest valid text is 32 characters plus the terminator.
        if (std::strlen(buffer) >= sizeof buffer)
            fuzzFinding("get_until_return wrote past its buffer");
    }
    // Rewinding also clears the end-of-file flag that the first loop may have left set.
    std::rewind(f);
    for (int i = 0; i < 64 && getNextString('"', buffer, f, 32) == 1; ++i) {
    }
    std::fclose(f);
}

void sortNames(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 200)
        lines = lines.mid(0, 200);
    // Splitting empty text still gives one empty line, so the sorts get at least one entry.
    hpsort_delimiter_strings(lines.size(), QLatin1Char('-'), lines);
    hpsort_delimiter_strings_range(1, lines.size(), QLatin1Char('_'), lines);
    QStringList relative;
    (void)getBaseDirectory(lines, relative);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".txt");
    const QString text = QString::fromUtf8(input.bytes());
    takeNameApart(input, text);
    readDelimited(text);
    readCFile(input);
    sortNames(text);
    return 0;
}
