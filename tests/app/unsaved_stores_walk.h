#pragma once
// Every command of the main window, as modal_dialogs_table.h lists it from the
// window itself, and every named button of the windows and modal dialogs those
// commands bring up, run over one document of a kind whose every store holds
// work no file holds: the document, its volume, native-resolution and slice
// maps, its protocol, the VOI definitions, a 3D window's mesh with its surface
// maps, patches, time course and mapping, and its tracked fibres. Questions
// are answered Cancel (or No), file choosers with a prepared file of the type
// they ask for, modal dialogs accepted as they come up. Then a store that
// changed must have been asked about (a yes/no question whether to save first
// counts, answered No), one asked about and cancelled is as it was, nothing
// kept unsaved is marked saved or left out of Quit's questions, and Quit asks
// about no store the walk does not know. Rows that asked run again answered
// Discard, with the same checks on what stays. Only commands whose job is to
// edit a store in place are listed, each with its reason (editsInPlace).
// CXZN_WALK_ROW=<part of a command's key> walks only those commands (and the
// buttons of their windows).
//
//   class Walk : public UnsavedStoresWalk {};
//   TEST_F(Walk, X) { walk(DocumentKind::Fmr); }

#include "app/command_hold.h"
#include "document/unsaved_document_results.h"
#include "emeg/fibres/fbr_file.h"
#include "emeg/fibres/fiber_store.h"
#include "maps/map_store_ops.h"
#include "maps/slice_map_file.h"
#include "protocols/protocol_model.h"
#include "protocols/prt_file.h"
#include "roi/voi_edit.h"
#include "roi/voi_file.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/mesh_time_course.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/maps/smp_file.h"
#include "surface/mesh/srf_file.h"
#include "surface/movies/cmv_file.h"
#include "surface/movies/vmv_file.h"
#include "surface/patches/poi_file.h"
#include "tests/app/modal_dialogs_table.h"
#include "tests/support/unsaved_mesh_results.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTest>

#include <optional>

// The sink of the walk: every question answered Cancel or No, every input
// with the value it offers, every open chooser with a prepared file of the
// type it asks for (nothing when there is none), every save chooser with a
// new name in its own folder.
// (With `questionsInBoxes` set, as the closing rows set it, the questions
// come up in the program's own boxes instead.)
class WalkFeedback : public QuestionBoxFeedback
{
public:
    WalkFeedback()
    {
        defaultAnswer = false;
        defaultSaveChoice = SaveChoice::Cancel;
        questionsInBoxes = false;
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        (void)RecordingFeedback::openFileName(parent, caption, dir, filter);
        return prepared(filter);
    }
    QStringList openFileNames(QWidget*, const QString&, const QString&, const QString& filter) override
    {
        const QString file = prepared(filter);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString& filter) override
    {
        return newName(filter);
    }
    QString saveFileNameUnquestioned(QWidget*, const QString&, const QString&, const QString& filter,
                                     bool& replaceAsked) override
    {
        replaceAsked = false;
        return newName(filter);
    }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    std::optional<QVariant> input(const InputRequest& request, QWidget* parent) override
    {
        (void)RecordingFeedback::input(request, parent);
        if (request.kind == InputRequest::Kind::Text)
            return QVariant(request.text);
        if (request.kind == InputRequest::Kind::Integer)
            return QVariant(int(request.value));
        return QVariant(request.value);
    }

    // The suffixes a filter names ("Volume map files (*.vmp *.VMP)" -> vmp).
    static QStringList suffixes(const QString& filter)
    {
        QStringList out;
        static const QRegularExpression star(QStringLiteral(R"(\*\.([A-Za-z0-9_]+))"));
        for (auto it = star.globalMatch(filter); it.hasNext();) {
            const QString s = it.next().captured(1).toLower();
            if (!out.contains(s))
                out << s;
        }
        return out;
    }

    std::map<QString, QString> files;   // suffix -> prepared file
    QString saveFolder;
    QStringList unanswered;             // filters with no prepared file
    int saved = 0;

private:
    QString prepared(const QString& filter)
    {
        for (const QString& s : suffixes(filter))
            if (auto it = files.find(s); it != files.end())
                return it->second;
        if (!unanswered.contains(filter))
            unanswered << filter;
        return {};
    }
    QString newName(const QString& filter)
    {
        const QStringList s = suffixes(filter);
        return QStringLiteral("%1/saved%2.%3").arg(saveFolder).arg(++saved).arg(s.isEmpty() ? QStringLiteral("dat") : s[0]);
    }
};

class UnsavedStoresWalk : public ModalDialogsTable
{
protected:
    // One store as the window holds it now.
    struct Store {
        QString label;                   // for the messages
        QString subject;                 // how its questions begin
        std::vector<std::size_t> parts;  // its content, map by map (VOI by VOI, ...)
        bool unsaved = false;            // the program's own test of work no file holds
        bool operator==(const Store& o) const { return subject == o.subject && parts == o.parts && unsaved == o.unsaved; }
        // What it held is still there, in front of anything added.
        bool keeps(const Store& was) const
        {
            return parts.size() >= was.parts.size() && std::equal(was.parts.begin(), was.parts.end(), parts.begin());
        }
    };
    // By what it is and the object holding it: the names of documents, meshes
    // and windows change with a Save As, the objects do not.
    using Stores = std::map<QString, Store>;
    static QString keyOf(const char* what, const void* holder)
    {
        return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(quintptr(holder), 0, 16);
    }

    // How a save question names what it is about: the text before its verb.
    static QString subjectOf(const QString& question)
    {
        static const QRegularExpression verb(
            QStringLiteral(R"( (has been modified|have been modified|have not been saved|has unsaved changes))"));
        const QRegularExpressionMatch m = verb.match(question);
        return m.hasMatch() ? question.left(m.capturedStart()) : question;
    }

    static QString meshLabel(const SurfaceMesh& mesh)
    {
        const QString name = QFileInfo(mesh.fileName).fileName();
        return name.isEmpty() ? QStringLiteral("untitled.srf") : name;
    }

    template <typename T>
    static void addVector(std::size_t& h, const std::vector<T>& v)
    {
        const std::size_t n = v.size();
        h = contentStamp(&n, sizeof n, h);
        if (n)
            h = contentStamp(v.data(), n * sizeof(T), h);
    }
    template <typename T>
    static std::size_t stampOfVector(const std::vector<T>& v)
    {
        std::size_t h = 1;
        addVector(h, v);
        return h;
    }
    static void addText(std::size_t& h, const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        h = contentStamp(bytes.constData(), size_t(bytes.size()), h);
    }

    static void documentStores(CerebrixZnDoc& d, Stores& out)
    {
        const QString quoted = QLatin1Char('"') + d.DocumentName + QLatin1Char('"');
        // A document's own voxels are an anatomical volume's; a project's
        // images stay in their files (what it shows of them is a view), and so
        // does a 16-bit volume beside the anatomical one.
        std::size_t data = 1;
        if (d.TypeExtension == QLatin1String(".vmr"))
            addVector(data, d.VMRData);
        const int dims[] = {d.ResolutionX, d.ResolutionY, d.DimZ, d.NrOfSlices, d.NrOfVolumes};
        data = contentStamp(dims, sizeof dims, data);
        const QString of = QStringLiteral(" of ") + d.DocumentName;
        out[keyOf("document", &d)] = {QStringLiteral("document ") + d.DocumentName, quoted, {data}, d.isModified()};
        Store volume{QStringLiteral("volume maps") + of, QStringLiteral("The volume maps of ") + quoted, {},
                     hasUnsavedDocumentMaps(d, DocumentMaps::Volume)};
        for (const VolumeMapAR& m : d.VMPs)
            volume.parts.push_back(stampOfVector(m.vmpData));
        out[keyOf("volume maps", &d)] = volume;
        Store native{QStringLiteral("native-resolution maps") + of,
                     QStringLiteral("The native-resolution maps of ") + quoted, {},
                     hasUnsavedDocumentMaps(d, DocumentMaps::NativeResolution)};
        for (const VolumeMapNR& m : d.CMPs)
            native.parts.push_back(stampOfVector(m.cmpData));
        out[keyOf("native-resolution maps", &d)] = native;
        std::size_t slices = 1;
        for (const std::vector<float>& m : d.sliceMaps)
            addVector(slices, m);
        out[keyOf("slice maps", &d)] = {QStringLiteral("slice maps") + of, QStringLiteral("The maps of ") + quoted,
                                        {slices}, hasUnsavedDocumentMaps(d, DocumentMaps::Slice)};
        out[keyOf("protocol", &d)] = {QStringLiteral("protocol") + of,
                                      QStringLiteral("The stimulation protocol of ") + quoted, {protocolStamp(d)},
                                      hasUnsavedProtocol(d)};
    }

    static void sceneStores(CXZNOpenGLView& view, Stores& out)
    {
        const QString title = view.parentWidget() ? view.parentWidget()->windowTitle().trimmed() : QString();
        SurfaceScene& scene = view.scene();
        for (int i = 0; i < scene.meshCount && i < SurfaceScene::kMeshCapacity; ++i) {
            SurfaceMesh& mesh = scene.meshes[size_t(i)];
            const QString quoted = QLatin1Char('"') + meshLabel(mesh) + QLatin1Char('"');
            const QString of = QStringLiteral(" of mesh ") + quoted;
            out[keyOf("mesh", &mesh)] = {QStringLiteral("mesh ") + quoted, QStringLiteral("Mesh ") + quoted,
                                         {meshContentStamp(mesh)}, meshHasUnsavedChanges(mesh)};
            Store maps{QStringLiteral("surface maps") + of, QStringLiteral("The surface maps") + of, {},
                       hasUnsavedSurfaceMaps(mesh)};
            if (const SurfaceMapSet* set = surfaceMapsOf(mesh))
                for (const SurfaceMap& m : set->maps)
                    maps.parts.push_back(stampOfVector(m.smpData));
            out[keyOf("surface maps", &mesh)] = maps;
            const MeshPatchesOfInterest* poi = patchesOf(mesh);
            Store patches{QStringLiteral("patches") + of, QStringLiteral("The patches of interest") + of, {},
                          poi && poi->m_NrOfPOIs > 0 && (poi->m_Modified || poi->m_POIFileName.isEmpty())};
            for (int p = 0; poi && p < poi->m_NrOfPOIs; ++p) {   // patch by patch: an append keeps them
                std::size_t h = 1;
                addText(h, poi->m_POINames.value(p));
                const bool listed = size_t(p) < poi->m_VertexOffsets.size() && size_t(p) < poi->m_NrOfVertices.size();
                const std::size_t first = listed ? size_t(poi->m_VertexOffsets[size_t(p)]) : 0;
                const std::size_t n = listed ? size_t(poi->m_NrOfVertices[size_t(p)]) : 0;
                if (n && first + n <= poi->m_Vertices.size())
                    h = contentStamp(poi->m_Vertices.data() + first, n * sizeof(std::int32_t), h);
                patches.parts.push_back(h);
            }
            out[keyOf("patches", &mesh)] = patches;
            const MeshTimeCourse* tc = timeCourseOf(mesh);
            out[keyOf("time course", &mesh)] = {QStringLiteral("time course") + of,
                                                QStringLiteral("The time course") + of,
                                                {tc ? stampOfVector(tc->mtcData) : 0}, hasUnsavedTimeCourse(mesh)};
            const SphereMapping* mapping = sphereMappingOf(mesh);
            out[keyOf("mapping", &mesh)] = {QStringLiteral("sphere-to-sphere mapping") + of,
                                            QStringLiteral("The sphere-to-sphere mapping") + of,
                                            {mapping ? stampOfVector(mapping->entries) : 0},
                                            hasUnsavedSphereMapping(mesh)};
        }
        Store fibres{QStringLiteral("fibres of ") + title, QStringLiteral("The fibres tracked in \"%1\"").arg(title),
                     {}, hasUnsavedFibers(view.fibers())};
        for (const FiberGroup& g : view.fibers().fiberGroups)
            for (const Fiber& f : g.fibers) {
                std::size_t h = 1;
                addVector(h, f.x);
                addVector(h, f.y);
                addVector(h, f.z);
                fibres.parts.push_back(h);
            }
        out[keyOf("fibres", &view)] = fibres;
    }

    // Every store of every open window, and the VOI definitions.
    Stores stores() const
    {
        Stores out;
        std::set<CerebrixZnDoc*> docs;
        for (QWidget* w : window->workspaceZN()->childWindows()) {
            CerebrixZnDoc* doc = documentOf(w);
            if (auto* g = qobject_cast<MDIWindowOpenGL*>(w))
                if (CXZNOpenGLView* view = openGLViewOf(g->glView))
                    sceneStores(*view, out);
            if (doc && docs.insert(doc).second)
                documentStores(*doc, out);
        }
        const VoiList& vois = window->voiList;
        Store voiStore{QStringLiteral("VOI definitions"), QStringLiteral("The VOI definitions"), {}, vois.voiModified};
        for (int i = 0; i < vois.nrOfVOIs; ++i) {
            std::size_t h = 1;
            addText(h, vois.voiNames.value(i));
            if (vois.validVoi(i)) {
                const std::size_t first = size_t(vois.voiFirstVoxel[size_t(i)]) * 3;
                const std::size_t n = size_t(vois.voiNrOfVoxels[size_t(i)]) * 3;
                if (n)
                    h = contentStamp(vois.voiVoxels.data() + first, n * sizeof(std::int32_t), h);
            }
            voiStore.parts.push_back(h);
        }
        out[keyOf("VOI definitions", &vois)] = voiStore;
        return out;
    }

    // The subjects of what Quit asks about now.
    std::vector<QString> quitSubjects() const
    {
        std::vector<QString> out;
        for (const ModifiedItem& item : window->modifiedItems()) {
            const QString question = item.questionWhenAsked ? item.questionWhenAsked()
                                     : item.question.isEmpty()
                                         ? documentSaveQuestion(item.name, QString(), QStringLiteral("quitting"))
                                         : item.question;
            out.push_back(subjectOf(question));
        }
        return out;
    }
    static bool names(const std::vector<QString>& subjects, const Store& store)
    {
        return std::any_of(subjects.begin(), subjects.end(),
                           [&store](const QString& s) { return s.startsWith(store.subject); });
    }

    // ---- the work -------------------------------------------------------

    QString offeredFolder() const { return dir.filePath(QStringLiteral("offered")); }

    static CerebrixZnDoc* documentOf(QWidget* w)
    {
        if (auto* d = qobject_cast<MDIWindow*>(w))
            return d->document();
        if (auto* g = qobject_cast<MDIWindowOpenGL*>(w))
            return g->document();
        return nullptr;
    }

    // Files of every type a chooser of these documents asks for, each written
    // by the program's own writer of that store (a mesh's once it is open).
    void prepareFiles()
    {
        QDir().mkpath(offeredFolder());
        QDir().mkpath(dir.filePath(QStringLiteral("saved")));
        for (DocumentKind k : {DocumentKind::Vmr, DocumentKind::V16, DocumentKind::Fmr, DocumentKind::VtcVmr,
                               DocumentKind::Dmr})
            writeFiles(k, 1);   // the other folder holds a document of each kind
        QString why;
        CerebrixZnDoc maps;
        maps.TypeExtension = ".vmr";
        maps.DocumentName = QStringLiteral("other.vmr");
        maps.ResolutionX = maps.ResolutionY = maps.DimZ = kDim;
        maps.VMRData.assign(size_t(kDim) * kDim * kDim, 0);
        maps.vmpXStart = maps.vmpYStart = maps.vmpZStart = 0;
        maps.vmpXEnd = maps.vmpYEnd = maps.vmpZEnd = kDim - 1;
        maps.vmpResolution = 1;
        maps.vmpNrOfMaps = 1;
        ASSERT_TRUE(maps.allocateVMPMemory1(1));
        maps.allocateVMPMemory2(1);
        maps.VMPs[0].vmpData[3] = 2.0f;
        maps.saveVMPs(offeredFolder() + QStringLiteral("/other.vmp"));
        (void)getConditionIndex(maps, QStringLiteral("Houses"));
        addIntervalAndAllocMem(maps, getConditionIndex(maps, QStringLiteral("Houses")), 3, 8);
        ASSERT_TRUE(writePrtFile(offeredFolder() + QStringLiteral("/other.prt"), prtProtocolFromState(maps), why))
            << why.toStdString();
        VoiList vois;
        appendVoi(vois, QStringLiteral("other"), {{3, 3, 3}, {4, 3, 3}}, maps.acPoint, false, false);
        ASSERT_TRUE(saveVOIFile(vois, offeredFolder() + QStringLiteral("/other.voi")));
        FiberGroup group;
        group.name = "other";
        Fiber f;
        f.append({1, 1, 1}, {9, 9, 9});
        f.append({2, 2, 2}, {9, 9, 9});
        group.fibers.push_back(f);
        ASSERT_TRUE(writeFbrFile(offeredFolder() + QStringLiteral("/other.fbr"), {group}, 2, {128, 128, 128}, why))
            << why.toStdString();
    }

    void prepareMeshFiles(CXZNOpenGLView& view)
    {
        SurfaceMesh& mesh = view.scene().meshes[0];
        const int n = mesh.nrOfVertices;
        QString why;
        ASSERT_TRUE(writeSrfFile(offeredFolder() + QStringLiteral("/other.srf"), mesh, why)) << why.toStdString();
        SurfaceMapSet set;
        set.maps = newSurfaceMaps(0, 1, false, n);
        set.smpNrOfVertices = n;
        ASSERT_TRUE(writeSmpFile(offeredFolder() + QStringLiteral("/other.smp"), set, n, why)) << why.toStdString();
        ASSERT_TRUE(saveIdentitySSMFile(n, offeredFolder() + QStringLiteral("/other.ssm"), why)) << why.toStdString();
        // Movies whose first mesh is the other mesh, beside them.
        const QString other = offeredFolder() + QStringLiteral("/other.srf");
        MeshVertexMovie vertexMovie;
        vertexMovie.nrOfVertices = n;
        ASSERT_TRUE(vertexMovie.allocateVertexMovieMemory(1));
        ASSERT_TRUE(vertexMovie.copyStateFromMesh(view.scene().view, mesh));
        vertexMovie.firstMeshName = other;
        ASSERT_TRUE(writeVmvFile(offeredFolder() + QStringLiteral("/other.vmv"), vertexMovie, why)) << why.toStdString();
        MovieData3D sceneMovie;
        sceneMovie.nrOfVertices = n;
        ASSERT_TRUE(sceneMovie.allocateMemoryForOneNewState(true, false, true, false));
        ASSERT_TRUE(sceneMovie.setInfoForNewState(view.scene().view, mesh));
        sceneMovie.meshFileName = other;   // the state took the (unnamed) mesh's
        ASSERT_TRUE(writeCmvFile(offeredFolder() + QStringLiteral("/other.cmv"), sceneMovie, CmvRenderSize{}, why))
            << why.toStdString();
    }

    // The one document of `kind`, every store holding unsaved work; null
    // (and a failure) when a step fails.
    QWidget* enterWithUnsavedWork(DocumentKind kind)
    {
        RecordingFeedback quiet;
        quiet.defaultSaveChoice = SaveChoice::Discard;
        closeAllWindows();
        {
            // A fresh list for the row: the test's own clear, granted unasked.
            const VoisReplaceGranted granted(window->voiList);
            mayReplaceVOIs(window->voiList).clearVois();
            window->voiList.voiModified = false;
            window->voiList.voiFileName.clear();
        }
        QWidget* w = openDocument(kind, 0);
        CerebrixZnDoc* doc = w ? documentOf(w) : nullptr;
        if (!doc) {
            ADD_FAILURE() << "the document did not open";
            return nullptr;
        }
        const bool slices = kind == DocumentKind::Fmr || kind == DocumentKind::Dmr;
        if (!doc->VMRData.empty())
            doc->VMRData[0] ^= 1;
        doc->setModifiedFlag(true);
        if (slices) {
            std::vector<std::vector<float>> maps(size_t(doc->NrOfSlices),
                                                 std::vector<float>(size_t(doc->ResolutionX) * doc->ResolutionY, 0.5f));
            const QString other = offeredFolder() + QStringLiteral("/other.map");
            if (!QFile::exists(other)) {   // a file of other maps for the chooser
                SliceMapHeader h;
                h.nrOfSlices = doc->NrOfSlices;
                h.nrOfSliceMaps = doc->NrOfSlices;
                h.rows = doc->ResolutionY;
                h.columns = doc->ResolutionX;
                QString why;
                EXPECT_TRUE(writeSliceMapFile(other, h, maps, why)) << why.toStdString();
            }
            maps[0][1] = 4.0f;
            EXPECT_TRUE(replaceSliceMaps(*doc, std::move(maps)));
        } else {
            doc->vmpXStart = doc->vmpYStart = doc->vmpZStart = 0;
            doc->vmpXEnd = doc->vmpYEnd = doc->vmpZEnd = kDim - 1;
            doc->vmpResolution = 1;
            if (doc->freeVMPMemory() && doc->allocateVMPMemory1(2)) {
                doc->vmpNrOfMaps = 2;
                doc->allocateVMPMemory2(2);
                doc->VMPs[0].vmpData[5] = 7.5f;
                doc->VMPs[1].vmpData[9] = -3.0f;
            }
            doc->cmpResolution = 2;
            doc->cmpXStart = doc->cmpYStart = doc->cmpZStart = 0;
            doc->cmpXEnd = doc->cmpYEnd = doc->cmpZEnd = kDim;
            if (doc->freeCMPsMemory() && doc->allocateCMPsMemory1(1, 0, 0)) {
                doc->allocateCMPsMemory2();
                doc->CMPs[0].cmpData[3] = 4.5f;
            }
            appendVoi(window->voiList, QStringLiteral("walk"), {{5, 5, 5}, {6, 5, 5}}, doc->acPoint, false, false);
            if (window->showVOIAnalysis)
                window->showVOIAnalysis(doc, 0);   // the VOI definitions live with their window
        }
        if (kind != DocumentKind::Dmr)
            addIntervalAndAllocMem(*doc, getConditionIndex(*doc, QStringLiteral("Faces")), 1, 5);
        if (kind == DocumentKind::Mesh) {
            CXZNOpenGLView* view = openGLViewOf(doc->Linked3DView.data());
            if (!view) {
                ADD_FAILURE() << "no 3D view";
                return nullptr;
            }
            if (!QFile::exists(offeredFolder() + QStringLiteral("/other.srf")))
                prepareMeshFiles(*view);
            std::vector<float> values;
            addUnsavedMapAndPatches(*view, values);
            SurfaceMesh& mesh = view->scene().meshes[0];
            const QString poi = offeredFolder() + QStringLiteral("/other.poi");
            if (!QFile::exists(poi)) {
                EXPECT_TRUE(savePOIFile(mesh, poi));
            }
            EXPECT_TRUE(ensurePatches(mesh).appendPOI(QStringLiteral("more"), {7, 8}));   // beyond the file's
            mesh.vertexX[0] += 0.5f;   // an edit of the mesh itself
            const QString mtc = offeredFolder() + QStringLiteral("/other.mtc");
            MeshTimeCourse& tc = ensureTimeCourse(mesh);
            tc.mtcNrOfVertices = mesh.nrOfVertices;
            tc.mtcNrOfTimePoints = 3;
            tc.mtcDataInFile = false;
            tc.mtcData.assign(size_t(tc.mtcNrOfVertices) * 3, 1.5f);
            if (!QFile::exists(mtc)) {
                EXPECT_TRUE(MeshTimeCourseService::of(view->scene()).saveMTCFile(mtc, &mesh));
            }
            tc.mtcData.assign(tc.mtcData.size(), 2.5f);
            tc.mtcUnsaved = true;
            auto made = std::make_unique<SphereMapping>();
            made->entries.assign(size_t(mesh.nrOfVertices), 0);
            made->unsaved = true;
            EXPECT_TRUE(replaceSphereMapping(mesh, std::move(made)));
            FiberStore& fibres = view->fibers();
            fibres.newFiberGroupRequested = true;
            addTrackedFiber(fibres, {{5, 5, 5}, {6, 5, 5}}, {{5, 5, 5}, {4, 5, 5}}, {{1, 2, 3}, {1, 2, 3}},
                            {{1, 2, 3}, {1, 2, 3}});
            fibres.newFiberGroupRequested = false;
        }
        activate(w);
        return w;
    }

    // The store names the kind must hold unsaved once entered.
    static std::vector<const char*> expectedStores(DocumentKind kind)
    {
        switch (kind) {
        case DocumentKind::Fmr: return {"document ", "slice maps", "protocol"};
        case DocumentKind::Dmr: return {"document ", "slice maps"};
        case DocumentKind::Mesh:
            return {"document ", "volume maps",  "native-resolution maps", "protocol",    "VOI definitions",
                    "mesh ",     "surface maps", "patches",                "time course", "sphere-to-sphere mapping",
                    "fibres of "};
        default: return {"document ", "volume maps", "native-resolution maps", "protocol", "VOI definitions"};
        }
    }

    // ---- one row --------------------------------------------------------

    struct Outcome {
        bool ran = false;
        QStringList asked;      // subjects of the Save / Discard / Cancel questions
        QStringList failures;
        QStringList changed;    // stores that changed or went
        bool askedYesNo = false;  // a yes/no question whether to save first came
    };

    // Accepts every modal dialog as it comes up (up to six), ends the rest as cancelled.
    bool runAccepting(const Command& c)
    {
        std::set<QWidget*> handled;
        int steps = 0;
        QTimer poll;
        poll.setInterval(1);
        // A row of a modal dialog's button: when that dialog comes up, the
        // button is clicked first (from the loop, so that the dialogs it opens
        // are handled as they come), then the dialog is accepted.
        const bool inModal = c.where == QLatin1String("modal");
        const QString targetClass = c.key.section(QLatin1Char('.'), 0, 0);
        const QString targetButton = c.key.section(QLatin1Char('.'), 1);
        bool clicked = false;
        QObject row;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || handled.count(modal))
                return;
            if (inModal && !clicked && targetClass == QLatin1String(modal->metaObject()->className())) {
                clicked = true;
                const QPointer<QPushButton> b = modal->findChild<QPushButton*>(targetButton);
                QTimer::singleShot(0, &row, [b, this] {
                    if (b && b->isEnabled() && b->isVisible()) {
                        b->click();
                        ++m_clicks;
                    }
                });
                return;
            }
            if (!inModal || clicked)
                addModalButtonRows(c, modal);
            handled.insert(modal);
            const QPointer<QWidget> dialog(modal);
            auto* d = qobject_cast<QDialog*>(modal);
            if (d && ++steps <= 6)
                d->accept();
            if (dialog && dialog->isVisible()) {
                if (d)
                    d->reject();
                else
                    dialog->close();
                handled.erase(modal);
            }
        });
        poll.start();
        m_inRow = true;
        const int clicksBefore = m_clicks;
        bool ran = c.where == QLatin1String("dialog") ? runDialogButton(c)
                   : inModal                          ? m_openers.count(c.key) && run(m_openers[c.key])
                                                      : run(c);
        if (ran)
            settle();
        if (inModal)
            ran = m_clicks > clicksBefore;   // the button was there to click
        poll.stop();
        m_inRow = false;
        QApplication::processEvents();
        return ran;
    }

    // Some commands go on from a short timer of their own (a 3D window's
    // mesh dialogs, 100 ms, also when a 2D command opens the 3D window):
    // their steps are the command's too.
    void settle() const
    {
        QEventLoop loop;
        QTimer::singleShot(kDelayedStepsMs, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // ---- the buttons of the windows the commands open --------------------

    static QString dialogKey(const QWidget* dialog, const QAbstractButton* button)
    {
        return QLatin1String(dialog->metaObject()->className()) + QLatin1Char('.') + button->objectName();
    }

    // The windows (not modal) a command left up that were not up before it.
    // With `withMainWindows`, the windows with menus and tool bars of their own too (the closing rows').
    static std::vector<QWidget*> newWindows(const std::set<QWidget*>& before, bool withMainWindows)
    {
        std::vector<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !w->isModal() && (qobject_cast<QDialog*>(w) || (withMainWindows && qobject_cast<QMainWindow*>(w))) &&
                !qobject_cast<VolumeToolsDlg*>(w) && !qobject_cast<CerebrixZn*>(w) && !before.count(w))
                out.push_back(w);
        return out;
    }
    static std::set<QWidget*> shownWindows()
    {
        std::set<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                out.insert(w);
        return out;
    }

    // Each named button of a window `opener` left up becomes a row of its own.
    void addButtonRows(const Command& opener, const std::set<QWidget*>& before, std::vector<Command>& rows)
    {
        for (QWidget* w : newWindows(before, m_closeUnderButtons))
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                // The closing rows take the tool buttons too (a field's "..." chooser).
                if (!qobject_cast<QPushButton*>(b) && !(m_closeUnderButtons && qobject_cast<QToolButton*>(b)))
                    continue;
                if (b->objectName().isEmpty() || b->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                const QString key = dialogKey(w, b);
                if (m_openers.emplace(key, opener).second)
                    rows.push_back(Command{QStringLiteral("dialog"), key});
            }
    }

    // Each named button of a modal dialog a command (not itself a button's
    // row) brings up becomes a row of its own.
    void addModalButtonRows(const Command& opener, QWidget* modal)
    {
        if (opener.where == QLatin1String("modal") || opener.where == QLatin1String("dialog") || !m_collecting)
            return;
        for (QPushButton* b : modal->findChildren<QPushButton*>()) {
            if (b->objectName().isEmpty() || b->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QString key = dialogKey(modal, b);
            if (m_openers.emplace(key, opener).second)
                m_modalRows.push_back(Command{QStringLiteral("modal"), key});
        }
    }

    // The ways a window's button is pressed: the mouse, click() from code,
    // its Alt+letter mnemonic (the toolkit clicks it from a timer; a button
    // without one gets its key) and its key.
    enum class Press { Mouse, Click, Mnemonic, Key };
    static const char* pressName(Press way)
    {
        switch (way) {
        case Press::Mouse:
            return "mouse";
        case Press::Click:
            return "click()";
        case Press::Mnemonic:
            return "mnemonic";
        case Press::Key:
            return "key";
        }
        return "";
    }
    static void press(QAbstractButton* b, Press way)
    {
        switch (way) {
        case Press::Mouse:
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        case Press::Click:
            b->click();
            return;
        case Press::Mnemonic: {
            const QKeySequence mnemonic = QKeySequence::mnemonic(b->text());
            QWidget* w = b->window();
            w->activateWindow();
            if (!mnemonic.isEmpty() && QTest::qWaitForWindowActive(w, 500)) {
                QTest::keyClick(w, Qt::Key(mnemonic[0].key()), Qt::AltModifier);
                QTest::qWait(250);   // the toolkit clicks it 100 ms later
                return;
            }
            break;
        }
        case Press::Key:
            break;
        }
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }

    // Opens the window as its command does, then clicks the button (with
    // `beforeClick` run first, as the user's click on the screen does; then
    // pressed `way`).
    bool runDialogButton(const Command& c, const std::function<void()>& beforeClick = {}, Press way = Press::Mouse)
    {
        const auto opener = m_openers.find(c.key);
        if (opener == m_openers.end() || !run(opener->second))
            return false;
        settle();
        const QString className = c.key.section(QLatin1Char('.'), 0, 0);
        const QString button = c.key.section(QLatin1Char('.'), 1);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || className != QLatin1String(w->metaObject()->className()))
                continue;
            QAbstractButton* b = w->findChild<QAbstractButton*>(button);
            if (!b || !b->isEnabled() || !b->isVisibleTo(w))
                return false;
            if (beforeClick) {
                beforeClick();
                press(b, way);
            } else {
                b->click();
            }
            return true;
        }
        return false;
    }

    std::size_t folderStamp() const
    {
        std::size_t h = 1;
        for (const QString& folder : {folderOf(0), dir.filePath(QStringLiteral("saved"))}) {
            QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile f(files.next());
                const QByteArray name = f.fileName().toUtf8();
                h = contentStamp(name.constData(), size_t(name.size()), h);
                if (f.open(QIODevice::ReadOnly)) {
                    const QByteArray bytes = f.readAll();
                    h = contentStamp(bytes.constData(), size_t(bytes.size()), h);
                }
            }
        }
        return h;
    }

    // Commands whose job is to edit a store in place: they replace nothing,
    // the store stays unsaved and Quit asks about it, so nothing asks first.
    static bool editsInPlace(const Command& c, const QString& store)
    {
        static const struct {
            const char* where;
            const char* key;      // empty: every command there; "Class.": every button of that window
            const char* store;    // how the store's name begins
            const char* reason;
        } kInPlace[] = {
            {"volume tools", "", "document ",
             "each button edits the shown volume's voxels (marks, filters, borders; the reload buttons put the "
             "file's voxels back where the user asks)"},
            {"menu", "contrastBrightnessAction", "document ", "changes the volume's intensities"},
            {"menu", "peelBrainAction", "document ", "removes the head tissue from the volume"},
            {"dialog", "AdvancedSegmentationDlg.", "document ", "its buttons segment the volume in place, as the "
             "volume tools do"},
            {"modal", "ContrastBrightnessV16VMRDlg.", "document ", "its buttons change the volume's intensities"},
            {"modal", "V16ToolsDlg.ContrastBrightnessBtn", "document ",
             "maps the 16-bit volume's intensities into the volume anew"},
            {"modal", "SegmentationOptionsDlg.BrainPeelingBtn", "document ",
             "removes the head tissue from the volume"},
            {"modal", "MeshTransformationsDlg.ProjectSRFintoVMRBtn", "document ", "draws the mesh into the volume"},
            {"modal", "CortexBasedAlignmentDlg.CreateCurvatureSMPBtn", "mesh ", "colours the mesh by its curvature"},
            {"modal", "CortexBasedAlignmentDlg.SmoothBtn", "surface maps", "smooths the current map"},
            {"modal", "MeshColoringDlg.", "mesh ", "its buttons colour the current mesh"},
            {"menu", "meshMorphingAction", "mesh ", "smooths or inflates the current mesh"},
            {"tool bar", "meshToolBoxStartMorphingAction", "mesh ", "smooths or inflates the current mesh"},
            {"menu", "spatialTransformationOfMeshesAction", "mesh ", "moves the current mesh"},
            {"menu", "meshMaterialAction", "mesh ", "sets the colours of the current mesh"},
            {"menu", "floodFillOptionsAction", "mesh ", "fills a region of the current mesh with a colour"},
        };
        return std::any_of(std::begin(kInPlace), std::end(kInPlace), [&](const auto& e) {
            const QLatin1String key(e.key);
            const bool keyed = key.isEmpty() || c.key == key || (key.endsWith('.') && c.key.startsWith(key));
            return c.where == QLatin1String(e.where) && keyed && store.startsWith(QLatin1String(e.store));
        });
    }

    Outcome runRow(const Command& c, WalkFeedback& feedback, SaveChoice answer)
    {
        Outcome out;
        const Stores before = stores();
        const std::vector<QString> quitBefore = quitSubjects();
        for (const auto& [name, store] : before)
            if (store.unsaved && !names(quitBefore, store))
                out.failures << QStringLiteral("Quit does not ask about the %1 before the command").arg(store.label);
        for (const QString& s : quitBefore)
            if (std::none_of(before.begin(), before.end(),
                             [&s](const auto& e) { return e.second.unsaved && s.startsWith(e.second.subject); }))
                out.failures << QStringLiteral("Quit asks about \"%1\", a store the walk does not know").arg(s);
        const std::size_t filesBefore = folderStamp();
        feedback.clear();
        feedback.defaultSaveChoice = answer;
        out.ran = runAccepting(c);
        // A yes/no question whether to save first, answered No, lets the
        // command go on as Discard does (the patches' New asks so).
        for (const RecordingFeedback::Message& m : feedback.messages) {
            if (m.kind == MessageKind::SaveDiscardCancel)
                out.asked << subjectOf(m.text);
            if (m.kind == MessageKind::Question && m.text.contains(QLatin1String("save"), Qt::CaseInsensitive))
                out.askedYesNo = true;
        }
        if (!window)
            return out;
        const Stores after = stores();
        const std::vector<QString> quitAfter = quitSubjects();
        const bool written = folderStamp() != filesBefore;
        for (const auto& [name, was] : before) {
            if (!was.unsaved)
                continue;
            const QString& subject = was.subject;
            const bool wasAsked = std::any_of(out.asked.begin(), out.asked.end(),
                                              [&subject](const QString& s) { return s.startsWith(subject); });
            const auto now = after.find(name);
            const bool changed = now == after.end() || !now->second.keeps(was);
            if (changed) {
                out.changed << was.label;
                const auto opener = m_openers.find(c.key);
                if (editsInPlace(c, was.label) || out.askedYesNo ||
                    (opener != m_openers.end() && editsInPlace(opener->second, was.label)))
                    continue;
                if (!wasAsked)
                    out.failures << QStringLiteral("the %1 changed without a question").arg(was.label);
                else if (answer == SaveChoice::Cancel)
                    out.failures << QStringLiteral("the %1 changed although Cancel was answered").arg(was.label);
                continue;
            }
            if (!now->second.unsaved && !written)
                out.failures << QStringLiteral("the %1 is marked saved, and no file was written").arg(was.label);
            else if (now->second.unsaved && !names(quitAfter, now->second))
                out.failures << QStringLiteral("Quit no longer asks about the %1").arg(was.label);
        }
        return out;
    }

    // ---- a modeless window's button, its document's window closed under its question ----

    // The ways the document's window is closed under the button's question:
    // a script's Close(), its frame's close from a timer, File > Close. The
    // questions the last two ask are answered Discard.
    enum class Close { Script, Frame, FileClose };
    static const char* closeName(Close way)
    {
        switch (way) {
        case Close::Script:
            return "a script's Close()";
        case Close::Frame:
            return "its frame's close";
        case Close::FileClose:
            return "File > Close";
        }
        return "";
    }
    void closeBy(Close way, QWidget* held)
    {
        auto* frame = qobject_cast<QMdiSubWindow*>(held->parentWidget());
        if (way == Close::Script) {
            // What a script's Close() does (CommandHoldTest drives the call itself).
            window->destroyChildWindow(held);
            QApplication::processEvents();
        } else if (way == Close::Frame && frame) {
            frame->close();
        } else if (way == Close::FileClose && frame) {
            window->workspaceZN()->setActiveSubWindow(frame);
            if (auto* close = window->findChild<QAction*>(QStringLiteral("fileCloseAction")))
                close->trigger();
        } else {
            window->destroyChildWindow(held);
        }
    }

    // Clicks the button of `c` (a window's button) over the document shown
    // in `documentWindow`, pressed `pressWay`; at the first modal dialog the
    // click brings up (a question, a chooser's box, a dialog) the document's
    // window is closed `closeWay`, as a script or a plug-in's timer closes
    // it, and then every dialog still up is answered Yes or Save, or
    // accepted. The dialog must have come up inside a hold over that window
    // and ended with it; the document lives until the button's command
    // returned and goes then.
    QStringList runClosingRow(const Command& c, WalkFeedback& feedback, QPointer<QWidget> documentWindow,
                              bool& asked, Press pressWay, Close closeWay)
    {
        QStringList failures;
        feedback.clear();
        feedback.questionsInBoxes = true;
        QPointer<QObject> content = contentOf(documentWindow);
        bool clicking = false;
        bool closedInButton = false;
        bool closing = false;
        QPointer<QWidget> buttonsDialog;   // the dialog the close comes under
        // The close's own questions come up inside the poll's handler, which
        // does not run again meanwhile: another timer discards their work.
        QTimer discarding;
        discarding.setInterval(1);
        QObject::connect(&discarding, &QTimer::timeout, [&closing, &buttonsDialog] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!closing || !box || box == buttonsDialog.data())
                return;
            QAbstractButton* discard = box->button(QMessageBox::Discard);
            if (!discard)
                discard = box->button(QMessageBox::No);
            if (discard)
                discard->click();
            else
                box->reject();
        });
        QTimer poll;
        // The question answered after its window went.
        answerEachModal(poll, [&](QWidget*, const QPointer<QWidget>& dialog, const QString& name) {
            if (clicking && !closedInButton && documentWindow) {
                asked = true;
                closedInButton = true;
                // The window the button works on: the one its hold is over
                // (a 3D window's, or the document's of a window bound to it).
                QWidget* held = innermostHeldWindow();
                if (!held || !window->workspaceZN()->childWindows().contains(held)) {
                    failures << QStringLiteral("%1 came up outside a hold over its document").arg(name);
                    held = documentWindow;
                }
                content = contentOf(held);
                closing = true;
                buttonsDialog = dialog;
                discarding.start();
                closeBy(closeWay, held);
                discarding.stop();
                closing = false;
                if (held && window->workspaceZN()->childWindows().contains(held))
                    failures << QStringLiteral("the document's window stayed after %1").arg(QLatin1String(closeName(closeWay)));
                if (dialog && dialog->isVisible())
                    failures << QStringLiteral("%1 stayed up after its document's window closed").arg(name);
                if (content.isNull())
                    failures << QStringLiteral("the document went while the button's command ran");
            }
        });
        poll.start();
        m_inRow = true;
        const bool ran = runDialogButton(c, [&] { clicking = true; }, pressWay);
        clicking = false;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (ran && closedInButton && !content.isNull())
            failures << QStringLiteral("the document outlived its button's command");
        if (ran)
            settle();
        poll.stop();
        m_inRow = false;
        feedback.questionsInBoxes = false;
        QApplication::processEvents();
        return failures;
    }

    // Every window's button the walk found, once more over a fresh document
    // with all its work unsaved: its document's window closed under the
    // question it asks (or the dialog it opens), then the question answered.
    // The program goes on, and Quit still asks about the work of a document
    // opened afterwards.
    void walkClosingUnderButtons(DocumentKind kind, WalkFeedback& feedback, const std::vector<Command>& buttons)
    {
        int rows = 0;
        int asking = 0;
        std::set<QString> windows;
        for (const Command& c : buttons) {
            if (c.where != QLatin1String("dialog"))
                continue;
            SCOPED_TRACE("closed under: " + c.label().toStdString());
            const QPointer<QWidget> entered = enterWithUnsavedWork(kind);
            ASSERT_TRUE(entered) << "the document did not open again";
            if (CerebrixZnDoc* doc = documentOf(entered); doc && kind == DocumentKind::Fmr)
                doc->protocolFileName = offeredFolder() + QStringLiteral("/other.prt");   // linked, then edited
            bool asked = false;
            // Each way of pressing and each way of closing, in turn over the rows.
            const Press pressWay = Press(rows % 4);
            const Close closeWay = Close(rows % 3);
            SCOPED_TRACE(std::string("pressed by ") + pressName(pressWay) + ", closed by " + closeName(closeWay));
            const QStringList failures = runClosingRow(c, feedback, entered, asked, pressWay, closeWay);
            for (const QString& f : failures)
                ADD_FAILURE() << f.toStdString();
            ASSERT_TRUE(window) << "the program went";
            ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog stayed up";
            ++rows;
            asking += asked ? 1 : 0;
            windows.insert(asked ? c.key + QLatin1Char('*') : c.key.section(QLatin1Char('.'), 0, 0));
        }
        // Quit asks about the work of a document opened afterwards, and the program ends.
        const QPointer<QWidget> entered = enterWithUnsavedWork(kind);
        ASSERT_TRUE(entered);
        CerebrixZnDoc* doc = documentOf(entered);
        const QString name = doc ? doc->DocumentName : QString();
        feedback.clear();
        feedback.defaultSaveChoice = SaveChoice::Discard;
        window->slotFileQuit();
        QElapsedTimer quitting;
        quitting.start();
        while (window && !quitting.hasExpired(10000)) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(window.isNull()) << "the main window stayed after Quit";
        EXPECT_TRUE(closingCX) << "Quit did not end the program as a normal close (status 1)";
        EXPECT_TRUE(std::any_of(feedback.messages.begin(), feedback.messages.end(),
                                [&name](const RecordingFeedback::Message& m) {
                                    return m.kind == MessageKind::SaveDiscardCancel && m.text.contains(name);
                                }))
            << "Quit did not ask about " << name.toStdString();
        if (!window)
            newMainWindow();   // for the suite's own end
        std::cout << documentKindName(kind) << ": " << rows << " window buttons with their document closed under "
                  << "them, " << asking << " with a dialog up then (marked *), of:";
        for (const QString& w : windows)
            std::cout << ' ' << w.toStdString();
        std::cout << '\n';
    }

    // ---- the walk -------------------------------------------------------

    // `shard` of `shards`: the commands are walked in every shard (they find
    // the windows), the buttons of their windows split between the shards.
    void walk(DocumentKind kind, int shard = 0, int shards = 1)
    {
        WalkFeedback feedback;
        feedback.saveFolder = dir.filePath(QStringLiteral("saved"));
        RecordedBrowser browser;
        prepareFiles();
        writeFiles(kind, 0);
        if (HasFatalFailure())
            return;
        QTimer stray;
        failStrayDialogs(stray, m_inRow);
        QPointer<QWidget> entered = enterWithUnsavedWork(kind);
        ASSERT_TRUE(entered);
        QDirIterator prepared(offeredFolder(), QDir::Files);
        while (prepared.hasNext()) {
            const QFileInfo f(prepared.next());
            feedback.files[f.suffix().toLower()] = f.filePath();
        }
        QDirIterator other(folderOf(1), QDir::Files);
        while (other.hasNext()) {
            const QFileInfo f(other.next());
            feedback.files.emplace(f.suffix().toLower(), f.filePath());
        }
        {   // every store the kind has holds unsaved work, and Quit asks about each
            const Stores made = stores();
            for (const char* prefix : expectedStores(kind))
                EXPECT_TRUE(std::any_of(made.begin(), made.end(),
                                        [prefix](const auto& e) {
                                            return e.second.label.startsWith(QLatin1String(prefix)) && e.second.unsaved;
                                        }))
                    << "no unsaved " << prefix;
        }
        // CXZN_WALK_ROW=<part of a command's key> runs only its rows.
        const std::vector<Command> commands = listedCommands(kind, "CXZN_WALK_ROW");
        const QString only = qEnvironmentVariable("CXZN_WALK_ROW");
        if (::testing::Test::HasFailure())
            return;
        bool fresh = true;
        std::vector<std::pair<Command, QStringList>> asking;
        int ran = 0;
        const auto ensureFresh = [&](const Command& c) {
            if (!fresh || !entered) {
                entered = enterWithUnsavedWork(kind);
                if (!entered)
                    return false;
            } else {
                activate(entered);
            }
            if (c.where == QLatin1String("volume tools") && !volumeTools()) {
                window->slotVolumeTools();
                QApplication::processEvents();
            }
            return true;
        };
        // The commands, then the buttons of the windows they opened.
        std::vector<Command> buttons;
        QStringList askedYesNo;
        const auto walkRow = [&](const Command& c) {
            SCOPED_TRACE(c.label().toStdString());
            ASSERT_TRUE(ensureFresh(c)) << "the document did not open again";
            const Stores before = stores();
            const QList<QWidget*> windowsBefore = window->workspaceZN()->childWindows();
            if (m_closeUnderButtons)   // a window that came up with the document is found by its command too
                for (QWidget* w : newWindows({}, true))
                    w->hide();
            const std::set<QWidget*> shownBefore = shownWindows();
            const Outcome o = runRow(c, feedback, SaveChoice::Cancel);
            if (c.where != QLatin1String("dialog") && c.where != QLatin1String("modal"))
                addButtonRows(c, shownBefore, buttons);
            ran += o.ran ? 1 : 0;
            // Finding the windows for the closing rows, the commands (File's
            // too, which the walk itself does not list) are not this run's rows.
            for (const QString& f : m_closeUnderButtons ? QStringList() : o.failures)
                ADD_FAILURE() << f.toStdString() << " [asked: " << o.asked.join(QStringLiteral("; ")).toStdString()
                              << "]";
            ASSERT_TRUE(window) << "the program went";
            ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog stayed up";
            if (!o.asked.isEmpty())
                asking.push_back({c, o.asked});
            if (o.askedYesNo && !o.changed.isEmpty())
                askedYesNo << c.key;
            // The next row starts from here while every store holds unsaved
            // work still (one edited in place does) and no window came or went.
            const Stores now = stores();
            fresh = o.failures.isEmpty() && window->workspaceZN()->childWindows() == windowsBefore &&
                    std::all_of(before.begin(), before.end(), [&now](const auto& e) {
                        const auto it = now.find(e.first);
                        return !e.second.unsaved || (it != now.end() && it->second.unsaved);
                    });
        };
        for (const Command& c : commands) {
            walkRow(c);
            if (HasFatalFailure())
                return;
        }
        m_collecting = false;
        buttons.insert(buttons.end(), m_modalRows.begin(), m_modalRows.end());
        const std::size_t allButtons = buttons.size();
        for (std::size_t i = buttons.size(); i-- > 0;)
            if (int(i % std::size_t(shards)) != shard)
                buttons.erase(buttons.begin() + std::ptrdiff_t(i));
        if (!only.isEmpty())
            std::erase_if(buttons, [&](const Command& c) {
                return !c.key.contains(only) && !m_openers[c.key].key.contains(only);
            });
        if (m_closeUnderButtons) {   // the commands found the windows: their buttons are closeUnder's rows
            walkClosingUnderButtons(kind, feedback, buttons);
            closeAllWindows();
            return;
        }
        for (const Command& c : buttons) {
            walkRow(c);
            if (HasFatalFailure())
                return;
        }
        // The rows that asked, answered Discard: what they did not replace stays unsaved and asked about.
        int wentOn = 0;
        for (const auto& [c, asked] : asking) {
            SCOPED_TRACE("Discard: " + c.label().toStdString());
            ASSERT_TRUE(ensureFresh(c)) << "the document did not open again";
            const Outcome o = runRow(c, feedback, SaveChoice::Discard);
            for (const QString& f : o.failures)
                ADD_FAILURE() << f.toStdString() << " [asked: " << o.asked.join(QStringLiteral("; ")).toStdString()
                              << "]";
            ASSERT_TRUE(window) << "the program went";
            ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog stayed up";
            wentOn += o.changed.isEmpty() ? 0 : 1;
            fresh = false;
        }
        std::cout << documentKindName(kind) << ": " << commands.size() << " commands, " << buttons.size() << " of "
                  << allButtons << " buttons of the windows they open, " << ran << " ran, "
                  << asking.size() << " asked (";
        for (const auto& [c, asked] : asking)
            std::cout << ' ' << c.key.toStdString();
        std::cout << " ), " << wentOn << " went on after Discard; went on after a yes/no question to save first: "
                  << askedYesNo.join(QLatin1Char(' ')).toStdString() << "; windows walked:";
        std::set<QString> windows;
        for (const Command& c : buttons)
            windows.insert(c.key.section(QLatin1Char('.'), 0, 0));
        for (const QString& w : windows)
            std::cout << ' ' << w.toStdString();
        std::cout << "; choosers with no prepared file:";
        for (const QString& f : feedback.unanswered)
            std::cout << " [" << f.toStdString() << ']';
        std::cout << '\n';
        closeAllWindows();
    }

    // The buttons of every window the commands open over `kind`, each
    // clicked with its document's window closed under the dialog it brings
    // up (walkClosingUnderButtons); the commands are walked to find them.
    void closeUnder(DocumentKind kind, int shard = 0, int shards = 1)
    {
        m_closeUnderButtons = true;
        m_menuBarEntries = true;
        walk(kind, shard, shards);
    }

    std::map<QString, Command> m_openers;   // a window's button -> the command that opens the window
    std::vector<Command> m_modalRows;       // the buttons of the modal dialogs the commands bring up
    bool m_collecting = true;
    int m_clicks = 0;
    bool m_closeUnderButtons = false;   // the buttons are closeUnder's rows
};
