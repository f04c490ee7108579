// The binary files of the GLM: GLM results and MTC headers, each reader on
// the same bytes. A GLM that is read is written, read back and written again
// to the same bytes; the file is also read into a document of each data
// type, whose refusal says why and whose design holds only what the file holds.

#include "document/cerebrix_zn_doc.h"
#include "fuzz/fuzz_support.h"
#include "glm/glm_file.h"
#include "glm/glm_surface.h"
#include "surface/mtc/mtc_header.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace {

int g_vertices = 12;   // the mesh of the surface window has the file's vertex count

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A document is larger than the input; its members are not sized by it.
    FuzzInput input(data, size, ".glm", std::size_t(16) << 20);
    QString why;
    GlmFileRecord glm;
    const bool ok = readGlmFile(input.path(), glm, why);
    input.requireReason(ok, why, "readGlmFile");
    if (ok) {
        const QString again = input.scratchPath(".glm");
        if (writeGlmFile(again, glm, why)) {
            GlmFileRecord back;
            input.require(readGlmFile(again, back, why), "a written GLM reads back");
            // Bitwise: a map may hold NaNs.
            const bool same = back.maps.size() == glm.maps.size() && (glm.maps.empty() ||
                              std::memcmp(back.maps.data(), glm.maps.data(), glm.maps.size() * sizeof(float)) == 0);
            input.require(same && back.names == glm.names, "the GLM round trip keeps maps and names");
            const QString twice = input.scratchPath("2.glm");
            input.require(writeGlmFile(twice, back, why), "a GLM read back can not be written");
            input.require(bytesOf(twice) == bytesOf(again), "a written GLM reads back differently");
        }
    }

    g_vertices = ok ? glm.nrOfVertices : 12;
    GLMSurfaceAccess surface;
    surface.vertexCount = [](SurfaceMesh*) { return g_vertices; };
    setGLMSurfaceAccess(surface);
    SurfaceMesh* const mesh = reinterpret_cast<SurfaceMesh*>(0x10);   // only handed to the surface access
    // A read enters the file's folder; the fuzzer's own paths may be relative.
    const QString folder = QDir::currentPath();
    for (int dataType : {1, 2, 3}) {
        CerebrixZnDoc doc;
        doc.TypeExtension = dataType == 1 ? ".fmr" : ".vmr";
        if (ok && dataType == 1)
            doc.ResolutionX = glm.columns, doc.ResolutionY = glm.rows, doc.NrOfSlices = glm.slices;
        input.beginOperation();
        const bool read = doc.readGLMFile(input.path(), dataType, mesh, 1);
        input.requireMessage(read, "readGLMFile");
        if (!read)
            continue;
        input.require(ok, "the document reads a file the record reader refuses");
        const size_t held = size_t(doc.designNrOfPredictors) * size_t(std::max(doc.designNrOfTimePoints, 0));
        input.require(doc.designPredictorValues.empty() || doc.designPredictorValues.size() == held,
                      "the design's values do not fit its sizes");
        input.require(doc.designPredictorValues.size() <= doc.GLMDesignMatrix.size(),
                      "the design holds more values than the file's design matrix");
        input.require(qint64(doc.glmBetaMaps.size()) == glm.nrOfMaps() * glm.nrOfElements(),
                      "the document's maps are not the file's");
    }
    resetGLMSurfaceAccess();
    QDir::setCurrent(folder);

    MtcHeader mtc;
    input.requireReason(readMtcHeader(input.path(), mtc, why), why, "readMtcHeader");
    return 0;
}
