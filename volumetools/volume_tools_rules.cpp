/*
 * Small decision helpers behind the volume tools window, which work on the values passed in and
 * keep no state between calls, so their order is free. The two coordinate conversions share a
 * TalairachFrame that talairachFrameOf copies from the document; a new one is needed after the
 * voxel size, offset or AC changes. The others work out layouts, positions, boxes, key routes,
 * landmarks and display states for the caller to apply.
 */
#include "volumetools/volume_tools_rules.h"

#include "document/cerebrix_zn_doc.h"

#include <QKeySequence>

#include <algorithm>
#include <cmath>
#include <limits>

// Zero, negative, infinite and NaN sizes count as 1, which keeps the division in
// systemFromTalairach defined.
float usableVoxelSize(float size)
{
    return std::isfinite(size) && size > 0.0f ? size : 1.0f;
}

TalairachFrame talairachFrameOf(const CerebrixZnDoc& doc)
{
    TalairachFrame f;
    f.voxelSize[0] = doc.VoxelSizeX;
    f.voxelSize[1] = doc.VoxelSizeY;
    f.voxelSize[2] = doc.VoxelSizeZ;
    f.offset[0] = doc.OffsetX;
    f.offset[1] = doc.OffsetY;
    f.offset[2] = doc.OffsetZ;
    f.ac[0] = doc.talAC.x;
    f.ac[1] = doc.talAC.y;
    f.ac[2] = doc.talAC.z;
    return f;
}

int talairachFromSystem(const TalairachFrame& f, int axis, float coord)
{
    const float s = usableVoxelSize(f.voxelSize[axis]);
    const float v = s * (static_cast<float>(f.ac[axis]) - (coord + static_cast<float>(f.offset[axis])));
    return roundHalfUp(static_cast<double>(v));
}

// Inverse of talairachFromSystem up to rounding. With voxel size 0.5, AC 128 and offset 0,
// coordinate 100 gives 14 and comes back as 100, but 101 gives 13.5, rounds to 14 and also comes
// back as 100.
int systemFromTalairach(const TalairachFrame& f, int axis, int tal)
{
    const double s = usableVoxelSize(f.voxelSize[axis]);
    return roundHalfUp(static_cast<double>(f.ac[axis]) - tal / s - f.offset[axis]);
}

int vmrLayoutOf(const VMRLayoutFlags& flags)
{
    // Tested first because layout 3 sets quadrantArrangement2 as well.
    if (flags.twoRows)
        return 3;
    return flags.quadrantArrangement2 ? 1 : 2;
}

VMRLayoutFlags vmrLayoutFlagsFor(bool layout1Checked, bool layout3Checked)
{
    VMRLayoutFlags f;
    f.quadrantArrangement2 = layout1Checked || layout3Checked;
    f.twoRows = layout3Checked;
    return f;
}

QPoint volumeToolsPosition(QPoint frameTopRight, int windowWidth, const QRect& screen)
{
    int x = frameTopRight.x();
    // A window 300 wide at x 1800 on a screen ending at 1920 overhangs by 180 and moves to 1620.
    const int overhang = x + windowWidth - (screen.x() + screen.width());
    if (overhang > 0)
        x -= overhang;
    return QPoint(x, std::max(frameTopRight.y(), screen.y()));
}

VolumeToolsKeyRoute routeVolumeToolsKey(int key, const QString& focusClass)
{
    if (key >= Qt::Key_F5 && key <= Qt::Key_F12)
        return VolumeToolsKeyRoute::ToViewAndFocus;
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
        if (focusClass.isEmpty())
            return VolumeToolsKeyRoute::ToView;
        // The names must match exactly; a subclass with its own class name takes the route to the
        // view.
        if (focusClass == QLatin1String("QSpinBox") || focusClass == QLatin1String("QDoubleSpinBox") ||
            focusClass == QLatin1String("QLineEdit"))
            return VolumeToolsKeyRoute::Swallow;
        return VolumeToolsKeyRoute::ToViewAndFocus;
    }
    return VolumeToolsKeyRoute::Swallow;
}

SegmentationBox fullSpaceBox(int dimX, int dimY, int dimZ)
{
    return {0, dimX - 1, 0, dimY - 1, 0, dimZ - 1};
}

SegmentationBox talSpaceBox(const TalairachLandmarks& m)
{
    // The limits are not sorted, so each minimum is below its maximum only if the landmarks lie in
    // that order.
    return {m.talAP.x, m.talPP.x, m.talSP.y, m.talIP.y, m.talRP.z, m.talLP.z};
}

SegmentationBox hemiSeparationWallBox()
{
    // Both z limits are 128, so the box is one voxel thick.
    return {90, 175, 90, 150, 128, 128};
}

TalairachPoint* landmarkNamed(TalairachLandmarks& m, const QString& name, bool forSetting, bool radiological)
{
    // Only setting outside the radiological convention swaps the sides: LP then yields talRP. The
    // pointer returned refers into m.
    const bool swap = forSetting && !radiological;
    if (name == QLatin1String("AC"))
        return &m.talAC;
    if (name == QLatin1String("PC"))
        return &m.talPC;
    if (name == QLatin1String("AP"))
        return &m.talAP;
    if (name == QLatin1String("PP"))
        return &m.talPP;
    if (name == QLatin1String("SP"))
        return &m.talSP;
    if (name == QLatin1String("IP"))
        return &m.talIP;
    if (name == QLatin1String("LP"))
        return swap ? &m.talRP : &m.talLP;
    if (name == QLatin1String("RP"))
        return swap ? &m.talLP : &m.talRP;
    return nullptr;
}

SecondaryDisplay afterShowPrimary(SecondaryDisplay d)
{
    if (d.blendMode != 0)
        return {false, 0};
    return {!d.showSecondary, 0};
}

SecondaryDisplay afterShowSecondary(SecondaryDisplay d)
{
    if (d.blendMode != 0)
        return {true, 0};
    return {!d.showSecondary, 0};
}

SecondaryDisplay afterBlend(SecondaryDisplay d, int mode)
{
    // Choosing the active blend again switches it off, while choosing the other mode changes over
    // directly.
    if (!d.showSecondary || d.blendMode != mode)
        return {true, mode};
    return {false, 0};
}

int clampedVTCVolumeBox(int value, int nrOfVolumes)
{
    return nrOfVolumes >= 1 && value - 1 >= nrOfVolumes ? nrOfVolumes : value;
}

int vtcVolumeIndex(int boxValue, int nrOfVolumes)
{
    if (nrOfVolumes < 1)
        return -1;
    // The box counts from 1 and the index from 0: with 10 volumes, 12 gives 9 and 0 gives 0.
    return std::clamp(boxValue - 1, 0, nrOfVolumes - 1);
}

bool looksLikeSegmentation(const unsigned char* volume, int dimX, int dimY, int dimZ)
{
    if (!volume)
        return false;
    // Only voxels 100 to 159 on each axis are sampled. If a dimension is 100 or less nothing is
    // counted, and 0 > 0 answers false.
    const int ex = std::min(dimX, 160), ey = std::min(dimY, 160), ez = std::min(dimZ, 160);
    long long marked = 0, intensities = 0;
    for (int z = 100; z < ez; ++z)
        for (int y = 100; y < ey; ++y) {
            const unsigned char* row = volume + (size_t(z) * dimY + y) * dimX;
            for (int x = 100; x < ex; ++x) {
                marked += row[x] == 240 ? 1 : 0;
                intensities += row[x] >= 11 && row[x] <= 225 ? 1 : 0;
            }
        }
    return marked > intensities;
}
