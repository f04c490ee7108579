// Every command's modal dialogs over a 2D document of each kind end with the
// document's window; see modal_dialogs_table.h. One shard per kind.
#include "tests/app/modal_dialogs_table.h"

namespace {

class ModalDialogsOverDocuments : public ModalDialogsTable, public ::testing::WithParamInterface<DocumentKind>
{
};

TEST_P(ModalDialogsOverDocuments, EveryCommandsDialogGoesWithItsDocument)
{
    runTable(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModalDialogsOverDocuments,
                         ::testing::Values(DocumentKind::Vmr, DocumentKind::V16, DocumentKind::Fmr,
                                           DocumentKind::VtcVmr, DocumentKind::Dmr),
                         [](const ::testing::TestParamInfo<DocumentKind>& info) {
                             return std::string(documentKindName(info.param));
                         });

}  // namespace
