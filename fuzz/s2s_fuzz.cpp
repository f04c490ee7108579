// S2S subject tables: any text is read without harm, and the entries read
// are written and read back alike.

#include "fuzz/fuzz_support.h"
#include "surface/alignment/cortex_alignment_info.h"

#include <QFileInfo>

// Loads the input through the info object of a fresh mesh, saves what was kept to a scratch file,
// loads that copy into the same object and compares the entries in order. The load result is only
// checked for its range of 0 to 2, so an input that gives no entries takes the same path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".s2s");
    SurfaceMesh mesh;
    CortexAlignementInfo& info = alignmentInfoOf(mesh);
    const int result = info.loadSubjectsToSSMMappingFile(input.path());
    input.require(result >= 0 && result <= 2, "the load result is out of range");
    for (const auto& [subject, path] : info.m_SubjectToSSMFile)
        input.require(!subject.contains('"') && !path.contains('"'), "an entry holds a double quote");
    QString why;
    const QString copy = input.scratchPath(".s2s");
    input.require(info.saveSubjectsToSSMMappingFile(copy, why), "entries read can not be written");
    // Copied before the second load, which works on the same object.
    const auto before = info.m_SubjectToSSMFile;
    info.loadSubjectsToSSMMappingFile(copy);
    bool same = info.m_SubjectToSSMFile.size() == before.size();
    auto b = info.m_SubjectToSSMFile.cbegin();
    // With unequal counts same is already false, so b never runs past its end.
    for (auto a = before.cbegin(); same && a != before.end(); ++a, ++b)
        same = a->first == b->first && QFileInfo(a->second).canonicalFilePath() == QFileInfo(b->second).canonicalFilePath();
    input.require(same, "written entries read back differently");
    return 0;
}
