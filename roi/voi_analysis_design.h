#pragma once
// The document's design and GLM settings kept aside while the VOI analyses
// load designs into it and fit with them, and put back afterwards: one value
// copy of the whole state, contrasts and multi-study options included. The
// result maps (estimates and the p-value table) stay as they are: the
// analyses do not change them and they may be large.
//
//   DocDesignSnapshot saved;
//   saveDocDesign(doc, saved);
//   ... analyses change doc's design, contrasts, options ...
//   restoreDocDesign(doc, saved);    // once; a second call does nothing

#include "glm/glm_state.h"

#include <optional>

struct DocDesignSnapshot {
    std::optional<GLMState> state;   // empty until saved and after the restore
};

// Copies the state of `doc` (all but the result maps) into `out`.
void saveDocDesign(GLMState& doc, DocDesignSnapshot& out);

// Puts the saved state back (keeping the document's current result maps) and
// empties the snapshot; false, with nothing changed, when none is held.
bool restoreDocDesign(GLMState& doc, DocDesignSnapshot& saved);
