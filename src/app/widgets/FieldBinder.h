#pragma once

#include "core/database/DataSet.h"
#include "core/shell/Prompter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace keldar::app {

/// Binds one edit control to one column of a data set, as the data-aware controls did: the
/// control shows the current row's value, and a change the user makes is committed through the
/// data set (`edit`, then `setValue`), so the editing rules run. When the data set refuses the
/// change (a silent abort, a value out of range, a database error) the control shows the data
/// set's value again; errors other than silent aborts are shown through the prompter.
///
/// Line edits commit when editing finishes, combo boxes when an item is chosen (their text, or
/// the item's data when it has any), check boxes when clicked, memos when they lose the focus.
/// The binder belongs to its control and dies with it.
class FieldBinder : public QObject
{
    Q_OBJECT

public:
    FieldBinder(QLineEdit &edit, db::DataSet &dataSet, const QString &column, Prompter &prompter);
    FieldBinder(QComboBox &combo, db::DataSet &dataSet, const QString &column, Prompter &prompter);
    FieldBinder(QCheckBox &check, db::DataSet &dataSet, const QString &column, Prompter &prompter);
    FieldBinder(QPlainTextEdit &memo, db::DataSet &dataSet, const QString &column,
                Prompter &prompter);

    const QString &column() const { return m_column; }
    db::DataSet &dataSet() const { return m_dataSet; }

    /// Turns the text typed into the text committed (a line edit's usual forms into the stored
    /// layout); the control then shows the stored value.
    void setInputTransform(std::function<QString(const QString &)> transform)
    {
        m_transform = std::move(transform);
    }

    /// Shows the data set's value again (also done on every change of the data set).
    void reload();
    /// Commits the control's value now; false when the data set refused it.
    bool commit();
    /// Whether the control shows a value the user changed that is not yet in the data set.
    /// (Line edits and memos; lists and check boxes commit at once.)
    bool hasPendingEdit() const;

signals:
    /// A value was committed into the data set.
    void committed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { LineEdit, ComboBox, CheckBox, Memo };
    FieldBinder(Kind kind, QWidget &widget, db::DataSet &dataSet, const QString &column,
                Prompter &prompter);

    void startEdit();
    QVariant widgetValue() const;
    QVariant dataSetValue() const;
    QString dataSetText() const;
    bool differsFromDataSet() const;

    Kind m_kind;
    QPointer<QWidget> m_widget;
    db::DataSet &m_dataSet;
    QString m_column;
    Prompter &m_prompter;
    bool m_loading = false;
    bool m_committing = false;
    std::function<QString(const QString &)> m_transform;
};

} // namespace keldar::app
