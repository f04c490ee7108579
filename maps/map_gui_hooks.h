#pragma once

// The map subsystem's windows reached from engine code: the header page of
// an imported ANALYZE map.
//
//   installMapGuiHooks();   // at start-up, after installMapHooks()

void installMapGuiHooks();
