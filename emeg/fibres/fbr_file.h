#pragma once
// FBR fibre files: text, version 4 written, versions 1 to 4 read. Keywords
// fill 15 columns, floats have six significant digits, names stand between
// double quotes. Version 1 has no Visible and Animate lines, versions below 4
// no origin and no point colours (points then take their group's colour).
//
//   FbrFileRecord rec;
//   QString why;
//   if (readFbrFile(path, rec, why)) store.fiberGroups = std::move(rec.groups);

#include "emeg/fibres/fiber_types.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

struct FbrFileRecord
{
    int version = 4;
    int coordsType = 2;                          // 1 SYS, 2 CXI, 3 TAL
    std::optional<std::array<float, 3>> origin;  // versions 4 and up
    std::vector<FiberGroup> groups;
};

// Replaces a group name longer than 255 characters.
inline constexpr char kFbrNameTooLong[] = "<NameTooLong>";

// The coordinate token of a type: "CXI" for 2, "SYS" for 1, else "TAL".
QByteArray fbrCoordsToken(int coordsType);

// A refusal keeps `out` as it was and says why (counts against the text
// left, a missing or malformed number).
[[nodiscard]] bool parseFbrText(const QByteArray& text, FbrFileRecord& out, QString& why);
// False with an empty reason when the file cannot be opened.
[[nodiscard]] bool readFbrFile(const QString& path, FbrFileRecord& out, QString& why);

// The version-4 text of the groups.
QByteArray fbrText(const std::vector<FiberGroup>& groups, int coordsType, const std::array<float, 3>& origin);
// Written safely (the old file stays on failure).
[[nodiscard]] bool writeFbrFile(const QString& path, const std::vector<FiberGroup>& groups, int coordsType,
                                const std::array<float, 3>& origin, QString& why);
