#pragma once
// Item delegate that edits a table cell by a list of names: every cell, or in
// the per-column layout column 0, gets a combo box of the names; columns 1..3
// of the per-column layout get an integer spin box (0..255), columns 4 and
// higher a decimal one (0.1..20). The owner sets the members, installs it with
// setItemDelegate and deletes it (the table does not take it over).
//
//   auto* delegate = new ConditionComboDelegate;
//   delegate->conditionNames = names;
//   table->setItemDelegate(delegate);

#include <QItemDelegate>
#include <QStringList>

class ConditionComboDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit ConditionComboDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    QStringList conditionNames;
    bool perColumnEditors = false;
    QStringList firstColumnNames;

public slots:
    void commitAndCloseEditor(const QString& selectedString);
};
