#pragma once
// The files of the spatial ICA: the voxel list "ICA.vox", the measure table,
// the component time courses (RTC), the reference time courses read back and
// the eigen file. Writers replace a file only when the whole file was written.

#include "plugins/unmixer/ica_kernels.h"

#include <array>
#include <string>
#include <vector>

namespace ica {

// N used voxels by their 0-based grid coordinates (x, y, z triples).
bool WriteVoxMatrix2File(const std::string& path, const std::vector<int>& coords);

// K rows of 11 values, width 5, each followed by a blank.
bool WriteFloatMatrix2File(const std::string& path, const std::vector<std::array<float, 11>>& rows);

// Time courses C (T x K) as a design-matrix RTC file with predictors "TC1"...
bool WriteFloatMatrix2Rtc(const std::string& path, const std::vector<float>& C, int T, int K);

// Reference time courses: R gets T rows of 16 values (zeros beyond the
// file's predictors). Missing: the file does not open. Refused: another
// layout, more than 16 predictors or not T data points (`why` says which).
enum class RtcRead { Ok, Missing, Refused };
RtcRead ReadFloatMatrixFromRtc(const std::string& path, int T, std::vector<float>& R, std::string& why);

// Eigen file: T values, then T rows of T vector elements, raw doubles.
bool saveBinaryEigvalEigVec(const std::string& path, const Eigen& e);
// Reads it for T volumes: the size must be 8 (T + T^2) bytes of finite
// values; `e` is left as it was otherwise.
bool readBinaryEigvalEigVec(const std::string& path, int T, Eigen& e, std::string& why);

} // namespace ica
