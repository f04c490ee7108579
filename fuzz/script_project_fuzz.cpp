// Script project files: the reader and a round trip of what it read.

#include "fuzz/fuzz_support.h"
#include "scripting/script_project.h"

#include <QFile>

// Reads the input as a script project, writes the bytes made from it to a scratch file and reads
// that file into a second object. The names are compared as a whole first, then each script's code
// is looked up by name. A refused input ends once its reason is checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".xml");
    checkHostileInputs(".xml", [](const QString& p, QString& w) {
        ScriptProject r;
        return readScriptProjectFile(p, r, w);
    });
    ScriptProject project;
    QString why;
    const bool ok = readScriptProjectFile(input.path(), project, why);
    input.requireReason(ok, why, "readScriptProjectFile");
    if (ok) {
        const QString written = input.scratchPath(".xml");
        QFile file(written);
        // QFile::write returns -1 on failure, so 0 or more passes.
        input.require(file.open(QIODevice::WriteOnly) && file.write(scriptProjectFileBytes(project)) >= 0,
                      "the scratch file could not be written");
        // Closing flushes buffered bytes; the reader opens the file by its path.
        file.close();
        ScriptProject back;
        input.require(readScriptProjectFile(written, back, why), "a written script project can not be read");
        input.require(back.scriptNames() == project.scriptNames(), "a written script project reads back differently");
        for (const ScriptSource& s : project.scripts())
            input.require(back.script(s.name) && back.script(s.name)->code == s.code,
                          "a script's code reads back differently");
    }
    return 0;
}
