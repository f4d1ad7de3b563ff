/*
 * Edits substances as a RecordEditor built from substanceEditorSpec, with each substance spread
 * over a row of tblSubstances and a row of tblSubstance_Macro that shares its SubstanceCode. Three
 * tabs of bound edits sit beside the record grid. Kom and Koc edits are coupled, so a stored value
 * recomputes its partner column. The Detailed and General radio buttons mirror and write
 * DetailedSorption. Insert and copy write both rows through writeNewRecord, and closing is allowed
 * only when allowEditorClose accepts both data sets.
 */
#include "app/editors/SubstanceEditor.h"

#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/FieldBinder.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/RunServices.h"
#include "core/database/TdmKeldar.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace keldar::app {

using db::DataSet;
using editors::SorptionEdit;

namespace {

const QString substanceCode = QStringLiteral("SubstanceCode");
const QString detailedSorption = QStringLiteral("DetailedSorption");
const QString emptyMessage = QStringLiteral("Substance Code or Name cannot be zero length");
const QString duplicateMessage =
    QStringLiteral("Substance code already exists in Database\n\rPlease alter");

// Centred heading placed in row 0 above a column of edits, as in the sorption and transformation
// grids.
QLabel *columnHeader(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Besides the grid and navigator layout, this spec feeds this file's own dialogs: codeProposal and
// nameProposal prefill the insert question, and copyNamePrefix goes before the copied name. The
// two messages are shown by askCodeAndName and refuseTakenCode.
EditorSpec substanceEditorSpec()
{
    EditorSpec spec;
    spec.objectName = QStringLiteral("TfrmSubstance");
    spec.caption = QStringLiteral("Keldar - Substance");
    spec.dataSet = QStringLiteral("tblSubstances");
    spec.codeColumn = substanceCode;
    spec.nameColumn = QStringLiteral("Name");
    spec.gridName = QStringLiteral("dgrSubstances");
    spec.gridColumns = {{substanceCode, QStringLiteral("Code")},
                        {spec.nameColumn, QStringLiteral("Name")}};
    spec.navigatorName = QStringLiteral("navSubstances");
    spec.navButtons = {NavButton::First,  NavButton::Last, NavButton::Insert,
                       NavButton::Delete, NavButton::Post, NavButton::Cancel};
    spec.codeProposal = QStringLiteral("Sub0");
    spec.nameProposal = QStringLiteral("Sub0 name");
    spec.emptyMessage = emptyMessage;
    spec.duplicateMessage = duplicateMessage;
    spec.copyNamePrefix = QStringLiteral("c_");
    return spec;
}

SubstanceEditor::SubstanceEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
    : RecordEditor(dm, prompter, substanceEditorSpec(), parent),
      m_macro(dm.dataSet(QStringLiteral("tblSubstance_Macro")))
{
    // The MACRO table is opened before any edit is bound to it. runGuarded catches a failure and
    // returns false, so construction still goes on.
    runGuarded(prompter, [this] { this->dm().OpenUnfiltered(m_macro); });
    // Inserting goes through insertSubstance so the new substance also gets its MACRO row.
    navigator().setInsertHandler([this] { insertSubstance(); });
    // The inherited copy slot is detached first; otherwise a click would run both copyRecord and
    // copySubstance.
    disconnect(&copyButton(), &QPushButton::clicked, this, &RecordEditor::copyRecord);
    connect(&copyButton(), &QPushButton::clicked, this, &SubstanceEditor::copySubstance);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcSubstance"));
    m_pages->addTab(buildGeneralPage(), QStringLiteral("General"));
    m_pages->addTab(buildSorptionPage(), QStringLiteral("Sorption"));
    m_pages->addTab(buildTransformationPage(), QStringLiteral("Transformation"));
    m_pages->setCurrentIndex(0);
    sideArea().addWidget(m_pages, 1);

    // If RefreshFocusFlag fails, focus stays false and the pages stay usable.
    bool focus = false;
    runGuarded(prompter, [&] { focus = db::RefreshFocusFlag(this->dm()); });
    // In a Focus project the pages are shown but cannot be used; the tabs still can.
    for (int page = 0; page < m_pages->count(); ++page) {
        m_pages->widget(page)->setEnabled(!focus);
    }

    // The radio buttons follow the current substance on every move and after every reload of
    // tblSubstances.
    connect(&dataSet(), &DataSet::currentChanged, this, &SubstanceEditor::showSorptionChoice);
    connect(&dataSet(), &DataSet::reset, this, &SubstanceEditor::showSorptionChoice);
    // This call may move the current substance, so the sorption choice is shown only after it.
    runGuarded(prompter, [this] { db::LocateRunSubstance(this->dm()); });
    showSorptionChoice();
    resize(1120, 540);
}

// Every control on the pages goes through here: a bound edit that reports through the prompter, at
// least 110 pixels wide.
QLineEdit *SubstanceEditor::edit(QWidget *parent, const QString &name, DataSet &ds,
                                 const QString &column)
{
    QLineEdit *line = boundEdit(parent, name, ds, column, prompter());
    line->setMinimumWidth(110);
    return line;
}

QLineEdit *SubstanceEditor::coupledEdit(QWidget *parent, const QString &name, DataSet &ds,
                                        const QString &column, SorptionEdit which)
{
    QLineEdit *line = edit(parent, name, ds, column);
    // The FieldBinder that boundEdit put under the line; its committed signal fires only for
    // values the data set accepted.
    auto *binder = line->findChild<FieldBinder *>();
    // Only a value the data set took moves its partner: a refused one leaves both as they were.
    connect(binder, &FieldBinder::committed, this,
            [this, which, &ds, column] { couple(which, ds, column); });
    return line;
}

// Writes the partner of a just-stored Kom or Koc value into the column named by couplingFor. The
// lock is read from the substance even when the edited value lives in the MACRO table.
void SubstanceEditor::couple(SorptionEdit which, DataSet &ds, const QString &column)
{
    DataSet &substances = dataSet();
    if (substances.currentIndex() < 0 || substances.boolean(QStringLiteral("Locked")) ||
        ds.currentIndex() < 0) {
        return;
    }
    bool ok = false;
    const QVariant left = ds.value(column);
    const double value = left.toDouble(&ok);
    // An emptied field or non-numeric text leaves the partner unchanged.
    if (left.isNull() || !ok) {
        return;
    }
    const editors::Coupling coupling = editors::couplingFor(which);
    DataSet &target = dm().dataSet(coupling.dataSet);
    // Nothing is written when the partner's table is closed or has no current row.
    if (!target.isOpen() || target.currentIndex() < 0) {
        return;
    }
    const db::ColumnInfo &info = target.column(coupling.column);
    // The derived value is snapped into the partner column's minValue to maxValue range before it
    // is stored.
    const double partner =
        editors::snapToRange(editors::coupledValue(which, value), info.minValue, info.maxValue);
    // A partner that cannot be set stays as it was; the edits show what is stored.
    dm().SetFloatField(target, coupling.column, partner);
}

QWidget *SubstanceEditor::buildGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tshGeneral"));
    DataSet &substances = dataSet();
    auto *grid = new QGridLayout(page);
    int row = 0;
    // Each call fills one grid row: label and edit in columns 0 and 1, plus an optional second
    // label and edit in columns 2 and 3.
    const auto add = [&](const QString &label, QLineEdit *control, const QString &atLabel = {},
                         QLineEdit *at = nullptr) {
        grid->addWidget(buddyLabel(page, label, control), row, 0);
        grid->addWidget(control, row, 1);
        if (at != nullptr) {
            grid->addWidget(buddyLabel(page, atLabel, at), row, 2);
            grid->addWidget(at, row, 3);
        }
        ++row;
    };
    auto *code = edit(page, QStringLiteral("dbeSubstanceCode"), substances, substanceCode);
    // The code can be seen but not typed here; new codes come only from the insert and copy
    // questions, which check them for duplicates.
    code->setEnabled(false);
    add(QStringLiteral("Code :"), code);
    add(QStringLiteral("Name :"),
        edit(page, QStringLiteral("dbeSubstanceName"), substances, QStringLiteral("Name")));
    add(QStringLiteral("Molar mass (g/mol) :"),
        edit(page, QStringLiteral("dbeMolMass"), substances, QStringLiteral("MolMass")));
    // The vapour pressure, its temperature and the diffusion coefficient belong to the MACRO row,
    // while the other fields belong to the substance row.
    add(QStringLiteral("Saturated vapour pressure (Pa) :"),
        edit(page, QStringLiteral("dbeVap"), m_macro, QStringLiteral("vap")),
        QStringLiteral("measured at (°C) :"),
        edit(page, QStringLiteral("dbeVpTemp_Macro"), m_macro, QStringLiteral("VpTemp")));
    add(QStringLiteral("Molar enthalpy of vaporisation (J/mol) :"),
        edit(page, QStringLiteral("dbeMolEntVap"), substances, QStringLiteral("MolEntVap")));
    add(QStringLiteral("Solubility in water (mg/l) :"),
        edit(page, QStringLiteral("dbeSlbWatRef"), substances, QStringLiteral("SlbWatRef")),
        QStringLiteral("measured at (°C) :"),
        edit(page, QStringLiteral("dbeTemRefSlb"), substances, QStringLiteral("TemRefSlb")));
    add(QStringLiteral("Molar enthalpy of dissolution (J/mol) :"),
        edit(page, QStringLiteral("dbeMolEntSlb"), substances, QStringLiteral("MolEntSlb")));
    add(QStringLiteral("Diffusion coefficient in water (m²/d) :"),
        edit(page, QStringLiteral("dbeDiffusion_Macro"), m_macro, QStringLiteral("diffusion")));
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The empty stretch row below the last field keeps the fields at the top of the page.
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *SubstanceEditor::buildSorptionPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tshSorption"));
    DataSet &substances = dataSet();

    auto *choice = new QGroupBox(
        QStringLiteral(" Freundlich sorption on sediment and suspended solids "), page);
    choice->setObjectName(QStringLiteral("grbSorption"));
    m_detailed = new QRadioButton(QStringLiteral("Detailed"), choice);
    m_detailed->setObjectName(QStringLiteral("rbnDetailed"));
    m_general = new QRadioButton(QStringLiteral("General"), choice);
    m_general->setObjectName(QStringLiteral("rbnGeneral"));
    connect(m_detailed, &QRadioButton::clicked, this, &SubstanceEditor::sorptionClicked);
    connect(m_general, &QRadioButton::clicked, this, &SubstanceEditor::sorptionClicked);

    const QStringList rows{QStringLiteral("Kom (L/kg) :"), QStringLiteral("Koc (L/kg) :"),
                           QStringLiteral("Freundlich exponent (-) :"),
                           QStringLiteral("Ref. concentration in liq. phase (mg/L) :")};

    // Both panels live in the same group box, and showPanels keeps only the one matching the
    // checked radio button visible.
    m_generalPanel = new QWidget(choice);
    m_generalPanel->setObjectName(QStringLiteral("pnlGeneral"));
    {
        auto *grid = new QGridLayout(m_generalPanel);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(columnHeader(m_generalPanel, QStringLiteral("General")), 0, 1);
        // The order must match rows, since the loop below pairs them by index, four each. Kom and
        // Koc are coupled; the exponent and reference concentration are plain edits.
        const std::vector<QLineEdit *> edits{
            coupledEdit(m_generalPanel, QStringLiteral("dbeKom"), substances, QStringLiteral("Kom"),
                        SorptionEdit::Kom),
            coupledEdit(m_generalPanel, QStringLiteral("dbeKoc_Macro"), m_macro,
                        QStringLiteral("Koc"), SorptionEdit::KocMacro),
            edit(m_generalPanel, QStringLiteral("dbeExpFre"), substances, QStringLiteral("ExpFre")),
            edit(m_generalPanel, QStringLiteral("ConLiqRef"), substances,
                 QStringLiteral("ConLiqRef"))};
        for (int i = 0; i < rows.size(); ++i) {
            grid->addWidget(buddyLabel(m_generalPanel, rows[i], edits[std::size_t(i)]), i + 1, 0);
            grid->addWidget(edits[std::size_t(i)], i + 1, 1);
        }
        grid->setColumnStretch(1, 1);
    }

    m_detailedPanel = new QWidget(choice);
    m_detailedPanel->setObjectName(QStringLiteral("pnlDetailed"));
    {
        auto *grid = new QGridLayout(m_detailedPanel);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(columnHeader(m_detailedPanel, QStringLiteral("Sediment")), 0, 1);
        grid->addWidget(columnHeader(m_detailedPanel, QStringLiteral("Suspended solids")), 0, 2);
        // The sediment and suspended edits use the same four rows as labels; only the sediment
        // edit gets the label as buddy.
        const std::vector<QLineEdit *> sediment{
            coupledEdit(m_detailedPanel, QStringLiteral("dbeKomSed"), substances,
                        QStringLiteral("KomSed"), SorptionEdit::KomSed),
            coupledEdit(m_detailedPanel, QStringLiteral("dbeKocSed"), substances,
                        QStringLiteral("KocSed"), SorptionEdit::KocSed),
            edit(m_detailedPanel, QStringLiteral("dbeExpFreSed"), substances,
                 QStringLiteral("ExpFreSed")),
            edit(m_detailedPanel, QStringLiteral("dbeConLiqRefSed"), substances,
                 QStringLiteral("ConLiqRefSed"))};
        const std::vector<QLineEdit *> suspended{
            coupledEdit(m_detailedPanel, QStringLiteral("dbeKomSus"), substances,
                        QStringLiteral("KomSus"), SorptionEdit::KomSus),
            coupledEdit(m_detailedPanel, QStringLiteral("dbeKocSus"), substances,
                        QStringLiteral("KocSus"), SorptionEdit::KocSus),
            edit(m_detailedPanel, QStringLiteral("dbeExpFreSus"), substances,
                 QStringLiteral("ExpFreSus")),
            edit(m_detailedPanel, QStringLiteral("dbeConLiqRefSus"), substances,
                 QStringLiteral("ConLiqRefSus"))};
        for (int i = 0; i < rows.size(); ++i) {
            grid->addWidget(buddyLabel(m_detailedPanel, rows[i], sediment[std::size_t(i)]), i + 1,
                            0);
            grid->addWidget(sediment[std::size_t(i)], i + 1, 1);
            grid->addWidget(suspended[std::size_t(i)], i + 1, 2);
        }
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(2, 1);
    }

    // The two radio buttons share the group box as parent, so Qt's auto-exclusivity lets only one
    // be checked.
    auto *radios = new QHBoxLayout;
    radios->addWidget(m_detailed);
    radios->addWidget(m_general);
    radios->addStretch(1);
    auto *choiceLayout = new QVBoxLayout(choice);
    choiceLayout->addLayout(radios);
    choiceLayout->addWidget(m_detailedPanel);
    choiceLayout->addWidget(m_generalPanel);

    auto *macrophytes =
        edit(page, QStringLiteral("dbeKsorMph"), substances, QStringLiteral("KsorMph"));
    auto *macrophyteRow = new QHBoxLayout;
    macrophyteRow->addWidget(
        buddyLabel(page, QStringLiteral("Coefficient for linear sorption on macrophytes (L/kg) : "),
                   macrophytes));
    macrophyteRow->addWidget(macrophytes, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(choice);
    layout->addLayout(macrophyteRow);
    layout->addStretch(1);
    return page;
}

QWidget *SubstanceEditor::buildTransformationPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tshTransformation"));
    DataSet &substances = dataSet();
    // This grid has no parent and is owned by the page once it is added to the page's layout.
    auto *grid = new QGridLayout;
    grid->addWidget(columnHeader(page, QStringLiteral("Water")), 0, 1);
    grid->addWidget(columnHeader(page, QStringLiteral("Sediment")), 0, 2);
    auto *waterHalfLife =
        edit(page, QStringLiteral("dbeDT50WatRef"), substances, QStringLiteral("DT50WatRef"));
    auto *waterTemperature =
        edit(page, QStringLiteral("dbeTemRefTraWat"), substances, QStringLiteral("TemRefTraWat"));
    auto *sedimentHalfLife =
        edit(page, QStringLiteral("dbeDT50SedRef"), substances, QStringLiteral("DT50SedRef"));
    auto *sedimentTemperature =
        edit(page, QStringLiteral("dbeTemRefTraSed"), substances, QStringLiteral("TemRefTraSed"));
    // Row 1 holds the half-lives and row 2 their reference temperatures, with water in column 1
    // and sediment in column 2.
    grid->addWidget(buddyLabel(page, QStringLiteral("Half-life (d) :"), waterHalfLife), 1, 0);
    grid->addWidget(waterHalfLife, 1, 1);
    grid->addWidget(sedimentHalfLife, 1, 2);
    grid->addWidget(buddyLabel(page, QStringLiteral("Measured at (°C) : "), waterTemperature), 2,
                    0);
    grid->addWidget(waterTemperature, 2, 1);
    grid->addWidget(sedimentTemperature, 2, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto *temperature = new QGroupBox(QStringLiteral(" Effect of temperature "), page);
    temperature->setObjectName(QStringLiteral("grbEffectOfTemperature"));
    auto *activation =
        edit(temperature, QStringLiteral("dbeMolEntTra"), substances, QStringLiteral("MolEntTra"));
    auto *temperatureLayout = new QHBoxLayout(temperature);
    temperatureLayout->addWidget(
        buddyLabel(temperature, QStringLiteral("Activation energy (J/mol) :"), activation));
    temperatureLayout->addWidget(activation, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(temperature);
    layout->addStretch(1);
    return page;
}

void SubstanceEditor::showSorptionChoice()
{
    // Without a current substance the General panel is shown.
    const bool detailed = dataSet().currentIndex() >= 0 && dataSet().boolean(detailedSorption);
    m_detailed->setChecked(detailed);
    m_general->setChecked(!detailed);
    showPanels();
}

void SubstanceEditor::showPanels()
{
    m_detailedPanel->setVisible(m_detailed->isChecked());
    m_generalPanel->setVisible(m_general->isChecked());
}

void SubstanceEditor::sorptionClicked()
{
    // Read before the guarded block, since the click has already changed the check state.
    const bool wanted = m_detailed->isChecked();
    runGuarded(prompter(), [&] {
        DataSet &substances = dataSet();
        // Nothing to write when there is no current substance or the flag already matches, for
        // example after a click on the button that was already checked.
        if (substances.currentIndex() < 0 || substances.boolean(detailedSorption) == wanted) {
            return;
        }
        // The change is left in the edit buffer and not posted here. An edit opened by this method
        // is cancelled on failure, but one that was already pending is kept.
        const bool wasEditing = substances.isEditing();
        try {
            substances.edit();
            substances.setValue(detailedSorption, wanted);
        } catch (...) {
            if (!wasEditing && substances.isEditing()) {
                substances.cancel();
            }
            // Rethrown so runGuarded reports the failure.
            throw;
        }
    });
    // Refused or stored, the buttons show what the substance holds.
    showSorptionChoice();
}

void SubstanceEditor::insertSubstance()
{
    DataSet &substances = dataSet();
    // A pending edit is posted first; if that fails the insert question is not asked.
    if (!runGuarded(prompter(), [&] { dm().PostIfEditing(substances); })) {
        return;
    }
    // The question is prefilled with the spec's proposals, and the column widths are passed with
    // them for the code and name answers.
    const auto answer = askCodeAndName(this, prompter(),
                                       {spec().codeProposal, spec().nameProposal,
                                        substances.column(substanceCode).width,
                                        substances.column(spec().nameColumn).width, emptyMessage});
    if (!answer) {
        return;
    }
    const auto &[code, name] = *answer;
    // A code already in tblSubstances ends the insert after duplicateMessage.
    if (refuseTakenCode(dm(), prompter(), substances, substanceCode, code, duplicateMessage)) {
        return;
    }
    // The MACRO row is named first: after a failure its pending insert is dropped before the
    // substances are read again (which would otherwise try to post it).
    const bool written = writeNewRecord(
        dm(), prompter(), {&m_macro, &substances},
        [&] {
            substances.insert();
            substances.setValue(substanceCode, code);
            substances.setValue(spec().nameColumn, name);
            // The remaining columns of the new substance come from newSubstanceValues, and its
            // MACRO row gets only the code and a default diffusion.
            for (const auto &[column, value] : editors::newSubstanceValues()) {
                substances.setValue(column, value);
            }
            // The substance row is posted before the MACRO row is inserted, so a failure in the
            // MACRO part leaves that pending insert for writeNewRecord to drop.
            substances.post();
            m_macro.insert();
            m_macro.setValue(substanceCode, code);
            m_macro.setValue(QStringLiteral("diffusion"), editors::newSubstanceDiffusion);
            m_macro.post();
        },
        QString());
    if (written) {
        // Only a written substance becomes current; the radio buttons are refreshed in either
        // case.
        locateCode(code);
    }
    showSorptionChoice();
}

void SubstanceEditor::copySubstance()
{
    // A direct call while the copy button is disabled does nothing, just like a click.
    if (!copyButton().isEnabled()) {
        return;
    }
    DataSet &substances = dataSet();
    runGuarded(prompter(), [&] {
        dm().PostIfEditing(substances);
        if (substances.currentIndex() < 0) {
            return;
        }
        const QString oldCode = substances.text(substanceCode);
        // The code proposal comes from UniqueCopyCode, and the name gets copyNamePrefix: "Sub0
        // name" becomes "c_Sub0 name".
        const auto answer =
            askCodeAndName(this, prompter(),
                           {db::UniqueCopyCode(substances, substanceCode, oldCode),
                            spec().copyNamePrefix + substances.text(spec().nameColumn),
                            substances.column(substanceCode).width,
                            substances.column(spec().nameColumn).width, emptyMessage});
        if (!answer || refuseTakenCode(dm(), prompter(), substances, substanceCode, answer->first,
                                       duplicateMessage)) {
            return;
        }
        // Clones keep the source rows readable while the live data sets move to their new insert
        // rows.
        std::unique_ptr<DataSet> source = dm().CloneTable(substances);
        std::unique_ptr<DataSet> sourceMacro = dm().CloneTable(m_macro);
        // If the old code can no longer be found, nothing is written.
        if (!source->locate(substanceCode, oldCode, Qt::CaseSensitive)) {
            return;
        }
        // A substance without a MACRO row is copied without one.
        const bool hasMacro = sourceMacro->locate(substanceCode, oldCode, Qt::CaseSensitive);
        const bool written = writeNewRecord(
            dm(), prompter(), {&m_macro, &substances},
            [&] {
                substances.insert();
                if (!dm().CopyRecordFields(*source, substances)) {
                    // A field copy that fails aborts the whole write inside writeNewRecord.
                    throw Aborted();
                }
                substances.setValue(substanceCode, answer->first);
                substances.setValue(spec().nameColumn, answer->second);
                // The copy is this program's own, so it can be changed.
                substances.setValue(QStringLiteral("SubSource"), editors::keldarSubstanceSource);
                substances.post();
                if (hasMacro) {
                    m_macro.insert();
                    if (!dm().CopyRecordFields(*sourceMacro, m_macro)) {
                        throw Aborted();
                    }
                    m_macro.setValue(substanceCode, answer->first);
                    m_macro.post();
                }
            },
            QString());
        // The clones are released before the reload.
        source.reset();
        sourceMacro.reset();
        if (written) {
            substances.refresh();
        }
        // After a successful copy the new substance becomes current, otherwise the original one is
        // found again.
        locateCode(written ? answer->first : oldCode);
    });
    showSorptionChoice();
}

void SubstanceEditor::done(int result)
{
    // Closing is refused, and the dialog stays open, unless allowEditorClose accepts both the
    // substance and the MACRO data sets.
    if (allowEditorClose(*this, prompter(), {&dataSet(), &m_macro})) {
        QDialog::done(result);
    }
}

void showSubstanceEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
{
    // Modal: the editor lives on the stack and is destroyed when exec returns.
    SubstanceEditor editor(dm, prompter, parent);
    editor.exec();
}

} // namespace keldar::app
