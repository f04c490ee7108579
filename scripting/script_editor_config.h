#pragma once

// The script editor's settings in the group "ScriptEditor" of the settings
// store: the syntax styles of eight elements and the editing options. Every
// operation opens the store itself.
//
//   QMap<QString, ConfigStyle> styles = Config::readStyles();
//   styles["Keyword"].font.setBold(true);
//   Config::saveStyles(styles);

#include <QColor>
#include <QFont>
#include <QMap>
#include <QString>
#include <QStringList>

// The look of one syntax element.
struct ConfigStyle {
    QFont font;
    QColor color;  // invalid in a default-made style
};

class Config
{
public:
    // "Comment", "Number", "String", "Type", "Keyword", "Preprocessor", "Label", "Standard".
    static const QStringList& elementNames();
    static QMap<QString, ConfigStyle> defaultStyles();
    // The defaults, each replaced by its stored style where all eight keys are stored.
    static QMap<QString, ConfigStyle> readStyles();
    static void saveStyles(const QMap<QString, ConfigStyle>& styles);

    static bool completion();
    static bool wordWrap();
    static bool parenMatching();
    static int indentTabSize();
    static int indentIndentSize();
    static bool indentKeepTabs();
    static bool indentAutoIndent();
    static void setCompletion(bool on);
    static void setWordWrap(bool on);
    static void setParenMatching(bool on);
    static void setIndentTabSize(int size);
    static void setIndentIndentSize(int size);
    static void setIndentKeepTabs(bool on);
    static void setIndentAutoIndent(bool on);
};
