// SBT files of the slice-based alignment: the reader at the slice counts a
// small volume can have, and a round trip of what was read.

#include "fuzz/fuzz_support.h"
#include "spatial/slice_alignment.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".sbt");
    checkHostileInputs(".sbt", [](const QString& p, QString& w) { SbtContents r; return readSbtFile(p, 3, r, w); });
    for (int dimZ : {1, 3, 40}) {
        SbtContents sbt;
        sbt.records = emptySliceAlignment(2);
        QString why;
        const bool ok = readSbtFile(input.path(), dimZ, sbt, why);
        input.requireReason(ok, why, "readSbtFile");
        input.require(ok ? sbt.records.size() == size_t(dimZ) : sbt.records.size() == 2,
                      "the records do not follow the result");
        if (!ok)
            continue;
        for (const SliceAlignmentRecord& r : sbt.records)
            input.require(r.name.size() <= kMaxSliceNameLength, "a slice name is longer than a record holds");
        // Written and read again: the same records, and the same file once more.
        const QString copy = input.scratchPath(".sbt"), twice = input.scratchPath("2.sbt");
        if (!writeSbtFile(copy, sbt, why))
            continue;   // a name the file can not hold
        SbtContents back;
        input.require(readSbtFile(copy, dimZ, back, why), "a written SBT can not be read");
        input.require(writeSbtFile(twice, back, why), "an SBT read back can not be written");
        QFile a(copy), b(twice);
        input.require(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), "a written SBT can not be opened");
        const QByteArray first = a.readAll(), second = b.readAll();
        if (first != second)
            fuzzFinding("a written SBT reads back differently",
                        QString::fromUtf8(first) + QStringLiteral("\n---- read back and written again:\n") +
                            QString::fromUtf8(second));
    }
    return 0;
}
