/*
 * Runs the two patch dialogs and leaves the outcome in their public fields and widgets for the
 * caller to read after OK. Work on the 3D view goes through the callbacks in host, which the
 * caller fills in after construction and which may be unset. Both dialogs keep the colour as three
 * numbers and refresh the button swatch whenever setColour() changes them. The edit dialog also
 * writes its info text to a file beside the patch file, and its accept() saves that text and
 * settles the reference vertex before the dialog closes.
 */
#include "surface/patches/dialogs/poi_dialogs.h"

#include "app/html_infos_dlg.h"
#include "app/info_rich_text.h"
#include "foundation/color_chooser.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>

DefinePOIDlg::DefinePOIDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_PaintIndexSpinBox, &QSpinBox::valueChanged, this, &DefinePOIDlg::changedPaintIndex);
    connect(POIColorBtn, &QToolButton::clicked, this, &DefinePOIDlg::changedPOIColor);
    showColorSwatch(POIColorBtn, colour());
}

void DefinePOIDlg::setColour(const QColor& c)
{
    // The three numbers are what colour() reads, so they and the swatch have to change together.
    red = c.red(), green = c.green(), blue = c.blue();
    showColorSwatch(POIColorBtn, c);
}

int DefinePOIDlg::displayChoice() const
{
    return m_ShowAllPOIs->isChecked() ? 2 : m_ShowNewPOI->isChecked() ? 1 : 0;
}

void DefinePOIDlg::changedPaintIndex()
{
    // The spin box counts from 1 and paint entries from 0: a value of 3 selects entry 2. The new
    // entry's basic colour then replaces the patch colour, even one chosen by hand.
    const int entry = m_PaintIndexSpinBox->value() - 1;
    if (host.setCurrentPaintEntry)
        host.setCurrentPaintEntry(entry);
    if (host.paintBasicColor)
        setColour(host.paintBasicColor(entry));
}

void DefinePOIDlg::changedPOIColor()
{
    const QColor c = chooseColor(this, colour());
    // Cancelling the chooser gives an invalid colour, and the old one stays.
    if (c.isValid())
        setColour(c);
}

EditPOIDlg::EditPOIDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // Goes to this class's own accept(), which may refuse to close.
    connect(OkBtn, &QPushButton::clicked, this, &EditPOIDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(POIColorBtn, &QToolButton::clicked, this, &EditPOIDlg::changedPOIColor);
    connect(RenderInfoTextAsHTMLBtn, &QPushButton::clicked, this, &EditPOIDlg::renderInfoTextAsHTML);
    // textChanged() also fires when code sets the text, so filling the box marks it as changed.
    connect(InfoTextTxEd, &QTextEdit::textChanged, this, &EditPOIDlg::changedInfoText);
    connect(DrawPOIAsMeshColorBtn, &QPushButton::clicked, this, &EditPOIDlg::drawPOIAsMeshColor);
    connect(SetPOIVerticesBtn, &QPushButton::clicked, this, &EditPOIDlg::setPOIVertices);
    showColorSwatch(POIColorBtn, colour());
}

void EditPOIDlg::setColour(const QColor& c)
{
    red = c.red(), green = c.green(), blue = c.blue();
    showColorSwatch(POIColorBtn, c);
}

void EditPOIDlg::setLabelVertex(int vertex, int nrOfVertices)
{
    m_labelVertex = vertex;
    m_nrOfVertices = nrOfVertices;
    VertexEd->setText(QString::number(vertex));
}

void EditPOIDlg::changedPOIColor()
{
    const QColor c = chooseColor(this, colour());
    if (c.isValid())
        setColour(c);
}

QString EditPOIDlg::infoTextPath() const
{
    const QString name = ReferencedFileEd->text().trimmed();
    if (name.isEmpty())
        return {};
    // Any ".." is refused, even inside a name such as "a..b.txt". An empty name gives an empty
    // path without a message.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String(".."))) {
        showWarningMessageBox(QStringLiteral("ERROR: The info text file \"%1\" must be a plain file name in the "
                                             "folder of the POI file.")
                                  .arg(name));
        return {};
    }
    return combinePathAndFileName(infoTextFolder, name);
}

bool EditPOIDlg::saveInfoText()
{
    const QString path = infoTextPath();
    if (path.isEmpty())
        return false;
    QString why;
    if (!saveBytesSafely(path, InfoTextTxEd->toPlainText().toUtf8(), why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not save the info text file \"%1\": %2").arg(path, why));
        return false;
    }
    // Cleared only after a successful write, so text that failed to save is tried again on the
    // next OK or render.
    infoTextChanged = false;
    return true;
}

void EditPOIDlg::renderInfoTextAsHTML()
{
    // The viewer reads the file and not the text box, so pending edits must reach the disk first.
    if (infoTextChanged && !saveInfoText())
        return;
    const QString path = infoTextPath();
    if (path.isEmpty() || !tryOpen(path))
        return;
    auto* viewer = new HTMLInfosDlg(QApplication::activeWindow() ? QApplication::activeWindow() : parentWidget());
    viewer->setObjectName(QStringLiteral("InfoTextHTML"));
    // The viewer is shown without waiting for it and deletes itself when closed; nobody else keeps
    // the pointer.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setSizeGripEnabled(true);
    viewer->viewer()->useFile(path);
    viewer->resize(600, 450);
    viewer->show();
}

void EditPOIDlg::drawPOIAsMeshColor()
{
    if (host.drawPOIAsMeshColor)
        host.drawPOIAsMeshColor(poiIndex);
    reject();
}

void EditPOIDlg::setPOIVertices()
{
    if (!host.setPOIVertices)
        return;
    // Closing through reject() means the caller does not see an accepted edit after this action.
    host.setPOIVertices(poiIndex);
    reject();
}

void EditPOIDlg::showEvent(QShowEvent* event)
{
    // Set on show and not in the constructor, because host is filled in between the two.
    SetPOIVerticesBtn->setEnabled(bool(host.setPOIVertices));
    QDialog::showEvent(event);
}

void EditPOIDlg::accept()
{
    // Typed info text is kept with the patch.
    if (infoTextChanged && !ReferencedFileEd->text().trimmed().isEmpty() && !saveInfoText())
        return;
    bool ok = false;
    const int typed = VertexEd->text().trimmed().toInt(&ok);
    // With 100 vertices, 0 to 99 are taken and 100 is refused. Text that is no number fails
    // through ok, as toInt() then returns 0, which would otherwise pass.
    if (ok && typed >= 0 && typed < m_nrOfVertices) {
        m_labelVertex = typed;
    } else if (VertexEd->text().trimmed() != QString::number(m_labelVertex)) {
        // The message appears only if the field was edited: an untouched "-1" for no reference
        // vertex closes silently.
        showInfoMessageBox(QStringLiteral("The reference vertex must be a vertex of the mesh (0 to %1); the old one "
                                          "(%2) is kept.")
                               .arg(m_nrOfVertices - 1)
                               .arg(m_labelVertex));
        VertexEd->setText(QString::number(m_labelVertex));
    }
    QDialog::accept();
}
