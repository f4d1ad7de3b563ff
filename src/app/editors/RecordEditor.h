#pragma once

// The scenario editors' framework. Every editor window that browses one table and edits its
// current row is a RecordEditor configured by an EditorSpec: caption, grid columns, bound fields
// (with lookup lists), navigator buttons, how Insert and Copy work (through the code-and-name
// dialog, silently, or not at all), its messages and a few hooks. The editing rules of the data
// sets do all checking (locked records, Focus projects, ranges, save and delete questions); the
// editor only drives them. Windows with more to show add panels to `sideArea()` and connect to
// the data set's signals. Windows that are not one-table editors reuse the pieces: the
// code-and-name dialog (`askCodeAndName`), `writeNewRecord`, `editorNavButtons` and
// `allowEditorClose`.

#include "app/widgets/DataSetTableModel.h"
#include "app/widgets/NavigatorBar.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace keldar {
class Prompter;
}
namespace keldar::db {
class DataSet;
class TdmKeldar;
} // namespace keldar::db

namespace keldar::app {

/// How a field is edited.
enum class FieldKind { Edit, Lookup, Check };

/// A list of choices for a lookup field: the rows of `table`, keyed by `keyColumn` (the value
/// stored) and shown by `displayColumn` (the key itself when empty).
struct LookupSource
{
    QString table;
    QString keyColumn;
    QString displayColumn;
};

/// One bound control of an editor.
struct EditorField
{
    QString objectName; ///< "dedBottomWidth"
    QString label;      ///< "Bottom width (m) :"
    QString column;     ///< column of the edited table
    FieldKind kind = FieldKind::Edit;
    bool alwaysDisabled = false;
    LookupSource lookup;
};

/// A line edit (or, with `kind`, a check box) bound to `column`.
EditorField boundField(const QString &objectName, const QString &label, const QString &column,
                       FieldKind kind = FieldKind::Edit);
/// A field always shown disabled.
EditorField disabledField(const QString &objectName, const QString &label, const QString &column);
/// A lookup list bound to `column`, its choices from `source`.
EditorField lookupField(const QString &objectName, const QString &label, const QString &column,
                        const LookupSource &source);

enum class InsertMode { Dialog, Navigator, None };
enum class CopyMode { Dialog, Silent, None };

/// Everything that makes one editor window.
struct EditorSpec
{
    QString objectName; ///< "TfrmWaterBody"
    QString caption;    ///< "Keldar - Water bodies"
    QString dataSet;    ///< data set of the database module ("tblWaterBodies")
    QString codeColumn; ///< key column; its edit is always disabled
    QString nameColumn; ///< empty: the table has none (a silent copy then sets only the code)
    QString gridName;
    std::vector<GridColumn> gridColumns;
    QString navigatorName;
    /// Navigator buttons outside Focus projects; a Focus project or a browse-only editor shows
    /// First and Last only.
    std::set<NavButton> navButtons{NavButton::First, NavButton::Last, NavButton::Insert,
                                   NavButton::Delete};
    /// Browse-only: every field and the Copy button disabled, First and Last only.
    bool browseOnly = false;

    InsertMode insertMode = InsertMode::Dialog;
    QString codeProposal, nameProposal;
    QString emptyMessage;     ///< "... Code or Name cannot be zero length"
    QString duplicateMessage; ///< shown after the database error when an insert fails ("": none)
    /// Sets the values of a new row after its code and name (guards suspended).
    std::function<void(db::DataSet &)> initialValues;

    CopyMode copyMode = CopyMode::Dialog;
    QString copyNamePrefix; ///< "c_": the copy's proposed name is the prefix and the old name
    /// Copies the rows that belong to the copied record, in the copy's transaction.
    std::function<void(const QString &oldCode, const QString &newCode)> afterCopy;

    bool hasComments = true;
    std::vector<EditorField> fields;
    /// The caption of the group around the fields ("": no group).
    QString editGroupCaption;
};

/// The navigator buttons an editor shows: First and Last only in a Focus project (or for a
/// browse-only editor), its design-time buttons otherwise.
std::set<NavButton> editorNavButtons(const std::set<NavButton> &designed, bool focusOrBrowseOnly);

/// What the code-and-name dialog proposes and how long the texts may be (0: no limit).
struct CodeNameRequest
{
    QString code;
    QString name;
    int codeWidth = 0;
    int nameWidth = 0;
    QString emptyMessage;
};

/// Runs the code-and-name dialog. Cancel gives nothing; OK with an empty code or name shows
/// `emptyMessage` (error) and gives nothing; otherwise the code and the name typed.
std::optional<std::pair<QString, QString>> askCodeAndName(QWidget *parent, Prompter &prompter,
                                                          const CodeNameRequest &request);

/// Writes new rows in one transaction with the guards suspended: `write` inserts and posts. On a
/// failure everything is rolled back, pending inserts of `tables` are cancelled, the error is
/// shown and then `duplicateMessage` (when not empty). True when all was written.
bool writeNewRecord(db::TdmKeldar &dm, Prompter &prompter, const std::vector<db::DataSet *> &tables,
                    const std::function<void()> &write, const QString &duplicateMessage);

/// Shows `message` (error; a plain one when empty) and gives true when `code` is already a key
/// of `table`'s table, so a new record never meets the database's own duplicate-key text.
bool refuseTakenCode(db::TdmKeldar &dm, Prompter &prompter, const db::DataSet &table,
                     const QString &codeColumn, const QString &code, const QString &message);

/// Whether an editor may close: commits what was typed into its bound controls, then posts the
/// pending edits of `tables` (the rules ask the save question; "No" drops the edit). False keeps
/// the window open (a refused value, "Cancel", a failed post).
bool allowEditorClose(QWidget &window, Prompter &prompter,
                      const std::vector<db::DataSet *> &tables);

/// A read-only grid of whole rows over `model`, kept on the data set's current row. With
/// `manyRows` several rows can be selected (Shift and Ctrl with the mouse or the arrow keys).
QTableView *browseGrid(QWidget &parent, const QString &objectName, DataSetTableModel &model,
                       Prompter &prompter, bool manyRows = false);
/// A line edit named `name`, bound to `column` of `ds`.
QLineEdit *boundEdit(QWidget *parent, const QString &name, db::DataSet &ds, const QString &column,
                     Prompter &prompter);
/// A label with `text` whose buddy (for its mnemonic and hint) is `buddy`.
QLabel *buddyLabel(QWidget *parent, const QString &text, QWidget *buddy);
/// The small "..." button beside a lookup that opens the window of its table.
QPushButton *dotsButton(QWidget *parent, const QString &name);
/// Lays out an editor: `content` above a "Close" button (btnClose) that closes the dialog.
void layOutWithCloseButton(QDialog &dialog, QLayout *content);

/// Edits the Comment column of the data set's current row in the comment window and posts it
/// with the guards suspended.
void editComment(QWidget *parent, db::TdmKeldar &dm, Prompter &prompter, db::DataSet &ds);

/// A modal editor of one table, made from an EditorSpec.
class RecordEditor : public QDialog
{
    Q_OBJECT

public:
    RecordEditor(db::TdmKeldar &dm, Prompter &prompter, EditorSpec spec, QWidget *parent = nullptr);
    ~RecordEditor() override;

    const EditorSpec &spec() const { return m_spec; }
    db::DataSet &dataSet() const { return m_dataSet; }
    db::TdmKeldar &dm() const { return m_dm; }
    Prompter &prompter() const { return m_prompter; }
    NavigatorBar &navigator() const { return *m_navigator; }
    QTableView &grid() const { return *m_grid; }
    QPushButton &copyButton() const { return *m_copy; }
    /// The control of a field by its objectName (nullptr when there is none).
    QWidget *field(const QString &objectName) const;
    /// Where a window adds what it shows beside the fields (pictures, groups).
    QVBoxLayout &sideArea() const { return *m_side; }
    /// The row of buttons under the fields, for the window's own buttons.
    QHBoxLayout &buttonRow() const { return *m_buttons; }

    /// Insert (the navigator's Insert button), Copy and Comments, as the buttons do.
    void insertRecord();
    void copyRecord();
    /// Delete (the navigator's Delete button): the current record, or every record selected in
    /// the grid after one question that names their number.
    void deleteRecords();
    void editComments();
    /// Locates the row whose code is `code` (no move when there is none).
    bool locateCode(const QString &code);
    /// Reads the lookup lists again (another window may have added to them).
    void reloadLookups();

    void done(int result) override;

    /// Reads the shown tables again (keeping the current record), unless one of them holds an
    /// edit: the window shows what is stored after its own saves and what another program wrote.
    void reReadTables();

protected:
    bool event(QEvent *event) override;
    /// The tables the window re-reads; the edited table by default.
    virtual std::vector<db::DataSet *> shownTables() const { return {&m_dataSet}; }

private:
    void buildFields(QGridLayout &form);
    void applyOpeningState();

    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    EditorSpec m_spec;
    db::DataSet &m_dataSet;
    DataSetTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    NavigatorBar *m_navigator = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_comments = nullptr;
    QVBoxLayout *m_side = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    std::map<QString, QWidget *> m_fields;
    std::vector<std::pair<QComboBox *, LookupSource>> m_lookups;
};

/// Fills a combo box with the rows of a lookup source: the display text, the key as item data.
/// Reads its own cursor, so no shared data set moves.
void fillLookup(db::TdmKeldar &dm, QComboBox &combo, const LookupSource &source);

} // namespace keldar::app
