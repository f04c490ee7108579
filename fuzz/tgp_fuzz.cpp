// TGP target points: read, of an unknown version, or refused with a reason,
// the old target kept; at most one target with a name that fits its field,
// which our writer's text gives back.

#include "emeg/neuronavigation/target_point.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".tgp");
    checkHostileInputs(".tgp", [](const QString& p, QString& w) {
        std::vector<DipoleRecord> r;
        return readTgpFile(p, r, w) == TgpRead::Read;
    });
    std::vector<DipoleRecord> targets(2);
    QString why;
    const TgpRead r = readTgpFile(input.path(), targets, why);
    input.requireReason(r == TgpRead::Read, why, "readTgpFile");
    if (r != TgpRead::Read) {
        input.require(targets.size() == 2, "a refusal changed the targets");
        return 0;
    }
    input.require(targets.size() <= 1, "more than one target kept");
    for (const DipoleRecord& t : targets)
        input.require(t.name.size() <= kDipoleNameLength, "a name longer than its field");
    if (!targets.empty() && !targets[0].name.contains(QLatin1Char('"'))) {
        const QByteArray text = tgpText(targets, C3dVector(0.f, 0.f, 0.f));
        std::vector<DipoleRecord> again;
        input.require(parseTgp(text, input.path(), again, why) == TgpRead::Read && tgpText(again, C3dVector(0.f, 0.f, 0.f)) == text,
                      "our text does not read back");
    }
    return 0;
}
