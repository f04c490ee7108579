#include "surface/alignment/alignment_state.h"

CortexAlignmentState& CortexAlignmentState::of(SurfaceScene& scene)
{
    if (auto* s = scene.component<CortexAlignmentState>())
        return *s;
    auto made = std::make_unique<CortexAlignmentState>();
    CortexAlignmentState& s = *made;
    scene.addComponent(std::move(made));
    return s;
}
