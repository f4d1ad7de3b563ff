/*
 * Meteo stations are edited in a RecordEditor set up from the spec built below, with two buttons
 * added: one opens the station's monthly data and one writes a meteo file. MeteoDataWindow works
 * on the same tblMeteoStations data set as the stations window, so its station is whichever row
 * that window stands on. It shows a summary of that station's rows and a grid that accepts pasted
 * month blocks. Each step that touches the database runs inside runGuarded. Inside it, a step that
 * has already told its message throws Aborted to stop the rest, and the caller reads the false
 * result.
 */
#include "app/editors/MeteoWindows.h"

#include "app/widgets/DataSetTableModel.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/NavigatorBar.h"
#include "core/calc/RunInputLoader.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/RunOptions.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace keldar::app {

namespace {

// One column name serves as the spec's code column, the grid's Code column, the disabled code
// field and the data window's lookup of the current station.
const QString stationCode = QStringLiteral("MeteoStationCode");

// The afterCopy lambda keeps a reference to dm, so it may only be called while that TdmKeldar
// object is alive.
EditorSpec meteoStationsSpec(db::TdmKeldar &dm)
{
    EditorSpec spec;
    spec.objectName = QStringLiteral("TfrmMeteoStations");
    spec.caption = QStringLiteral("Keldar - Meteo Stations");
    spec.dataSet = QStringLiteral("tblMeteoStations");
    spec.codeColumn = stationCode;
    spec.nameColumn = QStringLiteral("Name");
    spec.gridName = QStringLiteral("grdMeteoStations");
    spec.gridColumns = {{stationCode, QStringLiteral("Code")},
                        {QStringLiteral("Name"), QStringLiteral("Name")},
                        {QStringLiteral("Country"), QStringLiteral("Country")}};
    spec.navigatorName = QStringLiteral("navMeteoStations");
    // A new station gets the station defaults under the code and name the user gives: a fixed
    // code could be used once only, and the code edit is never enabled.
    spec.insertMode = InsertMode::Dialog;
    // These are the code and name proposed for a new station, with the messages for an empty code
    // or name and for a code already in use.
    spec.codeProposal = QStringLiteral("NewCode");
    spec.nameProposal = QStringLiteral("NewStation");
    spec.emptyMessage = QStringLiteral("Meteo station Code or Name cannot be zero length");
    spec.duplicateMessage =
        QStringLiteral("Meteo station code already exists in Database\n\rPlease alter");
    spec.copyMode = CopyMode::Silent;
    spec.copyNamePrefix = QStringLiteral("c_");
    // A copy comes with the monthly temperatures of its original.
    spec.afterCopy = [&dm](const QString &oldCode, const QString &newCode) {
        db::CopyMeteoData(dm, oldCode, newCode);
    };
    spec.hasComments = false;
    spec.editGroupCaption = QStringLiteral(" Edit Meteo Station ");
    // The code edit is bound but disabled, so the code is set only when the station is created;
    // the other fields write straight to their columns.
    spec.fields = {
        disabledField(QStringLiteral("dbeCode"), QStringLiteral("Code:"), stationCode),
        boundField(QStringLiteral("dbeName"), QStringLiteral("Name:"), QStringLiteral("Name")),
        boundField(QStringLiteral("dbeCountry"), QStringLiteral("Country:"),
                   QStringLiteral("Country")),
        boundField(QStringLiteral("dbeLongitude"),
                   QStringLiteral("Longitude (dec. degrees, East positive):"),
                   QStringLiteral("Longitude")),
        boundField(QStringLiteral("dbeLatitude"), QStringLiteral("Latitude (dec. degrees):"),
                   QStringLiteral("Latitude")),
        boundField(QStringLiteral("dbeAltitude"), QStringLiteral("Altitude (m):"),
                   QStringLiteral("Altitude")),
    };
    return spec;
}

} // namespace

// The buttons come after the ones RecordEditor has already placed in the button row. The stretch
// after "View data ..." keeps that row packed to the left.
MeteoStationsWindow::MeteoStationsWindow(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
    : RecordEditor(dm, prompter, meteoStationsSpec(dm), parent)
{
    auto *view = new QPushButton(QStringLiteral("View data ..."), this);
    view->setObjectName(QStringLiteral("btnViewData"));
    connect(view, &QPushButton::clicked, this, &MeteoStationsWindow::viewData);
    buttonRow().addWidget(view);
    buttonRow().addStretch(1);

    auto *createRow = new QHBoxLayout;
    auto *label =
        new QLabel(QStringLiteral("Create datafile for the selected meteo station:"), this);
    label->setObjectName(QStringLiteral("lblCreate"));
    auto *create = new QPushButton(QStringLiteral("Create "), this);
    create->setObjectName(QStringLiteral("btnCreate"));
    // The lambda drops the bool that createMeteoFile returns.
    connect(create, &QPushButton::clicked, this, [this] { createMeteoFile(); });
    createRow->addWidget(label);
    createRow->addWidget(create);
    createRow->addStretch(1);
    sideArea().addLayout(createRow);
    resize(860, 420);
}

void MeteoStationsWindow::viewData()
{
    // The station's pending edit is posted first so the data window reads a stored row; if posting
    // fails, the window is not opened.
    if (!runGuarded(prompter(), [this] { dm().PostIfEditing(dataSet()); })) {
        return;
    }
    MeteoDataWindow window(dm(), prompter(), this);
    window.exec();
}

// The result is true only when a file was written. The folder check failing returns false without
// the "Unable" message; any other failure, including no current location, shows that error.
bool MeteoStationsWindow::createMeteoFile()
{
    bool written = false;
    const bool ran = runGuarded(prompter(), [&] {
        dm().PostIfEditing(dataSet());
        // The station of the location the location editor shows, into the run's folder.
        db::DataSet &locations = dm().dataSet(QStringLiteral("tblLocations"));
        // A closed location table or one with no current row gives an empty code, and the write is
        // then skipped.
        const QString location = locations.isOpen() && locations.currentIndex() >= 0
                                     ? locations.text(QStringLiteral("LocationCode"))
                                     : QString();
        // When the folder check fails, Aborted ends the guarded step before anything is written.
        if (!db::CheckRunFilesFolder(dm())) {
            throw Aborted();
        }
        // Short-circuit: with no location, WriteMeteoFileOfLocation is never called, and written
        // stays false. The file is stamped with today's date.
        written = !location.isEmpty() &&
                  calc::WriteMeteoFileOfLocation(dm(), location, db::RunFilesFolder(dm()),
                                                 QDate::currentDate());
    });
    if (!ran) {
        return false;
    }
    if (written) {
        prompter().tell(MessageKind::Information,
                        QStringLiteral("Meteo file succesfully created and saved"));
    } else {
        prompter().tell(MessageKind::Error, QStringLiteral("Unable to create meteo file"));
    }
    return written;
}

// Both data sets are shared through dm, so the station shown here is the current row of the
// stations window.
MeteoDataWindow::MeteoDataWindow(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter),
      m_stations(dm.dataSet(QStringLiteral("tblMeteoStations"))),
      m_data(dm.dataSet(QStringLiteral("tblMeteoData")))
{
    setObjectName(QStringLiteral("TfrmMeteoData"));
    setWindowTitle(QStringLiteral("Keldar - Meteo Data"));

    auto *info = new QGroupBox(QStringLiteral(" Meteo Station General Info "), this);
    info->setObjectName(QStringLiteral("grbGeneralInfo"));
    auto *form = new QFormLayout(info);
    // Each label is selectable with the mouse so its value can be copied; the helper returns it so
    // it can be set later by showSummary.
    const auto addLabel = [&](const QString &name, const QString &caption) {
        auto *label = new QLabel(info);
        label->setObjectName(name);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, label);
        return label;
    };
    m_station = addLabel(QStringLiteral("lblMeteoStation"), QStringLiteral("Meteo station: "));
    m_records =
        addLabel(QStringLiteral("lblNumberOfRecords"), QStringLiteral("Number of records:"));
    m_firstYear = addLabel(QStringLiteral("lblFirstYear"), QStringLiteral("First year:"));
    m_lastYear = addLabel(QStringLiteral("lblLastYear"), QStringLiteral("Last year:"));

    // A failure to open is reported, but construction still goes on with the data sets as they
    // are.
    runGuarded(m_prompter, [this] {
        m_dm.OpenUnfiltered(m_stations);
        m_dm.OpenUnfiltered(m_data);
    });
    auto *model =
        new DataSetTableModel(m_data, m_prompter,
                              {{QStringLiteral("Year"), QStringLiteral("Year")},
                               {QStringLiteral("Month"), QStringLiteral("Month")},
                               {QStringLiteral("Temperature"), QStringLiteral("Temperature")}},
                              this);
    m_grid = browseGrid(*this, QStringLiteral("grdMeteoData"), *model, m_prompter);
    m_grid->setToolTip(QStringLiteral("Paste (Ctrl+V) rows of year, month and temperature "
                                      "copied from a spreadsheet to add or replace months"));
    // With WidgetShortcut, Ctrl+V fires only while the grid has focus. ActionsContextMenu also
    // lists Paste in the grid's right-click menu.
    auto *paste = new QAction(QStringLiteral("Paste"), m_grid);
    paste->setObjectName(QStringLiteral("actPaste"));
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetShortcut);
    connect(paste, &QAction::triggered, this, &MeteoDataWindow::pasteClipboard);
    m_grid->addAction(paste);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // If RunIsLocked fails, locked stays false and the grid stays enabled. A disabled grid is also
    // what makes pasteText refuse.
    bool locked = false;
    runGuarded(m_prompter, [&] { locked = db::RunIsLocked(m_dm); });
    m_grid->setEnabled(!locked);

    auto *navigator = new NavigatorBar(m_data, m_prompter, this);
    navigator->setObjectName(QStringLiteral("navMeteoData"));
    navigator->setVisibleButtons({NavButton::First, NavButton::Last});
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(navigator);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(420, 520);
}

// Only the first show refreshes the data and fills the summary. Because this runs after
// QDialog::showEvent, the "No data" message appears over the window that is already visible.
void MeteoDataWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_opened) {
        return;
    }
    m_opened = true;
    runGuarded(m_prompter, [this] { m_data.refresh(); });
    if (!showSummary()) {
        m_prompter.tell(MessageKind::Information, QStringLiteral("No data for meteo station"));
    }
}

// With no current station the code is empty and is still passed to SummariseMeteoData. A missing
// first or last year leaves its label blank.
bool MeteoDataWindow::showSummary()
{
    const QString code = m_stations.currentIndex() >= 0 ? m_stations.text(stationCode) : QString();
    m_station->setText(code);
    db::MeteoDataSummary summary;
    runGuarded(m_prompter, [&] { summary = db::SummariseMeteoData(m_dm, code); });
    m_records->setText(QString::number(summary.records));
    m_firstYear->setText(summary.firstYear ? QString::number(*summary.firstYear) : QString());
    m_lastYear->setText(summary.lastYear ? QString::number(*summary.lastYear) : QString());
    return summary.records >= 1;
}

// It refuses silently when the grid is disabled or no station is current. Other refusals tell
// their message and throw Aborted, so runGuarded gives false.
bool MeteoDataWindow::pasteText(const QString &text)
{
    if (!m_grid->isEnabled() || m_stations.currentIndex() < 0) {
        return false;
    }
    const bool stored = runGuarded(m_prompter, [&] {
        // The rules of monthly rows: no additions in a Focus project or to a locked station.
        if (db::RefreshFocusFlag(m_dm) || m_stations.boolean(QStringLiteral("Locked"))) {
            m_prompter.tell(MessageKind::Error, db::messages::locked);
            throw Aborted();
        }
        std::vector<db::MeteoMonth> months;
        try {
            // The whole block is parsed before anything is stored, so one bad cell stores no month
            // at all. The parser's error text is shown as it is.
            months = db::parseMeteoBlock(text, m_data);
        } catch (const Error &error) {
            m_prompter.tell(MessageKind::Error, QString::fromStdString(error.what()));
            throw Aborted();
        }
        db::StoreMeteoMonths(m_dm, m_stations.text(stationCode), months);
    });
    // The summary is redrawn after every attempt, stored or not, so the counts always show what is
    // in the table.
    showSummary();
    return stored;
}

void MeteoDataWindow::pasteClipboard()
{
    // The result is ignored: a refusal has either told its own message or was silent because the
    // grid is disabled or no station is current.
    pasteText(QApplication::clipboard()->text());
}

} // namespace keldar::app
