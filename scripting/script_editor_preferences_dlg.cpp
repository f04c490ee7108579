/*
 * Edits a map of named text styles through a single working copy. Choosing an element stores the
 * previous copy into the map and loads the new element's style into the controls; their change
 * signals then alter the copy and redraw the preview. The plain options live only in their widgets
 * between reInit(), which reads them from Config, and save(), which writes them back. The
 * constructor leaves the map empty, so reInit() has to run before there is a style to edit.
 */
#include "scripting/script_editor_preferences_dlg.h"

#include "ui_script_editor_preferences_dlg.h"
#include "foundation/color_chooser.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QPixmap>

ScriptEditorPreferencesDlg::ScriptEditorPreferencesDlg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ScriptEditorPreferencesDlg>())
{
    m_ui->setupUi(this);
    m_ui->comboFamily->addItems(QFontDatabase::families());
    // The row is chosen before currentItemChanged is connected, so elementChanged() does not run
    // here; reInit() loads the first element itself.
    m_ui->listElements->setCurrentRow(0);
    m_element.clear();
    connect(m_ui->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->spinSize, &QSpinBox::valueChanged, this, &ScriptEditorPreferencesDlg::sizeChanged);
    connect(m_ui->checkBold, &QCheckBox::toggled, this, &ScriptEditorPreferencesDlg::boldChanged);
    connect(m_ui->checkItalic, &QCheckBox::toggled, this, &ScriptEditorPreferencesDlg::italicChanged);
    connect(m_ui->checkUnderline, &QCheckBox::toggled, this, &ScriptEditorPreferencesDlg::underlineChanged);
    connect(m_ui->buttonColor, &QToolButton::clicked, this, &ScriptEditorPreferencesDlg::colorClicked);
    connect(m_ui->comboFamily, &QComboBox::textActivated, this, &ScriptEditorPreferencesDlg::familyChanged);
    connect(m_ui->listElements, &QListWidget::currentItemChanged, this, &ScriptEditorPreferencesDlg::elementChanged);
}

ScriptEditorPreferencesDlg::~ScriptEditorPreferencesDlg() = default;

void ScriptEditorPreferencesDlg::reInit()
{
    m_styles = Config::readStyles();
    // Without a name elementChanged() has nothing to store; otherwise it would put the old working
    // copy over the styles just read.
    m_element.clear();
    elementChanged(m_ui->listElements->item(0), nullptr);
    m_ui->checkWordWrap->setChecked(Config::wordWrap());
    m_ui->checkCompletion->setChecked(Config::completion());
    m_ui->checkParenMatching->setChecked(Config::parenMatching());
    m_ui->spinTabSize->setValue(Config::indentTabSize());
    m_ui->spinIndentSize->setValue(Config::indentIndentSize());
    m_ui->checkKeepTabs->setChecked(Config::indentKeepTabs());
    m_ui->checkAutoIndent->setChecked(Config::indentAutoIndent());
}

void ScriptEditorPreferencesDlg::storeWorkingCopy()
{
    // An empty name means that the copy belongs to no element, so a second call in a row changes
    // nothing.
    if (m_element.isEmpty())
        return;
    m_styles.insert(m_element, m_style);
    m_element.clear();
}

void ScriptEditorPreferencesDlg::elementChanged(QListWidgetItem* item, QListWidgetItem*)
{
    if (!item)
        return;
    // The previous element is stored even when the new text has no style. In that case the name
    // stays empty and the controls keep what they show.
    storeWorkingCopy();
    const auto it = m_styles.constFind(item->text());
    if (it == m_styles.constEnd())
        return;
    // The name stays empty while the controls are set, so their change
    // signals touch the working copy only.
    m_style = it.value();
    m_ui->comboFamily->setEditText(m_style.font.family());
    m_ui->spinSize->setValue(m_style.font.pointSize());
    // The box knows two states only: a weight above Normal (400), such as 600, shows as bold.
    m_ui->checkBold->setChecked(m_style.font.weight() > QFont::Normal);
    m_ui->checkItalic->setChecked(m_style.font.style() != QFont::StyleNormal);
    m_ui->checkUnderline->setChecked(m_style.font.underline());
    setColorPixmap(m_style.color);
    m_element = item->text();
    updatePreview();
}

void ScriptEditorPreferencesDlg::boldChanged(bool on)
{
    m_style.font.setWeight(on ? QFont::Bold : QFont::Normal);
    updatePreview();
}

void ScriptEditorPreferencesDlg::italicChanged(bool on)
{
    m_style.font.setItalic(on);
    updatePreview();
}

void ScriptEditorPreferencesDlg::underlineChanged(bool on)
{
    m_style.font.setUnderline(on);
    updatePreview();
}

void ScriptEditorPreferencesDlg::colorClicked()
{
    const QColor color = chooseColor(this, m_style.color);
    // An invalid colour means no choice: style and swatch stay as they are.
    if (!color.isValid())
        return;
    m_style.color = color;
    setColorPixmap(color);
}

void ScriptEditorPreferencesDlg::setColorPixmap(const QColor& color)
{
    QPixmap swatch(20, 20);
    swatch.fill(color);
    m_ui->buttonColor->setIcon(QIcon(swatch));
    updatePreview();
}

void ScriptEditorPreferencesDlg::sizeChanged(int size)
{
    // The old size is read before it is overwritten, since it selects the styles that follow. When
    // "Standard" goes from 10 to 12, the styles at 10 become 12 and one at 14 stays.
    const int old = m_style.font.pointSize();
    m_style.font.setPointSize(size);
    if (m_element == QLatin1String("Standard")) {
        for (ConfigStyle& style : m_styles) {
            if (style.font.pointSize() == old)
                style.font.setPointSize(size);
        }
    }
    updatePreview();
}

void ScriptEditorPreferencesDlg::familyChanged(const QString& family)
{
    // Same rule as in sizeChanged(): styles that share the old family of "Standard" follow it.
    // textActivated comes from a user's choice only, so setEditText() in elementChanged() does not
    // lead here.
    const QString old = m_style.font.family();
    m_style.font.setFamily(family);
    if (m_element == QLatin1String("Standard")) {
        for (ConfigStyle& style : m_styles) {
            if (style.font.family() == old)
                style.font.setFamily(family);
        }
    }
    updatePreview();
}

void ScriptEditorPreferencesDlg::updatePreview()
{
    m_ui->editPreview->setFont(m_style.font);
    // palette() yields a palette to copy, so the changed colours take effect only through
    // setPalette().
    QPalette palette = m_ui->editPreview->palette();
    palette.setColor(QPalette::Active, QPalette::Text, m_style.color);
    palette.setColor(QPalette::Active, QPalette::WindowText, m_style.color);
    m_ui->editPreview->setPalette(palette);
}

void ScriptEditorPreferencesDlg::save()
{
    // Edits of the selected element are still in the working copy and would be missing from the
    // saved map without this.
    storeWorkingCopy();
    Config::saveStyles(m_styles);
    Config::setWordWrap(m_ui->checkWordWrap->isChecked());
    Config::setCompletion(m_ui->checkCompletion->isChecked());
    Config::setParenMatching(m_ui->checkParenMatching->isChecked());
    Config::setIndentTabSize(m_ui->spinTabSize->value());
    Config::setIndentIndentSize(m_ui->spinIndentSize->value());
    Config::setIndentKeepTabs(m_ui->checkKeepTabs->isChecked());
    Config::setIndentAutoIndent(m_ui->checkAutoIndent->isChecked());
}
