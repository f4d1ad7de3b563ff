/*
 * Keeps one edit control and one column of a data set in step. The private constructor hooks the
 * data set's change signals to reload, which copies the current row's value into the control with
 * m_loading set, so the control's own change signals do not count as user edits. Each public
 * constructor then wires the control's user-edit signals to startEdit or commit. commit reads the
 * control, converts the value to its stored form and calls edit then setValue with m_committing
 * set, which stops the reloads the data set signals in the middle of a commit. It then reloads
 * once and emits committed on success.
 */
#include "app/widgets/FieldBinder.h"

#include "app/widgets/CloseGuard.h"
#include "app/widgets/DataSetTableModel.h"
#include "app/widgets/ErrorDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace keldar::app {

using db::DataSet;

FieldBinder::FieldBinder(Kind kind, QWidget &widget, DataSet &dataSet, const QString &column,
                         Prompter &prompter)
    : QObject(&widget), m_kind(kind), m_widget(&widget), m_dataSet(dataSet), m_column(column),
      m_prompter(prompter)
{
    CloseGuard::ensureInstalled();
    connect(&m_dataSet, &DataSet::currentChanged, this, &FieldBinder::reload);
    connect(&m_dataSet, &DataSet::reset, this, &FieldBinder::reload);
    connect(&m_dataSet, &DataSet::stateChanged, this, &FieldBinder::reload);
    // The match ignores case, so a change reported for "PRICE" reloads a binder on "Price".
    connect(&m_dataSet, &DataSet::fieldChanged, this, [this](const QString &changed) {
        if (changed.compare(m_column, Qt::CaseInsensitive) == 0) {
            reload();
        }
    });
}

FieldBinder::FieldBinder(QLineEdit &edit, DataSet &dataSet, const QString &column,
                         Prompter &prompter)
    : FieldBinder(Kind::LineEdit, edit, dataSet, column, prompter)
{
    // editingFinished also fires when the focus leaves with the text untouched; the
    // differsFromDataSet check keeps that from committing, and so from putting an unchanged record
    // into edit mode.
    connect(&edit, &QLineEdit::editingFinished, this, [this] {
        if (differsFromDataSet()) {
            commit();
        }
    });
    // textEdited fires only for the user's typing, not for setText in reload, so reload never
    // starts an edit.
    connect(&edit, &QLineEdit::textEdited, this, &FieldBinder::startEdit);
    reload();
}

FieldBinder::FieldBinder(QComboBox &combo, DataSet &dataSet, const QString &column,
                         Prompter &prompter)
    : FieldBinder(Kind::ComboBox, combo, dataSet, column, prompter)
{
    // activated fires only for a choice the user makes, so setCurrentIndex in reload does not
    // commit.
    connect(&combo, &QComboBox::activated, this, [this] { commit(); });
    if (combo.isEditable() && combo.lineEdit() != nullptr) {
        connect(combo.lineEdit(), &QLineEdit::editingFinished, this, [this] {
            if (differsFromDataSet()) {
                commit();
            }
        });
    }
    reload();
}

FieldBinder::FieldBinder(QCheckBox &check, DataSet &dataSet, const QString &column,
                         Prompter &prompter)
    : FieldBinder(Kind::CheckBox, check, dataSet, column, prompter)
{
    connect(&check, &QCheckBox::clicked, this, [this] { commit(); });
    reload();
}

FieldBinder::FieldBinder(QPlainTextEdit &memo, DataSet &dataSet, const QString &column,
                         Prompter &prompter)
    : FieldBinder(Kind::Memo, memo, dataSet, column, prompter)
{
    // A plain text edit has no editingFinished signal, so the binder watches its focus-out events
    // instead.
    memo.installEventFilter(this);
    // textChanged also fires for setPlainText in reload; differsFromDataSet returns false while
    // m_loading is set, so loading never starts an edit.
    connect(&memo, &QPlainTextEdit::textChanged, this, [this] {
        if (differsFromDataSet()) {
            startEdit();
        }
    });
    reload();
}

bool FieldBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (m_kind == Kind::Memo && watched == m_widget && event->type() == QEvent::FocusOut &&
        differsFromDataSet()) {
        commit();
    }
    // The filter never swallows the event, so the memo still handles its own focus-out.
    return QObject::eventFilter(watched, event);
}

QVariant FieldBinder::dataSetValue() const
{
    // An invalid value stands for "nothing to show": a closed data set, no current row (index -1),
    // or an unknown column.
    if (!m_dataSet.isOpen() || m_dataSet.currentIndex() < 0 || !m_dataSet.hasColumn(m_column)) {
        return {};
    }
    return m_dataSet.value(m_column);
}

QString FieldBinder::dataSetText() const
{
    const QVariant value = dataSetValue();
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    // dataSetValue returned a valid value, so hasColumn held and the index is not negative.
    const int index = m_dataSet.columnIndex(m_column);
    return DataSetTableModel::displayText(
        value, m_dataSet.columns()[static_cast<std::size_t>(index)].kind);
}

QVariant FieldBinder::widgetValue() const
{
    switch (m_kind) {
    case Kind::LineEdit:
        return static_cast<QLineEdit *>(m_widget.data())->text();
    case Kind::ComboBox: {
        const auto *combo = static_cast<QComboBox *>(m_widget.data());
        const QVariant data = combo->currentData();
        // The item's data is used only while the shown text is still that item's text. In an
        // editable combo where the user typed "Rose" over an item "Red" with data 3, the typed
        // "Rose" is returned.
        if (data.isValid() && combo->currentText() == combo->itemText(combo->currentIndex())) {
            return data;
        }
        return combo->currentText();
    }
    case Kind::CheckBox:
        return static_cast<QCheckBox *>(m_widget.data())->isChecked();
    case Kind::Memo:
        return static_cast<QPlainTextEdit *>(m_widget.data())->toPlainText();
    }
    return {};
}

bool FieldBinder::differsFromDataSet() const
{
    // While loading, the control is being filled from the data set, so it does not count as
    // changed; a destroyed control never differs.
    if (m_loading || m_widget.isNull()) {
        return false;
    }
    switch (m_kind) {
    case Kind::CheckBox:
        // Check boxes compare as booleans, so a null value and false are equal.
        return widgetValue().toBool() != dataSetValue().toBool();
    case Kind::Memo: {
        // Memos compare with the raw stored text with its CRLF line breaks turned into LF, which
        // is what reload puts into the control; other kinds compare with the formatted display
        // text.
        QString stored = dataSetValue().toString();
        stored.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return widgetValue().toString() != stored;
    }
    default:
        return widgetValue().toString() != dataSetText();
    }
}

bool FieldBinder::hasPendingEdit() const
{
    // Only controls the user types into can hold an edit that is still pending; check boxes and
    // fixed lists commit on the same signal that changes them.
    const bool typed =
        m_kind == Kind::LineEdit || m_kind == Kind::Memo ||
        (m_kind == Kind::ComboBox && static_cast<QComboBox *>(m_widget.data())->isEditable());
    return typed && differsFromDataSet();
}

void FieldBinder::reload()
{
    // During a commit the data set's signals are ignored, because commit reloads once itself when
    // it is done.
    if (m_widget.isNull() || m_committing) {
        return;
    }
    m_loading = true;
    const QString text = dataSetText();
    switch (m_kind) {
    case Kind::LineEdit: {
        auto *edit = static_cast<QLineEdit *>(m_widget.data());
        const int index = m_dataSet.isOpen() ? m_dataSet.columnIndex(m_column) : -1;
        if (index >= 0) {
            // The column's width, when positive, limits what can be typed; read-only edits keep
            // their own limit.
            const int width = m_dataSet.columns()[static_cast<std::size_t>(index)].width;
            if (width > 0 && !edit->isReadOnly()) {
                edit->setMaxLength(width);
            }
        }
        edit->setText(text);
        // Moves the cursor to the start so that a long value shows its beginning.
        edit->setCursorPosition(0);
        break;
    }
    case Kind::ComboBox: {
        auto *combo = static_cast<QComboBox *>(m_widget.data());
        const QVariant value = dataSetValue();
        // Matches by item data first, then by text ignoring case (MatchFixedString): a stored
        // "red" selects an item "Red".
        int found = value.isValid() ? combo->findData(value) : -1;
        if (found < 0) {
            found = combo->findText(text, Qt::MatchFixedString);
        }
        if (found >= 0) {
            combo->setCurrentIndex(found);
        } else if (combo->isEditable()) {
            // With no matching item, an editable combo shows the stored text with no item chosen,
            // and a fixed combo shows nothing.
            combo->setCurrentIndex(-1);
            combo->setEditText(text);
        } else {
            combo->setCurrentIndex(-1);
        }
        break;
    }
    case Kind::CheckBox:
        static_cast<QCheckBox *>(m_widget.data())->setChecked(dataSetValue().toBool());
        break;
    case Kind::Memo: {
        QString memo = dataSetValue().toString();
        memo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        static_cast<QPlainTextEdit *>(m_widget.data())->setPlainText(memo);
        break;
    }
    }
    m_loading = false;
}

void FieldBinder::startEdit()
{
    // Runs only for an open data set with a current row that is not already being edited, so edit
    // is called once per editing session.
    if (m_widget.isNull() || m_loading || m_committing || !m_dataSet.isOpen() ||
        m_dataSet.currentIndex() < 0 || m_dataSet.isEditing()) {
        return;
    }
    // The first key typed puts the record into edit mode, as a data-aware control does: the
    // navigator offers Post and Cancel at once, and a record that may not be changed says so
    // before more is typed.
    m_committing = true;
    // Any stateChanged that edit emits would reach reload and replace the text just typed with the
    // stored value; m_committing makes reload skip it.
    const bool started = runGuarded(m_prompter, [this] { m_dataSet.edit(); });
    m_committing = false;
    // A refused edit replaces what was typed with the stored value.
    if (!started) {
        reload();
    }
}

bool FieldBinder::commit()
{
    if (m_widget.isNull() || m_loading || m_committing) {
        return false;
    }
    QVariant value = widgetValue();
    const int index = m_dataSet.isOpen() ? m_dataSet.columnIndex(m_column) : -1;
    if (m_kind == Kind::LineEdit && index >= 0 && value.toString().isEmpty() &&
        m_dataSet.columns()[static_cast<std::size_t>(index)].kind != db::ColumnKind::Text) {
        // An emptied number or date field holds no value.
        value = QVariant();
    }
    // When a transform is set, its string result replaces the value, including the null set just
    // above for an emptied field that is not text.
    if (m_kind == Kind::LineEdit && m_transform) {
        value = m_transform(value.toString());
    }
    if (m_kind == Kind::Memo) {
        // Memos store CRLF line breaks, the reverse of reload: "a\nb" is stored as "a\r\nb".
        value = value.toString().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    }
    bool done = false;
    {
        m_committing = true;
        // Remembered so that the cancel below undoes only an edit this commit started, never one
        // the user already had open.
        const bool wasEditing = m_dataSet.isEditing();
        done = runGuarded(m_prompter, [&] {
            // Aborted is silent in runGuarded: a closed data set or a missing row ends the commit
            // quietly with false.
            if (!m_dataSet.isOpen() || m_dataSet.currentIndex() < 0) {
                throw Aborted();
            }
            m_dataSet.edit();
            m_dataSet.setValue(m_column, value);
        });
        if (!done && !wasEditing && m_dataSet.state() == db::DataSetState::Edit) {
            // A refused first change leaves no empty edit behind to be saved later.
            runGuarded(m_prompter, [this] { m_dataSet.cancel(); });
        }
        m_committing = false;
    }
    // Refused or accepted, the control shows what the data set holds now.
    reload();
    if (done) {
        emit committed();
    }
    return done;
}

} // namespace keldar::app
