/*
 * Finds the dialog state stored in a scene, or adds an empty one on first use.
 */
#include "surface/alignment/alignment_dialog_state.h"

AlignmentDialogState& AlignmentDialogState::of(SurfaceScene& scene)
{
    if (auto* s = scene.component<AlignmentDialogState>())
        return *s;
    auto made = std::make_unique<AlignmentDialogState>();
    // Taken before the move, which leaves `made` empty.
    AlignmentDialogState& s = *made;
    scene.addComponent(std::move(made));
    return s;
}
