/*
 * Turns a map's statistic, thresholds and colour table into text baselines and filled boxes, then
 * paints them on an image. A scale function gives s, the pixels per layout unit, and rows and bar
 * sizes are unit counts times s. Each layout function creates a LegendBuilder, lets it append to
 * one StatLegend and returns that. The width callback and line height must come from the font
 * later given to paintStatLegend, or right-aligned texts miss their edge.
 */
#include "views/slice/stat_legend.h"

#include "maps/map_legend_text.h"
#include "maps/map_statistics.h"
#include "maps/map_type.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

enum class Flavour { Vmr, Fmr };

// Keeps references to the input and the width callback, so it must not outlive them; both layout
// functions hold it as a local and return a copy of m_out.
class LegendBuilder
{
public:
    LegendBuilder(const LegendInput& in, float s, const TextWidth& width, int lineHeight, Flavour f)
        : m_in(in), m_s(s), m_width(width), m_h(lineHeight), m_flavour(f), m_W(in.width)
    {
    }

    // Adds half a line height because drawText takes a baseline: row 244 with s 1 and line height
    // 14 gives 251.
    int Y(float k) const { return int(k * m_s + float(m_h) / 2.0f + 0.5f); }
    int rightX(const QString& t) const { return m_W - m_width(t) - 7; }
    void add(const QString& t, int x, int y) { m_out.texts.push_back(LegendText{t, QPoint(x, y)}); }
    void addRight(const QString& t, float k) { add(t, rightX(t), Y(k)); }

    // Degrees of freedom of random effects, else the map's own.
    int effectiveDf(int df) const
    {
        // 12 subjects give 11, or 10 with two groups. Too few subjects give 0 or less, so callers
        // test the result before asking for a p.
        if (m_in.rfxGLM)
            return m_in.nrOfSubjects - (m_in.rfxTwoGroups ? 2 : 1);
        return df;
    }

    // p in double: a strong map's threshold has a p below the float range.
    void pTexts(double p, bool pText, int bonfX)
    {
        if (pText)
            addRight(legendPLine(p), 244);
        // Capped at 1: 50000 comparisons turn p 0.00001 into 0.5 and p 0.001 into 1.
        if (m_in.bonferroni > 0)
            add(legendBonferroniLine(std::min(1.0, double(m_in.bonferroni) * p)), bonfX, Y(244));
        if (m_in.useFDR && m_in.hasFDRValue)
            addRight(legendFdrLine(double(m_in.fdrQ)), 6);
    }

    void texts(int bonfX)
    {
        const float lo = m_in.threshMin;
        const int type = m_in.mapType;
        // Must be tested before the plain t branch, because a t map whose two current degrees of
        // freedom are set is labelled as F.
        const bool fRow = type == kMapTypeF || (type == kMapTypeT && m_in.currentDF1 > 0 && m_in.currentDF2 > 0);
        // p values need degrees of freedom the distribution accepts: t from 2,
        // r and F from 1; fewer (or a negative random-effects count) show no p.
        if (fRow) {
            const bool rfx = m_in.rfxGLM != 0;
            // Random effects replace both values, F(1,11) for 12 subjects in one group, yet the
            // stored df1 and df2 still decide whether numbers appear.
            const int d1 = rfx ? 1 : m_in.df1, d2 = rfx ? effectiveDf(0) : m_in.df2;
            const bool hasDf = m_in.df1 > 0 && m_in.df2 > 0;
            addRight(hasDf ? QString::asprintf("F(%i,%i)", d1, d2) : QStringLiteral("F"), 228);
            if (hasDf && d1 >= 1 && d2 >= 1)
                pTexts(pOfStatistic(lo, kMapTypeF, d1, d2), true, bonfX);
        } else if (type == kMapTypeT) {
            const int df = effectiveDf(m_in.df1);
            addRight(m_in.df1 > 0 ? QString::asprintf("t(%i)", df) : QStringLiteral("t"), 228);
            if (m_in.df1 > 0 && df >= 2)
                pTexts(pOfStatistic(lo, kMapTypeT, df, 0), true, bonfX);
        } else if (type == kMapTypeR) {
            addRight(legendStatisticLabel(kMapTypeR, m_in.df1, 0), 228);
            if (m_in.df1 > 0)
                pTexts(pOfStatistic(lo, kMapTypeR, m_in.df1, 0), true, bonfX);
        } else if (type == kMapTypeCrossCorrelation) {
            crossCorrelationTexts(bonfX);
        } else if (type == kMapTypeZ) {
            // These z maps get no texts, though numbers() still writes their thresholds.
            if (m_flavour == Flavour::Fmr)
                return;
            const QString t = QStringLiteral("z");
            add(t, m_W - 3 * m_width(t) - 7, Y(228));
            pTexts(pOfStatistic(lo, kMapTypeZ, 0, 0), true, bonfX);
        } else {
            unitLabel(type);
        }
    }

    // Both forms write their own threshold line and pass false to pTexts, which then adds only the
    // Bonferroni and FDR lines.
    void crossCorrelationTexts(int bonfX)
    {
        const float lo = m_in.threshMin;
        const bool vmr = m_flavour == Flavour::Vmr;
        const bool secondDf = vmr ? m_in.df2 > 0 : m_in.df2 >= 1;
        if (!secondDf) {
            // numbers() skips a map coloured by lag, so the lag limits label the bar here,
            // smallest at the bottom.
            if (!m_in.showPvals) {
                const QString a = QString::asprintf("lag = %2i", m_in.lagMin);
                const QString b = QString::asprintf("%2i", m_in.lagMax);
                add(a, int(float(m_W - m_width(a)) - 28.0f * m_s), Y(vmr ? 212 : 206));
                add(b, int(float(m_W - m_width(b)) - 28.0f * m_s), Y(vmr ? 26 : 24));
            }
            addRight(QString::asprintf("r > %4.2f", double(lo)), 244);
            if (m_in.df1 > 0)
                pTexts(pOfStatistic(lo, kMapTypeR, m_in.df1, 0), false, bonfX);
            return;
        }
        if (!m_in.showPvals) {
            const QString a = QStringLiteral("<+>"), b = QStringLiteral("<->");
            add(a, int(float(m_W) - 17.0f * m_s - float(m_width(a)) / 2.0f + 0.5f), Y(16));
            add(b, int(float(m_W) - 17.0f * m_s - float(m_width(b)) / 2.0f + 0.5f), Y(222));
        }
        const QString r = QString::asprintf("R > %4.2f", double(lo));
        // Leaves out the half line height of Y(), so it stands above the Bonferroni row.
        add(r, rightX(r), int(244.0f * m_s + 0.5f));
        // The choice of form looked at df2 only, so the value used for p is tested again.
        const int df = vmr ? m_in.currentDF2 : m_in.df2;
        if (df >= 1)
            pTexts(pOfStatistic(lo, kMapTypeR, df, 0), false, bonfX);
    }

    void unitLabel(int type)
    {
        QString t;
        float inset = 0.0f;
        float k = 226;
        switch (type) {
        case kMapTypePercent: t = QStringLiteral("%"), inset = 12; break;
        case kMapTypeIcaZ: t = QStringLiteral("z_ica"), inset = 6; break;
        case kMapTypeThickness: t = QStringLiteral("TH"), inset = 10; break;
        case kMapTypeBeta: t = QStringLiteral("b"), inset = 10; break;
        case kMapTypeProbability: t = QStringLiteral("PM [%]"), inset = 8; break;
        case kMapTypeMeanDiffusivity: t = QStringLiteral("MD"), inset = 10; break;
        case kMapTypeFractionalAnisotropy: t = QStringLiteral("FA"), inset = 10; break;
        default: return;
        }
        if (m_flavour == Flavour::Fmr) {
            if (type != kMapTypePercent && type != kMapTypeMeanDiffusivity && type != kMapTypeFractionalAnisotropy)
                return;
            // The gap is three slice pixels instead of layout units, so m_s0 must be set before
            // texts() runs.
            add(t, int(float(m_W) - 3.0f * m_s0 - float(m_width(t))), Y(228));
            return;
        }
        add(t, int(float(m_W) - float(m_width(t)) - inset * m_s), Y(k));
    }

    void numbers()
    {
        const int type = m_in.mapType;
        static constexpr int kVmr[] = {kMapTypeT,         kMapTypeR,    kMapTypeF,           kMapTypeZ,
                                       kMapTypePercent,   kMapTypeIcaZ, kMapTypeThickness,   kMapTypeBeta,
                                       kMapTypeProbability, kMapTypeMeanDiffusivity, kMapTypeFractionalAnisotropy};
        static constexpr int kFmr[] = {kMapTypeT,       kMapTypeR,               kMapTypeF,
                                       kMapTypeZ,       kMapTypePercent,         kMapTypeMeanDiffusivity,
                                       kMapTypeFractionalAnisotropy};
        const bool listed = m_flavour == Flavour::Vmr ? std::find(std::begin(kVmr), std::end(kVmr), type) != std::end(kVmr)
                                                      : std::find(std::begin(kFmr), std::end(kFmr), type) != std::end(kFmr);
        // Cross-correlation is in neither list: it gets numbers only while it is not coloured by
        // lag.
        if (!listed && !(type == kMapTypeCrossCorrelation && m_in.showPvals))
            return;
        auto number = [&](float v, float k) {
            const QString t = QString::asprintf("%4.2f", double(v));
            add(t, int(float(m_W - m_width(t)) - 28.0f * m_s), Y(k));
        };
        const float lo = m_in.threshMin, hi = m_in.threshMax;
        if (m_in.showPositive && m_in.showNegative) {
            // From the bottom up, thresholds 4 and 8 read 4, 8, -4, -8. The order must match the
            // table order in bar().
            number(lo, 212), number(hi, 127), number(-lo, 114), number(-hi, 26);
        } else if (m_in.showPositive) {
            number(lo, 212), number(hi, 26);
        } else {
            number(-lo, 212), number(-hi, 26);
        }
    }

    void bar(int x)
    {
        if (!m_in.hasColourTable)
            return;
        const bool byLag = m_in.mapType == kMapTypeCrossCorrelation && !m_in.showPvals;
        const int n = byLag || (m_in.showPositive && m_in.showNegative) ? 20 : 10;
        // Boxes are stacked from the top with falling table index: both signs or lag take 19 to 0,
        // positive alone 9 to 0, negative alone 19 to 10.
        const int e0 = n == 20 || (m_in.showNegative && !m_in.showPositive) ? 19 : 9;
        // Both sizes span almost the same height: at s 1 the stack starts at 24 and ends at 219
        // with ten boxes, 220 with twenty.
        const float pitch = n == 20 ? 10.0f : 20.0f, height = n == 20 ? 6.0f : 15.0f;
        for (int i = 0; i < n; ++i) {
            const int e = e0 - i;
            const QRect r(x, int(pitch * float(i) * m_s + 24.0f * m_s + 0.5f), int(16.0f * m_s + 0.5f),
                          int(height * m_s + 0.5f));
            m_out.boxes.push_back(
                LegendBox{r, qRgb(m_in.lutR[size_t(e)], m_in.lutG[size_t(e)], m_in.lutB[size_t(e)])});
        }
    }

    // Slice pixel size; only layoutFmrLegend sets it, and only its unit labels read it.
    float m_s0 = 0.0f;
    StatLegend m_out;

private:
    const LegendInput& m_in;
    float m_s;
    const TextWidth& m_width;
    int m_h;
    Flavour m_flavour;
    int m_W;
};

}  // namespace

float vmrLegendScale(int width, const VmrLegendGeometry& g)
{
    if (g.largestDim <= 0)
        return 0.0f;
    // Tiles are largestDim wide, two or three across: 1024 pixels and dimension 256 give 2 for two
    // tiles, doubled to 4 for a single plane.
    float s = float(width) / float((g.twoRowLayout ? 3 : 2) * g.largestDim);
    if (g.singlePlane)
        s *= 2.0f;
    return s;
}

int vmrLegendPointSize(float s)
{
    return int(7.0f * s);
}

float fmrSlicePixelSize(int width, const FmrLegendGeometry& g)
{
    // The longer side sets the tile size: 1280 pixels over 5 columns of 64 by 64 slices give 4.
    const int side = std::max(g.dimX, g.dimY);
    if (g.columns <= 0 || side <= 0)
        return 0.0f;
    return float(width) / float(g.columns * side);
}

float fmrLegendScale(int width, const FmrLegendGeometry& g)
{
    // Makes one slice 256 units high: pixel size 4 and dimY 64 give 1.
    return fmrSlicePixelSize(width, g) * float(g.dimY) / 256.0f;
}

int fmrLegendPointSize(float s)
{
    return int(8.0f * s);
}

StatLegend layoutVmrLegend(const LegendInput& in, const VmrLegendGeometry& g, const TextWidth& width, int lineHeight)
{
    const float s = vmrLegendScale(in.width, g);
    LegendBuilder b(in, s, width, lineHeight, Flavour::Vmr);
    b.m_out.textColour = QColor();   // chosen against the picture under each text
    // Only the texts depend on this test; a small picture keeps its numbers and bar.
    if (s > 0.66f && (in.showPositive || in.showNegative))
        b.texts(g.singlePlane ? 10 : in.width / 2 + 10);
    b.numbers();
    // k is the column whose right edge carries the bar. For s 2 and dimension 256 with two tiles,
    // the bar starts at 1024 - 48 = 976.
    const int k = g.singlePlane ? 0 : (g.twoRowLayout ? 2 : 1);
    b.bar(int(float(k + 1) * s * float(g.largestDim)) - int(24.0f * s + 0.5f));
    return b.m_out;
}

StatLegend layoutFmrLegend(const LegendInput& in, const FmrLegendGeometry& g, const TextWidth& width, int lineHeight)
{
    const float s = fmrLegendScale(in.width, g);
    if (!(s >= 0.66f))
        return StatLegend{};
    LegendBuilder b(in, s, width, lineHeight, Flavour::Fmr);
    b.m_s0 = fmrSlicePixelSize(in.width, g);
    b.m_out.textColour = QColor(255, 255, 255);
    if (g.imagesShown)
        b.texts(in.width / 2 + 10);
    b.numbers();
    // Counts from the right edge of the last column: 5 columns of 64 at pixel size 4 and s 1 give
    // 1280 - 24 = 1256.
    b.bar(int(float(g.columns) * b.m_s0 * float(g.dimX)) - int(24.0f * s + 0.5f));
    return b.m_out;
}

QFont legendFont(const QFont& base, int pointSize)
{
    QFont f(base.family());
    f.setPointSize(std::max(1, pointSize));
    f.setWeight(QFont::Bold);
    return f;
}

QColor legendTextColourOn(const QImage& target, const QRect& area)
{
    // Clipping keeps pixel() inside the image, and the early return avoids a division by zero.
    const QRect r = area.intersected(target.rect());
    if (r.isEmpty())
        return QColor(255, 255, 255);
    qint64 sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += qGray(target.pixel(x, y));
    const qint64 mean = sum / (qint64(r.width()) * r.height());
    return mean < 128 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

void paintStatLegend(QImage& target, const StatLegend& legend, const QFont& font)
{
    if (target.isNull() || (legend.texts.empty() && legend.boxes.empty()))
        return;
    const QFontMetrics fm(font);
    // Colours are chosen on the picture as it is before any text is drawn.
    std::vector<QColor> colours;
    colours.reserve(legend.texts.size());
    for (const LegendText& t : legend.texts) {
        // The position is a baseline, so the area starts one ascent higher; a minimum width of 1
        // keeps a text without advance from giving an empty area.
        const QRect area(t.position.x(), t.position.y() - fm.ascent(), std::max(1, fm.horizontalAdvance(t.text)),
                         fm.ascent() + fm.descent());
        colours.push_back(legend.textColour.isValid() ? legend.textColour : legendTextColourOn(target, area));
    }
    QPainter p(&target);
    p.setFont(font);
    for (size_t i = 0; i < legend.texts.size(); ++i) {
        p.setPen(QPen(colours[i], 1, Qt::SolidLine));
        p.drawText(legend.texts[i].position, legend.texts[i].text);
    }
    // Drawn last, so a box covers any text beneath it.
    for (const LegendBox& b : legend.boxes)
        p.fillRect(b.rect, QColor::fromRgb(b.colour));
}
