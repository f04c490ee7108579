/*
 * Paints a label's text into a framed box, uploads it as a rectangle texture and draws that as a
 * quad in the scene or in a given rectangle. The draw methods go through ensureTexture, which
 * builds the texture on first use and afterwards only binds it. An uploaded texture is drawn as it
 * stands until deleteTexture, so a change of text or margins shows with the next one built. A
 * frame size of zero means not yet measured, unless a static frame has been set. Building and
 * drawing need a current context.
 */
#include "surface/view/string_texture.h"

#include "surface/scene/scene_overlays.h"

#include <QApplication>
#include <QFontMetrics>
#include <QOpenGLContext>
#include <QPainter>
#include <QPixmap>

#include <GL/gl.h>

#include <cmath>

namespace {

QFont labelFont(int pointSize)
{
    QFont f = QApplication::font();
    f.setPointSize(pointSize);
    f.setWeight(QFont::Normal);
    return f;
}

}  // namespace

StringTexture::~StringTexture()
{
    deleteTexture();
}

void StringTexture::initWithAttributedString(const QString& text, const QColor& textColor, const QColor& boxColor,
                                             const QColor& borderColor)
{
    m_texName = 0;
    m_texWidth = m_texHeight = 0;
    m_text = text;
    m_textColor = textColor;
    m_boxColor = boxColor;
    m_borderColor = borderColor;
    m_staticFrame = false;
    m_marginWidth = 4;
    m_marginHeight = 2;
    m_frameWidth = m_frameHeight = 0;
}

void StringTexture::setString(const QString& text)
{
    m_text = text;
    // Zero asks for a new measurement of the changed text. A static frame keeps its size however
    // long the text is.
    if (!m_staticFrame)
        m_frameWidth = m_frameHeight = 0;
}

void StringTexture::setMargins(float width, float height)
{
    m_marginWidth = width;
    m_marginHeight = height;
    if (!m_staticFrame)
        m_frameWidth = m_frameHeight = 0;
}

void StringTexture::useStaticFrame(float width, float height)
{
    m_frameWidth = width;
    m_frameHeight = height;
    m_staticFrame = true;
}

void StringTexture::useDynamicFrame()
{
    // Returning early keeps a size that was already measured in dynamic mode.
    if (!m_staticFrame)
        return;
    m_staticFrame = false;
    m_frameWidth = m_frameHeight = 0;
}

void StringTexture::updateFrameSize()
{
    // One nonzero side is enough to count as measured.
    if (m_staticFrame || m_frameWidth != 0 || m_frameHeight != 0)
        return;
    const QFontMetrics fm(labelFont(10));
    const auto size = labelFrameSize(float(fm.horizontalAdvance(m_text)), float(fm.height()), m_marginWidth,
                                     m_marginHeight);
    m_frameWidth = size[0];
    m_frameHeight = size[1];
}

QImage StringTexture::renderImage()
{
    const QFont font = labelFont(11);
    if (!m_staticFrame && m_frameWidth == 0 && m_frameHeight == 0) {
        const QFontMetrics fm(font);
        const auto size = labelFrameSize(float(fm.horizontalAdvance(m_text)), float(fm.height()), m_marginWidth,
                                         m_marginHeight);
        m_frameWidth = size[0];
        m_frameHeight = size[1];
    }
    // Fractions are cut off, so 80.7 gives 80 pixels. A frame without area yields a null image,
    // which genTexture treats as nothing to upload.
    const int w = int(m_frameWidth), h = int(m_frameHeight);
    if (w <= 0 || h <= 0)
        return {};
    QPixmap pixmap(w, h);
    {
        // The inner block ends the painter before the pixmap is converted below.
        QPainter p(&pixmap);
        p.fillRect(pixmap.rect(), m_boxColor);
        QPen pen(m_borderColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        p.setPen(pen);
        // A one-pixel outline covers one pixel more than the width passed, so a frame 80 wide is
        // drawn with 79 to fill columns 0 to 79.
        p.drawRect(0, 0, int(m_frameWidth - 1), int(m_frameHeight - 1));
        pen.setColor(m_textColor);
        p.setPen(pen);
        p.setFont(font);
        // The y value is the text's baseline: height 20 and margin 2 put it at 15.
        p.drawText(int(m_marginWidth), int(m_frameHeight - m_marginHeight - 3), m_text);
    }
    // OpenGL takes the first row as the bottom one, hence the vertical flip. The format's byte
    // order matches the GL_RGBA bytes of the upload.
    return pixmap.toImage().convertToFormat(QImage::Format_RGBA8888).mirrored();
}

void StringTexture::genTexture()
{
    const QImage image = renderImage();
    // The name stays 0, so ensureTexture returns false and the draw methods do nothing.
    if (image.isNull())
        return;
    m_texWidth = float(image.width());
    m_texHeight = float(image.height());
    GLuint name = 0;
    glGenTextures(1, &name);
    m_texName = name;
    glBindTexture(kGlTextureRectangle, name);
    // Four bytes per pixel keep the rows aligned to OpenGL's default of four, so no unpack setting
    // is needed.
    glTexImage2D(kGlTextureRectangle, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.constBits());
}

bool StringTexture::ensureTexture()
{
    if (m_texName == 0)
        genTexture();
    // Checked again because building may have failed.
    if (m_texName == 0)
        return false;
    glBindTexture(kGlTextureRectangle, m_texName);
    return true;
}

void StringTexture::drawAt3DPoint(float x, float y, float z, bool mirrored)
{
    if (!ensureTexture())
        return;
    const LabelQuad q = labelQuadAt(x, y, z, m_texWidth, m_texHeight, mirrored);
    glBegin(GL_QUADS);
    for (size_t i = 0; i < 4; ++i) {
        glTexCoord2f(q.tex[i][0], q.tex[i][1]);
        glVertex3f(q.points[i][0], q.points[i][1], q.points[i][2]);
    }
    glEnd();
}

void StringTexture::drawWithBounds(const QRect& r)
{
    if (!ensureTexture())
        return;
    // Rectangle textures are addressed in texels, so the coordinates run to the width and height
    // and not to 1.
    const float W = m_texWidth, H = m_texHeight;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(float(r.left()), float(r.top()));
    glTexCoord2f(0, H);
    // QRect's bottom and right name the last pixel inside, so the outer edge is one further: left
    // 10 and width 80 give right 89 and the edge 90.
    glVertex2f(float(r.left()), float(r.bottom() + 1));
    glTexCoord2f(W, H);
    glVertex2f(float(r.right() + 1), float(r.bottom() + 1));
    glTexCoord2f(W, 0);
    glVertex2f(float(r.right() + 1), float(r.top()));
    glEnd();
}

void StringTexture::drawAtPoint(const QPoint& p)
{
    if (!ensureTexture())
        return;
    // The -1 makes up for QRect's inclusive corners, so the quad has the texture's exact size with
    // no scaling.
    drawWithBounds(QRect(p, QPoint(p.x() + int(m_texWidth) - 1, p.y() + int(m_texHeight) - 1)));
}

void StringTexture::deleteTexture()
{
    if (m_texName == 0)
        return;
    // Without a current context the texture went with its context.
    if (QOpenGLContext::currentContext()) {
        GLuint name = m_texName;
        glDeleteTextures(1, &name);
    }
    // With the name at 0, the next draw builds a new texture and a second delete does nothing.
    m_texName = 0;
}
