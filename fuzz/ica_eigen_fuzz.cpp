// Eigen files of the spatial ICA: any bytes are read as the decomposition of
// three volumes (finite values of exactly the right size) or refused.

#include "fuzz/fuzz_support.h"
#include "plugins/unmixer/ica_files.h"

#include <cmath>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".eig");
    ica::Eigen e;
    std::string why;
    const bool read = ica::readBinaryEigvalEigVec(input.path().toLocal8Bit().constData(), 3, e, why);
    input.require(read == why.empty(), "a refusal without a reason, or one on success");
    input.require(read == (size == 8 * 12 && e.values.size() == 3 && e.vectors.size() == 9),
                  "a decomposition of another size");
    if (!read)
        return 0;
    for (double v : e.vectors)
        input.require(std::isfinite(v), "a value that is not a number");
    // Written and read again: the same values, bit for bit.
    const std::string copy = input.scratchPath(".eig").toLocal8Bit().toStdString();
    input.require(ica::saveBinaryEigvalEigVec(copy, e), "a decomposition read can not be written");
    ica::Eigen back;
    input.require(ica::readBinaryEigvalEigVec(copy, 3, back, why), "a written decomposition can not be read");
    input.require(back.values.size() == e.values.size() && back.vectors.size() == e.vectors.size() &&
                      std::memcmp(back.values.data(), e.values.data(), e.values.size() * sizeof(double)) == 0 &&
                      std::memcmp(back.vectors.data(), e.vectors.data(), e.vectors.size() * sizeof(double)) == 0,
                  "a written decomposition reads back differently");
    return 0;
}
