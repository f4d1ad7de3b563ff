/*
 * Shows the spray drift events of the applications data set: a browse grid with Copy and a
 * navigator, bound edits, two drift calculator buttons, and Close and Help. Whether the date edit
 * or a disabled text edit is shown follows the current run's lock, its lateral entry option and
 * its location's type, re-evaluated when the serial number text or the current event changes. Copy
 * duplicates the current event in one transaction, with the date check and value coupling taken
 * off, under a new application number. Closing posts the pending edit, then warns about the first
 * event with an empty checked field and can move there instead of closing.
 */
#include "app/editors/SprayDriftEvents.h"

#include "app/drift/DriftCalculatorStart.h"
#include "app/drift/TfrmDrift.h"
#include "app/editors/RecordEditor.h"
#include "app/shell/HelpPages.h"
#include "app/widgets/DataSetTableModel.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/FieldBinder.h"
#include "app/widgets/NavigatorBar.h"
#include "app/widgets/WaitCursor.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/ModuleState.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/editors/ApplicationSchemes.h"
#include "core/runs/Identifiers.h"
#include "core/shell/Prompter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace keldar::app {

using db::DataSet;

namespace {

// Columns used by the copy and the grid.
const QString applicationNr = QStringLiteral("ApplicationNr");
const QString schemeId = QStringLiteral("SchemeID");
const QString dateColumn = QStringLiteral("DateOfApplication");

/// Takes the date check and the coupling of rate, percentage and deposition off the events for
/// its lifetime, so that a copy gets exactly the values of its source.
class RawValues
{
public:
    // Holds a reference to the events' rules, so the data set must outlive this object; the hooks
    // are looked up by lower-case column names.
    explicit RawValues(DataSet &events) : m_rules(events.rules())
    {
        for (const char *column : {"dateofapplication"}) {
            take(m_rules.validate, column, m_validators);
        }
        for (const char *column : {"rate", "percofrate", "driftdeposition"}) {
            take(m_rules.changed, column, m_changeHooks);
        }
    }
    ~RawValues()
    {
        // The destructor moves every taken hook back under its column, also when the copy leaves
        // by an exception.
        for (auto &[column, hook] : m_validators) {
            m_rules.validate[column] = std::move(hook);
        }
        for (auto &[column, hook] : m_changeHooks) {
            m_rules.changed[column] = std::move(hook);
        }
    }
    RawValues(const RawValues &) = delete;
    RawValues &operator=(const RawValues &) = delete;

private:
    // Moves the hook of `column` into `into` and removes it from `from`; a column without a hook
    // is left as it is.
    template <typename Map> static void take(Map &from, const char *column, Map &into)
    {
        const auto found = from.find(QString::fromLatin1(column));
        if (found != from.end()) {
            into[found->first] = std::move(found->second);
            from.erase(found);
        }
    }

    db::DataSetRules &m_rules;
    std::map<QString, db::DataSetRules::Validator> m_validators;
    std::map<QString, db::DataSetRules::ChangeHook> m_changeHooks;
};

/// Keeps a window disabled for its lifetime (while a program it started runs).
class DisabledWhile
{
public:
    // Disables in the constructor and enables again in the destructor, so the window comes back
    // even when the started program fails.
    explicit DisabledWhile(QWidget &window) : m_window(window) { m_window.setEnabled(false); }
    ~DisabledWhile() { m_window.setEnabled(true); }
    DisabledWhile(const DisabledWhile &) = delete;
    DisabledWhile &operator=(const DisabledWhile &) = delete;

private:
    QWidget &m_window;
};

// Unlike RecordEditor's boundEdit, the parent comes last; the binder is made on the edit itself,
// where findChild finds it again for the date transform.
QLineEdit *boundEdit(const QString &name, DataSet &events, const QString &column,
                     Prompter &prompter, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    new FieldBinder(*edit, events, column, prompter);
    return edit;
}

} // namespace

// Returns the default RunLateralEntry when the run table is closed or has no current run.
RunLateralEntry currentRunLateralEntry(db::TdmKeldar &dm)
{
    RunLateralEntry entry;
    DataSet &runs = dm.dataSet(QStringLiteral("qryRuns"));
    if (!runs.isOpen() || runs.currentIndex() < 0) {
        return entry;
    }
    entry.runLocked = db::RunIsLocked(dm);
    DataSet &parameters = dm.dataSet(QStringLiteral("tblSimulationParameters"));
    // Without a positioned parameters row, the lateral entry option and file keep their defaults.
    if (parameters.isOpen() && parameters.currentIndex() >= 0) {
        entry.opLatEntryModel = int(parameters.integer(QStringLiteral("opLatEntryModel")));
        entry.latEntryFile = parameters.text(QStringLiteral("LatEntryFile"));
    }
    // The run's own location, whatever row the location table stands on.
    auto locations = DataSet::forTable(dm.database(), QStringLiteral("runLocation"),
                                       QStringLiteral("Locations"));
    locations->open();
    // When the run's location code is not found, locationType stays empty.
    if (locations->locate(QStringLiteral("LocationCode"),
                          runs.value(QStringLiteral("LocationCode")))) {
        entry.locationType = locations->text(QStringLiteral("LocationTypeCode"));
    }
    return entry;
}

// The returned callback captures the module and prompter by reference; both must outlive the
// tools.
SprayDriftTools sprayDriftTools(db::TdmKeldar &dm, Prompter &prompter,
                                shell::ProcessRunner &runner, const shell::Paths &paths)
{
    return {runner, paths,
            [&dm, &prompter](QWidget *owner) { showFocusDriftWindow(dm, prompter, owner); }};
}

TfrmDrainage_Runoff::TfrmDrainage_Runoff(db::TdmKeldar &dm, Prompter &prompter,
                                         SprayDriftTools tools, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter), m_tools(std::move(tools)),
      m_events(dm.dataSet(QStringLiteral("tblApplications")))
{
    setObjectName(QStringLiteral("TfrmDrainage_Runoff"));
    setWindowTitle(QStringLiteral("Keldar - Spray drift events"));
    // An open failure is shown and the window is built anyway.
    runGuarded(m_prompter, [this] { m_dm.OpenUnfiltered(m_events); });

    // Browse.
    auto *browse = new QGroupBox(QStringLiteral(" Browse Spray Drift Events "), this);
    browse->setObjectName(QStringLiteral("grbBrowse"));
    m_model = new DataSetTableModel(
        m_events, m_prompter,
        {{applicationNr, QStringLiteral("Serial number")},
         {dateColumn, QStringLiteral("Date - Hour of Appl. (dd-mm-yyyy-hh)")},
         {QStringLiteral("Rate"), QStringLiteral("Dosage plot (kg/ha)")},
         {QStringLiteral("DriftDeposition"), QString::fromUtf8("Drift deposition (mg/m²)")},
         {QStringLiteral("PercOfRate"), QStringLiteral("Percentage (%)")}},
        this);
    m_grid = browseGrid(*browse, QStringLiteral("grdSprayDrift"), *m_model, m_prompter);
    m_grid->setMinimumWidth(700);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_copy = new QPushButton(QStringLiteral("Copy"), browse);
    m_copy->setObjectName(QStringLiteral("btnCopy"));
    m_copy->setAutoDefault(false);
    m_navigator = new NavigatorBar(m_events, m_prompter, browse);
    m_navigator->setObjectName(QStringLiteral("navSprayDrift"));
    auto *browseButtons = new QHBoxLayout;
    browseButtons->addWidget(m_copy);
    browseButtons->addWidget(m_navigator);
    browseButtons->addStretch(1);
    auto *browseLayout = new QVBoxLayout(browse);
    browseLayout->addWidget(m_grid, 1);
    browseLayout->addLayout(browseButtons);

    // Edit.
    auto *editGroup = new QGroupBox(QStringLiteral(" Edit Spray Drift  "), this);
    editGroup->setObjectName(QStringLiteral("grbEdit"));
    auto *form = new QGridLayout(editGroup);
    QLineEdit *serial =
        boundEdit(QStringLiteral("dbeSerialNumber"), m_events, applicationNr, m_prompter, editGroup);
    m_date = boundEdit(QStringLiteral("dbeDate"), m_events, dateColumn, m_prompter, editGroup);
    // A date typed in a usual form (05011993, 5-1-1993, 05.01.1993 10) is stored as laid out.
    m_date->findChild<FieldBinder *>()->setInputTransform(editors::normalizedApplicationDate);
    m_date->setPlaceholderText(QStringLiteral("dd-mm-yyyy-hh"));
    // Disabled and hidden; it takes the date edit's place when the run's settings hide the date.
    m_noDate = new QLineEdit(editGroup);
    m_noDate->setObjectName(QStringLiteral("edtNoDate"));
    m_noDate->setEnabled(false);
    m_noDate->hide();
    QLineEdit *rate = boundEdit(QStringLiteral("dbeDosage"), m_events, QStringLiteral("Rate"),
                                m_prompter, editGroup);
    m_deposition = boundEdit(QStringLiteral("dbeDriftDeposition"), m_events,
                             QStringLiteral("DriftDeposition"), m_prompter, editGroup);
    QLineEdit *percentage = boundEdit(QStringLiteral("dbePercOfRate"), m_events,
                                      QStringLiteral("PercOfRate"), m_prompter, editGroup);
    m_depositionLabel = new QLabel(QString::fromUtf8("Drift deposition (mg/m²) :"), editGroup);
    m_depositionLabel->setObjectName(QStringLiteral("lblDriftDeposition"));
    // Makes a label whose mnemonic focuses `field` and puts both in row `line`.
    const auto addRow = [&](int line, const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, editGroup);
        label->setBuddy(field);
        form->addWidget(label, line, 0);
        form->addWidget(field, line, 1);
    };
    addRow(0, QStringLiteral("Serial number : "), serial);
    addRow(1, QStringLiteral("Date - Hour (dd-mm-yyyy-hh) : "), m_date);
    form->addWidget(m_noDate, 1, 1); // lies over the date edit
    addRow(2, QStringLiteral("Dosage (kg/ha) : "), rate);
    // The deposition label is kept as a member, so it is added by hand rather than through addRow,
    // to take the Focus hint.
    form->addWidget(m_depositionLabel, 3, 0);
    form->addWidget(m_deposition, 3, 1);
    m_depositionLabel->setBuddy(m_deposition);
    addRow(4, QStringLiteral("Drift percentage (%) :"), percentage);

    auto *calculation = new QGroupBox(QStringLiteral(" Spray drift calculation "), editGroup);
    calculation->setObjectName(QStringLiteral("grbSprayDriftCalculation"));
    m_focus = new QPushButton(QStringLiteral("Focus drift calculator"), calculation);
    m_focus->setObjectName(QStringLiteral("btnFocusDriftCalc"));
    m_focus->setAutoDefault(false);
    m_ulmo = new QPushButton(QStringLiteral("ULMO drift calculator"), calculation);
    m_ulmo->setObjectName(QStringLiteral("btnUlmoDriftCalc"));
    m_ulmo->setAutoDefault(false);
    auto *calculationLayout = new QHBoxLayout(calculation);
    calculationLayout->addWidget(m_focus);
    calculationLayout->addWidget(m_ulmo);
    form->addWidget(calculation, 5, 0, 1, 2);
    form->setRowStretch(6, 1);
    form->setColumnStretch(1, 1);

    // Close and help.
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("btnHelp"));
    help->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    bottom->addWidget(help);

    auto *top = new QHBoxLayout;
    top->addWidget(browse, 5);
    top->addWidget(editGroup, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(m_copy, &QPushButton::clicked, this, &TfrmDrainage_Runoff::btnCopyClick);
    connect(m_focus, &QPushButton::clicked, this, &TfrmDrainage_Runoff::btnFocusDriftCalcClick);
    connect(m_ulmo, &QPushButton::clicked, this, &TfrmDrainage_Runoff::btnUlmoDriftCalcClick);
    // accept ends in done, so Close goes through the close checks too.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this,
            [this] { showHelpPage(m_prompter, "spray-drift-events.md"); });
    // The date display is re-evaluated on typing the serial number, on a move to another event and
    // on a reset.
    connect(serial, &QLineEdit::textChanged, this, &TfrmDrainage_Runoff::dbeSerialNumberChange);
    connect(&m_events, &DataSet::currentChanged, this,
            &TfrmDrainage_Runoff::dbeSerialNumberChange);
    connect(&m_events, &DataSet::reset, this, &TfrmDrainage_Runoff::dbeSerialNumberChange);

    // Must run before the first date display and after all controls exist, since it sets their
    // tool tips and visibility.
    FormCreate();
    dbeSerialNumberChange();
    resize(1200, 420);
}

TfrmDrainage_Runoff::~TfrmDrainage_Runoff() = default;

void TfrmDrainage_Runoff::FormCreate()
{
    bool focus = false;
    // If the flag cannot be read, the window behaves as outside a Focus project.
    runGuarded(m_prompter, [&] { focus = db::RefreshFocusFlag(m_dm); });
    const QString hint = focus ? editors::focusDepositionHint() : QString();
    m_depositionLabel->setToolTip(hint);
    m_deposition->setToolTip(hint);
    m_focus->setEnabled(true);
    // In a Focus project the ULMO calculator is hidden, Copy is disabled and the navigator shows
    // First and Last only; the Focus calculator stays enabled either way.
    m_ulmo->setVisible(!focus);
    m_copy->setEnabled(!focus);
    m_navigator->setVisibleButtons(editorNavButtons(
        {NavButton::First, NavButton::Last, NavButton::Insert, NavButton::Delete, NavButton::Post,
         NavButton::Cancel},
        focus));
    m_noDate->setEnabled(false);
}

// A failure while reading the run leaves the display at its defaults.
void TfrmDrainage_Runoff::dbeSerialNumberChange()
{
    editors::EventDateDisplay display;
    runGuarded(m_prompter, [&] {
        const RunLateralEntry run = currentRunLateralEntry(m_dm);
        display = editors::eventDateDisplay(run.runLocked, run.opLatEntryModel, run.locationType);
    });
    // The two edits share one grid cell, and exactly one of them is visible.
    m_date->setVisible(display.showDate);
    m_noDate->setVisible(!display.showDate);
    m_noDate->setText(display.noDateText);
}

void TfrmDrainage_Runoff::btnCopyClick()
{
    // A call while the button is disabled, as in a Focus project, does nothing.
    if (!m_copy->isEnabled()) {
        return;
    }
    const WaitCursor wait;
    QVariant newNumber;
    // The first guarded block writes the copy; newNumber is set only after the commit, so the
    // second block locates it only when everything was stored.
    runGuarded(m_prompter, [&] {
        m_dm.PostIfEditing(m_events);
        if (m_events.currentIndex() < 0) {
            return; // a scheme without events has nothing to copy
        }
        const QVariant number = m_events.value(applicationNr);
        const QVariant scheme = m_events.value(schemeId);
        // Taken off before the clone and the insert, so neither the date check nor the rate,
        // percentage and deposition coupling changes the copied values; put back when this block
        // ends.
        const RawValues raw(m_events);
        // The source is read from a clone because inserting moves m_events off the event being
        // copied; it is found again by number and scheme.
        std::unique_ptr<DataSet> source = m_dm.CloneTable(m_events);
        if (!source->locate({applicationNr, schemeId}, {number, scheme})) {
            return;
        }
        db::Transaction transaction(m_dm.database());
        // A rollback reads the events again, so no half-written copy stays shown.
        transaction.refreshOnRollback(m_events);
        m_events.insert(); // a locked scheme refuses here
        // A failed field copy ends the block without a commit.
        if (!m_dm.CopyRecordFields(*source, m_events)) {
            throw keldar::Aborted();
        }
        // The numbers are read through a separate data set, closed and opened again so it holds
        // the stored rows, then closed; any library error becomes "Failed to find new ID".
        int candidate = 0;
        try {
            DataSet &loop = m_dm.dataSet(QStringLiteral("tblApplicationsLoop"));
            loop.close();
            loop.open();
            std::vector<int> numbers;
            const int column = loop.columnIndex(applicationNr);
            for (int row = 0; row < loop.recordCount(); ++row) {
                numbers.push_back(loop.valueAt(row, column).toInt());
            }
            loop.close();
            candidate = runs::nextApplicationNumber(numbers);
        } catch (const std::exception &) {
            throw keldar::Error(QStringLiteral("Failed to find new ID"));
        }
        {
            // Only the new key and the post run with the guards suspended.
            db::GuardSuspension suspension(m_dm.state());
            m_events.setValue(applicationNr, candidate);
            m_events.post();
        }
        transaction.commit();
        newNumber = candidate;
    });
    // After a failure the insert may still be pending, so it is cancelled before the refresh; on
    // success the refresh is followed by a move to the copy.
    runGuarded(m_prompter, [&] {
        if (m_events.isEditing()) {
            m_events.cancel();
        }
        m_events.refresh();
        if (newNumber.isValid()) {
            m_events.locate(applicationNr, newNumber);
        }
    });
}

void TfrmDrainage_Runoff::btnFocusDriftCalcClick()
{
    // Nothing happens when the tools carry no Focus window callback.
    if (m_tools.focusDriftWindow) {
        m_tools.focusDriftWindow(this);
    }
}

void TfrmDrainage_Runoff::btnUlmoDriftCalcClick()
{
    const DisabledWhile disabled(*this);
    startDriftCalculator(m_prompter, m_tools.runner, m_tools.paths);
}

// First the pending edit is posted or dropped; false from that keeps the window open.
bool TfrmDrainage_Runoff::FormCloseQuery()
{
    if (!allowEditorClose(*this, m_prompter, {&m_events})) {
        return false;
    }
    std::optional<std::pair<int, QString>> empty;
    QString number;
    // When the check itself fails, the window closes without the warning.
    const bool checked = runGuarded(m_prompter, [&] {
        if (!m_events.isOpen()) {
            return;
        }
        // Reads again so the check sees what is stored.
        m_events.refresh();
        DataSet &schemes = m_dm.dataSet(QStringLiteral("tblApplicationSchemes"));
        // A locked scheme is not checked.
        if (schemes.isOpen() && schemes.currentIndex() >= 0 &&
            schemes.boolean(QStringLiteral("Locked"))) {
            return;
        }
        std::vector<editors::EventValues> events;
        std::vector<int> columns;
        for (const QString &column : editors::eventCheckColumns()) {
            columns.push_back(m_events.columnIndex(column));
        }
        for (int row = 0; row < m_events.recordCount(); ++row) {
            // The first check column's value is kept as the event's number for the message, and it
            // also counts among the checked values.
            editors::EventValues event{m_events.valueAt(row, columns.front()), {}};
            for (const int column : columns) {
                event.values.push_back(m_events.valueAt(row, column));
            }
            events.push_back(std::move(event));
        }
        // `first` is the row of the first event with an empty field and `second` names that field.
        empty = editors::firstEmptyField(events);
        if (empty) {
            number = events[std::size_t(empty->first)].applicationNr.toString();
        }
    });
    if (!checked || !empty) {
        return true;
    }
    // Ok moves to that event and keeps the window open; Cancel closes anyway. An empty field in
    // row 2 and Ok give moveTo(2) and false.
    const Button answer =
        m_prompter.ask(MessageKind::Warning, editors::emptyFieldMessage(number, empty->second),
                       {Button::Ok, Button::Cancel}, Button::Ok);
    if (answer != Button::Ok) {
        return true;
    }
    runGuarded(m_prompter, [&] { m_events.moveTo(empty->first); });
    return false;
}

// Every close, by Close, Escape or the window frame, is decided by FormCloseQuery.
void TfrmDrainage_Runoff::done(int result)
{
    if (FormCloseQuery()) {
        QDialog::done(result);
    }
}

} // namespace keldar::app
