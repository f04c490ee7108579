/*
 * Edits a private copy of the painting options and colour table, which reaches the caller only
 * after OK. The index spin box and the own-colour box select one pair of colours through
 * shownPair, and the component boxes, the colour buttons and the file loader change the copy and
 * then refresh the display through slotIndexChanged. The spin box counts from 1, the table from 0,
 * and a paint index of -1 stands for the mesh's own colours. slotInitDlg must run before
 * setValues, because it sizes the table that setValues copies into.
 */
#include "surface/mesh/dialogs/mesh_drawing_dlg.h"

#include "foundation/color_chooser.h"
#include "foundation/feedback.h"
#include "foundation/form_dialog_base.h"
#include "foundation/path_helpers.h"
#include "foundation/dialog_watch.h"

#include <QFileInfo>
#include <QPixmap>

#include <algorithm>

namespace {
// Components are clamped because QColor treats values outside 0..255 as an invalid colour.
QIcon swatch(int r, int g, int b)
{
    QPixmap p(22, 14);
    p.fill(QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255), 255));
    return QIcon(p);
}
}  // namespace

MeshDrawingDlg::MeshDrawingDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(ShowUnfoldingVectorsBtn, &QPushButton::clicked, this,
            &MeshDrawingDlg::slotComputeUnfoldingVectorPositions);
    connect(LoadColorsBtn, &QPushButton::clicked, this, &MeshDrawingDlg::slotFloodfillColorsLoad);
    connect(SaveColorsBtn, &QPushButton::clicked, this, &MeshDrawingDlg::slotFloodfillColorsSave);
}

// Call this once, since a second call would connect every signal again. computeUnfoldingVectors
// must be assigned beforehand, because the state of its button is decided here and not updated
// later.
void MeshDrawingDlg::slotInitDlg()
{
    m_colors.entries.resize(size_t(kNrOfPaintColors));
    m_FillIndexSpinBox->setRange(1, kNrOfPaintColors);
    connect(m_FillIndexSpinBox, &QSpinBox::valueChanged, this, &MeshDrawingDlg::slotIndexChanged);
    connect(m_Color1R, &QSpinBox::valueChanged, this, &MeshDrawingDlg::slotChangeSurfFillcolor1R);
    connect(m_Color1G, &QSpinBox::valueChanged, this, &MeshDrawingDlg::slotChangeSurfFillcolor1G);
    connect(m_Color1B, &QSpinBox::valueChanged, this, &MeshDrawingDlg::slotChangeSurfFillcolor1B);
    connect(m_Color2R, &QSpinBox::valueChanged, this, &MeshDrawingDlg::slotChangeSurfFillcolor2R);
    connect(m_Color2G, &QSpinBox::valueChanged, this, &MeshDrawingDlg::slotChangeSurfFillcolor2G);
    connect(m_Color2B, &QSpinBox::valueChanged, this, &MeshDrawingDlg::slotChangeSurfFillcolor2B);
    connect(m_FloodfillDeletionMode, &QCheckBox::clicked, this, &MeshDrawingDlg::slotDeletionMode);
    connect(m_FloodfillColoringMode, &QCheckBox::clicked, this, &MeshDrawingDlg::slotColoringMode);
    connect(m_FillWithBgndMeshColor, &QCheckBox::clicked, this, &MeshDrawingDlg::slotFillWithBgndColor);
    connect(Color1Btn, &QPushButton::clicked, this, &MeshDrawingDlg::slotChangeColor1);
    connect(Color2Btn, &QPushButton::clicked, this, &MeshDrawingDlg::slotChangeColor2);
    ShowUnfoldingVectorsBtn->setEnabled(bool(computeUnfoldingVectors));
}

void MeshDrawingDlg::setValues(const PaintingValues& v)
{
    // The whole input is kept so that values() can start from it and return options that have no
    // control here unchanged.
    m_values = v;
    m_colors.meshColors = v.colors.meshColors;
    // Copies only as many entries as both tables hold; with a shorter input the remaining entries
    // keep their contents.
    const size_t n = std::min(v.colors.entries.size(), m_colors.entries.size());
    std::copy_n(v.colors.entries.begin(), n, m_colors.entries.begin());
    ShowUnfoldingVectorsOp->setChecked(v.showUnfoldingVectors);
    m_FloodfillDeletionMode->setChecked(v.deletionMode);
    m_FloodfillColoringMode->setChecked(!v.deletionMode);
    // This box has to be set before the refresh at the end, since shownPair looks at it first. For
    // an index of -1 the spin box is handed 0, which lies below its range of 1 to 256.
    m_FillWithBgndMeshColor->setChecked(v.paintColorIndex == -1);
    setValueSilently(m_FillIndexSpinBox, v.paintColorIndex + 1);
    m_ShowDeletedInCutMode->setChecked(v.showDeletedInDeletionMode);
    m_ShowDeletedInColoringMode->setChecked(v.showDeletedInPaintingMode);
    m_ShowDeletedInStandardMode->setChecked(v.showDeletedInStandardMode);
    m_StopFillOnlyAtFillColors->setChecked(v.fillType == 2);
    m_FillIndexSpinBox->setEnabled(!m_FillWithBgndMeshColor->isChecked());
    // The index was set silently, so the refresh has to be called by hand.
    slotIndexChanged(m_FillIndexSpinBox->value());
}

PaintingValues MeshDrawingDlg::values() const
{
    PaintingValues v = m_values;
    v.showUnfoldingVectors = ShowUnfoldingVectorsOp->isChecked();
    // Only 1 and 2 come back: a fill type other than 2 is shown unticked and returned as 1.
    v.fillType = m_StopFillOnlyAtFillColors->isChecked() ? 2 : 1;
    v.showDeletedInDeletionMode = m_ShowDeletedInCutMode->isChecked();
    v.showDeletedInPaintingMode = m_ShowDeletedInColoringMode->isChecked();
    v.showDeletedInStandardMode = m_ShowDeletedInStandardMode->isChecked();
    v.deletionMode = m_FloodfillDeletionMode->isChecked();
    // Spin value 1 gives entry 0 and 256 gives entry 255. The own-colour box then overrides the
    // result with -1.
    v.paintColorIndex = std::clamp(m_FillIndexSpinBox->value() - 1, 0, kNrOfPaintColors - 1);
    if (m_FillWithBgndMeshColor->isChecked())
        v.paintColorIndex = -1;
    v.colors = m_colors;
    return v;
}

// Returns a reference into m_colors, so callers edit the stored colour directly. The own-colour
// box wins over the spin value, and values outside the table are clamped to its first or last
// entry.
BclColorPair& MeshDrawingDlg::shownPair(int spinValue)
{
    if (m_FillWithBgndMeshColor->isChecked() || m_colors.entries.empty())
        return m_colors.meshColors;
    const int entry = std::clamp(spinValue - 1, 0, int(m_colors.entries.size()) - 1);
    return m_colors.entries[size_t(entry)];
}

void MeshDrawingDlg::slotIndexChanged(int v)
{
    const BclColorPair p = shownPair(v);
    QSpinBox* const boxes[] = {m_Color1R, m_Color1G, m_Color1B, m_Color2R, m_Color2G, m_Color2B};
    // The boxes are set silently, as each change would otherwise run editComponent while the
    // others still show the previous pair.
    for (int c = 0; c < 6; ++c)
        setValueSilently(boxes[c], p[size_t(c)]);
    Color1Btn->setIcon(swatch(p[0], p[1], p[2]));
    Color2Btn->setIcon(swatch(p[3], p[4], p[5]));
    Color1Btn->setIconSize(QSize(22, 14));
    Color2Btn->setIconSize(QSize(22, 14));
}

// Components 0 to 2 are red, green and blue of the first colour and 3 to 5 those of the second, so
// 4 is the second green. The refresh afterwards also brings the swatches up to date.
void MeshDrawingDlg::editComponent(int component, int value)
{
    shownPair(m_FillIndexSpinBox->value())[size_t(component)] = value;
    slotIndexChanged(m_FillIndexSpinBox->value());
}

// Sets both boxes explicitly, so a click on the active mode cannot switch it off and leave no mode
// chosen.
void MeshDrawingDlg::slotDeletionMode()
{
    m_FloodfillDeletionMode->setChecked(true);
    m_FloodfillColoringMode->setChecked(false);
}

void MeshDrawingDlg::slotColoringMode()
{
    m_FloodfillColoringMode->setChecked(true);
    m_FloodfillDeletionMode->setChecked(false);
}

void MeshDrawingDlg::slotFillWithBgndColor()
{
    const bool own = m_FillWithBgndMeshColor->isChecked();
    m_FillIndexSpinBox->setEnabled(!own);
    // The 0 has no effect on the result, because shownPair ignores the spin value while the
    // own-colour box is ticked.
    slotIndexChanged(own ? 0 : m_FillIndexSpinBox->value());
}

void MeshDrawingDlg::slotComputeUnfoldingVectorPositions()
{
    if (!computeUnfoldingVectors)
        return;
    {
        // The option is ticked without emitting signals, and before the callback runs.
        const QSignalBlocker block(ShowUnfoldingVectorsOp);
        ShowUnfoldingVectorsOp->setChecked(true);
    }
    computeUnfoldingVectors();
}

void MeshDrawingDlg::pickColor(int which)
{
    // The reference is held while the chooser is open. That works because the entries are only
    // overwritten in place after slotInitDlg, never resized.
    BclColorPair& p = shownPair(m_FillIndexSpinBox->value());
    const size_t at = which == 0 ? 0 : 3;
    const QColor chosen = chooseColor(this, QColor(p[at], p[at + 1], p[at + 2], 255));
    if (!chosen.isValid())
        return;
    p[at] = chosen.red();
    p[at + 1] = chosen.green();
    p[at + 2] = chosen.blue();
    slotIndexChanged(m_FillIndexSpinBox->value());
}

void MeshDrawingDlg::slotFloodfillColorsLoad()
{
    if (!hasCurrentMesh)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open BCL File"), getCurrentDir(),
                                            QStringLiteral("Background colors (*.bcl)"));
    if (name.isEmpty())
        return;
    // The file is read into a local set, so a failed read leaves the colours as they were.
    BclColorSet read;
    QString why;
    if (!readBclFile(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')), kNrOfPaintColors, read, why)) {
        showQtMessageBox(why, this);
        return;
    }
    m_colors.meshColors = read.meshColors;
    // A file with fewer entries replaces only the start of the table. The set read must not hold
    // more entries than m_colors does.
    std::copy(read.entries.begin(), read.entries.end(), m_colors.entries.begin());
    slotIndexChanged(m_FillIndexSpinBox->value());
}

void MeshDrawingDlg::slotFloodfillColorsSave()
{
    QString name = chooseSaveFileName(this, QStringLiteral("Save BCL File"), getCurrentDir(),
                                      QStringLiteral("Background colors (*.bcl)"));
    if (name.isEmpty())
        return;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The suffix test ignores case: "set.BCL" stays as it is, while "set.v2" becomes "set.v2.bcl".
    if (QFileInfo(name).suffix().toLower() != QLatin1String("bcl"))
        name += QStringLiteral(".bcl");
    QString why;
    if (!writeBclFile(name, m_colors, why))
        showQtMessageBox(QStringLiteral("Can not open .bcl file !\n\n") + why, this);
}

// The order matters: the callback is set before slotInitDlg reads it, and the table is sized
// before setValues fills it. On cancel the caller's values stay untouched.
bool runMeshDrawingDlg(QWidget* parent, PaintingValues& values, const std::function<void()>& computeVectors)
{
    MeshDrawingDlg dlg(parent);
    dlg.setObjectName(QStringLiteral("MeshDrawingDlg"));
    dlg.computeUnfoldingVectors = computeVectors;
    dlg.slotInitDlg();
    dlg.setValues(values);
    if (!runDialogOver(dlg, parent).accepted())
        return false;
    values = dlg.values();
    return true;
}
