// Eigen files of the spatial ICA: any bytes are read as the decomposition of
// three volumes (finite values of exactly the right size) or refused.

#include "fuzz/fuzz_support.h"
#include "plugins/unmixer/ica_files.h"

#include <cmath>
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
    if (read)
        for (double v : e.vectors)
            input.require(std::isfinite(v), "a value that is not a number");
    return 0;
}
