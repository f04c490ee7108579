// Program update lists of the updater: the reader and the decisions on what it read.

#include "fuzz/fuzz_support.h"
#include "updater/update_list.h"

// Parses the input's bytes directly and, when a list results, runs the update decision, selects
// the files and resolves a target folder for each selected file. The folder is only computed and
// checked as text; this function installs nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".xml");
    ProgramUpdateList list;
    QString why;
    const ListReadResult result = readProgramUpdateList(input.bytes(), list, why);
    // A wrong root is the one refusal that may leave the reason empty.
    input.require(result == ListReadResult::Ok || result == ListReadResult::WrongRoot || !why.isEmpty(),
                  "a refused update list must say why");
    if (result == ListReadResult::Ok) {
        decideProgramUpdate(list, {1, 10, 4}, 1250);
        for (const UpdateFileRecord& file : selectProgramFiles(list.files, {1, 10, 4}, false, QStringLiteral("/p"),
                                                               QStringLiteral("/s"))) {
            const QString target = resolveTargetFolder(file.installFolder, QStringLiteral("/opt/cxzn"),
                                                       QStringLiteral("/p"), QStringLiteral("/s"));
            // An empty target passes. Otherwise /opt/cxzn/bin is accepted by its beginning, while
            // /etc/x is reported.
            input.require(target.isEmpty() || target.startsWith(QStringLiteral("/opt/cxzn")) ||
                              target.startsWith(QStringLiteral("/p")) || target.startsWith(QStringLiteral("/s")),
                          "an update list reached a folder outside the program's folders");
        }
    }
    return 0;
}
