// The "VOI Fiber Tracking" dialog offscreen by object name (lists, pairing
// modes, the inclusion switch, loading cancelled, loading over a VOI no file
// holds), the run of an accepted
// dialog through a recording tracker (group settings, masks), and real
// tracking from two and three VOIs on a synthetic tensor phantom.
#include "diffusion/dialogs/fiber_tracking_dlg.h"
#include "diffusion/dialogs/voi_fiber_tracking_dlg.h"
#include "diffusion/tensor_volume.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/recording_feedback.h"
#include "roi/voi_list.h"
#include "surface/view/cxzn_opengl_view.h"
#include "ui_voi_fiber_tracking_dlg.h"
#include "views/slice/slice_view_globals.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

namespace {

using Block = std::array<int, 6>;   // x0, x1, y0, y1, z0, z1 inclusive

void addVoi(VoiList& l, const QString& name, const Block& b, ColorRGB color)
{
    const int i = l.nrOfVOIs++;
    l.voiNames << name;
    l.voiFirstVoxel.push_back(std::int32_t(l.voiVoxels.size() / 3));
    int n = 0;
    for (int z = b[4]; z <= b[5]; ++z)
        for (int y = b[2]; y <= b[3]; ++y)
            for (int x = b[0]; x <= b[1]; ++x, ++n)
                l.voiVoxels.insert(l.voiVoxels.end(), {x, y, z});
    l.voiNrOfVoxels.push_back(n);
    l.overlayColorsR[size_t(i)] = color.r;
    l.overlayColorsG[size_t(i)] = color.g;
    l.overlayColorsB[size_t(i)] = color.b;
}

// A 30^3 document whose tensors all point along x (FA high), linked to a view.
struct Phantom
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    CXZNOpenGLView view;
    VoiList vois;

    Phantom()
    {
        auto tv = std::make_shared<TensorVolume>(30, 30, 30, 1, 1, 1, 0, 0, 0, 0, 0, 0);
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 30; ++y)
                for (int z = 0; z < 30; ++z) {
                    DiagonalizedTensor& t = tv->record(x, y, z);
                    t.eigenvector[0][0] = 1, t.eigenvector[0][1] = 0, t.eigenvector[0][2] = 0;
                    t.eigenvalue[0] = 1.0f, t.eigenvalue[1] = t.eigenvalue[2] = 0.2f;
                }
        EXPECT_TRUE(tv->computeFAMap());
        doc.tensorVolume = tv;
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 30;
        view.setAssociatedDoc(&doc, nullptr);
        doc.Has3DView = true;
        doc.Linked3DView = &view;
        g_SliceViewHooks.voiList = [this]() -> const VoiList* { return &vois; };
    }
    ~Phantom()
    {
        g_SliceViewHooks.voiList = nullptr;
        fiberTracker() = nullptr;
        view.setAssociatedDoc(nullptr, nullptr);
        doc.Linked3DView = nullptr;
        doc.Has3DView = false;
    }
    FiberStore& store() { return view.fibers(); }
};

struct Call
{
    int seed;
    QString group;
    ColorRGB color;
    bool newGroup;
    int maskOnes;
    std::array<int, 3> dims;
};

}  // namespace

TEST(VOIFiberTrackingDialog, ListsModesAndTheInclusionSwitch)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    VoiList l;
    addVoi(l, QStringLiteral("A"), {1, 1, 1, 1, 1, 1}, {200, 100, 0});
    addVoi(l, QStringLiteral("B"), {2, 2, 2, 2, 2, 2}, {100, 200, 50});
    VOIFiberTrackingDlg dlg;
    dlg.setVoiList(&l);
    dlg.prepareDlg();
    Ui::VOIFiberTrackingDlg& u = dlg.form();
    EXPECT_EQ(u.FromVOIsLsWdg->count(), 0) << "nothing without a document";
    dlg.setDocument(&doc);
    dlg.prepareDlg();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("VOI Fiber Tracking"));
    ASSERT_EQ(u.FromVOIsLsWdg->count(), 2);
    EXPECT_EQ(u.FromVOIsLsWdg->item(1)->text(), QStringLiteral("B"));
    EXPECT_EQ(u.FromVOIsLsWdg->item(1)->data(Qt::UserRole).toInt(), 1);
    EXPECT_EQ(u.FromVOIsLsWdg->item(0)->icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(200, 100, 0));
    EXPECT_FALSE(u.ToVOIsLsWdg->isEnabled());
    EXPECT_TRUE(u.UseAllVOIsOp->isChecked());
    EXPECT_EQ(u.FromVOIsLsWdg->selectionMode(), QAbstractItemView::ExtendedSelection);

    // Two VOIs: the pairs appear, the inclusion mode stays.
    u.TrackFromVOIsToVOIsOp->click();
    ASSERT_EQ(u.ToVOIsLsWdg->count(), 2);
    EXPECT_EQ(u.ToVOIsLsWdg->item(1)->text(), QStringLiteral("B - A"));
    EXPECT_EQ(u.ToVOIsLsWdg->item(0)->icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(255, 255, 50));
    EXPECT_TRUE(u.ToVOIsLsWdg->isEnabled());
    EXPECT_FALSE(u.FromVOIsLsWdg->isEnabled());
    EXPECT_TRUE(u.UseAllVOIsOp->isChecked());
    EXPECT_EQ(dlg.trackingMode(), VoiTrackingMode::Pairs);
    EXPECT_FALSE(dlg.selectedPairs().has_value());

    // Three VOIs: unordered pairs, and the switch to the selected ones.
    addVoi(l, QStringLiteral("C"), {3, 3, 3, 3, 3, 3}, {1, 2, 3});
    dlg.prepareDlg();
    u.TrackFromVOIsToVOIsAndBackOp->click();
    ASSERT_EQ(u.ToVOIsLsWdg->count(), 3);
    EXPECT_EQ(u.ToVOIsLsWdg->item(2)->text(), QStringLiteral("B - C"));
    EXPECT_TRUE(u.UseSelectedVOIsOp->isChecked());
    u.ToVOIsLsWdg->item(1)->setSelected(true);
    EXPECT_EQ(dlg.selectedPairs(), (std::vector<bool>{false, true, false}));
    u.FromVOIsLsWdg->item(2)->setSelected(true);
    EXPECT_EQ(dlg.seedVOIs(), std::vector<int>{2});
    u.UseAllVOIsOp->setChecked(true);
    EXPECT_EQ(dlg.seedVOIs(), (std::vector<int>{0, 1, 2}));

    // Back to seeding: the pair list empties and is disabled.
    u.TrackFromVOIsOp->click();
    EXPECT_EQ(u.ToVOIsLsWdg->count(), 0);
    EXPECT_FALSE(u.ToVOIsLsWdg->isEnabled());
    EXPECT_TRUE(u.FromVOIsLsWdg->isEnabled());

    // Loading cancelled changes nothing; one VOI leaves the pairing lists as they are.
    rec.fileAnswers.push_back(QString());
    u.LoadVOIsBtn->click();
    EXPECT_EQ(u.FromVOIsLsWdg->count(), 3);

    // A file over VOIs no file holds: the close's question first; Cancel
    // keeps them, still marked, Discard loads the file's one VOI.
    QTemporaryDir dir;
    const QString file = dir.filePath("white.voi");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("FileVersion: 3\nCoordsType: TAL\nSubjectVOINamingConvention: <VOI>_<SUBJ>\nNrOfVOIs: 1\n"
                "NameOfVOI: WhiteMatter\nColorOfVOI: 1 2 3\nNrOfVoxels: 2\n4 5 6\n4 5 7\nNrOfVOIVTCs: 0\n");
    }
    l.voiModified = true;   // as a VOI made here and never saved
    for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
        SCOPED_TRACE(answer == SaveChoice::Cancel ? "cancel" : "discard");
        rec.clear();
        rec.fileAnswers.push_back(file);
        rec.saveChoices.push_back(answer);
        u.LoadVOIsBtn->click();
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].kind, MessageKind::SaveDiscardCancel);
        EXPECT_TRUE(rec.messages[0].text.startsWith("The VOI definitions have been modified."))
            << rec.messages[0].text.toStdString();
        if (answer == SaveChoice::Cancel) {
            EXPECT_EQ(l.nrOfVOIs, 3);
            EXPECT_TRUE(l.voiModified);
            EXPECT_EQ(u.FromVOIsLsWdg->count(), 3);
        } else {
            ASSERT_EQ(l.nrOfVOIs, 1);
            EXPECT_EQ(l.voiNames.value(0), QStringLiteral("WhiteMatter"));
            EXPECT_FALSE(l.voiModified);
            EXPECT_EQ(l.voiFileName, file);
            EXPECT_EQ(u.FromVOIsLsWdg->count(), 1);
        }
    }
    VoiList one;
    addVoi(one, QStringLiteral("only"), {1, 1, 1, 1, 1, 1}, {});
    dlg.setVoiList(&one);
    dlg.prepareDlg();
    u.TrackFromVOIsToVOIsOp->click();
    EXPECT_EQ(u.ToVOIsLsWdg->count(), 0);
    EXPECT_FALSE(u.ToVOIsLsWdg->isEnabled());
}

TEST(VOIFiberTrackingDialog, TheRunSetsEachGroupAndHandsTheTargetMask)
{
    Phantom p;
    addVoi(p.vois, QStringLiteral("A"), {5, 5, 15, 15, 15, 15}, {200, 100, 0});
    addVoi(p.vois, QStringLiteral("B"), {25, 25, 14, 16, 14, 16}, {100, 200, 50});
    addVoi(p.vois, QStringLiteral("C"), {25, 25, 5, 5, 5, 40}, {0, 0, 9});   // partly outside z
    std::vector<Call> calls;
    fiberTracker() = [&](CerebrixZnDoc&, const FiberTrackingSettings&, int voi, const unsigned char* mask, int dx,
                         int dy, int dz) {
        const int ones = mask ? std::accumulate(mask, mask + dx * dy * dz, 0) : -1;
        const FiberStore& s = p.store();
        calls.push_back({voi, s.newFiberGroupName, s.newFiberGroupColor, s.newFiberGroupRequested, ones, {dx, dy, dz}});
        p.store().newFiberGroupRequested = false;   // as a stored fibre does
    };
    trackFibersFromVOIs(p.view, p.doc, p.vois, VoiTrackingMode::FromVOIs, {0, 2}, nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].seed, 2);
    EXPECT_EQ(calls[1].group, QStringLiteral("Tracked From VOI: C"));
    EXPECT_EQ(calls[1].color, (ColorRGB{0, 0, 9}));
    EXPECT_TRUE(calls[1].newGroup);
    EXPECT_EQ(calls[1].maskOnes, -1);
    EXPECT_EQ(calls[1].dims, (std::array<int, 3>{-1, -1, -1}));

    calls.clear();
    trackFibersFromVOIs(p.view, p.doc, p.vois, VoiTrackingMode::PairsAndBack, {}, nullptr);
    ASSERT_EQ(calls.size(), 6u);
    // (A, C): mask of C's 25 voxels inside the volume, then back with A's one.
    EXPECT_EQ(calls[2].seed, 0);
    EXPECT_EQ(calls[2].maskOnes, 25);
    EXPECT_EQ(calls[2].dims, (std::array<int, 3>{30, 30, 30}));
    EXPECT_EQ(calls[2].group, QStringLiteral("Seed and intersection VOIs: A, C"));
    EXPECT_EQ(calls[3].seed, 2);
    EXPECT_EQ(calls[3].maskOnes, 1);
    EXPECT_FALSE(calls[3].newGroup) << "the way back joins the group the first call opened";
    EXPECT_EQ(calls[0].color, (ColorRGB{255, 255, 50}));
}

TEST(VOIFiberTrackingDialog, TracksOnAPhantomFromAndBetweenVOIs)
{
    Phantom p;
    // Along x: A is one voxel, B a 3 x 3 block on A's line, C off it.
    addVoi(p.vois, QStringLiteral("A"), {5, 5, 15, 15, 15, 15}, {200, 100, 0});
    addVoi(p.vois, QStringLiteral("B"), {25, 25, 14, 16, 14, 16}, {100, 200, 50});
    addVoi(p.vois, QStringLiteral("C"), {25, 25, 5, 5, 5, 5}, {0, 0, 9});
    FiberStore& s = p.store();
    auto fibresOf = [&s](const QByteArray& name) {
        for (const FiberGroup& g : s.fiberGroups)
            if (g.name == name)
                return g.nrOfFibers();
        return -1;
    };

    // Seeding: one group per VOI of 27 seeds per voxel, all tracked.
    trackFibersFromVOIs(p.view, p.doc, p.vois, VoiTrackingMode::FromVOIs, {0, 1}, nullptr);
    ASSERT_EQ(s.nrOfFiberGroups(), 2);
    EXPECT_EQ(fibresOf("Tracked From VOI: A"), 27);
    EXPECT_EQ(fibresOf("Tracked From VOI: B"), 9 * 27);
    EXPECT_EQ(s.fiberGroups[0].color, (ColorRGB{200, 100, 0}));

    // Pairs: every fibre of A runs through B (seed offsets round into the
    // block); of B's, those whose y and z round to 15 reach A (3 x 3 x 3);
    // nothing reaches C, and a pair without fibres opens no group.
    freeFibers(s);
    trackFibersFromVOIs(p.view, p.doc, p.vois, VoiTrackingMode::Pairs, {}, nullptr);
    ASSERT_EQ(s.nrOfFiberGroups(), 2);
    EXPECT_EQ(fibresOf("Seed VOI: A, Intersection VOI: B"), 27);
    EXPECT_EQ(fibresOf("Seed VOI: B, Intersection VOI: A"), 27);
    EXPECT_EQ(s.fiberGroups[0].color, (ColorRGB{255, 255, 50}));
    for (const Fiber& f : s.fiberGroups[0].fibers) {
        const auto [lo, hi] = std::minmax_element(f.x.begin(), f.x.end());
        EXPECT_LE(*lo, 1.0f);
        EXPECT_GE(*hi, 29.0f) << "straight through the box along x";
    }

    // Two ways: both directions of (A, B) in one group.
    freeFibers(s);
    trackFibersFromVOIs(p.view, p.doc, p.vois, VoiTrackingMode::PairsAndBack, {}, nullptr);
    ASSERT_EQ(s.nrOfFiberGroups(), 1);
    EXPECT_EQ(fibresOf("Seed and intersection VOIs: A, B"), 54);
}
