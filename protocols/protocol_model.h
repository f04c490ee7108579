#pragma once

// Operations on a stimulation protocol: find or append conditions by name,
// grow their interval lists, set and look up their colours.
//
//   const int c = getConditionIndex(doc, QStringLiteral("Faces"));   // appended when new
//   addIntervalAndAllocMem(doc, c, 10, 20);
//   if (auto rgb = getConditionColorFromLinkedProtocol(doc, predictorName)) use(*rgb);

#include "protocols/protocol_state.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// Default colour of a condition appended after `conditionsBefore` others.
std::array<int, 3> defaultConditionColor(int conditionsBefore);

// A hash of the protocol's conditions (names, intervals, colours), experiment
// name and time resolution; unsaved when it has conditions and its saved
// stamp differs.
std::size_t protocolStamp(const ProtocolState& protocol);
bool hasUnsavedProtocol(const ProtocolState& protocol);
inline void markProtocolSaved(ProtocolState& protocol) { protocol.protocolSavedStamp = protocolStamp(protocol); }

// Names are held as Latin-1 text of at most 255 characters.
QString conditionNameFromText(const QString& name);

// Index of the first condition named exactly `name`; appends one (no
// interval, default colour of its position) when there is none.
int getConditionIndex(ProtocolState& protocol, const QString& name);
// The same search; -1 when there is none. Never appends.
int getExistingConditionIndex(const ProtocolState& protocol, const QString& name);
// Appends the interval to the condition; the caller passes a valid index.
void addIntervalAndAllocMem(ProtocolState& protocol, int condition, int from, int to);
// Sets the colour of a condition; an index out of range is ignored.
void setConditionColor(ProtocolState& protocol, int condition, int r, int g, int b);
// Reads "r,g,b". Without the first "," nothing is set; without the second
// only r. A part that is not a number gives 0.
void parseConditionColors(const QString& text, int& r, int& g, int& b);
// "Name:r,g,b;Name:r,g,b[;]": finds or appends each condition and sets its colour.
void setProtocolConditionColors(ProtocolState& protocol, const QString& text);
// Packed 0xFFrrggbb colour of the first condition whose name is contained in
// `name` (low 8 bits of each part); nothing when no condition matches.
std::optional<std::uint32_t> getConditionColorFromLinkedProtocol(const ProtocolState& protocol, const QString& name);

// An empty protocol as a clear leaves it (experiment name "Untitled"), with
// the unit, display settings and temporary protocol of `from`.
ProtocolState clearedProtocolOf(const ProtocolState& from);

// The open protocol editor installs a refresh that calls made from outside
// it (scripts) run after they change a document's protocol; unset: nothing.
void setProtocolEditorRefreshHook(std::function<void()> refresh);
void refreshProtocolEditor();
// The open FMR properties dialog installs a refresh of its protocol lines,
// which script calls that clear or save a protocol run; unset: nothing.
void setProtocolInfoRefreshHook(std::function<void()> refresh);
void refreshProtocolInfo();
