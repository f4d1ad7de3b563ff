/*
 * Builds a dialog that edits the output-file settings held in the current record of the
 * tblSimulationParameters data set. It has four preset radio buttons and a grid of check boxes,
 * one per op_ switch column. The constructor opens the data set, reads op_OutputFiles through
 * presetOf and selects that preset. For a stored "User defined" preset, it then loads each box
 * from its own column. Clicking a preset calls applyPreset, which sets the boxes from
 * calc::outputSwitchValue and enables them only for "User defined". On OK, done calls store, which
 * writes the preset and every switch in one edit and post, and keeps the window open if that
 * fails.
 */
#include "app/editors/OutputFilesWindow.h"

#include "app/widgets/DialogButtons.h"
#include "app/widgets/ErrorDisplay.h"
#include "core/calc/PrepareCurrentRun.h"
#include "core/database/DataSet.h"
#include "core/database/TdmKeldar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace keldar::app {

namespace {

// The data set and preset column are named here once, because the constructor reads them and store
// writes them back.
const QString simulationParameters = QStringLiteral("tblSimulationParameters");
const QString presetColumn = QStringLiteral("op_OutputFiles");

/// The check boxes by group: caption and the switch each one stores.
struct SwitchBox
{
    const char *caption;
    const char *column;
};
struct SwitchGroup
{
    const char *caption;
    std::vector<SwitchBox> boxes;
};

// The static vector is built on the first call only. Its order sets the grid order: group n goes
// to row n/2, column n%2, so the six groups fill three rows of two.
const std::vector<SwitchGroup> &switchGroups()
{
    static const std::vector<SwitchGroup> groups = {
        {"Hydrology", {{"Detailed water balance", "op_hyb"}}},
        {"Representative channel", {{"Basic data", "op_rc1"}, {"Additional data", "op_rc2"}}},
        {"Concentrations", {{"Water layer", "op_cwa"}, {"Selected sediment subsystem", "op_cs1"}}},
        {"Mass balances",
         {{"Water layer", "op_mwa"},
          {"Selected segment water layer", "op_mw1"},
          {"Sediment", "op_ms1"},
          {"Selected sediment subsystem", "op_msa"},
          {"Monthly water and mass balances", "op_mob"}}},
        {"Distributions",
         {{"Substance at selected location", "op_db1"},
          {"Substance in total water body", "op_dba"}}},
        {"Drainage/Runoff", {{"Echo of water and substance entries", "op_mfl"}}},
    };
    return groups;
}

/// The preset a stored op_OutputFiles shows: "not set" (-1, empty) and unknown values show the
/// minimal output.
int presetOf(const QVariant &stored)
{
    // toInt leaves ok false for an empty or non-numeric value. The range test then turns anything
    // outside 0 to 3, such as -1 or 7, into the minimal preset.
    bool ok = false;
    const int value = stored.toInt(&ok);
    return ok && value >= calc::allOutputPreset && value <= calc::userDefinedOutputPreset
               ? value
               : calc::minimalOutputPreset;
}

} // namespace

OutputFilesWindow::OutputFilesWindow(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter)
{
    setObjectName(QStringLiteral("TfrmKeldarOutputFiles"));
    setWindowTitle(QStringLiteral("Keldar Output Files"));

    auto *presets = new QGroupBox(QStringLiteral(" KELDAR output files "), this);
    presets->setObjectName(QStringLiteral("rgrOutputFiles"));
    auto *presetLayout = new QVBoxLayout(presets);
    m_presets = new QButtonGroup(this);
    const char *captions[] = {"All", "All needed for viewing graphical output with GUI",
                              "Minimal output (summary, echo and error file)", "User defined"};
    // The four radio buttons get ids 0 to 3. These ids are the preset values that preset() returns
    // through checkedId and that presetOf accepts.
    for (int i = 0; i < 4; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(captions[i]), presets);
        radio->setObjectName(QStringLiteral("rbOutputFiles%1").arg(i));
        m_presets->addButton(radio, i);
        presetLayout->addWidget(radio);
    }
    // idClicked fires only on a user click, not on setChecked, so choosePreset calls applyPreset
    // itself.
    connect(m_presets, &QButtonGroup::idClicked, this, &OutputFilesWindow::applyPreset);

    auto *boxes = new QGridLayout;
    int index = 0;
    for (const SwitchGroup &group : switchGroups()) {
        auto *box = new QGroupBox(QString::fromUtf8(group.caption), this);
        auto *layout = new QVBoxLayout(box);
        for (const SwitchBox &entry : group.boxes) {
            auto *check = new QCheckBox(QString::fromUtf8(entry.caption), box);
            const QString column = QString::fromLatin1(entry.column);
            check->setObjectName(QStringLiteral("cbx_") + column);
            // Boxes start checked and disabled; the stored preset applied below decides their real
            // state.
            check->setChecked(true);
            check->setEnabled(false);
            layout->addWidget(check);
            // The map is keyed by column and iterates in column-name order, which is the order in
            // which applyPreset and store visit the boxes. A column listed twice in switchGroups
            // would keep only its last box here.
            m_boxes[column] = check;
        }
        layout->addStretch(1);
        boxes->addWidget(box, index / 2, index % 2);
        ++index;
    }

    QDialogButtonBox *buttons = okCancelButtons(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(presets);
    layout->addLayout(boxes, 1);
    layout->addWidget(buttons);

    // The stored choice, with its preset. A run stored as "User defined" shows its own switches.
    db::DataSet &parameters = m_dm.dataSet(simulationParameters);
    // This value stays in effect when opening fails inside runGuarded or the data set has no
    // current record.
    int stored = calc::minimalOutputPreset;
    runGuarded(m_prompter, [&] {
        m_dm.OpenUnfiltered(parameters);
        if (parameters.currentIndex() >= 0) {
            stored = presetOf(parameters.value(presetColumn));
        }
    });
    // The preset's switches are applied first. Only for a stored "User defined" preset are they
    // then replaced by the record's own columns, where any non-zero value checks the box.
    choosePreset(stored);
    if (stored == calc::userDefinedOutputPreset && parameters.currentIndex() >= 0) {
        for (const auto &[column, box] : m_boxes) {
            box->setChecked(parameters.value(column).toInt() != 0);
        }
    }
}

int OutputFilesWindow::preset() const
{
    // checkedId gives -1 when no radio is checked; the constructor avoids that by always choosing
    // a preset.
    return m_presets->checkedId();
}

void OutputFilesWindow::choosePreset(int preset)
{
    // button() gives null for an id outside 0 to 3, so an unknown preset changes neither the
    // radios nor the boxes.
    if (QAbstractButton *button = m_presets->button(preset)) {
        button->setChecked(true);
        applyPreset(preset);
    }
}

QCheckBox *OutputFilesWindow::switchBox(const QString &column) const
{
    const auto found = m_boxes.find(column);
    return found == m_boxes.end() ? nullptr : found->second;
}

void OutputFilesWindow::applyPreset(int preset)
{
    for (const auto &[column, box] : m_boxes) {
        // Every box is reset on every preset, including "User defined", which therefore starts
        // from outputSwitchValue's values rather than the checks shown before.
        box->setChecked(calc::outputSwitchValue(preset, column) != 0);
        box->setEnabled(preset == calc::userDefinedOutputPreset);
    }
}

bool OutputFilesWindow::store()
{
    db::DataSet &parameters = m_dm.dataSet(simulationParameters);
    db::DataSet &runs = m_dm.dataSet(QStringLiteral("qryRuns"));
    // This records whether the run was already in edit mode, so that the clean-up cancels only an
    // edit that this store started.
    const bool runWasEditing = runs.isEditing();
    // Editing the parameters puts their run into edit mode as well; the run itself is not
    // changed here, so that edit ends with the window and nothing is left pending.
    const auto endRunEdit = [&] {
        if (!runWasEditing && runs.state() == db::DataSetState::Edit) {
            runGuarded(m_prompter, [&runs] { runs.cancel(); });
        }
    };
    // runGuarded returns false when the lambda throws. That result reaches done, which then keeps
    // the window open.
    const bool stored = runGuarded(m_prompter, [&] {
        if (!parameters.isOpen() || parameters.currentIndex() < 0) {
            throw Error(QStringLiteral("The run has no simulation parameters"));
        }
        try {
            parameters.edit();
            parameters.setValue(presetColumn, preset());
            for (const auto &[column, box] : m_boxes) {
                parameters.setValue(column, box->isChecked() ? 1 : 0);
            }
            parameters.post();
        } catch (...) {
            if (parameters.isEditing()) {
                parameters.cancel();
            }
            throw;
        }
    });
    // This runs after both a stored and a failed write.
    endRunEdit();
    return stored;
}

void OutputFilesWindow::done(int result)
{
    // Only OK goes through store. Cancel or closing the window stores nothing and only tells the
    // user.
    if (result == Accepted) {
        if (!store()) {
            return; // refused or failed: the window stays open, nothing was stored
        }
        m_prompter.tell(MessageKind::Plain, QStringLiteral("Changes are updated"));
    } else {
        m_prompter.tell(MessageKind::Plain, QStringLiteral("Changes are not updated"));
    }
    QDialog::done(result);
}

} // namespace keldar::app
