/*
 * Lets the user build contrasts over the predictors of a document's GLM and choose how they are
 * overlaid. Contrast weights and names live in the document; each list row keeps only a sign (0
 * none, 1 plus, 2 minus) taken from the weights, so an edit changes the document first and
 * showContrast then redraws. The spin box numbers contrasts from 1, the document from 0, and 0 in
 * the box means that there is none. The caller sets the document, data kind and flags, calls
 * initDlg, runs the dialog and, after Ok, fetches the settings with readBack before destroying it.
 */
#include "glm/dialogs/overlay_glm_dlg.h"

#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/dialogs/overlay_glm_options_dlg.h"
#include "foundation/dialog_watch.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace {

// The choice is stored as a dynamic property of the document, so it outlives the dialog and is
// found again by initDlg.
constexpr char kShowConfoundsProperty[] = "glmShowConfoundPredictors";
// The sign icons answer clicks up to this many pixels right of the list's left edge.
constexpr int kIconColumnWidth = 15;

// 16 x 16: a frame of #526984 on white, with a blue plus or bar inside.
QPixmap signImage(int sign)
{
    // A new QImage has undefined pixels, so the fill has to come before the drawing.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb frame = qRgb(0x52, 0x69, 0x84);
    // The frame covers x 4 to 12 and y 3 to 11, which puts its centre at (8, 7), where the two
    // strokes of the plus cross.
    for (int i = 4; i <= 12; ++i) {
        image.setPixel(i, 3, frame);
        image.setPixel(i, 11, frame);
    }
    for (int j = 3; j <= 11; ++j) {
        image.setPixel(4, j, frame);
        image.setPixel(12, j, frame);
    }
    const QRgb blue = qRgb(0, 0, 0xff);
    // Signs 1 and 2 share the horizontal bar; only sign 1 gets the vertical stroke that turns it
    // into a plus. Sign 0 leaves the frame empty.
    if (sign != 0)
        for (int i = 6; i <= 10; ++i)
            image.setPixel(i, 7, blue);
    if (sign == 1)
        for (int j = 5; j <= 9; ++j)
            image.setPixel(8, j, blue);
    return QPixmap::fromImage(image);
}

// Appends the extension when the name has a different one or none: "model" with "glm" becomes
// "model.glm", while "model.glm" stays. An empty name stays empty, so callers can still recognise
// a cancelled file chooser.
QString withExtension(QString name, const char* extension)
{
    if (!name.isEmpty() && getExtension(name) != QLatin1String(extension))
        name += QLatin1Char('.') + QLatin1String(extension);
    return name;
}

}  // namespace

bool docShowsConfoundPredictors(const CerebrixZnDoc& doc)
{
    // A property that was never set reads as false, so confounds stay hidden until the user has
    // asked for them.
    return doc.property(kShowConfoundsProperty).toBool();
}

void setDocShowsConfoundPredictors(CerebrixZnDoc& doc, bool show)
{
    doc.setProperty(kShowConfoundsProperty, show);
}

OverlayGLMDlg::OverlayGLMDlg(QWidget* parent) : QDialog(parent)
{
    ui.setupUi(this);
    neutralImage = signImage(0);
    plusImage = signImage(1);
    minusImage = signImage(2);
    // These calls come before the connections below, so they do not reach
    // slotChangeCurrentContrast.
    ui.m_CurrentContrast->setRange(0, 1000);
    ui.m_CurrentContrast->setValue(0);
    ui.OkBtn->setDefault(true);
    ui.OkBtn->setFocus();
    // Mouse events of an item view arrive at its viewport, not at the view itself, so the filter
    // has to sit there.
    ui.PredictorListTrWdg->viewport()->installEventFilter(this);

    QTreeWidget* list = ui.PredictorListTrWdg;
    connect(list, &QTreeWidget::itemClicked, this, &OverlayGLMDlg::slotClickedPredictorList);
    connect(ui.AddContrastBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotAddContrast);
    connect(ui.ClearContrastBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotDeselectAllPredictors);
    connect(ui.FillContrastBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotSelectAllPredictors);
    connect(ui.BalanceBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotBalanceContrast);
    connect(ui.AddPlusGtZeroContrastsBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotAddPlusGtZeroContrasts);
    connect(ui.AddMinusGtZeroContrastsBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotAddMinusGtZeroContrasts);
    connect(ui.DeleteAllBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotDeleteAllContrasts);
    connect(ui.ContrastNameEd, &QLineEdit::textChanged, this, &OverlayGLMDlg::slotChangeContrastName);
    connect(ui.m_CurrentContrast, &QSpinBox::valueChanged, this, &OverlayGLMDlg::slotChangeCurrentContrast);
    connect(ui.LoadGLMBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotLoadGLM);
    connect(ui.LoadCTRBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotLoadContrasts);
    connect(ui.SaveGLMBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotSaveGLM);
    connect(ui.SaveCTRBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotSaveContrasts);
    connect(ui.ANCOVABtn, &QPushButton::clicked, this, &OverlayGLMDlg::callANCOVADlg);
    connect(ui.OptionsBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotOverlayGLMOptionsDlg);
    connect(ui.EditNameBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotEditName);
    connect(ui.OkBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotOk);
    connect(ui.CancelBtn, &QPushButton::clicked, this, &OverlayGLMDlg::slotCancel);

    // The temporary minimum makes adjustSize give the list a height of at least 0.4 of its width,
    // for example 160 for a width of 400. The minimum height then drops to 80, so the user can
    // still make the dialog smaller.
    const int width = list->width();
    list->setMinimumSize(width, int(width * 0.4));
    adjustSize();
    list->setMinimumSize(list->width(), 80);
}

// Remembers where and with which modifier keys the list was clicked, because itemClicked passes on
// only the item and column. The filter sees the event before the list does, so the values are
// current when slotClickedPredictorList runs. The event itself is passed on.
bool OverlayGLMDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui.PredictorListTrWdg->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Converted from viewport to list coordinates, since kIconColumnWidth counts from the left
        // edge of the list.
        m_clickX = ui.PredictorListTrWdg->viewport()->mapTo(ui.PredictorListTrWdg, mouse->position().toPoint()).x();
        m_clickModifiers = mouse->modifiers();
    }
    return QDialog::eventFilter(watched, event);
}

// This can be less than the document's NrOfPredictors, because hidden confounds have no row.
int OverlayGLMDlg::listedCount() const
{
    return ui.PredictorListTrWdg->topLevelItemCount();
}

// Looks at the listed rows only; a weight on a hidden confound does not count.
bool OverlayGLMDlg::listHasSign(int sign) const
{
    for (int i = 0; i < listedCount(); ++i)
        if (ui.PredictorListTrWdg->topLevelItem(i)->data(0, Qt::UserRole).toInt() == sign)
            return true;
    return false;
}

// The sign is stored next to the icon so that listHasSign can read it back. Any value other than 1
// or 2 gets the neutral icon.
void OverlayGLMDlg::setItemSign(QTreeWidgetItem* item, int sign)
{
    item->setData(0, Qt::UserRole, sign);
    item->setIcon(0, QIcon(sign == 1 ? plusImage : (sign == 2 ? minusImage : neutralImage)));
}

// Fills the dialog from the document. Document, ancovaAvailable and the state of the two-set box
// must be set before the call, since the contrasts, the button and the checks below depend on
// them.
void OverlayGLMDlg::initDlg()
{
    if (!doc)
        return;
    QTreeWidget* list = ui.PredictorListTrWdg;
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Predictor Nr."), QStringLiteral("Predictor Name")});
    list->setAllColumnsShowFocus(true);
    list->setItemsExpandable(false);
    list->setSortingEnabled(false);
    list->setAlternatingRowColors(false);
    list->setRootIsDecorated(false);
    // Contrasts that hold another number of values than the model has predictors belong to a
    // different design, for example 5 values for 8 predictors. Their weights could not be matched
    // to the rows, so they are dropped.
    if (doc->nrOfContrasts > 0 && doc->nrOfContrastValues != doc->NrOfPredictors)
        deleteAllContrasts();
    // Has to be read before updatePredictorList, which uses it to decide how many rows to create.
    showConfoundPredictors = docShowsConfoundPredictors(*doc);
    list->clear();
    updatePredictorList();
    // There is one contrast to edit from the start. An empty one has neither plus nor minus, so
    // two-set colour coding cannot apply to it.
    if (doc->nrOfContrasts == 0) {
        slotAddContrast();
        ui.m_TwoSetRC->setChecked(false);
    } else {
        showFirstContrast();
        if (ui.m_TwoSetRC->isChecked() && !(listHasSign(1) && listHasSign(2)))
            ui.m_TwoSetRC->setChecked(false);
    }
    checkDisplayOfANCOVABtn();
    checkRFXGLMAdaptations();
    updateDialogTitle();
}

// Shows the contrast directly as well as through the spin box, because setValue(1) emits nothing
// when the box already stands at 1.
void OverlayGLMDlg::showFirstContrast()
{
    showContrast(0);
    ui.m_CurrentContrast->setValue(1);
    ui.NrOfContrastsLbl->setText(QStringLiteral("/%1").arg(doc->nrOfContrasts));
}

// Rebuilds the rows with neutral signs, so callers that keep a contrast must call showContrast
// afterwards. Without predictors the list is left as it is.
void OverlayGLMDlg::updatePredictorList()
{
    if (!doc || doc->NrOfPredictors <= 0)
        return;
    QTreeWidget* list = ui.PredictorListTrWdg;
    list->clear();
    const int confounds = doc->getNrOfConfounds();
    // Confounds are the last predictors, so hiding them just shortens the list and a row index is
    // still a predictor index. With 12 predictors of which 3 are confounds, 9 rows are shown, or
    // 12 with the last 3 in the confound colour.
    const int n = showConfoundPredictors ? doc->NrOfPredictors : doc->NrOfPredictors - confounds;
    const QColor ordinary(0, 0, 70), confound(128, 128, 50);
    QList<QTreeWidgetItem*> items;
    for (int p = 0; p < n; ++p) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QStringLiteral(" %1").arg(p + 1));
        item->setText(1, p < doc->PredictorNames.size() ? doc->PredictorNames[p] : QString());
        const QColor& colour = p < doc->NrOfPredictors - confounds ? ordinary : confound;
        item->setForeground(0, colour);
        item->setForeground(1, colour);
        setItemSign(item, 0);
        items.append(item);
    }
    // The items were created without a parent; from here on the list owns them.
    list->addTopLevelItems(items);
}

// Redraws signs and name from the document for the 0-based contrast c. A negative c, meaning that
// there is no current contrast, changes nothing.
void OverlayGLMDlg::showContrast(int c)
{
    if (c < 0 || !doc)
        return;
    for (int i = 0; i < listedCount(); ++i)
        setItemSign(ui.PredictorListTrWdg->topLevelItem(i), contrastWeightSign(contrastWeightAt(*doc, c, i)));
    // Without the blocker, setText would run slotChangeContrastName, which writes into the current
    // contrast. That need not be c: showFirstContrast calls this before it moves the spin box, so
    // the name would land in the wrong contrast.
    const QSignalBlocker block(ui.ContrastNameEd);
    ui.ContrastNameEd->setText(c < doc->contrastNames.size() ? doc->contrastNames[c] : QString());
}

void OverlayGLMDlg::slotChangeCurrentContrast(int value)
{
    if (!doc)
        return;
    // Limits the number to the existing contrasts: with 3 of them 7 becomes 3 and 0 becomes 1.
    // Only a document without contrasts leaves 0 in the box.
    int v = std::max(std::min(value, doc->nrOfContrasts), 0);
    if (v == 0 && doc->nrOfContrasts > 0)
        v = 1;
    {
        // Writing the corrected number back would otherwise call this slot again.
        const QSignalBlocker block(ui.m_CurrentContrast);
        ui.m_CurrentContrast->setValue(v);
    }
    if (v > 0)
        showContrast(v - 1);
}

// Changes one weight of the current contrast after a click on a sign icon. A plain click moves the
// weight on to the next state, Shift asks for a number.
void OverlayGLMDlg::slotClickedPredictorList(QTreeWidgetItem* item, int)
{
    // A click that deselects the row does not touch its weight.
    if (!item || !doc || !item->isSelected())
        return;
    const int i = ui.PredictorListTrWdg->indexOfTopLevelItem(item);
    const int c = currentContrast();
    // Clicks further right, on the number or the name, only select the row.
    if (i < 0 || m_clickX > kIconColumnWidth || c < 0)
        return;
    int* weight = contrastWeight(*doc, c, i);
    if (!weight)
        return;
    // Shift and Ctrl count when either the application's global key flags or the modifiers
    // recorded by eventFilter report them.
    const bool shift = g_ShiftKey || g_ShiftReleaseKey || m_clickModifiers.testFlag(Qt::ShiftModifier);
    const bool ctrl = g_CtrlKey || g_CtrlReleaseKey || m_clickModifiers.testFlag(Qt::ControlModifier);
    if (shift) {
        const std::optional<QString> text =
            askTextInput(kCerebrixTitle, QStringLiteral("Enter Contrast Value"), QString(), this);
        // A cancelled or empty input keeps the old weight, and neither the other predictors nor
        // the contrast name are touched.
        if (!text || text->isEmpty())
            return;
        *weight = typedContrastWeight(*text);
    } else {
        *weight = cycledContrastWeight(*weight);
    }
    // The new weight is also passed on for the same condition of other subjects (mode 2) or other
    // studies (mode 1). A random-effects GLM does this on every change, other models only with
    // Ctrl. In any other mode just the clicked weight changes.
    if (doc->glmRFX || ctrl) {
        QString owner, condition;
        if (doc->glmSeparatePredictors == 2 && doc->getPredictorSubjectAndCondition(i, owner, condition))
            doc->setOtherSubjectsCondition(owner, condition, c, *weight);
        else if (doc->glmSeparatePredictors == 1 && doc->getPredictorStudyAndCondition(i, owner, condition))
            doc->setOtherStudysCondition(owner, condition, c, *weight);
    }
    // The name is updated before showContrast, which copies it into the name field.
    doc->updateContrastName(c, doc->glmRFX);
    showContrast(c);
}

void OverlayGLMDlg::slotAddContrast()
{
    if (!doc)
        return;
    // The listed count goes to the helper, so the list must already show the current model's
    // predictors. A negative result means that nothing was added.
    const int c = appendEmptyContrast(*doc, listedCount());
    if (c < 0)
        return;
    for (int i = 0; i < listedCount(); ++i)
        setItemSign(ui.PredictorListTrWdg->topLevelItem(i), 0);
    // The contrast must already exist in the document, because slotChangeCurrentContrast would
    // otherwise pull the number back. The showContrast below is still needed for the case that the
    // box already held this number and emits nothing.
    ui.m_CurrentContrast->setValue(doc->nrOfContrasts);
    ui.NrOfContrastsLbl->setText(QStringLiteral("/%1").arg(doc->nrOfContrasts));
    showContrast(currentContrast());
}

// Leaves the document without any contrast; callers that keep the dialog in use add an empty one
// afterwards.
void OverlayGLMDlg::deleteAllContrasts()
{
    if (!doc)
        return;
    // Must precede the reset of the spin box: as long as contrasts exist,
    // slotChangeCurrentContrast turns 0 back into 1.
    doc->clearContrasts();
    ui.m_CurrentContrast->setValue(0);
    {
        const QSignalBlocker block(ui.ContrastNameEd);
        ui.ContrastNameEd->clear();
    }
    ui.NrOfContrastsLbl->setText(QStringLiteral("/0"));
    for (int i = 0; i < listedCount(); ++i)
        setItemSign(ui.PredictorListTrWdg->topLevelItem(i), 0);
}

void OverlayGLMDlg::slotDeleteAllContrasts()
{
    deleteAllContrasts();
    slotAddContrast();
}

void OverlayGLMDlg::slotSelectAllPredictors()
{
    const int c = currentContrast();
    if (!doc || c < 0)
        return;
    fillContrast(*doc, c);
    showContrast(c);
}

void OverlayGLMDlg::slotDeselectAllPredictors()
{
    const int c = currentContrast();
    if (!doc || c < 0)
        return;
    clearContrast(*doc, c);
    showContrast(c);
}

void OverlayGLMDlg::slotBalanceContrast()
{
    const int c = currentContrast();
    if (!doc || c < 0)
        return;
    // The list is redrawn only when the helper reports success.
    if (balanceContrast(*doc, c, listedCount()))
        showContrast(c);
}

// Derives further contrasts from the plus or the minus side of the current one and switches the
// conjunction on, so that they are evaluated together with it. It is refused for random-effects
// GLMs and without a contrast to start from.
void OverlayGLMDlg::addGreaterThanZero(bool positive)
{
    if (!doc)
        return;
    if (doc->glmRFX) {
        showInfoMessageBox(QStringLiteral("INFO: This function is only available for non-RFX-GLMs."));
        return;
    }
    if (doc->nrOfContrasts == 0) {
        showInfoMessageBox(QStringLiteral("INFO: To use this function, at least one contrast must be defined."));
        return;
    }
    const int main = currentContrast();
    if (main < 0)
        return;
    addGreaterThanZeroContrasts(*doc, main, listedCount(), positive);
    ui.NrOfContrastsLbl->setText(QStringLiteral("/%1").arg(doc->nrOfContrasts));
    // Keeps the starting contrast in view; main is 0-based, so contrast 0 is number 1 in the box.
    ui.m_CurrentContrast->setValue(main + 1);
    showContrast(main);
    ui.m_ConjunctionAnalysis->setChecked(true);
}

void OverlayGLMDlg::slotAddPlusGtZeroContrasts()
{
    addGreaterThanZero(true);
}

void OverlayGLMDlg::slotAddMinusGtZeroContrasts()
{
    addGreaterThanZero(false);
}

// Stores each edit of the field in the document at once. If no contrast can take the name, the
// text is removed again.
void OverlayGLMDlg::slotChangeContrastName(const QString& text)
{
    const int c = currentContrast();
    if (doc && c >= 0 && c < doc->contrastNames.size()) {
        doc->contrastNames[c] = text;
        return;
    }
    // Clearing the field emits textChanged, which would bring control back into this slot.
    const QSignalBlocker block(ui.ContrastNameEd);
    ui.ContrastNameEd->clear();
}

void OverlayGLMDlg::slotEditName()
{
    if (!doc)
        return;
    if (listedCount() == 0) {
        showInfoMessageBox(QStringLiteral(
            "INFO: No predictors available. You must first run or load a GLM before using this function."));
        return;
    }
    const QList<QTreeWidgetItem*> selected = ui.PredictorListTrWdg->selectedItems();
    if (selected.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO: You must first select a predictor before using this function."));
        return;
    }
    // The row index serves as predictor index, which holds because only trailing confounds are
    // ever left out of the list.
    const int p = ui.PredictorListTrWdg->indexOfTopLevelItem(selected.first());
    if (p < 0 || p >= doc->PredictorNames.size())
        return;
    const std::optional<QString> name = askTextInput(kCerebrixBlankTitle, QStringLiteral("Enter a new predictor name:"),
                                                     doc->PredictorNames[p], this);
    if (!name || name->isEmpty())
        return;
    doc->PredictorNames[p] = *name;
    // The rebuild resets all signs to neutral, so the current contrast has to be shown again.
    updatePredictorList();
    showContrast(currentContrast());
}

void OverlayGLMDlg::updateDialogTitle()
{
    if (!doc)
        return;
    if (doc->glmFileName.isEmpty()) {
        setWindowTitle(QStringLiteral(" Overlay GLM Contrasts"));
        return;
    }
    const QString prefix = doc->glmRFX ? QStringLiteral(" Overlay RFX GLM Contrasts - ")
                                       : QStringLiteral(" Overlay GLM Contrasts - ");
    setWindowTitle(prefix + getFileNameFromFullFileName(doc->glmFileName));
}

void OverlayGLMDlg::checkDisplayOfANCOVABtn()
{
    // Needs the ANCOVA hook and a model whose predictors are separated by subject (mode 2).
    ui.ANCOVABtn->setVisible(ancovaAvailable && doc && doc->NrOfPredictors > 0 && doc->glmSeparatePredictors == 2);
}

// Random-effects GLMs have no two-set colour coding, and their random-effects flag is forced on.
void OverlayGLMDlg::checkRFXGLMAdaptations()
{
    if (!doc || !doc->glmRFX)
        return;
    ui.m_TwoSetRC->setEnabled(false);
    ui.m_TwoSetRC->setVisible(false);
    randomEffectsAnalysis = true;
}

void OverlayGLMDlg::slotLoadGLM()
{
    if (!doc)
        return;
    // The entering and leaving calls must stay paired around the chooser, so the test for a
    // cancelled choice comes after the second one.
    enteringModalDlg();
    const QString name = withExtension(chooseOpenFileName(this, QStringLiteral("Open GLM File"), getCurrentDir(),
                                                          QStringLiteral("GLM statistics files (*.glm)")),
                                       "glm");
    leavingModalDlg();
    if (name.isEmpty())
        return;
    showBusyCursor();
    const bool read = doc->readGLMFile(name, glmKind, mesh, 1);
    hideBusyCursor();
    if (!read)
        return;   // the document kept its GLM and contrasts, the dialog stays as it was
    // The rows of the new model must be in place before slotAddContrast, which sizes the empty
    // contrast by the number of rows.
    updatePredictorList();
    slotAddContrast();
    ui.m_ConjunctionAnalysis->setChecked(false);
    ui.m_TwoSetRC->setChecked(false);
    // Reset before checkRFXGLMAdaptations, which sets it again when the loaded model is a
    // random-effects GLM.
    randomEffectsAnalysis = false;
    checkDisplayOfANCOVABtn();
    checkRFXGLMAdaptations();
    updateDialogTitle();
}

void OverlayGLMDlg::slotSaveGLM()
{
    if (!doc)
        return;
    enteringModalDlg();
    const QString name = withExtension(chooseSaveFileName(this, QStringLiteral("Save GLM File"), getCurrentDir(),
                                                          QStringLiteral("GLM statistics file (*.glm)")),
                                       "glm");
    leavingModalDlg();
    if (name.isEmpty())
        return;
    showBusyCursor();
    const bool saved = doc->saveGLMFile(name, glmKind, mesh);
    hideBusyCursor();
    // The working directory follows the file only after a successful save.
    if (saved)
        QDir::setCurrent(selectPath(name));
    updatePredictorList();
    showContrast(currentContrast());
    updateDialogTitle();
}

void OverlayGLMDlg::slotLoadContrasts()
{
    if (!doc)
        return;
    enteringModalDlg();
    const QString name = chooseOpenFileName(this, QStringLiteral("Open CTR File"), getCurrentDir(),
                                            QStringLiteral("Contrast definition files (*.ctr)"));
    leavingModalDlg();
    if (name.isEmpty() || !doc->loadContrasts(name))
        return;
    // A file without contrasts still leaves an empty one to edit.
    if (doc->nrOfContrasts == 0) {
        slotAddContrast();
        ui.m_TwoSetRC->setChecked(false);
    }
    showFirstContrast();
}

// Writes the contrasts without those whose weights are all zero; these are removed from the
// document too, so the dialog may have to catch up afterwards.
void OverlayGLMDlg::slotSaveContrasts()
{
    if (!doc)
        return;
    enteringModalDlg();
    const QString name = withExtension(chooseSaveFileName(this, QStringLiteral("Save CTR File"), getCurrentDir(),
                                                          QStringLiteral("Contrast definition files (*.ctr)")),
                                       "ctr");
    leavingModalDlg();
    // Nothing has been changed up to here, so refusing to overwrite keeps the empty contrasts.
    if (name.isEmpty() || !checkOverwrite(name))
        return;
    QDir::setCurrent(selectPath(name));
    const int before = doc->nrOfContrasts;
    doc->removeAllZeroContrasts();
    const bool written = doc->saveContrasts(name);
    // An equal count means that nothing was removed and the display still fits. With 3 contrasts
    // of which one is all zero, 2 remain, and the view has to go back to the first.
    if (doc->nrOfContrasts == before)
        return;
    // All contrasts were empty, so the dialog starts again with a fresh one.
    if (doc->nrOfContrasts == 0) {
        slotAddContrast();
        ui.m_TwoSetRC->setChecked(false);
        return;
    }
    // Only a file just written holds the edited contrasts; after a failed
    // write the dialog shows what the document holds.
    if (!written || doc->loadContrasts(name))
        showFirstContrast();
}

// Fills the options dialog from this dialog and the document, runs it and takes the choices back.
// Some settings go straight to the document, the others wait in members until readBack.
void OverlayGLMDlg::slotOverlayGLMOptionsDlg()
{
    if (!doc)
        return;
    OverlayGLMOptionsDlg dlg(this);
    dlg.setObjectName(QStringLiteral("OverlayGLMOptionsDlg"));
    dlg.doc = doc;
    dlg.mesh = mesh;
    dlg.glmKind = glmKind;
    dlg.initializeDlg();
    const bool fmr = isDocumentKind(doc->TypeExtension, DocumentKind::FMR);

    dlg.m_ExtremeValuesThreshold->setText(QString::number(extremeRCThreshold, 'g', 6));
    dlg.m_TwoSetSignificancePValue->setText(QString::number(twoSetPThreshold, 'g', 6));
    // The display mode is a number used as a switch: 0 shows the relative contribution, anything
    // else the significance. It is read back as 0 or 1.
    dlg.m_ShowSignificance->setChecked(twoSetDisplayMode != 0.0f);
    dlg.m_ShowRelativeContribution->setChecked(twoSetDisplayMode == 0.0f);
    dlg.m_AR1Corrected->setText(doc->CorrectForSerialCorrelations ? QStringLiteral("yes") : QStringLiteral("no"));
    // An autocorrelation lies between -1 and 1, so a value of -2 or below can only mean that none
    // was computed.
    const auto ar1 = [](float v) { return v > -2.0f ? QString::asprintf("%6.4f", double(v)) : QStringLiteral("n/a"); };
    dlg.m_MeanAR1BeforeCorrection->setText(ar1(doc->glmMeanAR1Before));
    dlg.m_MeanAR1AfterCorrection->setText(ar1(doc->glmMeanAR1After));
    dlg.m_ShowConfoundPreds->setChecked(showConfoundPredictors);
    dlg.m_TrilinearInterpolation->setChecked(trilinearInterpolation);
    dlg.m_OnlyPlusAsContrast->setChecked(onlyPlusAsContrast);
    dlg.m_OnlyPlusAsContribution->setChecked(!onlyPlusAsContrast);

    const int voxels = doc->glmNrOfMaskVoxels;
    if (!doc->glmMaskUsed) {
        dlg.m_MaskBasedStatistics->setText(QStringLiteral("no"));
        dlg.m_cbMaskFile->clear();
        // Without a mask the voxel count appears only when it is positive; with a mask it is shown
        // even if it is 0.
        dlg.m_NrOfVoxelsForMCC->setText(voxels > 0 ? QStringLiteral("%1").arg(voxels) : QStringLiteral("n/a"));
    } else {
        dlg.m_MaskBasedStatistics->setText(QStringLiteral("yes"));
        dlg.m_cbMaskFile->setText(doc->glmMaskFile);
        dlg.m_NrOfVoxelsForMCC->setText(QStringLiteral("%1").arg(voxels));
    }
    if (fmr)
        dlg.MaskBasedMCGrpBx->setEnabled(false);

    // Beta maps are not offered for two-set coding, for a conjunction, or when random effects were
    // requested on a GLM that is not a random-effects one. FMR documents are exempt.
    const bool twoSetOrConjunction = ui.m_TwoSetRC->isChecked() || ui.m_ConjunctionAnalysis->isChecked();
    if (!fmr && (twoSetOrConjunction || (!doc->glmRFX && randomEffectsAnalysis)))
        dlg.CreateBetaMapsOp->setEnabled(false);
    if (overlayExcludesPSC(*doc, ui.m_TwoSetRC->isChecked(), ui.m_ConjunctionAnalysis->isChecked(),
                           randomEffectsAnalysis)) {
        dlg.PercentSignalMapsOp->setChecked(false);
        dlg.PercentSignalMapsOp->setEnabled(false);
    } else {
        dlg.PercentSignalMapsOp->setChecked(doc->glmOverlayPSC);
    }
    dlg.m_RandomEffectsAnalysis->setChecked(randomEffectsAnalysis);
    // Has to follow the percent-signal block above, because for a random-effects GLM it makes that
    // option available again even if the block has just disabled it.
    if (doc->glmRFX) {
        dlg.TwoSetColorCodingGrpBx->setEnabled(false);
        dlg.m_OnlyPlusAsContribution->setEnabled(false);
        dlg.m_OnlyPlusAsContribution->setChecked(false);
        dlg.PercentSignalMapsOp->setEnabled(true);
        dlg.PercentSignalMapsOp->setChecked(doc->glmOverlayPSC);
    }
    dlg.ConjunctionOfRFXOption->setChecked(doc->glmOverlayRFXOfConjunction == 0);
    dlg.RFXOfConjunctionOption->setChecked(doc->glmOverlayRFXOfConjunction != 0);
    // Called once by hand after the boxes have received their starting values.
    dlg.slotRandomEffectsAnalysis();
    if (glmKind != FunctionalDataType::MTC) {
        dlg.ProjectOnMeshSSMFileGrpBx->hide();
        dlg.adjustSize();
    }

    const DialogRun run = runDialogOver(dlg, this);
    if (run.holderGone)
        return;   // the document went with its window
    const int result = run.result;
    // The maps already exist, so this dialog closes as rejected and slotOverlayGLM does not
    // compute an overlay on top.
    if (result == OverlayGLMOptionsDlg::kMapsCreated) {
        reject();
        return;
    }
    if (result != QDialog::Accepted)
        return;
    // These two settings are written to the document right away, which is why readBack does not
    // carry them.
    doc->glmOverlayRFXOfConjunction = dlg.RFXOfConjunctionOption->isChecked() ? 1 : 0;
    doc->glmOverlayPSC = dlg.PercentSignalMapsOp->isChecked();
    randomEffectsAnalysis = dlg.m_RandomEffectsAnalysis->isChecked();
    trilinearInterpolation = dlg.m_TrilinearInterpolation->isChecked();
    onlyPlusAsContrast = dlg.m_OnlyPlusAsContrast->isChecked();
    // The list is rebuilt only when the choice really changed, and the current contrast is then
    // drawn into the new rows.
    if (dlg.m_ShowConfoundPreds->isChecked() != showConfoundPredictors) {
        showConfoundPredictors = dlg.m_ShowConfoundPreds->isChecked();
        if (currentContrast() >= 0) {
            updatePredictorList();
            showContrast(currentContrast());
        }
    }
    // Text that is not a number counts as 0: " 0.5 " gives 0.5 and "abc" gives 0.
    const auto number = [](const QString& text) {
        bool ok = false;
        const float v = text.trimmed().toFloat(&ok);
        return ok ? v : 0.0f;
    };
    extremeRCThreshold = number(dlg.m_ExtremeValuesThreshold->text());
    twoSetPThreshold = number(dlg.m_TwoSetSignificancePValue->text());
    twoSetDisplayMode = dlg.m_ShowSignificance->isChecked() ? 1.0f : 0.0f;
}

void OverlayGLMDlg::slotOk()
{
    if (!doc) {
        accept();
        return;
    }
    // Two-set coding compares a plus set with a minus set, so both signs must occur among the
    // listed rows. Otherwise the box is unchecked and the dialog stays open, and a second Ok goes
    // through without it.
    if (ui.m_TwoSetRC->isChecked() && !(listHasSign(1) && listHasSign(2))) {
        showInfoMessageBox(QStringLiteral("You may use \"two set relative contribution color coding\" only if at "
                                          "least\none predictor is selected in set 1 (+ symbol) as well as in set 2 "
                                          "(- symbol)!"));
        ui.m_TwoSetRC->setChecked(false);
        return;
    }
    doc->glmOverlayTwoSetRC = ui.m_TwoSetRC->isChecked();
    // Back to the 0-based index: 1 in the box gives 0, and 0 gives -1 for no contrast.
    doc->currentContrastIndex = ui.m_CurrentContrast->value() - 1;
    // The choice about confounds is remembered only on Ok; after a cancel the document keeps its
    // earlier one.
    setDocShowsConfoundPredictors(*doc, showConfoundPredictors);
    accept();
}

void OverlayGLMDlg::slotCancel()
{
    if (doc)
        doc->glmOverlayTwoSetRC = false;
    reject();
}

// Closes as rejected with a flag set. slotOverlayGLM checks the flag after the run and starts the
// ANCOVA once this dialog has been destroyed.
void OverlayGLMDlg::callANCOVADlg()
{
    ancovaRequested = true;
    reject();
}

// Collects the settings as plain values and changes nothing in the document; slotOverlayGLM
// applies them through applyOverlayReadBack while the dialog still exists.
OverlayReadBack OverlayGLMDlg::readBack() const
{
    OverlayReadBack r;
    r.showPositiveContributions = showPositiveBetaContributions;
    r.showNegativeContributions = showNegativeBetaContributions;
    r.trilinearInterpolation = trilinearInterpolation;
    r.onlyPlusAsContrast = onlyPlusAsContrast;
    r.extremeRCThreshold = extremeRCThreshold;
    r.twoSetDisplayMode = twoSetDisplayMode;
    r.twoSetPThreshold = twoSetPThreshold;
    r.conjunction = ui.m_ConjunctionAnalysis->isChecked();
    r.randomEffectsAnalysis = randomEffectsAnalysis;
    r.twoSetRC = ui.m_TwoSetRC->isChecked();
    return r;
}
