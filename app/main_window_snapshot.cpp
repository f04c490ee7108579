// File menu commands that work on whole files or on the program window: the
// snapshot of the program window as a picture and the ANALYZE export.
#include "app/cerebrix_zn.h"
#include "foundation/safe_write.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/dialogs/export_to_analyze_dlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace {

// The program window as the screen shows it, within the desktop; the window's
// own rendering where the platform grants no screen picture.
QPixmap grabProgramWindow(QWidget& window)
{
    const QRect frame = window.frameGeometry();
    // A window that reports no screen falls back to the primary one. If there is none either, the
    // picture stays null and the test further down lets the window render itself.
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    QPixmap picture;
    if (screen) {
        const QRect desktop = screen->virtualGeometry();
        const int x = std::max(frame.x(), 0), y = std::max(frame.y(), 0);
        const int w = std::min(frame.width(), desktop.width()), h = std::min(frame.height(), desktop.height());
        picture = screen->grabWindow(0, x, y, w, h);
    }
    if (picture.isNull())
        picture = window.grab();
    return picture;
}

}  // namespace

void CerebrixZn::slotSaveSnapshot()
{
    saveSnapshot(QString());
}

void CerebrixZn::saveSnapshot(QString fileName)
{
    // One setting serves two purposes: as it stands it names the format for QImageWriter, and in
    // lower case it is the file extension. PNG thus gives "*.png" in the dialog filter.
    const QString format = defaultSavePixmapFormat.isEmpty() ? QStringLiteral("PNG") : defaultSavePixmapFormat;
    const QString suffix = format.toLower();
    if (fileName.isEmpty()) {
        fileName = chooseSaveFileName(this, QStringLiteral("Save Bitmap"), getCurrentDir(),
                                      QStringLiteral("Bitmaps (*.%1)").arg(suffix));
        if (fileName.isEmpty())
            return;
    }
    // The comparison ignores case and looks at the last suffix alone. With PNG, "brain.PNG" is
    // kept as it is, while "brain.jpg" becomes "brain.jpg.png".
    if (QFileInfo(fileName).suffix().toLower() != suffix)
        fileName += QLatin1Char('.') + suffix;
    // The file dialog may just have closed over the window. Painting at once and then handling the
    // queued events brings the window up to date before its pixels are read from the screen.
    repaint();
    QApplication::processEvents();
    const QPixmap picture = grabProgramWindow(*this);
    QString why;
    // A null picture ends the expression before saveFileSafely() is called, so no file is written
    // and the status bar reports the failure.
    const bool saved = !picture.isNull() && saveFileSafely(
                                                fileName,
                                                [&](QIODevice& file, QString&) {
                                                    QImageWriter writer(&file, format.toLatin1());
                                                    writer.setQuality(saveBitmapQuality);
                                                    return writer.write(picture.toImage());
                                                },
                                                why);
    if (!saved)
        setStatusBarString(QStringLiteral(" The snapshot could not be written to \"%1\".").arg(fileName));
}

void CerebrixZn::slotExportToAnalyze()
{
    runExportToAnalyzeCommand(this);
}
