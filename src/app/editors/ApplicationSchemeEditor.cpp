/*
 * Builds the application-scheme editor on the shared record editor. The spec names the table, grid
 * and bound fields. The constructor adds the whole-length check box, the route combo, the
 * lateral-entry file line and a fluxes group that only displays. Each change or reset of the
 * scheme table's current row runs schemeChanged, which re-reads the check box, flux choice, route
 * and file from the tables, so the controls follow the stored data. Insert and Copy both get the
 * next free integer code from askCode and write through writeScheme, which inserts the scheme
 * (and, for a copy, its spray-drift events) inside one transaction. Single-field writes suspend
 * the module's guard and cancel the edit before rethrowing, so a failed post does not leave a
 * table in edit state.
 */
#include "app/editors/ApplicationSchemeEditor.h"

#include "app/editors/CodeNameDialog.h"
#include "app/widgets/ErrorDisplay.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/ModuleState.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"
#include "core/shell/Errors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace keldar::app {

using db::DataSet;

namespace {

const QString schemeIdColumn = QStringLiteral("ApplicationSchemeID");
const QString wholeLengthColumn = QStringLiteral("AffectingWholeWBLength");
const QString latEntryColumn = QStringLiteral("LatEntryFile");
// Written into ThicknessSedEroAdded of every new scheme by writeScheme, after the copied fields,
// so a copy also gets this value rather than its source's.
constexpr double newThicknessSedEroAdded = 0.01;
/// The code edit takes an integer: at most ten digits and a sign.
constexpr int codeDigits = 11;

// Name proposal of the code dialog for both Insert and Copy, and the spec's name proposal.
const QString namePrefix = QStringLiteral("Appl. name");
const QString emptyMessage = QStringLiteral("Application Code or Name cannot be zero length");
// writeScheme shows this for any std::exception raised while writing, not only when the code is
// already in use.
const QString duplicateMessage =
    QStringLiteral("Application scheme code already exists in Database\n\rPlease alter");

// The default FileChooser: only an existing file can be picked, the filter for the route is
// preselected, and cancelling or selecting nothing returns an empty string.
QString chooseWithDialog(QWidget *parent, const QString &startFolder,
                         const editors::LatEntryFilter &filter)
{
    QFileDialog dialog(parent, QStringLiteral("Select file"), startFolder);
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList filters;
    for (const QString &item : editors::latEntryFilters()) {
        filters << item;
    }
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filter.filter);
    dialog.setDefaultSuffix(filter.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

/// The folder a stored lateral-entry file lies in, when it exists here; else the home folder
/// (files chosen on another system may name folders that do not exist).
QString startFolderOf(const QString &file)
{
    if (!file.isEmpty()) {
        // Backslashes become slashes so that a path stored with Windows separators still yields a
        // folder here; "dir\sub\f.txt" gives the absolute form of "dir/sub".
        const QString folder = QFileInfo(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')))
                                   .absolutePath();
        if (QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return QDir::homePath();
}

} // namespace

EditorSpec applicationSchemeEditorSpec()
{
    EditorSpec spec;
    spec.objectName = QStringLiteral("TfrmApplicationScheme");
    spec.caption = QStringLiteral("Keldar - Application scheme");
    spec.dataSet = QStringLiteral("tblApplicationSchemes");
    spec.codeColumn = schemeIdColumn;
    spec.nameColumn = QStringLiteral("Name");
    spec.gridName = QStringLiteral("dgrApplication");
    spec.gridColumns = {{spec.codeColumn, QStringLiteral("Code")},
                        {spec.nameColumn, QStringLiteral("Name")}};
    spec.navigatorName = QStringLiteral("navApplication");
    spec.navButtons = {NavButton::First,  NavButton::Last, NavButton::Insert,
                       NavButton::Delete, NavButton::Post, NavButton::Cancel};
    // Left empty: askCode puts the next free number into the dialog itself.
    spec.codeProposal = QString();
    spec.nameProposal = namePrefix;
    spec.emptyMessage = emptyMessage;
    spec.duplicateMessage = duplicateMessage;
    spec.fields = {
        boundField(QStringLiteral("dbeCode"), QStringLiteral("Code : "), spec.codeColumn),
        boundField(QStringLiteral("DBEdit2"), QStringLiteral("Name : "), spec.nameColumn),
        boundField(QStringLiteral("dbeStartPosition"),
                   QStringLiteral("Start position for spray drift and drainage or runoff (m):"),
                   QStringLiteral("StartDistanceDrift")),
        boundField(QStringLiteral("dbeEndPosition"),
                   QStringLiteral("End position for spray drift and drainage or runoff (m):"),
                   QStringLiteral("EndDistanceDrift")),
        boundField(QStringLiteral("DBEdit6"),
                   QStringLiteral("Ratio of upstream catchment treated (0 - 1) : "),
                   QStringLiteral("RatioUpstreamBound")),
        boundField(QStringLiteral("DBEdit7"), QStringLiteral("Ratio infiltration in soil (0 - 1) :"),
                   QStringLiteral("RatioInfiltration")),
        boundField(QStringLiteral("dbeThicknessSedEroAdded"),
                   QStringLiteral("Thickness sediment layer,\nto which mass sorbed to eroded soil "
                                  "is added (m) :"),
                   QStringLiteral("ThicknessSedEroAdded")),
    };
    return spec;
}

TfrmApplicationScheme::TfrmApplicationScheme(db::TdmKeldar &dm, Prompter &prompter,
                                             SprayDriftTools tools, QWidget *parent)
    : RecordEditor(dm, prompter, applicationSchemeEditorSpec(), parent),
      m_tools(std::move(tools)), m_chooseFile(chooseWithDialog)
{
    // Navigator Insert goes through askCode and writeScheme instead of the base editor's own
    // insert.
    navigator().setInsertHandler([this] { insertScheme(); });
    // Every connection of the copy button is dropped, the base editor's included, so a click runs
    // only copyScheme.
    disconnect(&copyButton(), &QPushButton::clicked, nullptr, nullptr);
    connect(&copyButton(), &QPushButton::clicked, this, &TfrmApplicationScheme::copyScheme);

    auto *drift = new QPushButton(QStringLiteral("Spray drift Edit/View"), this);
    drift->setObjectName(QStringLiteral("btnDrainageRunOffSpraydrift"));
    drift->setAutoDefault(false);
    connect(drift, &QPushButton::clicked, this,
            &TfrmApplicationScheme::btnDrainageRunOffSpraydriftClick);
    buttonRow().addWidget(drift);
    buttonRow().addStretch(1);

    m_wholeLength = new QCheckBox(
        QStringLiteral("Spray drift and drainage or runof NOT over whole length of water body"),
        this);
    m_wholeLength->setObjectName(QStringLiteral("cbxAffectingWholeWBLength"));
    connect(m_wholeLength, &QCheckBox::clicked, this,
            &TfrmApplicationScheme::cbxAffectingWholeWBLengthClick);

    m_route = new QComboBox(this);
    m_route->setObjectName(QStringLiteral("cbxDrainageOrRunoff"));
    for (const QString &item : editors::routeItems()) {
        m_route->addItem(item);
    }
    // Starts at no route; schemeChanged then picks the index from the current run.
    m_route->setCurrentIndex(editors::routeNone);
    // Also fires for the programmatic index set in schemeChanged, so the runoff fields follow that
    // as well.
    connect(m_route, &QComboBox::currentIndexChanged, this,
            &TfrmApplicationScheme::cbxDrainageOrRunoffChange);
    auto *routeLabel = new QLabel(QStringLiteral("Drainage or runoff : "), this);
    routeLabel->setBuddy(m_route);

    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("dedFileName"));
    // The file is only set through the "..." button, which validates and stores it.
    m_fileName->setReadOnly(true);
    m_fileButton = new QPushButton(QStringLiteral("..."), this);
    m_fileButton->setObjectName(QStringLiteral("btnOpenDialog"));
    m_fileButton->setAutoDefault(false);
    connect(m_fileButton, &QPushButton::clicked, this, &TfrmApplicationScheme::btnOpenDialogClick);
    auto *fileLabel = new QLabel(QStringLiteral("File name : "), this);
    fileLabel->setBuddy(m_fileName);

    m_fluxes = new QGroupBox(QStringLiteral(" Fluxes "), this);
    m_fluxes->setObjectName(QStringLiteral("rgrFluxes"));
    // Button ids 0 and 1 match the stored opLoadingHourDay texts "0" and "1".
    m_fluxButtons = new QButtonGroup(m_fluxes);
    auto *hourly = new QRadioButton(QStringLiteral("Hourly fluxes"), m_fluxes);
    hourly->setObjectName(QStringLiteral("rbHourlyFluxes"));
    auto *daily = new QRadioButton(QStringLiteral("Daily fluxes"), m_fluxes);
    daily->setObjectName(QStringLiteral("rbDailyFluxes"));
    m_fluxButtons->addButton(hourly, 0);
    m_fluxButtons->addButton(daily, 1);
    auto *fluxLayout = new QHBoxLayout(m_fluxes);
    fluxLayout->addWidget(hourly);
    fluxLayout->addWidget(daily);
    // The group only displays the stored choice; it has no handler.
    m_fluxes->setEnabled(false);

    auto *grid = new QGridLayout;
    grid->addWidget(m_wholeLength, 0, 0, 1, 3);
    grid->addWidget(routeLabel, 1, 0);
    grid->addWidget(m_route, 1, 1, 1, 2);
    grid->addWidget(fileLabel, 2, 0);
    grid->addWidget(m_fileName, 2, 1);
    grid->addWidget(m_fileButton, 2, 2);
    grid->addWidget(m_fluxes, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    sideArea().addLayout(grid);

    // Opening: the positions wait for the check box; Focus projects change nothing here.
    runGuarded(this->prompter(), [this] { m_focus = db::RefreshFocusFlag(this->dm()); });
    // The positions stay disabled until the click handler, run from schemeChanged, finds the box
    // checked.
    setLabelledEnabled(field(QStringLiteral("dbeStartPosition")), false);
    setLabelledEnabled(field(QStringLiteral("dbeEndPosition")), false);
    // In a Focus project none of these can change anything; copyScheme and btnOpenDialogClick
    // check m_focus as well.
    for (QWidget *control : std::initializer_list<QWidget *>{m_route, m_fileName, m_fileButton,
                                                              &copyButton(), m_wholeLength}) {
        control->setEnabled(!m_focus);
    }
    // The editor opens on the scheme of the current run when the runs query has a current row.
    runGuarded(this->prompter(), [this] {
        DataSet &runs = this->dm().dataSet(QStringLiteral("qryRuns"));
        if (runs.isOpen() && runs.currentIndex() >= 0) {
            dataSet().locate(schemeIdColumn, runs.value(schemeIdColumn));
        }
    });
    connect(&dataSet(), &DataSet::currentChanged, this, &TfrmApplicationScheme::schemeChanged);
    connect(&dataSet(), &DataSet::reset, this, &TfrmApplicationScheme::schemeChanged);
    // Fills every control for the row just located.
    schemeChanged();
    // Called directly because setting the route to the index it already has emits no change
    // signal.
    cbxDrainageOrRunoffChange();
    resize(980, 520);
}

// Labels are found by buddy among all the window's labels; a null control (field not found) is
// ignored.
void TfrmApplicationScheme::setLabelledEnabled(QWidget *control, bool enabled)
{
    if (control == nullptr) {
        return;
    }
    control->setEnabled(enabled);
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->buddy() == control) {
            label->setEnabled(enabled);
        }
    }
}

void TfrmApplicationScheme::showLatEntryFile()
{
    QString file;
    // If reading the run fails, the error is shown and the line is cleared.
    runGuarded(prompter(), [&] { file = currentRunLateralEntry(dm()).latEntryFile; });
    m_fileName->setText(file);
}

void TfrmApplicationScheme::schemeChanged()
{
    const bool current = dataSet().isOpen() && dataSet().currentIndex() >= 0;
    const bool locked = current && dataSet().boolean(QStringLiteral("Locked"));
    m_wholeLength->setEnabled(!m_focus && current && !locked);
    {
        // The box's signals are blocked while it is set from the table.
        const QSignalBlocker blocker(m_wholeLength);
        m_wholeLength->setChecked(current && dataSet().boolean(wholeLengthColumn));
    }
    // With the box equal to the stored value the handler writes nothing; it only sets the position
    // fields.
    cbxAffectingWholeWBLengthClick();

    // The fluxes group only shows the stored choice ("0" hourly, "1" daily).
    const QString hourDay =
        current ? dataSet().text(QStringLiteral("opLoadingHourDay")).trimmed() : QString();
    // Exclusivity is lifted so that both buttons can end up unchecked when the stored text is
    // neither "0" nor "1" (an empty text, for instance).
    m_fluxButtons->setExclusive(false);
    m_fluxButtons->button(0)->setChecked(hourDay == QLatin1String("0"));
    m_fluxButtons->button(1)->setChecked(hourDay == QLatin1String("1"));
    m_fluxButtons->setExclusive(true);

    runGuarded(prompter(), [this] {
        const RunLateralEntry run = currentRunLateralEntry(dm());
        // The current index is passed along to routeComboIndex together with the run's lock, file,
        // location type and model.
        m_route->setCurrentIndex(editors::routeComboIndex(run.runLocked, run.latEntryFile,
                                                          run.locationType, run.opLatEntryModel,
                                                          m_route->currentIndex()));
    });
    showLatEntryFile();
}

void TfrmApplicationScheme::cbxDrainageOrRunoffChange()
{
    // E.g. choosing a route for which runoffFieldsEnabled is false disables the infiltration ratio
    // and sediment thickness with their labels.
    const bool runoff = editors::runoffFieldsEnabled(m_route->currentIndex());
    setLabelledEnabled(field(QStringLiteral("DBEdit7")), runoff);
    setLabelledEnabled(field(QStringLiteral("dbeThicknessSedEroAdded")), runoff);
}

void TfrmApplicationScheme::cbxAffectingWholeWBLengthClick()
{
    // Read before the write: it is the value the user clicked.
    const bool checked = m_wholeLength->isChecked();
    runGuarded(prompter(), [&] {
        DataSet &schemes = dataSet();
        // No write in a Focus project, without a current row, for a locked scheme, or when the
        // stored value already equals the box; the last case makes calls from schemeChanged
        // harmless.
        if (m_focus || !schemes.isOpen() || schemes.currentIndex() < 0 ||
            schemes.boolean(QStringLiteral("Locked")) || schemes.boolean(wholeLengthColumn) == checked) {
            return;
        }
        db::GuardSuspension suspension(dm().state());
        try {
            schemes.edit();
            schemes.setValue(wholeLengthColumn, checked);
            schemes.post();
        } catch (...) {
            if (schemes.isEditing()) {
                schemes.cancel();
            }
            throw;
        }
    });
    // The box shows what is stored, also when storing failed.
    if (dataSet().isOpen() && dataSet().currentIndex() >= 0) {
        const QSignalBlocker blocker(m_wholeLength);
        m_wholeLength->setChecked(dataSet().boolean(wholeLengthColumn));
    }
    setLabelledEnabled(field(QStringLiteral("dbeStartPosition")), m_wholeLength->isChecked());
    setLabelledEnabled(field(QStringLiteral("dbeEndPosition")), m_wholeLength->isChecked());
}

void TfrmApplicationScheme::btnOpenDialogClick()
{
    if (m_focus) {
        return;
    }
    // The file belongs to the current simulation-parameters row, not to the scheme; without such a
    // row nothing happens.
    DataSet &parameters = dm().dataSet(QStringLiteral("tblSimulationParameters"));
    if (!parameters.isOpen() || parameters.currentIndex() < 0) {
        return;
    }
    // The dialog starts in the folder of the file already stored, or in the home folder.
    const QString chosen = m_chooseFile(this, startFolderOf(parameters.text(latEntryColumn)),
                                        editors::latEntryFilterFor(m_route->currentIndex()));
    if (chosen.isEmpty()) {
        return;
    }
    const QString path = QFileInfo(chosen).absoluteFilePath();
    // A path longer than the column can hold is refused with a message and nothing is stored.
    if (path.size() > editors::latEntryFileWidth) {
        prompter().tell(MessageKind::Error,
                        QStringLiteral("The path of the file is longer than %1 characters and "
                                       "cannot be stored:\r\n%2")
                            .arg(editors::latEntryFileWidth)
                            .arg(path));
        return;
    }
    runGuarded(prompter(), [&] {
        db::GuardSuspension suspension(dm().state());
        try {
            parameters.edit();
            parameters.setValue(latEntryColumn, path);
            parameters.post();
        } catch (...) {
            if (parameters.isEditing()) {
                parameters.cancel();
            }
            throw;
        }
    });
    // The route follows the new file.
    schemeChanged();
}

void TfrmApplicationScheme::btnDrainageRunOffSpraydriftClick()
{
    // Pending edits of the scheme are posted first; if that fails, or there is no current scheme,
    // no window opens.
    if (!runGuarded(prompter(), [this] { dm().PostIfEditing(dataSet()); })) {
        return;
    }
    if (dataSet().currentIndex() < 0) {
        return;
    }
    TfrmDrainage_Runoff events(dm(), prompter(), m_tools, this);
    events.exec();
}

std::optional<std::pair<QString, QString>> TfrmApplicationScheme::askCode()
{
    qint64 next = -1;
    if (!runGuarded(prompter(), [&] {
            dm().PostIfEditing(dataSet());
            // A negative result from NextId is treated as failure, and the dialog is not shown.
            next = db::NextId(dm(), QStringLiteral("ApplicationSchemes"), schemeIdColumn);
            if (next < 0) {
                throw keldar::Error(QStringLiteral("Failed to find new ID"));
            }
        })) {
        return std::nullopt;
    }
    CodeNameDialog dialog(this);
    // The next number is proposed as text, limited to codeDigits characters.
    dialog.setCode(QString::number(next), codeDigits);
    // The name is limited to the width of the table's name column.
    dialog.setName(namePrefix, dataSet().column(spec().nameColumn).width);
    if (auto *label = dialog.findChild<QLabel *>(QStringLiteral("lblCode"))) {
        // Overrides the "Code (11) :" label that setCode has just written; it must come after
        // setCode.
        label->setText(QStringLiteral("Code (Int.) :"));
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // An empty code or name is refused with the empty message and nothing is written.
    if (dialog.code().isEmpty() || dialog.name().isEmpty()) {
        prompter().tell(MessageKind::Error, emptyMessage);
        return std::nullopt;
    }
    return std::make_pair(dialog.code(), dialog.name());
}

bool TfrmApplicationScheme::writeScheme(const QString &code, const QString &name, DataSet *source,
                                        const QVariant &oldId)
{
    // A code that does not parse as an integer is refused with the conversion message before any
    // table is touched.
    const editors::SchemeCode id = editors::parseSchemeCode(code);
    if (!id.value) {
        prompter().tell(MessageKind::Plain,
                        editors::conversionErrorKind() + QStringLiteral("\r\n") + id.error);
        return false;
    }
    DataSet &schemes = dataSet();
    DataSet &events = dm().dataSet(QStringLiteral("tblApplicationsCopy"));
    DataSet &newEvents = dm().dataSet(QStringLiteral("tblApplicationsInsert"));
    try {
        db::Transaction transaction(dm().database());
        transaction.refreshOnRollback(schemes);
        transaction.refreshOnRollback(newEvents);
        db::GuardSuspension suspension(dm().state());
        schemes.insert();
        // When CopyRecordFields reports false, Aborted ends the write without a further message.
        if (source != nullptr && !dm().CopyRecordFields(*source, schemes)) {
            throw keldar::Aborted();
        }
        // The new code and name overwrite whatever was copied from the source.
        schemes.setValue(schemeIdColumn, *id.value);
        schemes.setValue(spec().nameColumn, name);
        schemes.setValue(QStringLiteral("ThicknessSedEroAdded"), newThicknessSedEroAdded);
        schemes.post();
        if (source != nullptr) {
            // The events of the copied scheme, column by column, under the new code.
            events.close();
            // Only the events of the source scheme are read, by its old id.
            events.setFilter({{QStringLiteral("SchemeID"), oldId}});
            events.setFiltered(true);
            events.open();
            // Each source event is inserted as a new row with all its fields and then moved to the
            // new scheme id.
            dm().OpenUnfiltered(newEvents);
            for (int row = 0; row < events.recordCount(); ++row) {
                events.moveTo(row);
                newEvents.insert();
                if (!dm().CopyRecordFields(events, newEvents)) {
                    throw keldar::Aborted();
                }
                newEvents.setValue(QStringLiteral("SchemeID"), *id.value);
                newEvents.post();
            }
            events.close();
            events.setFiltered(false);
            newEvents.close();
        }
        transaction.commit();
        return true;
    } catch (const keldar::Aborted &) {
    } catch (const std::exception &) {
        prompter().tell(MessageKind::Error, duplicateMessage);
    }
    // After a failure the transaction stays uncommitted; the pending insert is cancelled and the
    // event tables are closed with their filter removed, so later uses see all rows.
    runGuarded(prompter(), [&] {
        if (schemes.isEditing()) {
            schemes.cancel();
        }
        events.close();
        events.setFiltered(false);
        newEvents.close();
    });
    return false;
}

void TfrmApplicationScheme::locateScheme(const QString &code)
{
    // Only a code that parses is located; otherwise the current row stays.
    const editors::SchemeCode id = editors::parseSchemeCode(code);
    if (id.value) {
        runGuarded(prompter(), [&] { dataSet().locate(schemeIdColumn, *id.value); });
    }
}

void TfrmApplicationScheme::insertScheme()
{
    const auto answer = askCode();
    if (!answer) {
        return;
    }
    if (writeScheme(answer->first, answer->second, nullptr, {})) {
        locateScheme(answer->first);
    }
}

void TfrmApplicationScheme::copyScheme()
{
    // Also guards the shortcut and direct calls when the button is disabled or the project is a
    // Focus project.
    if (!copyButton().isEnabled() || m_focus) {
        return;
    }
    if (!runGuarded(prompter(), [this] { dm().PostIfEditing(dataSet()); }) ||
        dataSet().currentIndex() < 0) {
        return;
    }
    // The source id is read after posting and before the dialog, from the row shown at that
    // moment.
    const QVariant oldId = dataSet().value(schemeIdColumn);
    const auto answer = askCode();
    if (!answer) {
        return;
    }
    std::unique_ptr<DataSet> source;
    bool written = false;
    runGuarded(prompter(), [&] {
        // A separate data set is located on the source row while the editor's own set receives the
        // insert; if the row is not found nothing is written.
        source = dm().CloneTable(dataSet());
        if (!source->locate(schemeIdColumn, oldId)) {
            return;
        }
        written = writeScheme(answer->first, answer->second, source.get(), oldId);
    });
    // The clone is released before the tables are refreshed.
    source.reset();
    runGuarded(prompter(), [&] {
        // Refreshed after success and failure alike, so the grid and any open event table show
        // what is stored.
        dataSet().refresh();
        DataSet &events = dm().dataSet(QStringLiteral("tblApplications"));
        if (events.isOpen()) {
            events.refresh();
        }
    });
    if (written) {
        locateScheme(answer->first);
    }
}

void showApplicationSchemeEditor(db::TdmKeldar &dm, Prompter &prompter, SprayDriftTools tools,
                                 QWidget *parent)
{
    TfrmApplicationScheme editor(dm, prompter, std::move(tools), parent);
    editor.exec();
}

} // namespace keldar::app
