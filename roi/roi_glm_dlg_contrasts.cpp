// The contrasts tab of the region GLM dialog: the predictor tree with its
// state icons, adding, clicking, clearing, balancing, naming, loading and
// saving contrasts. The contrasts live in the document.
#include "roi/roi_glm_dlg.h"

#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/contrast_edits.h"
#include "glm/glm_publish.h"
#include "roi/region_glm_outputs.h"

#include <QDir>
#include <QSignalBlocker>

// Number of rows the predictor tree should hold. With the confounds hidden, the last NrOfStudies
// predictors are left out, so 12 predictors over 2 studies give 10 rows. This counts on the
// confounds standing at the end of the predictor list. The floor of 0 covers a design with fewer
// predictors than studies.
int ROIGLMDlg::listedPredictors() const
{
    if (doc == nullptr)
        return 0;
    return m_ShowConfounds->isChecked() ? doc->NrOfPredictors : std::max(0, doc->NrOfPredictors - doc->NrOfStudies);
}

void ROIGLMDlg::refreshContrastCount()
{
    NrOfContrastsLbl->setText(QStringLiteral("/%1").arg(doc ? doc->nrOfContrasts : 0));
}

// Rebuilds the rows from the document's predictors with every row at state 0. The weights
// themselves are not read here, so showContrast() has to run afterwards for the icons to match the
// current contrast.
void ROIGLMDlg::updatePredictorList()
{
    if (doc == nullptr || doc->NrOfPredictors <= 0)
        return;
    ContrastListTrWdg->clear();
    const int rows = listedPredictors();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < rows; ++i) {
        auto* item = new QTreeWidgetItem;
        item->setIcon(0, QIcon(m_stateIcons[0]));
        item->setText(0, QStringLiteral(" %1").arg(i + 1));
        item->setData(0, Qt::UserRole, 0);
        item->setText(1, getPredictorName(i));
        items.append(item);
    }
    ContrastListTrWdg->addTopLevelItems(items);
}

void ROIGLMDlg::showContrast(int c)
{
    if (doc == nullptr || c < 0)
        return;
    for (int i = 0; i < ContrastListTrWdg->topLevelItemCount(); ++i) {
        // The state doubles as the index into m_stateIcons, which has three entries, so it has to
        // stay within 0 to 2.
        const int state = contrastWeightSign(contrastWeightAt(*doc, c, i));
        QTreeWidgetItem* item = ContrastListTrWdg->topLevelItem(i);
        item->setIcon(0, QIcon(m_stateIcons[state]));
        item->setData(0, Qt::UserRole, state);
    }
    // Blocked so that filling in the name is not mistaken for the user typing one.
    const QSignalBlocker block(m_ContrastName);
    m_ContrastName->setText(c < doc->contrastNames.size() ? doc->contrastNames[c] : QString());
}

void ROIGLMDlg::slotAddContrast()
{
    if (doc == nullptr)
        return;
    if (doc->NrOfPredictors <= 0)
        return;
    // The new contrast is all zero, confounds included; its name lists the tree rows.
    if (appendEmptyContrast(*doc, ContrastListTrWdg->topLevelItemCount()) < 0)
        return;
    m_CurrentContrast->setEnabled(true);
    {
        // The spin box counts from 1 while contrasts are indexed from 0, so the count is the
        // number of the contrast just appended. Its signal is blocked, which is why showContrast()
        // is called explicitly below.
        const QSignalBlocker block(m_CurrentContrast);
        m_CurrentContrast->setValue(doc->nrOfContrasts);
    }
    refreshContrastCount();
    showContrast(doc->nrOfContrasts - 1);
}

void ROIGLMDlg::renameFromTree(int c)
{
    // The name is built from the rows in the tree only, so hidden confounds do not enter it.
    if (c < doc->contrastNames.size())
        setContrastName(*doc, c, weightsContrastName(*doc, c, ContrastListTrWdg->topLevelItemCount()));
}

// Turns a click on a state icon into a new weight for the current contrast, optionally passes that
// weight on to the other subjects or studies, and then refreshes the name and the icons.
void ROIGLMDlg::slotClickedPredictorList(QTreeWidgetItem* item, int)
{
    QTreeWidget* tree = ContrastListTrWdg;
    if (doc == nullptr || item == nullptr || item->treeWidget() != tree || item->parent() != nullptr ||
        !item->isSelected())
        return;
    const int i = tree->indexOfTopLevelItem(item);
    // When the confounds are listed, the last NrOfStudies rows do not react: with 12 predictors
    // and 2 studies, rows 10 and 11 (from 0) are ignored.
    if (i < 0 || (m_ShowConfounds->isChecked() && i >= doc->NrOfPredictors - doc->NrOfStudies))
        return;
    // The press position is measured from the left edge of the row: for a row starting at x = 20,
    // a press at 39 counts and one at 40 does not. A negative position means no press was
    // recorded.
    if (m_lastPressX < 0 || m_lastPressX - tree->visualItemRect(item).left() > 19)
        return;   // only the state icon takes clicks
    int c = currentContrast();
    if (c < 0 || c >= doc->nrOfContrasts) {
        // No contrast (after a failed load): the click starts a new one.
        slotAddContrast();
        c = doc->nrOfContrasts - 1;
    }
    int* weight = contrastWeight(*doc, c, i);
    if (weight == nullptr)
        return;
    // The Shift state is tested both as held and as of its release. Without Shift the weight steps
    // to its next value; with Shift it is typed in, and a cancelled or empty entry keeps the old
    // weight.
    if (!g_ShiftKey && !g_ShiftReleaseKey) {
        *weight = cycledContrastWeight(*weight);
    } else {
        const std::optional<QString> text =
            askTextInput(QStringLiteral("Cerebrix ZN"), QStringLiteral("Enter Contrast Value"), QString(), this);
        if (text && !text->isEmpty())
            *weight = typedContrastWeight(*text);
    }
    // With the random-effects option or Ctrl, the weight also goes to the same condition of the
    // other subjects (predictors separated by subject, mode 2) or of the other studies (mode 1).
    // In other modes only the clicked predictor changes.
    if (RFXGLMOption->isChecked() || g_CtrlKey || g_CtrlReleaseKey) {
        QString owner, condition;
        if (doc->mdmSeparatePredictors == 2 && doc->getPredictorSubjectAndCondition(i, owner, condition))
            doc->setOtherSubjectsCondition(owner, condition, c, *weight);
        else if (doc->mdmSeparatePredictors == 1 && doc->getPredictorStudyAndCondition(i, owner, condition))
            doc->setOtherStudysCondition(owner, condition, c, *weight);
    }
    renameFromTree(c);
    showContrast(c);
}

void ROIGLMDlg::slotDeselectAllPredictors()
{
    const int c = currentContrast();
    if (doc == nullptr || c < 0 || c >= doc->nrOfContrasts)
        return;
    // Runs over all predictors of the design, not just the listed rows, so weights of hidden
    // confounds are cleared as well.
    for (int p = 0; p < doc->NrOfPredictors; ++p)
        if (int* w = contrastWeight(*doc, c, p))
            *w = 0;
    doc->updateContrastName(c, false);
    showContrast(c);
}

void ROIGLMDlg::slotBalanceContrast()
{
    const int c = currentContrast();
    if (doc == nullptr || c < 0 || c >= doc->nrOfContrasts)
        return;
    if (balanceContrast(*doc, c, ContrastListTrWdg->topLevelItemCount()))
        m_ContrastName->setText(doc->contrastNames.value(c));
}

void ROIGLMDlg::slotChangeCurrentContrast()
{
    if (doc == nullptr)
        return;
    // Keeps the number within the existing contrasts: with 3 contrasts, 7 becomes 3 and 0 becomes
    // 1. Zero remains only when there are none, and then nothing is shown.
    int v = std::clamp(m_CurrentContrast->value(), 0, doc->nrOfContrasts);
    if (v == 0 && doc->nrOfContrasts >= 1)
        v = 1;
    {
        const QSignalBlocker block(m_CurrentContrast);
        m_CurrentContrast->setValue(v);
    }
    if (v > 0)
        showContrast(v - 1);
}

void ROIGLMDlg::slotChangeContrastName(const QString& text)
{
    // This is -1 while the spin box stands at 0, hence the lower bound in the test below.
    const int c = currentContrast();
    if (doc && c >= 0 && c < doc->nrOfContrasts && c < doc->contrastNames.size())
        setContrastName(*doc, c, text);
}

void ROIGLMDlg::slotShowConfounds()
{
    // The rebuild resets all icons, so the current contrast must be shown again after it.
    updatePredictorList();
    showContrast(currentContrast());
}

void ROIGLMDlg::deleteAllContrasts()
{
    if (doc)
        doc->clearContrasts();
    {
        const QSignalBlocker block(m_CurrentContrast);
        m_CurrentContrast->setValue(m_CurrentContrast->minimum());
    }
    {
        const QSignalBlocker block(m_ContrastName);
        m_ContrastName->clear();
    }
    NrOfContrastsLbl->setText(QStringLiteral("/0"));
}

void ROIGLMDlg::slotDeleteAllContrasts()
{
    // Leaves one empty contrast behind, provided the design has predictors, so there is something
    // to edit at once.
    deleteAllContrasts();
    slotAddContrast();
}

void ROIGLMDlg::slotLoadContrasts()
{
    if (doc == nullptr)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open CTR File"), getCurrentDir(),
                                            QStringLiteral("Contrast definition files (*.ctr)"));
    if (name.isEmpty())
        return;
    // The old contrasts go before the file is read, so a failed load leaves the document without
    // them.
    deleteAllContrasts();
    if (!doc->loadContrasts(name))
        return;   // the loader has said why
    const QString folder = getPathFromFullFileName(name);
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    if (doc->nrOfContrasts == 0)
        slotAddContrast();
    showContrast(0);
    {
        const QSignalBlocker block(m_CurrentContrast);
        m_CurrentContrast->setValue(1);
    }
    m_CurrentContrast->setEnabled(true);
    refreshContrastCount();
}

void ROIGLMDlg::slotSaveContrasts()
{
    if (doc == nullptr)
        return;
    QString name = chooseSaveFileName(this, QStringLiteral("Save CTR File"), getCurrentDir(),
                                      QStringLiteral("Contrast definition files (*.ctr)"));
    if (name.isEmpty())
        return;
    // The extension is completed before the overwrite check, so the check sees the name that is
    // really written.
    if (getExtension(name) != QLatin1String("ctr"))
        name += QStringLiteral(".ctr");
    if (!checkOverwrite(name))
        return;
    // All-zero contrasts are not saved. The count taken beforehand tells whether any were dropped;
    // if not, the contrast on display is still the right one.
    const int before = doc->nrOfContrasts;
    doc->removeAllZeroContrasts();
    doc->saveContrasts(name);
    const QString folder = getPathFromFullFileName(name);
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    if (doc->nrOfContrasts == before)
        return;
    if (doc->nrOfContrasts == 0) {
        slotAddContrast();
        return;
    }
    // A removal can shift the indices, so the saved file is read back and the display restarts at
    // the first contrast.
    if (!doc->loadContrasts(name))
        return;
    showContrast(0);
    {
        const QSignalBlocker block(m_CurrentContrast);
        m_CurrentContrast->setValue(1);
    }
    refreshContrastCount();
}

// Takes the weights from the document but the predictor names from the result store; without a
// store the name list is empty. The first n predictors are used.
QString ROIGLMDlg::createRFXContrastNameFromPredictorNames(int c, int n) const
{
    if (doc == nullptr || c < 0 || c >= doc->nrOfContrasts)
        return {};
    std::vector<int> weights;
    for (int i = 0; i < n; ++i)
        weights.push_back(contrastWeightAt(*doc, c, i));
    return rfxContrastNameFromPredictorNames(weights, resultStore ? resultStore->roiGLMPredictorNames : QStringList{},
                                             n);
}
