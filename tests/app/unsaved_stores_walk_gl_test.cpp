// Every command of the main window over a 3D window whose mesh, surface maps,
// patches, time course, mapping and tracked fibres (and its document's maps,
// protocol and VOIs) hold unsaved work; see unsaved_stores_walk.h. Run under
// xvfb: the 3D window's view needs a display.
#include "tests/app/unsaved_stores_walk.h"

namespace {

class UnsavedSceneStoresUnderEveryCommand : public UnsavedStoresWalk, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        UnsavedStoresWalk::SetUp();
        ASSERT_TRUE(CXZNOpenGLView::openGLSupported()) << "no OpenGL display: run under xvfb-run";
    }
};

// Two shards: each walks the commands, and half of the buttons of their windows.
TEST_P(UnsavedSceneStoresUnderEveryCommand, NothingGoesUnaskedAndCancelKeepsIt)
{
    walk(DocumentKind::Mesh, GetParam(), 2);
}

// Every button of every window the commands open over the 3D window, the
// window closed under the question or dialog it brings up, then that answered.
TEST_P(UnsavedSceneStoresUnderEveryCommand, WindowButtonsHoldTheirWindowClosedUnderThem)
{
    closeUnder(DocumentKind::Mesh, GetParam(), 2);
}

INSTANTIATE_TEST_SUITE_P(Shards, UnsavedSceneStoresUnderEveryCommand, ::testing::Values(0, 1));

}  // namespace
