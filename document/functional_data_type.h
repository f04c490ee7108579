#pragma once
// Codes of the functional data that a GLM, a multi-study design (MDM), an
// ANCOVA, a region GLM, an averaging (AVG) or a time-course plot works on:
// the `dataType` argument of the document's GLM and ANCOVA methods. Files
// store the code as it is (ANCOVA data type, AVG data kind); a GLM file
// stores the code less one.
//
//   if (dataType == FunctionalDataType::MTC) ...   // mesh time courses
//   doc.computeSingleStudyGLM(FunctionalDataType::VTC, nullptr, false);

namespace FunctionalDataType {
inline constexpr int FMR = 1;   // slice time courses (STC) of a functional project
inline constexpr int VTC = 2;   // volume time courses on an anatomical document
inline constexpr int MTC = 3;   // mesh time courses on a surface
} // namespace FunctionalDataType
