/*
 * Reads and writes the script editor's preferences in one group of the settings store. Styles take
 * a subgroup per element, such as ScriptEditor/Keyword/bold, while the options lie directly in the
 * group, such as ScriptEditor/wordWrap. Nothing is cached here: a getter asks the store each time,
 * and an open editor sees a change only when it reads its settings again.
 */
#include "scripting/script_editor_config.h"

#include "app/stored_preferences.h"

#include <QGuiApplication>
#include <QSettings>

namespace {

const QString kGroup = QStringLiteral("ScriptEditor");

QVariant readValue(const QString& key, const QVariant& fallback)
{
    // Comes before the store is made, because a default-made QSettings takes the application's
    // names at its construction. The same order holds wherever a store is opened here.
    setSettingsStoreNames();
    QSettings store;
    return store.value(kGroup + u'/' + key, fallback);
}

void writeValue(const QString& key, const QVariant& value)
{
    setSettingsStoreNames();
    QSettings store;
    store.setValue(kGroup + u'/' + key, value);
}

}  // namespace

// readStyles() and saveStyles() loop over this list, so an element left out of it is neither
// loaded nor stored, even if a map holds a style for it.
const QStringList& Config::elementNames()
{
    static const QStringList kNames{QStringLiteral("Comment"), QStringLiteral("Number"),  QStringLiteral("String"),
                                    QStringLiteral("Type"),    QStringLiteral("Keyword"), QStringLiteral("Preprocessor"),
                                    QStringLiteral("Label"),   QStringLiteral("Standard")};
    return kNames;
}

// Family, size and weight follow the application's font, so the defaults differ from one system to
// another; only the colours are fixed.
QMap<QString, ConfigStyle> Config::defaultStyles()
{
    const QFont appFont = QGuiApplication::font();
    QFont font(appFont.family(), appFont.pointSize(), appFont.weight());
    font.setItalic(false);
    font.setUnderline(false);
    const auto style = [&](Qt::GlobalColor color) { return ConfigStyle{font, QColor(color)}; };
    QMap<QString, ConfigStyle> styles;
    styles.insert(QStringLiteral("Standard"), style(Qt::black));
    styles.insert(QStringLiteral("Comment"), style(Qt::darkGreen));
    styles.insert(QStringLiteral("Number"), style(Qt::blue));
    styles.insert(QStringLiteral("String"), style(Qt::darkGreen));
    styles.insert(QStringLiteral("Type"), style(Qt::darkMagenta));
    styles.insert(QStringLiteral("Keyword"), style(Qt::darkBlue));
    styles.insert(QStringLiteral("Preprocessor"), style(Qt::darkRed));
    styles.insert(QStringLiteral("Label"), style(Qt::darkRed));
    return styles;
}

QMap<QString, ConfigStyle> Config::readStyles()
{
    QMap<QString, ConfigStyle> styles = defaultStyles();
    setSettingsStoreNames();
    QSettings store;
    store.beginGroup(kGroup);
    static const QStringList kKeys{QStringLiteral("family"), QStringLiteral("size"),      QStringLiteral("bold"),
                                   QStringLiteral("italic"), QStringLiteral("underline"), QStringLiteral("red"),
                                   QStringLiteral("green"),  QStringLiteral("blue")};
    for (const QString& element : elementNames()) {
        store.beginGroup(element);
        // A style is taken whole or not at all. If seven of the eight keys are there, the element
        // keeps its default, rather than a mix of stored values and the zeros that missing numbers
        // would give.
        bool complete = true;
        for (const QString& key : kKeys)
            complete = complete && store.contains(key);
        if (complete) {
            QFont font(store.value(QStringLiteral("family")).toString());
            font.setPointSize(store.value(QStringLiteral("size")).toInt());
            font.setWeight(store.value(QStringLiteral("bold")).toBool() ? QFont::Bold : QFont::Normal);
            font.setItalic(store.value(QStringLiteral("italic")).toBool());
            font.setUnderline(store.value(QStringLiteral("underline")).toBool());
            const QColor color(store.value(QStringLiteral("red")).toInt(), store.value(QStringLiteral("green")).toInt(),
                               store.value(QStringLiteral("blue")).toInt());
            styles.insert(element, ConfigStyle{font, color});
        }
        // Closed for incomplete elements as well, or the next element's group would be opened
        // inside this one.
        store.endGroup();
    }
    return styles;
}

void Config::saveStyles(const QMap<QString, ConfigStyle>& styles)
{
    setSettingsStoreNames();
    QSettings store;
    store.beginGroup(kGroup);
    for (const QString& element : elementNames()) {
        // An element missing from the map is written as a default-made style with colour values of
        // 0, over whatever was stored. Callers should therefore start from the full map of
        // readStyles().
        const ConfigStyle style = styles.value(element);
        store.beginGroup(element);
        store.setValue(QStringLiteral("family"), style.font.family());
        store.setValue(QStringLiteral("size"), style.font.pointSize());
        // Only bold or not is stored, so weights between are not kept: a demi-bold font is written
        // as true and comes back as bold.
        store.setValue(QStringLiteral("bold"), style.font.weight() > QFont::Normal);
        store.setValue(QStringLiteral("italic"), style.font.style() != QFont::StyleNormal);
        store.setValue(QStringLiteral("underline"), style.font.underline());
        store.setValue(QStringLiteral("red"), style.color.red());
        store.setValue(QStringLiteral("green"), style.color.green());
        store.setValue(QStringLiteral("blue"), style.color.blue());
        store.endGroup();
    }
}

// The second argument is the value until something is stored. Numbers come back unchecked, and a
// stored text that is no number reads as 0; the code editor raises sizes below 1 itself.
bool Config::completion() { return readValue(QStringLiteral("completion"), true).toBool(); }
bool Config::wordWrap() { return readValue(QStringLiteral("wordWrap"), false).toBool(); }
bool Config::parenMatching() { return readValue(QStringLiteral("parenMatching"), false).toBool(); }
int Config::indentTabSize() { return readValue(QStringLiteral("indentTabSize"), 4).toInt(); }
int Config::indentIndentSize() { return readValue(QStringLiteral("indentIndentSize"), 4).toInt(); }
bool Config::indentKeepTabs() { return readValue(QStringLiteral("indentKeepTabs"), true).toBool(); }
bool Config::indentAutoIndent() { return readValue(QStringLiteral("indentAutoIndent"), true).toBool(); }
void Config::setCompletion(bool on) { writeValue(QStringLiteral("completion"), on); }
void Config::setWordWrap(bool on) { writeValue(QStringLiteral("wordWrap"), on); }
void Config::setParenMatching(bool on) { writeValue(QStringLiteral("parenMatching"), on); }
void Config::setIndentTabSize(int size) { writeValue(QStringLiteral("indentTabSize"), size); }
void Config::setIndentIndentSize(int size) { writeValue(QStringLiteral("indentIndentSize"), size); }
void Config::setIndentKeepTabs(bool on) { writeValue(QStringLiteral("indentKeepTabs"), on); }
void Config::setIndentAutoIndent(bool on) { writeValue(QStringLiteral("indentAutoIndent"), on); }
