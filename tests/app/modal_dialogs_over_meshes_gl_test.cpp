// Every command's modal dialogs over a mesh end with its 3D window; see
// modal_dialogs_table.h. Run under xvfb: the 3D window's view needs a display.
#include "tests/app/modal_dialogs_table.h"

namespace {

class ModalDialogsOverMeshes : public ModalDialogsTable
{
protected:
    void SetUp() override
    {
        ModalDialogsTable::SetUp();
        if (!CXZNOpenGLView::openGLSupported())
            GTEST_SKIP() << "no OpenGL display (xvfb-run)";
    }
};

TEST_F(ModalDialogsOverMeshes, EveryCommandsDialogGoesWithItsMesh)
{
    runTable(DocumentKind::Mesh);
}

}  // namespace
