// Every command of the main window over a 2D document whose every store holds
// unsaved work: nothing goes without its question, Cancel keeps it, and Quit
// still asks about what stays; see unsaved_stores_walk.h. One shard per kind.
#include "tests/app/unsaved_stores_walk.h"

namespace {

class UnsavedStoresUnderEveryCommand : public UnsavedStoresWalk, public ::testing::WithParamInterface<DocumentKind>
{
};

TEST_P(UnsavedStoresUnderEveryCommand, NothingGoesUnaskedAndCancelKeepsIt)
{
    walk(GetParam());
}

// Every button of every window the commands open, its document's window
// closed under the question or dialog it brings up, then that answered.
TEST_P(UnsavedStoresUnderEveryCommand, WindowButtonsHoldTheirDocumentClosedUnderThem)
{
    closeUnder(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnsavedStoresUnderEveryCommand,
                         ::testing::Values(DocumentKind::Vmr, DocumentKind::Fmr, DocumentKind::VtcVmr,
                                           DocumentKind::Dmr),
                         [](const ::testing::TestParamInfo<DocumentKind>& info) {
                             return std::string(documentKindName(info.param));
                         });

}  // namespace
