// Script calls of the application object that create projects from scanner
// files without a dialog; each returns the new document's script object, or
// null when nothing was created.
#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/creation/script_creation.h"
#include "import/project_creation_settings.h"
#include "preprocessing/output_claim.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/document_interface.h"
#include "scripting/script_calls.h"
#include "scripting/script_state.h"

namespace {

// Null comes back in two cases: no document was created, or the script interface object does not
// exist. In the second case the document, if there is one, is left as it is and the script just
// gets no handle to it.
DocumentInterface* scriptObjectOf(CerebrixZnDoc* doc)
{
    return doc && pCXZNInterface ? pCXZNInterface->addNewDocumentToScriptAndCOMAccess(doc) : nullptr;
}

// Runs one creation of the main window as a script call and hands back the
// new document's script object.
template <class Create>
DocumentInterface* createAsScriptCall(Create create)
{
    // The creation callable takes the main window by reference and returns the new document or
    // null. The window is looked up on each call, because a script can still run when the window
    // no longer exists; the callable is then not run at all.
    CerebrixZn* wnd = cxznMainWnd();
    if (!wnd) {
        appendLogLine(QStringLiteral("// Script: no project was created - the main window is gone."));
        return nullptr;
    }
    CerebrixZnDoc* doc = nullptr;
    {
        // The inner braces limit the scope object to the creation itself: it is destroyed before
        // the script object is made below. The document pointer is declared outside so that it
        // outlives the scope.
        ScriptCallScope call;
        doc = create(*wnd);
    }
    return scriptObjectOf(doc);
}

// The slots are thin: they choose which main window call runs and with which fixed flags. Qt finds
// slots by name and parameter list, so renaming one or changing its parameters changes what a
// script can call. The FMR and DMR slots share the private create(); the VMR and AMR slots go
// straight to createAsScriptCall().
class ProjectCreationScriptCalls : public ApplicationScriptCalls
{
    Q_OBJECT

public slots:
    DocumentInterface* CreateProjectVMR(QString FileType, QString FirstFile, int NrOfSlices, bool BigEndian,
                                        int ResX, int ResY, int BytesPerPixel)
    {
        // Capturing by reference works because createAsScriptCall() runs the lambda before it
        // returns; storing the lambda for later would leave dangling references to the slot's
        // parameters.
        return createAsScriptCall([&](CerebrixZn& wnd) {
            return wnd.createProjectFromScriptVMR(FileType, FirstFile, NrOfSlices, BigEndian, ResX, ResY,
                                                  BytesPerPixel);
        });
    }

    // Like the VMR call, this one takes no target folder and makes no claim on output files
    // beforehand, even while a script is running.
    DocumentInterface* CreateProjectAMR(QString FileType, QString FirstFile, int NrOfSlices, bool BigEndian,
                                        int ResX, int ResY, int BytesPerPixel)
    {
        return createAsScriptCall([&](CerebrixZn& wnd) {
            return wnd.createProjectFromScriptAMR(FileType, FirstFile, NrOfSlices, BigEndian, ResX, ResY,
                                                  BytesPerPixel);
        });
    }

    DocumentInterface* CreateProjectFMR(QString FileType, QString FirstFile, int NrOfVolumes, int SkipVolumes,
                                        bool CreateAMR, int NrOfSlices, QString STCPrefix, bool BigEndian, int ResX,
                                        int ResY, int BytesPerPixel, QString TargetFolder)
    {
        // The first argument selects FMR (false) or DMR (true). The five fixed values at the end
        // are mosaic off, zero volumes per image, a zero mosaic size in both directions, and time
        // looping off. They are positional, so a new parameter in create() must be matched in each
        // slot that calls it.
        return create(false, FileType, FirstFile, NrOfVolumes, SkipVolumes, CreateAMR, NrOfSlices, STCPrefix,
                      BigEndian, ResX, ResY, BytesPerPixel, TargetFolder, false, 0, 0, 0, false);
    }

    DocumentInterface* CreateProjectDMR(QString FileType, QString FirstFile, int NrOfVolumes, int SkipVolumes,
                                        bool CreateAMR, int NrOfSlices, QString STCPrefix, bool BigEndian, int ResX,
                                        int ResY, int BytesPerPixel, QString TargetFolder)
    {
        // Differs from the FMR call only in the leading true.
        return create(true, FileType, FirstFile, NrOfVolumes, SkipVolumes, CreateAMR, NrOfSlices, STCPrefix,
                      BigEndian, ResX, ResY, BytesPerPixel, TargetFolder, false, 0, 0, 0, false);
    }

    DocumentInterface* CreateProjectMosaicFMR(QString FileType, QString FirstFile, int NrOfVolumes,
                                              int SkipVolumes, bool CreateAMR, int NrOfSlices, QString STCPrefix,
                                              bool BigEndian, int ResX, int ResY, int BytesPerPixel,
                                              QString TargetFolder, int VolumesInImage, int MosaicResX,
                                              int MosaicResY)
    {
        // Mosaic is on here, so the three mosaic numbers come from the script. With VolumesInImage
        // 1, MosaicResX 384 and MosaicResY 384, the tail of the call is true, 1, 384, 384, false.
        return create(false, FileType, FirstFile, NrOfVolumes, SkipVolumes, CreateAMR, NrOfSlices, STCPrefix,
                      BigEndian, ResX, ResY, BytesPerPixel, TargetFolder, true, VolumesInImage, MosaicResX,
                      MosaicResY, false);
    }

    DocumentInterface* CreateProjectMosaicDMR(QString FileType, QString FirstFile, int NrOfVolumes,
                                              int SkipVolumes, bool CreateAMR, int NrOfSlices, QString STCPrefix,
                                              bool BigEndian, int ResX, int ResY, int BytesPerPixel,
                                              QString TargetFolder, int VolumesInImage, int MosaicResX,
                                              int MosaicResY)
    {
        return create(true, FileType, FirstFile, NrOfVolumes, SkipVolumes, CreateAMR, NrOfSlices, STCPrefix,
                      BigEndian, ResX, ResY, BytesPerPixel, TargetFolder, true, VolumesInImage, MosaicResX,
                      MosaicResY, false);
    }

    DocumentInterface* CreateProjectFMRSlicesTimeLooping(QString FileType, QString FirstFile, int NrOfVolumes,
                                                         int SkipVolumes, bool CreateAMR, int NrOfSlices,
                                                         QString STCPrefix, bool BigEndian, int ResX, int ResY,
                                                         int BytesPerPixel, QString TargetFolder)
    {
        // The last argument turns time looping on. This slot is the one place that does so, and it
        // always pairs it with FMR and with mosaic off.
        return create(false, FileType, FirstFile, NrOfVolumes, SkipVolumes, CreateAMR, NrOfSlices, STCPrefix,
                      BigEndian, ResX, ResY, BytesPerPixel, TargetFolder, false, 0, 0, 0, true);
    }

private:
    // Works in two stages: while a script runs, it first plans the output and tries to claim it,
    // returning null if the claim is refused; then it runs the real creation. When no script is
    // running the first stage is skipped.
    DocumentInterface* create(bool dmr, const QString& fileType, const QString& firstFile, int nrOfVolumes,
                              int skipVolumes, bool createAMR, int nrOfSlices, const QString& stcPrefix,
                              bool bigEndian, int resX, int resY, int bytesPerPixel, const QString& targetFolder,
                              bool mosaic, int volumesInImage, int mosaicResX, int mosaicResY, bool timeLooping)
    {
        if (isScriptRunning()) {
            // Nobody may be there to answer the overwrite question: a running
            // script replaces no file, it gets null and the reason in the log.
            QString first = firstFile;
            // The conversion changes its argument in place, so it works on copies. The planning
            // below sees the converted paths, while the creation at the end still receives the
            // paths as the script passed them.
            convertWinDirSlashes2UnixSlashes(first);
            QString target = targetFolder;
            convertWinDirSlashes2UnixSlashes(target);
            // Holds just the values that planning is given. Byte order, image size, bytes per
            // pixel, mosaic dimensions and time looping are not part of it and go only to the real
            // creation.
            ScriptFMRCreation c;
            c.dmr = dmr;
            c.fileType = fileType;
            c.firstFile = first;
            c.nrOfVolumes = nrOfVolumes;
            c.skipNVolumes = skipVolumes;
            c.pseudoAMR = createAMR;
            c.nrOfSlices = nrOfSlices;
            c.stcPrefix = stcPrefix;
            c.targetFolder = target;
            c.mosaic = mosaic;
            ProjectCreationSettings planned;
            int storageFormat = 2;
            // Refused before a window is made: claimed first, so that the
            // claim of a killed run is taken over with what it half placed.
            OutputClaim planning;
            // The order matters: the claim needs the settings that the first call fills in. If
            // they cannot be filled, the claim is not tried and the outcome is left to the
            // creation below; only a failed claim returns here. The claim object is local to this
            // block, so it is destroyed before the creation starts.
            if (fillScriptFMRCreation(planned, storageFormat, c, getCurrentDir())
                && !claimCreationOutput(planned, storageFormat, planning))
                return nullptr;
        }
        return createAsScriptCall([&](CerebrixZn& wnd) {
            return wnd.createProjectFromScriptFMR(dmr, fileType, firstFile, nrOfVolumes, skipVolumes, createAMR,
                                                  nrOfSlices, stcPrefix, bigEndian, resX, resY, bytesPerPixel,
                                                  targetFolder, mosaic, volumesInImage, mosaicResX, mosaicResY,
                                                  timeLooping);
        });
    }
};

// Registration happens as a side effect of initialising this constant when the program loads, with
// no explicit call. Nothing reads the constant, hence the attribute that silences the unused
// warning.
[[maybe_unused]] const bool kProjectCreationScriptCalls = registerApplicationScriptCalls<ProjectCreationScriptCalls>();

}  // namespace

#include "project_creation_script_calls.moc"
