#pragma once
// The program's version and build, reported in the about box and handed to
// the updater program.

inline constexpr int kProgramVersionMajor = 1;
inline constexpr int kProgramVersionMinor = 10;
inline constexpr int kProgramVersionBuild = 4;
inline constexpr int kProgramBuildNumber = 1250;
// Platform number the updater receives (this build's platform).
inline constexpr int LinuxDistro = 11;
