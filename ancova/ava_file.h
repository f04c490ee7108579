#pragma once
// AVA files: one ANCOVA result (design, names, GLM and study files, grid and
// result maps), little-endian, version 2. The reader fills a fresh copy of the
// block and hands it back only when the whole file was read and checked.
//
//   QString why;
//   if (!writeAvaFile(path, block, FunctionalDataType::VTC, -1, why)) showWarningMessageBox(why);
//   ANCOVAState next;
//   if (readAvaFile(path, FunctionalDataType::VTC, -1, block, next, why) == AvaReadStatus::Read)
//       block = std::move(next);

#include "ancova/ancova_state.h"
#include "document/functional_data_type.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

// Longest name a file holds (the zero byte not counted).
inline constexpr int kAvaMaxNameLength = 259;

// Writes the block as data type `dataType`; `vertices` is the mesh's vertex
// count for data type 3. The old file stays when the write fails.
[[nodiscard]] bool writeAvaFile(const QString& path, const ANCOVAState& block, int dataType, std::int64_t vertices,
                                QString& why);
// The file's bytes, as writeAvaFile writes them.
[[nodiscard]] bool writeAvaBytes(QIODevice& device, const ANCOVAState& block, int dataType, std::int64_t vertices,
                                 QString& why);

enum class AvaReadStatus { Read, CannotOpen, WrongType, OldTwoWithin, VertexMismatch, Damaged };

// Reads the file into `out`, a copy of `block` emptied first (the fields an
// emptying keeps stay). `expectedType` is the document's data type; `vertices`
// the mesh's vertex count for type 3. `why` holds the message of a refusal.
AvaReadStatus readAvaFile(const QString& path, int expectedType, std::int64_t vertices, const ANCOVAState& block,
                          ANCOVAState& out, QString& why);
AvaReadStatus readAvaBytes(const QByteArray& bytes, int expectedType, std::int64_t vertices,
                           const ANCOVAState& block, ANCOVAState& out, QString& why);
