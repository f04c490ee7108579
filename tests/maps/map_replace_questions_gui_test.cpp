// Every command that replaces or drops a document's volume maps, its
// native-resolution maps or its slice maps over maps no file holds asks what closing the
// document asks: Cancel keeps the maps (and whatever else the command would
// have changed) and the close still asks about them; Discard lets the command
// go on. Maps that are only a view made again from what the document keeps go
// unasked: the view of the shown native-resolution maps, and a contrast of a
// kept model replaced by another contrast of the same model. Neither marks
// other maps as saved.
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "diffusion/tensor_volume.h"
#include "foundation/recording_feedback.h"
#include "maps/dialogs/native_resolution_volume_maps_dlg.h"
#include "maps/dialogs/volume_maps_dlg.h"
#include "maps/map_store_ops.h"
#include "maps/map_type.h"
#include "multivariate/searchlight_maps.h"
#include "spatial/dialogs/vmr_properties_dlg.h"
#include "tests/anatomy/thickness/sphere_phantom.h"
#include "tests/support/source_scan.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int kDim = 24;
const char* const kVolumeQuestion = "The volume maps of \"brain.vmr\"";
const char* const kNativeQuestion = "The native-resolution maps of \"brain.vmr\"";

// A document of the anatomical kind with a small volume.
void makeVolume(CerebrixZnDoc& d)
{
    d.TypeExtension = ".vmr";
    d.DocumentName = QStringLiteral("brain.vmr");
    d.ResolutionX = d.ResolutionY = d.DimZ = kDim;
    d.VoxelSizeX = 1.0f;
    d.VMRData.assign(size_t(kDim) * kDim * kDim, 0);
    for (size_t i = 0; i < d.VMRData.size(); ++i)
        d.VMRData[i] = static_cast<unsigned char>((i * 37) % 200);
}

// Two volume maps made in the session.
void unsavedVolumeMaps(CerebrixZnDoc& d)
{
    d.vmpXStart = d.vmpYStart = d.vmpZStart = 0;
    d.vmpXEnd = d.vmpYEnd = d.vmpZEnd = kDim - 1;
    d.vmpResolution = 1;
    d.vmpNrOfMaps = 2;
    ASSERT_TRUE(d.allocateVMPMemory1(2));
    d.allocateVMPMemory2(2);
    d.VMPs[0].vmpData[5] = 7.5f;
    d.VMPs[1].vmpData[9] = -3.0f;
    d.VMPs[0].vmpMapName = QStringLiteral("made");
}

// Two native-resolution maps made in the session, over a grid of 12^3 cells.
void unsavedNativeMaps(CerebrixZnDoc& d)
{
    d.cmpResolution = 2;
    d.cmpXStart = d.cmpYStart = d.cmpZStart = 0;
    d.cmpXEnd = d.cmpYEnd = d.cmpZEnd = kDim;
    ASSERT_TRUE(d.allocateCMPsMemory1(2, 0, 0));
    d.allocateCMPsMemory2();
    d.CMPs[0].cmpData[3] = 4.5f;
    d.CMPs[1].cmpData[8] = 6.0f;
    d.CMPs[0].cmpMapName = QStringLiteral("first");
    d.CMPs[1].cmpMapName = QStringLiteral("second");
}

// A diffusion project of 4 slices of 4 x 4 and two slice maps made in the session.
void makeDiffusionProject(CerebrixZnDoc& d)
{
    d.TypeExtension = ".dmr";
    d.DocumentName = QStringLiteral("brain.dmr");
    d.ResolutionX = d.ResolutionY = d.NrOfSlices = 4;
}

void unsavedSliceMaps(CerebrixZnDoc& d)
{
    d.sliceMaps.assign(size_t(d.NrOfSlices), std::vector<float>(size_t(d.ResolutionX) * d.ResolutionY, 0.5f));
    d.sliceMaps[1][3] = 9.0f;
    d.nrOfSliceMaps = d.NrOfSlices;
}

bool closeAsks(CerebrixZnDoc& d, const QString& question)
{
    std::vector<ModifiedItem> items;
    addUnsavedDocumentResults(&d, QStringLiteral("quitting Cerebrix ZN"), items);
    for (const ModifiedItem& item : items)
        if (item.question.startsWith(question))
            return true;
    return false;
}

std::vector<QString> questionsAsked(const RecordingFeedback& rec)
{
    std::vector<QString> asked;
    for (const auto& m : rec.messages)
        if (m.kind == MessageKind::SaveDiscardCancel)
            asked.push_back(m.text);
    return asked;
}

std::shared_ptr<TensorVolume> smallTensors()
{
    auto tv = std::make_shared<TensorVolume>(4, 4, 4, 2.0, 2.0, 2.0, 0.0, 0.0, 0.0, 2.0, 2.0, 2.0);
    for (DiagonalizedTensor& t : tv->data) {
        t.eigenvalue[0] = 3.0f, t.eigenvalue[1] = 2.0f, t.eigenvalue[2] = 1.0f;
        t.eigenvector[0][0] = t.eigenvector[1][1] = t.eigenvector[2][2] = 1.0f;
    }
    return tv;
}

enum class Store { Volume, Native, Slice };

}  // namespace

TEST(MapReplaceQuestions, EachCommandAsksCancelKeepsTheMapsAndTheCloseStillAsks)
{
    using Step = std::function<void(CerebrixZnDoc&)>;
    const Step volume = [](CerebrixZnDoc& d) { makeVolume(d); };
    const struct {
        const char* name;
        Store store;
        Step make;      // the document before the maps
        Step command;
    } rows[] = {
        {"3D volume tools: gradient edges", Store::Volume, volume,
         [](CerebrixZnDoc& d) { d.applyCannyFilterVMR(1, true, 1, kDim - 2, 1, kDim - 2, 1, kDim - 2, 1, nullptr); }},
        {"a map resampled onto the anatomical grid", Store::Volume, volume,
         [](CerebrixZnDoc& d) {
             d.VTCXStart = d.VTCYStart = d.VTCZStart = 0;
             d.VTCXEnd = d.VTCYEnd = d.VTCZEnd = kDim;
             d.VTCResolution = 3;
             const std::vector<float> values(8 * 8 * 8, 2.0f);
             d.upmixFuncResMapToVMP(values.data(), true, false, QStringLiteral("resampled"), kMapTypeT, 1, false);
         }},
        {"native-resolution maps shown over computed volume maps", Store::Volume,
         [](CerebrixZnDoc& d) {
             makeVolume(d);
             unsavedNativeMaps(d);
             d.cmpSavedStamp = volumeMapsStamp(static_cast<const MapStoreNR&>(d));
         },
         [](CerebrixZnDoc& d) {
             d.cmpShownMaps = {1};
             d.cmpNrOfShownMaps = 1;
             d.showSelectedComponents(true);
         }},
        {"Volume Maps: Delete All", Store::Volume, volume,
         [](CerebrixZnDoc& d) {
             VolumeMapsDlg dlg;
             dlg.doc = &d;
             dlg.slotVMPDeleteAll();
         }},
        {"VMR properties: new dimensions over volume maps", Store::Volume, volume,
         [](CerebrixZnDoc& d) {
             VMRPropertiesDlg dlg;
             dlg.setDocument(&d);
             dlg.makeNewDimensions(kDim + 4, kDim + 4, kDim + 4);
         }},
        {"VMR properties: new dimensions over native-resolution maps", Store::Native, volume,
         [](CerebrixZnDoc& d) {
             VMRPropertiesDlg dlg;
             dlg.setDocument(&d);
             dlg.makeNewDimensions(kDim + 4, kDim + 4, kDim + 4);
         }},
        {"Native-resolution maps: Delete All", Store::Native, volume,
         [](CerebrixZnDoc& d) {
             NativeResolutionVolumeMapsDlg dlg;
             dlg.doc = &d;
             dlg.deleteAllCMPs();
         }},
        {"diffusion: fractional anisotropy map", Store::Native,
         [](CerebrixZnDoc& d) {
             makeVolume(d);
             d.tensorVolume = smallTensors();
         },
         [](CerebrixZnDoc& d) { d.computeFractionalAnisotropyMap(); }},
        {"diffusion: mean diffusivity map", Store::Native,
         [](CerebrixZnDoc& d) {
             makeVolume(d);
             d.tensorVolume = smallTensors();
         },
         [](CerebrixZnDoc& d) { d.computeMeanDiffusivityMap(); }},
        {"cortical thickness by the Laplace approach", Store::Native,
         [](CerebrixZnDoc& d) {
             makeVolume(d);
             setAnatomicalVolume(d, twoSpherePhantom(kDim, 4.0, 8.0));
         },
         [](CerebrixZnDoc& d) { (void)d.createCortexThicknessVMPUsingLaplaceApproach(false); }},
        {"diffusion project: fractional anisotropy slice maps", Store::Slice,
         [](CerebrixZnDoc& d) {
             makeDiffusionProject(d);
             d.tensorVolume = smallTensors();
         },
         [](CerebrixZnDoc& d) { d.computeFractionalAnisotropyMap(); }},
        {"diffusion project: mean diffusivity slice maps", Store::Slice,
         [](CerebrixZnDoc& d) {
             makeDiffusionProject(d);
             d.tensorVolume = smallTensors();
         },
         [](CerebrixZnDoc& d) { d.computeMeanDiffusivityMap(); }},
        {"pattern analysis: searchlight of a functional project's slice maps", Store::Slice,
         [](CerebrixZnDoc& d) {
             makeDiffusionProject(d);
             d.TypeExtension = ".fmr";
             d.DocumentName = QStringLiteral("run.fmr");
         },
         [](CerebrixZnDoc& d) { (void)simpleMultivariateSearchlightFMR(d, 2.0f); }},
    };
    for (const auto& row : rows) {
        for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
            SCOPED_TRACE(std::string(row.name) + (answer == SaveChoice::Cancel ? ", Cancel" : ", Discard"));
            RecordingFeedback rec;
            CerebrixZnDoc d;
            row.make(d);
            const bool native = row.store == Store::Native;
            const bool slice = row.store == Store::Slice;
            if (native)
                unsavedNativeMaps(d);
            else if (slice)
                unsavedSliceMaps(d);
            else
                unsavedVolumeMaps(d);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            const QString question = native  ? QString::fromLatin1(kNativeQuestion)
                                     : slice ? QStringLiteral("The maps of \"%1\"").arg(d.DocumentName)
                                             : QString::fromLatin1(kVolumeQuestion);
            ASSERT_TRUE(closeAsks(d, question)) << "the maps were not made unsaved";
            const std::vector<VolumeMapAR> volumeMaps = d.VMPs;
            const std::vector<VolumeMapNR> nativeMaps = d.CMPs;
            const std::vector<std::vector<float>> sliceMaps = d.sliceMaps;
            const std::vector<unsigned char> anatomy = d.VMRData;
            const int dimX = d.ResolutionX;
            rec.clear();
            rec.defaultSaveChoice = answer;
            row.command(d);
            const std::vector<QString> asked = questionsAsked(rec);
            ASSERT_EQ(asked.size(), 1u) << "asked once";
            EXPECT_TRUE(asked[0].startsWith(question)) << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains("replacing them")) << asked[0].toStdString();
            const bool kept = slice    ? d.sliceMaps == sliceMaps && d.nrOfSliceMaps == d.NrOfSlices
                              : native ? d.cmpNrOfMaps == 2 && d.CMPs.size() == 2 &&
                                           d.CMPs[0].cmpData == nativeMaps[0].cmpData &&
                                           d.CMPs[1].cmpMapName == nativeMaps[1].cmpMapName
                                     : d.vmpNrOfMaps == 2 && d.VMPs.size() == 2 &&
                                           d.VMPs[0].vmpData == volumeMaps[0].vmpData &&
                                           d.VMPs[1].vmpData == volumeMaps[1].vmpData;
            if (answer == SaveChoice::Cancel) {
                EXPECT_TRUE(kept) << "Cancel did not keep the maps";
                EXPECT_EQ(d.VMRData, anatomy) << "Cancel changed the volume";
                EXPECT_EQ(d.ResolutionX, dimX);
                EXPECT_TRUE(closeAsks(d, question)) << "the close no longer asks about the kept maps";
                for (const auto& m : rec.messages)
                    EXPECT_EQ(m.kind, MessageKind::SaveDiscardCancel) << "a cancelled command went on to say: "
                                                                      << m.text.toStdString();
            } else {
                EXPECT_FALSE(kept) << "Discard did not let the command go on";
            }
        }
    }
}

TEST(MapReplaceQuestions, AViewOfTheNativeMapsGoesUnaskedAndMarksNothingSaved)
{
    RecordingFeedback rec;
    CerebrixZnDoc d;
    makeVolume(d);
    unsavedNativeMaps(d);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const auto show = [&d](int map) {
        d.cmpShownMaps = {map};
        d.cmpNrOfShownMaps = 1;
        d.showSelectedComponents(true);
    };
    show(0);
    ASSERT_EQ(d.vmpNrOfMaps, 1);
    EXPECT_EQ(d.VMPs[0].vmpMapName, QStringLiteral("first"));
    show(1);   // the view of map 1 replaces the view of map 0
    EXPECT_TRUE(questionsAsked(rec).empty()) << questionsAsked(rec).front().toStdString();
    ASSERT_EQ(d.vmpNrOfMaps, 1);
    EXPECT_EQ(d.VMPs[0].vmpMapName, QStringLiteral("second"));
    // Edges computed over the view lose nothing either.
    d.applyCannyFilterVMR(1, true, 1, kDim - 2, 1, kDim - 2, 1, kDim - 2, 1, nullptr);
    EXPECT_TRUE(questionsAsked(rec).empty());
    EXPECT_EQ(d.vmpNrOfMaps, 3);
    // The native maps are still unsaved: the close asks about them.
    EXPECT_TRUE(hasUnsavedDocumentMaps(d, DocumentMaps::NativeResolution));
    EXPECT_TRUE(closeAsks(d, kNativeQuestion));
    // The edges are work of their own: the next view asks, and Cancel keeps them.
    rec.defaultSaveChoice = SaveChoice::Cancel;
    const std::vector<float> edges = d.VMPs[0].vmpData;
    show(0);
    ASSERT_EQ(questionsAsked(rec).size(), 1u);
    EXPECT_TRUE(questionsAsked(rec)[0].startsWith(QLatin1String(kVolumeQuestion)));
    ASSERT_EQ(d.vmpNrOfMaps, 3);
    EXPECT_EQ(d.VMPs[0].vmpData, edges);
    // A view the user edited is work too.
    rec.clear();
    rec.defaultSaveChoice = SaveChoice::Discard;
    show(1);
    ASSERT_EQ(d.vmpNrOfMaps, 1);
    d.VMPs[0].vmpData[2] = 99.0f;
    rec.clear();
    rec.defaultSaveChoice = SaveChoice::Cancel;
    show(0);
    ASSERT_EQ(questionsAsked(rec).size(), 1u);
    EXPECT_EQ(d.VMPs[0].vmpData[2], 99.0f);
}

TEST(MapReplaceQuestions, AContrastOfTheSameKeptModelReplacesItsMapsUnasked)
{
    RecordingFeedback rec;
    rec.defaultSaveChoice = SaveChoice::Cancel;
    CerebrixZnDoc d;
    makeVolume(d);
    // One contrast of model 11, as its overlay makes it.
    const auto contrast = [&d](std::size_t model, float value) {
        ModelContrastMaps made(d, model, true);
        if (!d.freeCMPsMemory())
            return false;
        d.cmpResolution = 2;
        d.cmpXStart = d.cmpYStart = d.cmpZStart = 0;
        d.cmpXEnd = d.cmpYEnd = d.cmpZEnd = kDim;
        if (!d.allocateCMPsMemory1(1, 0, 0))
            return false;
        d.allocateCMPsMemory2();
        d.CMPs[0].cmpData[0] = value;
        made.made();
        return true;
    };
    ASSERT_TRUE(contrast(11, 1.0f));
    ASSERT_TRUE(hasUnsavedDocumentMaps(d, DocumentMaps::NativeResolution));
    EXPECT_TRUE(contrast(11, 2.0f));   // another contrast of the same model
    EXPECT_TRUE(questionsAsked(rec).empty());
    EXPECT_EQ(d.CMPs[0].cmpData[0], 2.0f);
    EXPECT_TRUE(closeAsks(d, kNativeQuestion)) << "the contrast maps count as saved";
    // Another model's contrast, or one over edited maps, asks; Cancel keeps them.
    EXPECT_FALSE(contrast(12, 3.0f));
    EXPECT_EQ(questionsAsked(rec).size(), 1u);
    EXPECT_EQ(d.CMPs[0].cmpData[0], 2.0f);
    d.CMPs[0].cmpData[1] = 5.0f;
    rec.clear();
    EXPECT_FALSE(contrast(11, 4.0f));
    EXPECT_EQ(questionsAsked(rec).size(), 1u);
    EXPECT_EQ(d.CMPs[0].cmpData[1], 5.0f);
}

// The raw fill and drop of a document's stores do not compile on a document
// (maps/map_store_ops.h), so code reaches them as bare stores only: a view of
// the document as its store, which only the asking methods and the loaders
// that asked take. A new place that takes one fails here.
TEST(MapReplaceQuestions, OnlyTheAskingPlacesTakeADocumentAsItsBareStore)
{
    const QStringList asking{
        QStringLiteral("maps/document_map_memory.cpp"),   // the free and fill methods
        QStringLiteral("maps/document_vmp.cpp"),          // the native loader, after its question
        QStringLiteral("glm/document_glm_file.cpp"),      // the old component file, reached from it
        QStringLiteral("maps/dialogs/native_resolution_volume_maps_dlg.cpp"),   // probability map, asked
        QStringLiteral("roi/voi_maps.cpp"),               // VOI probability map, asked
    };
    const QRegularExpression bare(QStringLiteral(
        R"(static_cast<\s*MapStore(AR|NR)\s*&\s*>|MapStore(AR|NR)\s*&\s*\w+\s*=\s*\*?(doc|this|d|m_doc)\b)"));
    int scanned = 0;
    QStringList takers = programSourcesMatching(bare, scanned);
    takers.removeIf([&asking](const QString& file) { return asking.contains(file); });
    EXPECT_GT(scanned, 500);
    EXPECT_TRUE(takers.isEmpty()) << takers.join(QStringLiteral(", ")).toStdString();
}
