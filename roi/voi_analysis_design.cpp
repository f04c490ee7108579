#include "roi/voi_analysis_design.h"
#include "glm/glm_publish.h"

#include <utility>

// The result maps and the FDR table stay with the document.
void saveDocDesign(GLMState& doc, DocDesignSnapshot& out)
{
    out.state.emplace(glmStateSnapshot(doc, GlmSnapshotKeeps::MapsAndFdr));
}

bool restoreDocDesign(GLMState& doc, DocDesignSnapshot& saved)
{
    if (!saved.state)
        return false;
    restoreGlmState(doc, std::move(*saved.state), GlmSnapshotKeeps::MapsAndFdr);
    saved.state.reset();
    return true;
}
