/*
 * Runs the Locations dialog. It has a browse grid over the join of locations and their water-body
 * links, and a form that edits the location record (m_locations) and its link record (m_links).
 * Each move of the join's current row goes through resynchronise. That method first stores any
 * pending edit of the two records, then stands both on the joined row and sets the
 * pond/watercourse radios and hydrology list. Insert, copy and delete store pending edits first.
 * They write with m_resyncBusy held, then call reopenAndLocate to refresh the data sets and stand
 * on the result. The "..." buttons open other editors modally, then refill the lookups and find
 * the same pair again.
 */
#include "app/editors/LocationEditor.h"

#include "app/editors/HydrologyWindows.h"
#include "app/editors/MeteoWindows.h"
#include "app/editors/RecordEditor.h"
#include "app/editors/SedimentEditor.h"
#include "app/editors/WaterBodyEditor.h"
#include "app/widgets/CloseGuard.h"
#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/FieldBinder.h"
#include "app/widgets/RunBrowserEnvironment.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"
#include "core/database/Transaction.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace keldar::app {

using db::DataSet;

namespace {

const QString locationCode = QStringLiteral("LocationCode");
const QString waterBodyCode = QStringLiteral("WaterBodyCode");
const QString hydrologyCode = QStringLiteral("HydrologyCode");
// Identifies one location–water body pair; resynchronise compares it with m_shownLink to tell a
// new row from the same one read again.
const QString linkCode = QStringLiteral("LocationWBCode");

bool containsCode(const QStringList &codes, const QString &code)
{
    // An empty code never matches; the match ignores case.
    return !code.isEmpty() && codes.contains(code, Qt::CaseInsensitive);
}

// Reads one column of a whole table into a list, in the order the new data set returns its rows.
QStringList codesOf(db::TdmKeldar &dm, const QString &table, const QString &column)
{
    QStringList codes;
    auto rows = DataSet::forTable(dm.database(), QStringLiteral("codes"), table, {column});
    rows->open();
    const int index = rows->columnIndex(column);
    for (int row = 0; row < rows->recordCount(); ++row) {
        codes << rows->valueAt(row, index).toString();
    }
    return codes;
}

} // namespace

HydrologyChoice hydrologyChoiceFor(const QString &code, const QStringList &ponds,
                                   const QStringList &watercourses)
{
    HydrologyChoice choice = HydrologyChoice::None;
    if (containsCode(watercourses, code)) {
        choice = HydrologyChoice::Watercourse;
    }
    // Checked after the watercourse test, so a code found in both lists counts as Pond; an empty
    // or unknown code gives None.
    if (containsCode(ponds, code)) {
        choice = HydrologyChoice::Pond;
    }
    return choice;
}

template <typename Fn> bool LocationEditor::guarded(Fn &&action)
{
    // Returns what runGuarded returns for the action.
    return runGuarded(m_prompter, std::forward<Fn>(action));
}

LocationEditor::LocationEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter),
      m_join(dm.dataSet(QStringLiteral("qryLocationWaterBody"))),
      m_locations(dm.dataSet(QStringLiteral("tblLocations"))),
      m_links(dm.dataSet(QStringLiteral("tblLocationxWaterBody")))
{
    setObjectName(QStringLiteral("TfrmKeldarLocations"));
    setWindowTitle(QStringLiteral("Keldar - Locations"));
    guarded([this] {
        m_dm.OpenUnfiltered(m_locations);
        m_dm.OpenUnfiltered(m_links);
        // The join is closed and opened again so the grid reads the current rows.
        m_join.close();
        m_join.open();
    });
    build();
    fillLists();
    bool focus = false;
    guarded([&] { focus = db::RefreshFocusFlag(m_dm); });
    m_navigator->setVisibleButtons(editorNavButtons(
        {NavButton::First, NavButton::Last, NavButton::Insert, NavButton::Delete}, focus));
    // Decided in showEvent from the "focusProject" property set next.
    m_copy->setEnabled(false); // until the window has opened
    m_copy->setProperty("focusProject", focus);
    // Both connections do nothing until m_resyncOn is set on the first show.
    connect(&m_join, &DataSet::currentChanged, this, &LocationEditor::resynchronise);
    connect(&m_join, &DataSet::reset, this, &LocationEditor::resynchronise);
}

LocationEditor::~LocationEditor() = default;

void LocationEditor::build()
{
    m_model = new DataSetTableModel(m_join, m_prompter,
                                    {{locationCode, QStringLiteral("Code")},
                                     {waterBodyCode, QStringLiteral("Water body code")},
                                     {QStringLiteral("Name"), QStringLiteral("Name")},
                                     {QStringLiteral("Country"), QStringLiteral("Country")}},
                                    this);
    m_grid = browseGrid(*this, QStringLiteral("grdLocations"), *m_model, m_prompter);

    m_navigator = new NavigatorBar(m_join, m_prompter, this);
    m_navigator->setObjectName(QStringLiteral("navLocations"));
    m_navigator->setButtonHandler(NavButton::Insert, [this] { insertLocation(); });
    m_navigator->setButtonHandler(NavButton::Delete, [this] { deleteLocation(); });
    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_copy->setObjectName(QStringLiteral("btnCopy"));
    connect(m_copy, &QPushButton::clicked, this, &LocationEditor::copyLocation);
    auto *comments = new QPushButton(QStringLiteral("Comments"), this);
    comments->setObjectName(QStringLiteral("btnComments"));
    connect(comments, &QPushButton::clicked, this,
            [this] { editComment(this, m_dm, m_prompter, m_locations); });

    auto *browse = new QVBoxLayout;
    browse->addWidget(m_grid, 1);
    auto *browseButtons = new QHBoxLayout;
    browseButtons->addWidget(m_copy);
    browseButtons->addWidget(m_navigator);
    browseButtons->addStretch(1);
    browseButtons->addWidget(comments);
    browse->addLayout(browseButtons);

    auto *form = new QGridLayout;
    int row = 0;
    // Puts the caption in column 0, the control in column 1 and an optional button in column 2,
    // then moves to the next row.
    auto addRow = [&](const QString &label, QWidget *control, QWidget *button = nullptr) {
        auto *caption = new QLabel(label, this);
        caption->setBuddy(control);
        form->addWidget(caption, row, 0);
        form->addWidget(control, row, 1);
        if (button != nullptr) {
            form->addWidget(button, row, 2);
        }
        ++row;
    };
    auto *code = boundEdit(this, QStringLiteral("edtCode"), m_locations, locationCode, m_prompter);
    // The code is shown only; insert and copy set it through askCodeAndName.
    code->setEnabled(false);
    auto *name =
        boundEdit(this, QStringLiteral("edtName"), m_locations, QStringLiteral("Name"), m_prompter);
    auto *country = boundEdit(this, QStringLiteral("edtCountry"), m_locations,
                              QStringLiteral("Country"), m_prompter);
    addRow(QStringLiteral("Code:"), code);
    addRow(QStringLiteral("Name:"), name);
    addRow(QStringLiteral("Country:"), country);

    m_waterBody = new QComboBox(this);
    m_waterBody->setObjectName(QStringLiteral("dlcWaterBody"));
    auto *waterBodyButton = dotsButton(this, QStringLiteral("btnWaterBody"));
    connect(waterBodyButton, &QPushButton::clicked, this, &LocationEditor::openWaterBodies);
    addRow(QStringLiteral("Water body:"), m_waterBody, waterBodyButton);

    m_sediment = new QComboBox(this);
    m_sediment->setObjectName(QStringLiteral("dlcSediment"));
    auto *sedimentButton = dotsButton(this, QStringLiteral("btnSediment"));
    connect(sedimentButton, &QPushButton::clicked, this, &LocationEditor::openSediments);
    addRow(QStringLiteral("Sediment:"), m_sediment, sedimentButton);

    m_hydrologyGroup = new QGroupBox(this);
    m_hydrologyGroup->setObjectName(QStringLiteral("rgrHydrology"));
    m_pond = new QRadioButton(QStringLiteral("Pond"), m_hydrologyGroup);
    m_pond->setObjectName(QStringLiteral("rbPond"));
    m_watercourse = new QRadioButton(QStringLiteral("Watercourse  "), m_hydrologyGroup);
    m_watercourse->setObjectName(QStringLiteral("rbWatercourse"));
    auto *radios = new QHBoxLayout(m_hydrologyGroup);
    radios->addWidget(m_pond);
    radios->addWidget(m_watercourse);
    radios->addStretch(1);
    connect(m_pond, &QRadioButton::clicked, this,
            [this] { showHydrologyList(HydrologyChoice::Pond); });
    connect(m_watercourse, &QRadioButton::clicked, this,
            [this] { showHydrologyList(HydrologyChoice::Watercourse); });
    // The radio group takes column 1 of its own row without a caption.
    form->addWidget(m_hydrologyGroup, row++, 1);

    m_hydrology = new QComboBox(this);
    m_hydrology->setObjectName(QStringLiteral("dlcHydrology"));
    auto *hydrologyButton = dotsButton(this, QStringLiteral("btnHydrology"));
    connect(hydrologyButton, &QPushButton::clicked, this, &LocationEditor::openHydrology);
    addRow(QStringLiteral("Hydrology:"), m_hydrology, hydrologyButton);

    m_meteo = new QComboBox(this);
    m_meteo->setObjectName(QStringLiteral("dlcMeteoStation"));
    auto *meteoButton = dotsButton(this, QStringLiteral("btnMeteoStation"));
    connect(meteoButton, &QPushButton::clicked, this, &LocationEditor::openMeteoStations);
    addRow(QStringLiteral("Meteo station:"), m_meteo, meteoButton);

    addRow(QStringLiteral("Longitude (dec. degrees, East positive):"),
           boundEdit(this, QStringLiteral("edtLongitude"), m_locations, QStringLiteral("Longitude"),
                     m_prompter));
    addRow(QStringLiteral("Latitude (dec. degrees):"),
           boundEdit(this, QStringLiteral("edtLatitude"), m_locations, QStringLiteral("Latitude"),
                     m_prompter));
    addRow(QStringLiteral("Altitude (m):"),
           boundEdit(this, QStringLiteral("edtAltitude"), m_locations, QStringLiteral("Altitude"),
                     m_prompter));
    auto *seepage = boundEdit(this, QStringLiteral("dedSeepage"), m_locations,
                              QStringLiteral("Seepage"), m_prompter);
    auto *concentration = boundEdit(this, QStringLiteral("dedConcentration"), m_locations,
                                    QStringLiteral("SeepageConc"), m_prompter);
    // Seepage and its concentration are shown but cannot be edited here.
    seepage->setEnabled(false);
    concentration->setEnabled(false);
    addRow(QStringLiteral("Seepage (mm/d) :"), seepage);
    addRow(QStringLiteral("Concentration (mg/L) :"), concentration);
    form->setColumnStretch(1, 1);
    // Stretching the row after the last one keeps the fields packed at the top.
    form->setRowStretch(row, 1);

    // Water body and hydrology are bound to the link record, sediment and meteo station to the
    // location record.
    new FieldBinder(*m_waterBody, m_links, waterBodyCode, m_prompter);
    new FieldBinder(*m_hydrology, m_links, hydrologyCode, m_prompter);
    new FieldBinder(*m_sediment, m_locations, QStringLiteral("SedimentCode"), m_prompter);
    new FieldBinder(*m_meteo, m_locations, QStringLiteral("MeteoStationCode"), m_prompter);

    auto *top = new QHBoxLayout;
    top->addLayout(browse, 3);
    top->addLayout(form, 2);
    layOutWithCloseButton(*this, top);
    resize(900, 520);
}

void LocationEditor::fillLists()
{
    fillLookup(m_dm, *m_waterBody, {QStringLiteral("WaterBodies"), waterBodyCode, {}});
    fillLookup(m_dm, *m_sediment, {QStringLiteral("Sediment"), QStringLiteral("SedimentCode"), {}});
    fillLookup(m_dm, *m_meteo,
               {QStringLiteral("MeteoStations"), QStringLiteral("MeteoStationCode"),
                QStringLiteral("Name")});
    // These code lists decide which radio is checked (hydrologyChoiceFor) and what the hydrology
    // list offers (showHydrologyList).
    guarded([this] {
        m_pondCodes = codesOf(m_dm, QStringLiteral("HydrologyPond"), hydrologyCode);
        m_watercourseCodes = codesOf(m_dm, QStringLiteral("HydrologyWatercourse"), hydrologyCode);
    });
    // After refilling, each bound combo reloads the value of its current record.
    for (FieldBinder *binder : findChildren<FieldBinder *>()) {
        binder->reload();
    }
}

void LocationEditor::showHydrologyList(HydrologyChoice choice)
{
    // The combo's signals are blocked while its items are replaced; its binder then reloads the
    // bound code into the new list.
    const QSignalBlocker blocker(m_hydrology);
    m_hydrology->clear();
    const QStringList &codes = choice == HydrologyChoice::Pond ? m_pondCodes : m_watercourseCodes;
    // For None the list stays empty, so a code in neither table shows no hydrology choice.
    if (choice != HydrologyChoice::None) {
        for (const QString &code : codes) {
            m_hydrology->addItem(code, code);
        }
    }
    for (FieldBinder *binder : m_hydrology->findChildren<FieldBinder *>()) {
        binder->reload();
    }
}

void LocationEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Positioning on the run happens on the first show only.
    if (m_opened) {
        return;
    }
    m_opened = true;
    guarded([this] {
        // Stand on the current run's location and water body, compared exactly.
        DataSet &runs = m_dm.dataSet(QStringLiteral("qryRuns"));
        if (runs.isOpen() && runs.currentIndex() >= 0) {
            // The run's water body column is read as "WaterbodyCode"; both values must match
            // exactly.
            m_join.locate(
                QStringList{locationCode, waterBodyCode},
                QVariantList{runs.value(locationCode), runs.value(QStringLiteral("WaterbodyCode"))},
                Qt::CaseSensitive);
        }
    });
    // Turned on only now, so the join signals raised while building did not resynchronise; it is
    // then run once by hand.
    m_resyncOn = true;
    resynchronise();
    // Copy stays disabled in a Focus project.
    m_copy->setEnabled(!m_copy->property("focusProject").toBool());
}

bool LocationEditor::storePendingEdits()
{
    // The link is posted first when it is being edited; otherwise the location, if it is.
    DataSet *first = m_links.isEditing()       ? &m_links
                     : m_locations.isEditing() ? &m_locations
                                               : nullptr;
    if (first == nullptr) {
        return true;
    }
    // The location is the second post only when both records are being edited.
    DataSet *second = first == &m_links && m_locations.isEditing() ? &m_locations : nullptr;
    // One save question for the location and its link: the link's post asks it (and whether
    // the runs that use the link follow a changed water body); the location follows the answer.
    try {
        first->post();
    } catch (const db::SilentAbort &) {
        // After a silent abort, an edit still open means Cancel or kept runs; a closed one means
        // the answer was No.
        if (first->isEditing()) {
            return false; // Cancel, or the runs stay: the edit stays open
        }
        if (second != nullptr) {
            runGuarded(m_prompter, [second] { second->cancel(); });
        }
        return true; // No: nothing is stored
    } catch (const Aborted &) {
        return false;
    } catch (const std::exception &error) {
        showError(m_prompter, error);
        return false;
    }
    if (second != nullptr) {
        guarded([&] {
            // The location is posted under a GuardSuspension on the module's state, after the
            // answer already given for the link.
            db::GuardSuspension suspension(m_dm.state());
            second->post();
        });
        // Succeeds only if the location's post left it out of editing.
        return !second->isEditing();
    }
    return true;
}

void LocationEditor::resynchronise()
{
    if (!m_resyncOn || m_resyncBusy) {
        return;
    }
    // m_resyncBusy is held for the rest of the call, so the locates and reopens below do not
    // re-enter.
    db::FlagScope busy(m_resyncBusy);
    // An empty join gives an empty target, which never counts as the same link.
    const QString target = m_join.currentIndex() >= 0 ? m_join.text(linkCode) : QString();
    // The same link read again (a lookup changed) keeps its pending edit and its rows.
    const bool sameLink = target == m_shownLink && !m_shownLink.isEmpty();
    // Taken before storePendingEdits ends the edits, to know whether the join must be read again
    // below.
    const bool pending = !sameLink && (m_links.isEditing() || m_locations.isEditing());
    if (!sameLink && !storePendingEdits()) {
        // The edit stays open: the grid goes back to the link being edited.
        guarded([this] { m_join.locate(linkCode, m_shownLink); });
        return;
    }
    guarded([&] {
        // After a stored edit the join is reopened to show the stored values and put back on the
        // target row.
        if (pending) {
            // The grid shows what is stored now.
            m_join.close();
            m_join.open();
            m_join.locate(linkCode, target);
        }
        // For the same link, m_locations and m_links are already on it; locating them again would
        // lose the pending edit.
        if (m_join.currentIndex() < 0 || sameLink) {
            return;
        }
        m_locations.locate(locationCode, m_join.value(locationCode));
        m_links.locate(linkCode, m_join.value(linkCode));
    });
    m_shownLink = m_join.currentIndex() >= 0 ? m_join.text(linkCode) : QString();
    // With auto-exclusive on, Qt does not let the checked radio be unchecked, so it is turned off
    // while both are cleared.
    m_pond->setAutoExclusive(false);
    m_pond->setChecked(false);
    m_watercourse->setChecked(false);
    m_pond->setAutoExclusive(true);
    const HydrologyChoice choice =
        hydrologyChoiceFor(m_links.currentIndex() >= 0 ? m_links.text(hydrologyCode) : QString(),
                           m_pondCodes, m_watercourseCodes);
    if (choice == HydrologyChoice::Pond) {
        m_pond->setChecked(true);
    } else if (choice == HydrologyChoice::Watercourse) {
        m_watercourse->setChecked(true);
    }
    showHydrologyList(choice);
    // A locked location cannot switch between pond and watercourse.
    const bool locked =
        m_locations.currentIndex() >= 0 && m_locations.boolean(QStringLiteral("Locked"));
    m_hydrologyGroup->setEnabled(!locked);
}

void LocationEditor::reopenAndLocate(const QString &location, const QString &waterBody)
{
    guarded([&] {
        // m_resyncBusy stops the refreshes and reopen from resynchronising halfway.
        db::FlagScope quiet(m_resyncBusy);
        m_locations.refresh();
        m_links.refresh();
        m_join.close();
        m_join.open();
        m_join.locate(QStringList{locationCode, waterBodyCode}, QVariantList{location, waterBody});
    });
    // Cleared so the following resynchronise treats the row as new and locates both records on it.
    m_shownLink.clear();
    resynchronise();
}

void LocationEditor::insertLocation()
{
    // A save question answered with Cancel stops the insert.
    if (!storePendingEdits()) {
        return;
    }
    // The widths limit the code and name to their columns' sizes.
    const auto answer = askCodeAndName(
        this, m_prompter,
        {QStringLiteral("Location0"), QStringLiteral("Location0 name"),
         m_locations.column(locationCode).width, m_locations.column(QStringLiteral("Name")).width,
         QStringLiteral("Location code or Name cannot be zero length")});
    if (!answer) {
        return;
    }
    const auto &[code, name] = *answer;
    // The new location takes the shown location's meteo station and sediment, and is linked to
    // the watercourse the shown link uses (or the first watercourse).
    const QString meteo = m_locations.currentIndex() >= 0
                              ? m_locations.text(QStringLiteral("MeteoStationCode"))
                              : QString();
    const QString sediment = m_locations.currentIndex() >= 0
                                 ? m_locations.text(QStringLiteral("SedimentCode"))
                                 : QString();
    // Example: a shown link on a pond code falls back to the first watercourse code; with no
    // watercourses the hydrology is empty.
    QString hydrology = m_links.currentIndex() >= 0 ? m_links.text(hydrologyCode) : QString();
    if (!containsCode(m_watercourseCodes, hydrology)) {
        hydrology = m_watercourseCodes.value(0);
    }
    QString waterBody;
    guarded([&] {
        auto watercourses = DataSet::forTable(m_dm.database(), QStringLiteral("watercourse"),
                                              QStringLiteral("HydrologyWatercourse"));
        watercourses->open();
        if (watercourses->locate(hydrologyCode, hydrology)) {
            // The link takes the water body of that watercourse row, lower-cased; with no matching
            // row it stays empty.
            waterBody = watercourses->text(QStringLiteral("WaterbodyCode")).toLower();
        }
    });
    // Held through the write so the inserts and posts do not trigger resynchronise.
    db::FlagScope quiet(m_resyncBusy);
    const bool written = writeNewRecord(
        m_dm, m_prompter, {&m_locations, &m_links},
        [&] {
            m_locations.insert();
            m_locations.setValue(locationCode, code);
            m_locations.setValue(QStringLiteral("Name"), name);
            m_locations.setValue(QStringLiteral("Country"), QString());
            m_locations.setValue(QStringLiteral("LocationTypeCode"), QStringLiteral("DRAINAGE"));
            m_locations.setValue(QStringLiteral("MeteoStationCode"), meteo);
            m_locations.setValue(QStringLiteral("SedimentCode"), sediment);
            m_locations.post();
            m_links.insert();
            // Example: code "X1" gives the link code "New_X1".
            m_links.setValue(QStringLiteral("LocationWBCode"), QStringLiteral("New_") + code);
            m_links.setValue(locationCode, code);
            m_links.setValue(waterBodyCode, waterBody);
            m_links.setValue(hydrologyCode, hydrology);
            m_links.post();
        },
        QStringLiteral("Location code already exists in Database\n\rPlease alter"));
    // After a failed write the dialog returns to the row the join is on.
    const QString back = written ? code : m_join.text(locationCode);
    const QString backWater = written ? waterBody : m_join.text(waterBodyCode);
    // Cleared by hand before reopenAndLocate, whose resynchronise would otherwise return at once.
    m_resyncBusy = false;
    reopenAndLocate(back, backWater);
}

void LocationEditor::copyLocation()
{
    // Checks the button state itself: Copy is disabled before the first show and in a Focus
    // project.
    if (!m_copy->isEnabled()) {
        return;
    }
    if (!storePendingEdits()) {
        return;
    }
    db::FlagScope quiet(m_resyncBusy);
    QString newCode, newWaterBody, oldCode, oldWaterBody;
    guarded([&] {
        // Copying needs a current row in the join and in both records; without one nothing is
        // asked or written.
        if (m_join.currentIndex() < 0 || m_locations.currentIndex() < 0 ||
            m_links.currentIndex() < 0) {
            return;
        }
        oldCode = m_locations.text(locationCode);
        oldWaterBody = m_links.text(waterBodyCode);
        const QString oldLink = m_links.text(QStringLiteral("LocationWBCode"));
        const auto answer =
            askCodeAndName(this, m_prompter,
                           {db::UniqueCopyCode(m_locations, locationCode, oldCode),
                            QStringLiteral("copy of ") + m_locations.text(QStringLiteral("Name")),
                            m_locations.column(locationCode).width,
                            m_locations.column(QStringLiteral("Name")).width,
                            QStringLiteral("Location code or Name cannot be zero length")});
        if (!answer) {
            return;
        }
        // The copy's link gets a numbered code derived from the copied link's code.
        const QString linkCode =
            db::UniqueNumberedCode(m_links, QStringLiteral("LocationWBCode"), oldLink);
        // The clones keep the source records readable while m_locations and m_links move to the
        // new rows; they are found again by exact code.
        std::unique_ptr<DataSet> location = m_dm.CloneTable(m_locations);
        std::unique_ptr<DataSet> link = m_dm.CloneTable(m_links);
        if (!location->locate(locationCode, oldCode, Qt::CaseSensitive) ||
            !link->locate(QStringLiteral("LocationWBCode"), oldLink, Qt::CaseSensitive)) {
            return;
        }
        // The copy's link keeps the copied link's own water body and hydrology.
        if (writeNewRecord(
                m_dm, m_prompter, {&m_locations, &m_links},
                [&] {
                    m_locations.insert();
                    // A failed field copy throws Aborted, which ends the write without the new
                    // rows.
                    if (!m_dm.CopyRecordFields(*location, m_locations)) {
                        throw Aborted();
                    }
                    // Code and name are set after copying the fields, so they replace the copied
                    // ones.
                    m_locations.setValue(locationCode, answer->first);
                    m_locations.setValue(QStringLiteral("Name"), answer->second);
                    m_locations.post();
                    m_links.insert();
                    if (!m_dm.CopyRecordFields(*link, m_links)) {
                        throw Aborted();
                    }
                    m_links.setValue(QStringLiteral("LocationWBCode"), linkCode);
                    m_links.setValue(locationCode, answer->first);
                    m_links.post();
                },
                QStringLiteral("Location code already exists in Database\n\rPlease alter"))) {
            newCode = answer->first;
            newWaterBody = oldWaterBody;
        }
    });
    m_resyncBusy = false;
    // Success stands on the copy, failure on the original; when no record was read, oldCode is
    // empty and nothing is reopened.
    if (!newCode.isEmpty()) {
        reopenAndLocate(newCode, newWaterBody);
    } else if (!oldCode.isEmpty()) {
        reopenAndLocate(oldCode, oldWaterBody);
    }
}

void LocationEditor::deleteLocation()
{
    if (m_join.currentIndex() < 0) {
        return;
    }
    if (!storePendingEdits()) {
        return;
    }
    const QString code = m_join.text(locationCode);
    const QString waterBody = m_join.text(waterBodyCode);
    db::FlagScope quiet(m_resyncBusy);
    bool deleted = false;
    guarded([&] {
        // Without the location in m_locations nothing is deleted and the old row is found again.
        if (!m_locations.locate(locationCode, code)) {
            return;
        }
        // The location goes with all its links, or nothing goes.
        db::Transaction transaction(m_dm.database());
        // Both data sets are registered to be refreshed if the transaction is rolled back.
        transaction.refreshOnRollback(m_locations);
        transaction.refreshOnRollback(m_links);
        m_locations.remove();
        {
            db::GuardSuspension suspension(m_dm.state());
            // Each link whose LocationCode matches is removed until no more are found.
            while (m_links.locate(locationCode, code)) {
                m_links.remove();
            }
        }
        transaction.commit();
        deleted = true;
    });
    m_resyncBusy = false;
    if (deleted) {
        reopenAndLocate(QString(), QString());
        // After a delete the grid stands on the first row.
        guarded([this] { m_join.first(); });
    } else {
        reopenAndLocate(code, waterBody);
    }
}

void LocationEditor::openWaterBodies()
{
    // The pair is read before the other editor opens, so the dialog can find it again afterwards.
    const QString location = m_join.text(locationCode);
    const QString waterBody = m_join.text(waterBodyCode);
    if (!storePendingEdits()) {
        return;
    }
    showWaterBodyEditor(m_dm, m_prompter, this);
    // The lookup lists are read again after the other window closes, then the pair is found again.
    fillLists();
    reopenAndLocate(location, waterBody);
}

void LocationEditor::openSediments()
{
    const QString location = m_join.text(locationCode);
    const QString waterBody = m_join.text(waterBodyCode);
    if (!storePendingEdits()) {
        return;
    }
    showSedimentEditor(m_dm, m_prompter, this);
    fillLists();
    reopenAndLocate(location, waterBody);
}

void LocationEditor::openHydrology()
{
    if (!storePendingEdits()) {
        return;
    }
    const QString code = m_links.currentIndex() >= 0 ? m_links.text(hydrologyCode) : QString();
    // The radio decides which window opens; with neither checked none opens, but the lists are
    // still refreshed.
    if (m_pond->isChecked()) {
        showPondHydrology(m_dm, m_prompter, code, this);
    } else if (m_watercourse->isChecked()) {
        showWatercourseHydrology(m_dm, m_prompter, code, this);
    }
    const QString location = m_join.text(locationCode);
    const QString waterBody = m_join.text(waterBodyCode);
    fillLists();
    reopenAndLocate(location, waterBody);
}

void LocationEditor::openMeteoStations()
{
    if (!storePendingEdits()) {
        return;
    }
    const QString location = m_join.text(locationCode);
    const QString waterBody = m_join.text(waterBodyCode);
    {
        // Scoped so the window is gone before the lists are refilled.
        MeteoStationsWindow window(m_dm, m_prompter, this);
        if (m_locations.currentIndex() >= 0) {
            window.locateCode(m_locations.text(QStringLiteral("MeteoStationCode")));
        }
        window.exec();
    }
    fillLists();
    reopenAndLocate(location, waterBody);
}

void LocationEditor::done(int result)
{
    // Either step refusing keeps the dialog open with its edit.
    if (commitPendingEdits(*this) && storePendingEdits()) {
        QDialog::done(result);
    }
}

} // namespace keldar::app
