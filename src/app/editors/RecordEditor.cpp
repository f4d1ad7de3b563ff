/*
 * Provides helpers shared by record-editing dialogs, plus RecordEditor, a generic dialog driven by
 * an EditorSpec. The constructor opens the spec's data set and shows it in a read-only grid with a
 * navigator bar. It builds one bound control per EditorField and hides buttons when the run is
 * focus-only or browse-only. New and copied records go through askCodeAndName, refuseTakenCode and
 * writeNewRecord, which writes inside a transaction with guards suspended; afterwards the editor
 * locates the new code. reReadTables refreshes the shown tables after a Post click or a
 * reactivation with nothing in front, and closing first posts pending edits through
 * allowEditorClose.
 */
#include "app/editors/RecordEditor.h"

#include "app/editors/CodeNameDialog.h"
#include "app/widgets/CloseGuard.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/FieldBinder.h"
#include "app/widgets/KeyboardHabits.h"
#include "app/widgets/TextLimit.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/FieldCatalogue.h"
#include "core/database/ModuleState.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace keldar::app {

using db::DataSet;

// Sets only these four members; the rest keep EditorField's defaults, which disabledField and
// lookupField then adjust.
EditorField boundField(const QString &objectName, const QString &label, const QString &column,
                       FieldKind kind)
{
    EditorField field;
    field.objectName = objectName;
    field.label = label;
    field.column = column;
    field.kind = kind;
    return field;
}

EditorField disabledField(const QString &objectName, const QString &label, const QString &column)
{
    EditorField field = boundField(objectName, label, column);
    field.alwaysDisabled = true;
    return field;
}

EditorField lookupField(const QString &objectName, const QString &label, const QString &column,
                        const LookupSource &source)
{
    EditorField field = boundField(objectName, label, column, FieldKind::Lookup);
    field.lookup = source;
    return field;
}

// A focus-only or browse-only editor shows just First and Last, whatever buttons the spec
// designed.
std::set<NavButton> editorNavButtons(const std::set<NavButton> &designed, bool focusOrBrowseOnly)
{
    if (focusOrBrowseOnly) {
        return {NavButton::First, NavButton::Last};
    }
    return designed;
}

std::optional<std::pair<QString, QString>> askCodeAndName(QWidget *parent, Prompter &prompter,
                                                          const CodeNameRequest &request)
{
    CodeNameDialog dialog(parent);
    dialog.setCode(request.code, request.codeWidth);
    dialog.setName(request.name, request.nameWidth);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // An empty code or name after OK is treated like a cancel, after request.emptyMessage is
    // shown; the caller gets nullopt either way.
    if (dialog.code().isEmpty() || dialog.name().isEmpty()) {
        prompter.tell(MessageKind::Error, request.emptyMessage);
        return std::nullopt;
    }
    return std::make_pair(dialog.code(), dialog.name());
}

bool writeNewRecord(db::TdmKeldar &dm, Prompter &prompter, const std::vector<DataSet *> &tables,
                    const std::function<void()> &write, const QString &duplicateMessage)
{
    try {
        // Each listed table is handed to refreshOnRollback before the write; the write counts only
        // if commit is reached.
        db::Transaction transaction(dm.database());
        for (DataSet *table : tables) {
            transaction.refreshOnRollback(*table);
        }
        {
            // The suspension is scoped to the write alone and ends before commit.
            db::GuardSuspension suspension(dm.state());
            write();
        }
        transaction.commit();
        return true;
    } catch (const Aborted &) {
        return false;
    } catch (const std::exception &error) {
        showError(prompter, error);
        if (!duplicateMessage.isEmpty()) {
            prompter.tell(MessageKind::Error, duplicateMessage);
        }
        return false;
    }
}

bool refuseTakenCode(db::TdmKeldar &dm, Prompter &prompter, const DataSet &table,
                     const QString &codeColumn, const QString &code, const QString &message)
{
    bool taken = false;
    // When the existence check itself throws, the code is refused (true), so a failed check never
    // lets a code through.
    if (!runGuarded(prompter, [&] { taken = db::CodeExists(dm, table.table(), codeColumn, code); })) {
        return true;
    }
    if (taken) {
        prompter.tell(MessageKind::Error, message.isEmpty()
                                              ? QStringLiteral("Code already exists in Database\n\rPlease alter")
                                              : message);
    }
    return taken;
}

bool allowEditorClose(QWidget &window, Prompter &prompter, const std::vector<DataSet *> &tables)
{
    // Pending widget edits are committed first so they reach the data sets before the tables are
    // posted.
    if (!commitPendingEdits(window)) {
        return false;
    }
    for (DataSet *table : tables) {
        if (!table->isOpen() || !table->isEditing()) {
            continue;
        }
        try {
            table->post();
        } catch (const db::SilentAbort &) {
            // "No" to the save question drops the edit and lets the window close.
            if (table->isEditing()) {
                // A table still editing after a SilentAbort keeps the window open.
                return false;
            }
        } catch (const Aborted &) {
            return false;
        } catch (const std::exception &error) {
            showError(prompter, error);
            return false;
        }
    }
    return true;
}

namespace {

/// The comment window: one memo and OK. Closing it otherwise with a changed text asks first.
class CommentWindow : public QDialog
{
public:
    // m_original is kept so that done can tell whether the text changed.
    CommentWindow(const QString &text, int maxLength, Prompter &prompter, QWidget *parent)
        : QDialog(parent), m_prompter(prompter), m_original(text)
    {
        setObjectName(QStringLiteral("TfrmComments"));
        setWindowTitle(QStringLiteral("Keldar - Comment"));
        m_memo = new QPlainTextEdit(this);
        m_memo->setObjectName(QStringLiteral("memComment"));
        m_memo->setPlainText(text);
        m_memo->setTabChangesFocus(true);
        // The column's length: typing stops there rather than the end being cut when saved.
        limitStoredLength(*m_memo, maxLength);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_memo);
        layout->addWidget(buttons);
        resize(420, 260);
        m_memo->setFocus();
    }

    QString text() const { return m_memo->toPlainText(); }

    void done(int result) override
    {
        // Only a close other than OK with changed text asks. Yes turns it into an accept, so the
        // caller saves; No rejects; Cancel returns without closing.
        if (result != Accepted && text() != m_original) {
            const Button answer =
                m_prompter.ask(MessageKind::Confirmation, db::messages::saveQuestion,
                               {Button::Yes, Button::No, Button::Cancel}, Button::Yes);
            if (answer == Button::Cancel) {
                return;
            }
            result = answer == Button::Yes ? Accepted : Rejected;
        }
        QDialog::done(result);
    }

private:
    Prompter &m_prompter;
    QString m_original;
    QPlainTextEdit *m_memo = nullptr;
};

} // namespace

// Pending edits are posted first. Nothing is written when the window is not accepted or its text
// equals the stored one.
void editComment(QWidget *parent, db::TdmKeldar &dm, Prompter &prompter, DataSet &ds)
{
    runGuarded(prompter, [&] {
        if (!ds.isOpen() || ds.currentIndex() < 0) {
            return;
        }
        dm.PostIfEditing(ds);
        const QString column = QStringLiteral("Comment");
        QString stored = ds.text(column);
        // Example: a stored "a\r\nb" is shown as "a\nb". Comparing in this form keeps an untouched
        // comment from being rewritten, and the saved text gets \r\n back.
        stored.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        CommentWindow window(stored, ds.column(column).width, prompter, parent);
        if (window.exec() != QDialog::Accepted || window.text() == stored) {
            return;
        }
        QString text = window.text();
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        // The suspension lasts for the edit and post below and ends when the lambda returns.
        db::GuardSuspension suspension(dm.state());
        try {
            ds.edit();
            ds.setValue(column, text);
            ds.post();
        } catch (...) {
            if (ds.isEditing()) {
                ds.cancel();
            }
            throw;
        }
    });
}

namespace {

/// Shows the numbers of a grid in their field's display format ("0.000", "#.#E+", ...).
class DisplayFormatDelegate : public QStyledItemDelegate
{
public:
    DisplayFormatDelegate(DataSetTableModel &model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

protected:
    // The default text is replaced only for a Double column that has a display format, a non-null
    // value and a non-empty formatted result.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int field = m_model.fieldIndex(index.column());
        const DataSet &ds = m_model.dataSet();
        // A negative field index means the grid column maps to no data-set column; the row test
        // skips rows the data set doesn't have.
        if (field < 0 || !ds.isOpen() || index.row() >= ds.recordCount()) {
            return;
        }
        const db::ColumnInfo &info = ds.columns()[static_cast<std::size_t>(field)];
        const QVariant value = ds.valueAt(index.row(), field);
        if (info.kind != db::ColumnKind::Double || info.displayFormat.isEmpty() ||
            value.isNull()) {
            return;
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        const QString text = ok ? db::formatDisplayNumber(number, info.displayFormat) : QString();
        if (!text.isEmpty()) {
            option->text = text;
        }
    }

private:
    DataSetTableModel &m_model;
};

} // namespace

/// As followCurrentRow, but a selection of several rows the user made stays while the current
/// row moves within it.
void followCurrentRowInSelection(QTableView &view, DataSetTableModel &model, Prompter &prompter)
{
    // This flag is shared by all three lambdas. It stops the loop in which the data set moves the
    // view and the view moves the data set back.
    auto syncing = std::make_shared<bool>(false);
    auto selectCurrent = [&view, &model, syncing] {
        if (*syncing) {
            return;
        }
        *syncing = true;
        QItemSelectionModel &selection = *view.selectionModel();
        const int row = model.dataSet().currentIndex();
        if (row >= 0 && row < model.rowCount()) {
            const QModelIndex current = view.currentIndex();
            const int column = current.isValid() ? current.column() : 0;
            // Example: with rows 2 to 5 selected, moving the data set to row 4 keeps the selection
            // and moves only the current cell. Moving to row 7 selects row 7 alone. The column of
            // the current cell is kept, or 0 if none.
            const bool withinMany =
                selection.isRowSelected(row, QModelIndex()) && selection.selectedRows().size() > 1;
            selection.setCurrentIndex(model.index(row, column),
                                      withinMany ? QItemSelectionModel::NoUpdate
                                                 : QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
        } else {
            selection.clearSelection();
        }
        *syncing = false;
    };
    QObject::connect(&model.dataSet(), &DataSet::currentChanged, &view, selectCurrent);
    QObject::connect(&model, &QAbstractItemModel::modelReset, &view, selectCurrent);
    QObject::connect(view.selectionModel(), &QItemSelectionModel::currentRowChanged, &view,
                     [&model, &prompter, syncing, selectCurrent](const QModelIndex &current) {
                         if (*syncing || !current.isValid() ||
                             current.row() == model.dataSet().currentIndex()) {
                             return;
                         }
                         *syncing = true;
                         runGuarded(prompter, [&] { model.dataSet().moveTo(current.row()); });
                         *syncing = false;
                         selectCurrent();
                     });
    // This initial call lines the grid up with the data set's current record.
    selectCurrent();
}

QTableView *browseGrid(QWidget &parent, const QString &objectName, DataSetTableModel &model,
                       Prompter &prompter, bool manyRows)
{
    auto *grid = new QTableView(&parent);
    grid->setObjectName(objectName);
    grid->setModel(&model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected only in manyRows mode, which also uses the selection-keeping
    // follower below.
    grid->setSelectionMode(manyRows ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control; the arrow keys move between records.
    grid->setTabKeyNavigation(false);
    leaveWithCtrlTab(*grid);
    grid->verticalHeader()->hide();
    // The delegate is parented to the grid and goes with it.
    grid->setItemDelegate(new DisplayFormatDelegate(model, grid));
    // Every heading and value shows whole; the last column takes the room left.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumWidth(240);
    if (manyRows) {
        followCurrentRowInSelection(*grid, model, prompter);
    } else {
        followCurrentRow(*grid, model, prompter);
    }
    return grid;
}

QLineEdit *boundEdit(QWidget *parent, const QString &name, DataSet &ds, const QString &column,
                     Prompter &prompter)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    new FieldBinder(*edit, ds, column, prompter);
    return edit;
}

QLabel *buddyLabel(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QPushButton *dotsButton(QWidget *parent, const QString &name)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(name);
    button->setFixedWidth(32);
    return button;
}

void layOutWithCloseButton(QDialog &dialog, QLayout *content)
{
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    close->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(close, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(content, 1);
    layout->addWidget(close);
}

void fillLookup(db::TdmKeldar &dm, QComboBox &combo, const LookupSource &source)
{
    // An empty displayColumn falls back to the key column, so the combo shows the keys themselves.
    const QString display =
        source.displayColumn.isEmpty() ? source.keyColumn : source.displayColumn;
    // The combo is cleared before the query, so a failed query leaves it empty rather than stale.
    combo.clear();
    runGuarded(dm.prompter(), [&] {
        auto rows =
            DataSet::forTable(dm.database(), QStringLiteral("lookup"), source.table, {display});
        rows->open();
        const int key = rows->columnIndex(source.keyColumn);
        const int shown = rows->columnIndex(display);
        for (int row = 0; row < rows->recordCount(); ++row) {
            // Each item shows the display value and carries the key as its data, in the query's
            // row order.
            combo.addItem(rows->valueAt(row, shown).toString(), rows->valueAt(row, key));
        }
    });
}

RecordEditor::RecordEditor(db::TdmKeldar &dm, Prompter &prompter, EditorSpec spec, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter), m_spec(std::move(spec)),
      m_dataSet(dm.dataSet(m_spec.dataSet))
{
    setObjectName(m_spec.objectName);
    setWindowTitle(m_spec.caption);
    runGuarded(m_prompter, [this] { m_dm.OpenUnfiltered(m_dataSet); });

    m_model = new DataSetTableModel(m_dataSet, m_prompter, m_spec.gridColumns, this);
    // Deleting is possible only when Delete is designed and the editor isn't browse-only. The same
    // flag gives the grid multi-row selection for deleteRecords.
    const bool deletes = m_spec.navButtons.count(NavButton::Delete) > 0 && !m_spec.browseOnly;
    m_grid = browseGrid(*this, m_spec.gridName, *m_model, m_prompter, deletes);

    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_copy->setObjectName(QStringLiteral("btnCopy"));
    // In browse-only mode Copy is visible even without a copy mode, but applyOpeningState keeps it
    // disabled there.
    m_copy->setVisible(m_spec.copyMode != CopyMode::None || m_spec.browseOnly);
    connect(m_copy, &QPushButton::clicked, this, &RecordEditor::copyRecord);
    m_navigator = new NavigatorBar(m_dataSet, m_prompter, this);
    m_navigator->setObjectName(m_spec.navigatorName);
    if (m_spec.insertMode == InsertMode::Dialog) {
        // Only Dialog mode replaces the navigator's own insert with insertRecord's code-and-name
        // dialog.
        m_navigator->setInsertHandler([this] { insertRecord(); });
    }
    m_navigator->setButtonHandler(NavButton::Delete, [this] { deleteRecords(); });
    connect(m_navigator, &NavigatorBar::clicked, this, [this](NavButton button) {
        if (button == NavButton::Post) {
            // After a Post click the shown tables are read again.
            reReadTables();
        }
    });
    m_comments = new QPushButton(QStringLiteral("Comments"), this);
    m_comments->setObjectName(QStringLiteral("btnComments"));
    m_comments->setVisible(m_spec.hasComments);
    connect(m_comments, &QPushButton::clicked, this, &RecordEditor::editComments);

    auto *browse = new QVBoxLayout;
    browse->addWidget(m_grid, 1);
    auto *browseButtons = new QHBoxLayout;
    browseButtons->addWidget(m_copy);
    browseButtons->addWidget(m_navigator);
    browseButtons->addStretch(1);
    browseButtons->addWidget(m_comments);
    browse->addLayout(browseButtons);

    auto *form = new QGridLayout;
    buildFields(*form);
    m_buttons = new QHBoxLayout;
    m_side = new QVBoxLayout;
    auto *edits = new QVBoxLayout;
    if (m_spec.editGroupCaption.isEmpty()) {
        edits->addLayout(form);
    } else {
        auto *group = new QGroupBox(m_spec.editGroupCaption, this);
        group->setObjectName(QStringLiteral("grbEdit"));
        group->setLayout(form);
        edits->addWidget(group);
    }
    edits->addLayout(m_buttons);
    edits->addLayout(m_side);
    edits->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addLayout(browse, 1);
    top->addLayout(edits, 1);

    layOutWithCloseButton(*this, top);

    // This runs last because it needs m_navigator and m_copy to exist.
    applyOpeningState();
}

RecordEditor::~RecordEditor() = default;

void RecordEditor::buildFields(QGridLayout &form)
{
    int row = 0;
    for (const EditorField &spec : m_spec.fields) {
        QWidget *control = nullptr;
        switch (spec.kind) {
        case FieldKind::Edit: {
            auto *edit = new QLineEdit(this);
            new FieldBinder(*edit, m_dataSet, spec.column, m_prompter);
            control = edit;
            break;
        }
        case FieldKind::Lookup: {
            auto *combo = new QComboBox(this);
            fillLookup(m_dm, *combo, spec.lookup);
            m_lookups.emplace_back(combo, spec.lookup);
            new FieldBinder(*combo, m_dataSet, spec.column, m_prompter);
            control = combo;
            break;
        }
        case FieldKind::Check: {
            auto *check = new QCheckBox(spec.label, this);
            new FieldBinder(*check, m_dataSet, spec.column, m_prompter);
            control = check;
            break;
        }
        }
        control->setObjectName(spec.objectName);
        // The code column is matched case-insensitively, and its control is always disabled, so a
        // code is set only through the insert and copy dialogs.
        const bool isCode = spec.column.compare(m_spec.codeColumn, Qt::CaseInsensitive) == 0;
        control->setEnabled(!spec.alwaysDisabled && !isCode && !m_spec.browseOnly);
        // Check boxes carry their own caption in column 1. Other kinds get a buddy label in column
        // 0.
        if (spec.kind == FieldKind::Check) {
            form.addWidget(control, row, 1);
        } else {
            auto *label = new QLabel(spec.label, this);
            label->setBuddy(control);
            form.addWidget(label, row, 0);
            form.addWidget(control, row, 1);
        }
        // Controls are looked up by objectName; two fields with the same name would leave only the
        // later one reachable through field().
        m_fields[spec.objectName] = control;
        ++row;
    }
    form.setColumnStretch(1, 1);
}

void RecordEditor::applyOpeningState()
{
    bool focus = false;
    // If the flag can't be read, focus stays false and the designed buttons are shown.
    runGuarded(m_prompter, [&] { focus = db::RefreshFocusFlag(m_dm); });
    const bool restricted = focus || m_spec.browseOnly;
    m_navigator->setVisibleButtons(editorNavButtons(m_spec.navButtons, restricted));
    m_copy->setEnabled(!restricted && m_spec.copyMode != CopyMode::None);
}

QWidget *RecordEditor::field(const QString &objectName) const
{
    const auto found = m_fields.find(objectName);
    return found == m_fields.end() ? nullptr : found->second;
}

void RecordEditor::insertRecord()
{
    if (m_spec.insertMode == InsertMode::None) {
        return;
    }
    // A pending edit is posted first; if that fails, nothing is inserted.
    if (!runGuarded(m_prompter, [this] { m_dm.PostIfEditing(m_dataSet); })) {
        return;
    }
    if (m_spec.insertMode == InsertMode::Navigator) {
        // Navigator mode inserts a blank row and leaves filling it to the bound controls.
        runGuarded(m_prompter, [this] { m_dataSet.insert(); });
        return;
    }
    const auto answer = askCodeAndName(
        this, m_prompter,
        {m_spec.codeProposal, m_spec.nameProposal, m_dataSet.column(m_spec.codeColumn).width,
         m_dataSet.column(m_spec.nameColumn).width, m_spec.emptyMessage});
    if (!answer) {
        return;
    }
    const auto &[code, name] = *answer;
    if (refuseTakenCode(m_dm, m_prompter, m_dataSet, m_spec.codeColumn, code,
                        m_spec.duplicateMessage)) {
        return;
    }
    // Code, name and initialValues are written and posted as one transaction; a failed post leaves
    // no new record.
    const bool written = writeNewRecord(
        m_dm, m_prompter, {&m_dataSet},
        [&] {
            m_dataSet.insert();
            m_dataSet.setValue(m_spec.codeColumn, code);
            m_dataSet.setValue(m_spec.nameColumn, name);
            if (m_spec.initialValues) {
                m_spec.initialValues(m_dataSet);
            }
            m_dataSet.post();
        },
        m_spec.duplicateMessage);
    if (written) {
        // On success the grid moves to the new record by its code.
        locateCode(code);
    }
}

void RecordEditor::copyRecord()
{
    if (m_spec.copyMode == CopyMode::None || !m_copy->isEnabled()) {
        return;
    }
    runGuarded(m_prompter, [this] {
        m_dm.PostIfEditing(m_dataSet);
        if (m_dataSet.currentIndex() < 0) {
            return;
        }
        const QString oldCode = m_dataSet.text(m_spec.codeColumn);
        // UniqueCopyCode proposes a free code based on the old one; named specs also get
        // copyNamePrefix in front of the old name.
        QString code = db::UniqueCopyCode(m_dataSet, m_spec.codeColumn, oldCode);
        const bool named = !m_spec.nameColumn.isEmpty();
        QString name = named ? m_spec.copyNamePrefix + m_dataSet.text(m_spec.nameColumn) : QString();
        if (m_spec.copyMode == CopyMode::Dialog) {
            const auto answer =
                askCodeAndName(this, m_prompter,
                               {code, name, m_dataSet.column(m_spec.codeColumn).width,
                                m_dataSet.column(m_spec.nameColumn).width, m_spec.emptyMessage});
            if (!answer) {
                return;
            }
            std::tie(code, name) = *answer;
            if (refuseTakenCode(m_dm, m_prompter, m_dataSet, m_spec.codeColumn, code,
                                m_spec.duplicateMessage)) {
                return;
            }
        }
        // A separate clone is used to hold the source record, because m_dataSet moves to the new
        // row on insert.
        std::unique_ptr<DataSet> source = m_dm.CloneTable(m_dataSet);
        if (!source->locate(m_spec.codeColumn, oldCode, Qt::CaseSensitive)) {
            return;
        }
        const bool written = writeNewRecord(
            m_dm, m_prompter, {&m_dataSet},
            [&] {
                m_dataSet.insert();
                if (!m_dm.CopyRecordFields(*source, m_dataSet)) {
                    // A failed field copy throws Aborted, which writeNewRecord turns into a silent
                    // false.
                    throw Aborted();
                }
                m_dataSet.setValue(m_spec.codeColumn, code);
                if (named) {
                    m_dataSet.setValue(m_spec.nameColumn, name);
                }
                m_dataSet.post();
                // afterCopy runs inside the write, so an exception from it fails the whole write.
                if (m_spec.afterCopy) {
                    m_spec.afterCopy(oldCode, code);
                }
            },
            m_spec.duplicateMessage);
        // The clone is released before the refresh.
        source.reset();
        m_dataSet.refresh();
        // The new record, or back on the one copied when the copy failed.
        locateCode(written ? code : oldCode);
    });
}

void RecordEditor::deleteRecords()
{
    const QModelIndexList selected = m_grid->selectionModel()->selectedRows();
    // A single selected row, or suspended guards, goes straight to remove on the data set, without
    // the count question.
    if (selected.size() <= 1 || !m_dm.state().guardsActive()) {
        m_dataSet.remove();
        return;
    }
    m_dm.PostIfEditing(m_dataSet);
    // Codes are collected before any delete, because row positions shift as records go.
    const int code = m_dataSet.columnIndex(m_spec.codeColumn);
    std::vector<QVariant> codes;
    for (const QModelIndex &index : selected) {
        codes.push_back(m_dataSet.valueAt(index.row(), code));
    }
    if (m_prompter.ask(MessageKind::Confirmation,
                       QStringLiteral("Delete %1 records ?").arg(codes.size()),
                       {Button::Yes, Button::No}, Button::Yes) != Button::Yes) {
        // Answering No throws Aborted, so no record is deleted.
        throw Aborted();
    }
    // One answer for all; a record the rules refuse (locked, in use) stops the delete there,
    // with their message, and the records before it are deleted.
    db::FlagScope confirmed(m_dm.state().deleteConfirmed);
    for (const QVariant &key : codes) {
        // A code that can't be located is skipped.
        if (m_dataSet.locate(m_spec.codeColumn, key, Qt::CaseSensitive)) {
            m_dataSet.remove();
        }
    }
}

void RecordEditor::editComments()
{
    editComment(this, m_dm, m_prompter, m_dataSet);
}

bool RecordEditor::locateCode(const QString &code)
{
    bool found = false;
    runGuarded(m_prompter,
               [&] { found = m_dataSet.locate(m_spec.codeColumn, code, Qt::CaseSensitive); });
    return found;
}

void RecordEditor::reloadLookups()
{
    for (const auto &[combo, source] : m_lookups) {
        // The combo's signals are blocked while it is cleared and refilled, so the passing index
        // changes reach no listener.
        const QSignalBlocker blocker(combo);
        fillLookup(m_dm, *combo, source);
    }
    // The binders show the stored values again in the new lists.
    for (FieldBinder *binder : findChildren<FieldBinder *>()) {
        binder->reload();
    }
}

bool RecordEditor::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        // After the activation has been handled, and only when no other window (a question, a
        // dialog of this window) is in front.
        QTimer::singleShot(0, this, [this] {
            if (QApplication::activeModalWidget() == this) {
                reReadTables();
            }
        });
    }
    return QDialog::event(event);
}

void RecordEditor::reReadTables()
{
    // If any shown table is closed or editing, nothing is refreshed at all, so an unsaved edit is
    // never thrown away.
    const std::vector<DataSet *> tables = shownTables();
    for (const DataSet *table : tables) {
        if (!table->isOpen() || table->isEditing()) {
            return;
        }
    }
    runGuarded(m_prompter, [&] {
        for (DataSet *table : tables) {
            table->refresh();
        }
    });
}

void RecordEditor::done(int result)
{
    // The window closes only when allowEditorClose has posted or dropped the pending edits.
    if (allowEditorClose(*this, m_prompter, {&m_dataSet})) {
        QDialog::done(result);
    }
}

} // namespace keldar::app
