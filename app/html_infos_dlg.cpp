/*
 * Wires the form's buttons straight to the slots of an InfoRichText, which does the navigating,
 * zooming, loading and saving itself.
 */
#include "app/html_infos_dlg.h"

#include "app/info_rich_text.h"
#include "ui_html_infos_dlg.h"

HTMLInfosDlg::HTMLInfosDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::HTMLInfosDlg>())
{
    m_ui->setupUi(this);
    m_viewer = new InfoRichText(m_ui->BrowserGrpBx, QString());
    m_viewer->setReadOnly(true);
    m_viewer->setFocus();
    connect(m_ui->GoBackBtn, &QToolButton::clicked, m_viewer, &InfoRichText::slotGoBack);
    connect(m_ui->GoForwardBtn, &QToolButton::clicked, m_viewer, &InfoRichText::slotGoForward);
    connect(m_ui->ZoomInBtn, &QToolButton::clicked, m_viewer, &InfoRichText::slotZoomIn);
    connect(m_ui->ZoomOutBtn, &QToolButton::clicked, m_viewer, &InfoRichText::slotZoomOut);
    connect(m_ui->LoadBtn, &QToolButton::clicked, m_viewer, &InfoRichText::slotLoadContent);
    connect(m_ui->SaveBtn, &QToolButton::clicked, m_viewer, &InfoRichText::slotSaveContent);
}

// Defined here because destroying the form needs its complete type, which the header only
// declares.
HTMLInfosDlg::~HTMLInfosDlg() = default;

void HTMLInfosDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Keeps the viewer as large as its group box, whose size follows the dialog.
    m_viewer->resize(m_ui->BrowserGrpBx->width(), m_ui->BrowserGrpBx->height());
}
