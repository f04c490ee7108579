#pragma once
// A text label rendered once into an OpenGL rectangle texture and drawn as a
// textured quad: a box in the box colour, a one-pixel border and the text.
// The caller enables GL_TEXTURE_RECTANGLE and keeps the GL context current.
//
//   StringTexture label;
//   label.initWithAttributedString("V1", Qt::white, QColor(60, 30, 15), QColor(200, 100, 50));
//   label.drawAt3DPoint(q.x, q.y, q.z, q.z > 0);

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

inline constexpr unsigned kGlTextureRectangle = 0x84F5;

class StringTexture
{
public:
    StringTexture() = default;
    ~StringTexture();
    StringTexture(const StringTexture&) = delete;
    StringTexture& operator=(const StringTexture&) = delete;

    void initWithAttributedString(const QString& text, const QColor& textColor, const QColor& boxColor,
                                  const QColor& borderColor);
    void setString(const QString& text);
    void setTextColor(const QColor& c) { m_textColor = c; }
    void setBoxColor(const QColor& c) { m_boxColor = c; }
    void setBorderColor(const QColor& c) { m_borderColor = c; }
    QColor getTextColor() const { return m_textColor; }
    QColor getBoxColor() const { return m_boxColor; }
    QColor getBorderColor() const { return m_borderColor; }
    void setMargins(float width, float height);
    void useStaticFrame(float width, float height);
    void useDynamicFrame();
    bool getStaticFrame() const { return m_staticFrame; }
    float getFrameSizeWidth() const { return m_frameWidth; }
    float getFrameSizeHeight() const { return m_frameHeight; }
    float getMarginSizeWidth() const { return m_marginWidth; }
    float getMarginSizeHeight() const { return m_marginHeight; }
    std::uint32_t getTexName() const { return m_texName; }
    float getTexSizeWidth() const { return m_texWidth; }
    float getTexSizeHeight() const { return m_texHeight; }
    QString text() const { return m_text; }

    // Measures the frame in the 10-point font (dynamic frame not yet measured).
    void updateFrameSize();
    // The label's picture in the 11-point font: box, border, text.
    QImage renderImage();
    // Renders the picture and uploads it as a new rectangle texture.
    void genTexture();
    void drawAt3DPoint(float x, float y, float z, bool mirrored);
    void drawWithBounds(const QRect& r);
    void drawAtPoint(const QPoint& p);
    void deleteTexture();

private:
    bool ensureTexture();

    std::uint32_t m_texName = 0;
    float m_texWidth = 0, m_texHeight = 0;
    QString m_text;
    QColor m_textColor, m_boxColor, m_borderColor;
    bool m_staticFrame = false;
    float m_marginWidth = 4, m_marginHeight = 2;
    float m_frameWidth = 0, m_frameHeight = 0;
};
