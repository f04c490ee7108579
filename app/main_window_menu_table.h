#pragma once
// The entries of the main window's menus as data: text, shortcut, object
// name, the slot each entry runs and its icon. The menu bar is built from it.

#include <QAction>

#include <vector>

struct MenuEntry
{
    enum Kind { Action, Separator, SubMenu };
    Kind kind = Action;
    const char* text = "";
    const char* shortcut = "";
    const char* objectName = "";  // for a sub-menu, the name of its entry list
    const char* slot = "";        // the main-window slot the entry runs
    const char* image = "";       // built-in image, or empty
    bool checkable = false;
    bool checked = false;
    QAction::MenuRole role = QAction::NoRole;
};

struct MenuDefinition
{
    const char* title;
    const char* objectName;
    bool separatorBefore;  // a separator in the menu bar before this menu
    std::vector<MenuEntry> entries;
};

// The menus in menu-bar order.
const std::vector<MenuDefinition>& menuDefinitions();
// The entries of the sub-menu with that object name.
const std::vector<MenuEntry>& subMenuEntries(const char* objectName);
