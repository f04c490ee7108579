// Snapshots of the 3D view: the picture as painted, at the widget's size, in
// the configured image format and quality.
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/safe_write.h"

#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QImageWriter>
#include <QOpenGLWidget>

namespace {

// Writes the image whole or not at all; false with the writer's reason.
bool writeImageFile(const QImage& image, const QString& fileName, const QString& format, int quality, QString& why)
{
    // saveFileSafely supplies the open device and takes the reason back through the lambda's
    // second argument, so a failed encoding reaches the caller in why.
    return saveFileSafely(
        fileName,
        [&](QIODevice& file, QString& w) {
            // The format is named explicitly, so the encoding follows the setting and not a file
            // suffix.
            QImageWriter writer(&file, format.toLatin1());
            writer.setQuality(quality);
            if (writer.write(image))
                return true;
            w = writer.errorString();
            return false;
        },
        why);
}

}  // namespace

QImage CXZNOpenGLView::snapshotImage()
{
    // A view without a canvas has no framebuffer to read and yields a black picture of its own
    // size instead.
    if (!m_canvas) {
        QImage black(size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        return black;
    }
    // The frame is cleared with alpha 0, so dropping the alpha channel keeps the background an
    // opaque black in the saved picture.
    return m_canvas->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

bool CXZNOpenGLView::saveSnapshot(QString fileName)
{
    const CerebrixZn* main = cxznMainWnd();
    const QString format = main ? main->defaultSavePixmapFormat : QStringLiteral("PNG");
    const QString extension = format.toLower();
    // A quality of -1 leaves the choice to the image format's default.
    const int quality = main ? main->saveBitmapQuality : -1;
    if (fileName.isEmpty()) {
        enteringModalDlg();
        fileName = chooseSaveFileName(this, QStringLiteral("Save Bitmap File"), getCurrentDir() + "snapshot",
                                      QStringLiteral("Bitmaps (*.") + extension + QStringLiteral(")"));
        // This comes before the check for a cancelled dialog, so the enteringModalDlg call is
        // balanced on both ways out.
        leavingModalDlg();
        if (fileName.isEmpty())
            return false;
    }
    // The suffix is appended, not replaced: with PNG configured, "head.tif" becomes
    // "head.tif.png". The comparison ignores case.
    if (getExtension(fileName).toLower() != extension)
        fileName += QLatin1Char('.') + extension;
    QString why;
    if (!writeImageFile(snapshotImage(), fileName, format, quality, why)) {
        showWarningMessageBox(QStringLiteral("Could not save the snapshot \"%1\": %2").arg(fileName, why));
        return false;
    }
    return true;
}
