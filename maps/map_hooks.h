#pragma once

// What the map subsystem asks of the windows, and the hooks it installs in
// other subsystems: the ANALYZE export's VMP reader, the region report's map
// lookups. The GUI sets showAnalyzeHeader; an unset hook shows nothing.
//
//   installMapHooks();                       // at start-up, engine side
//   g_MapHooks.showAnalyzeHeader = [](const QString& html) { ... };

#include <QString>

#include <functional>

struct MapHooks {
    // Shows the header page of an imported ANALYZE map in a non-modal window.
    std::function<void(const QString& html)> showAnalyzeHeader;
};

inline MapHooks g_MapHooks;

// Installs the map readers and lookups other subsystems wait for.
void installMapHooks();
