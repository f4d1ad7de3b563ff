/*
 * Configures two RecordEditor windows through EditorSpecs and adds what the sediment window shows
 * beyond its own table. The building-block editor lets its key be typed only while a row is being
 * inserted. The sediment editor adds a layers group bound to the layer data set, with its own
 * grid, navigator and building-block lookup, plus two edits bound to the current run's simulation
 * parameters. Inserting a sediment runs the base insert and then starts a layer. A copy brings its
 * layer rows along through copySedimentLayers. Closing posts the layers, the sediment and the
 * run's values in that order.
 */
#include "app/editors/SedimentEditor.h"

#include "app/widgets/ErrorDisplay.h"
#include "app/widgets/FieldBinder.h"
#include "core/database/DataSet.h"
#include "core/database/EditRules.h"
#include "core/database/ModuleState.h"
#include "core/database/TdmKeldar.h"

#include <QComboBox>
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

// Column names shared by the two specs, the layer grid and the layer copy.
const QString sedimentCode = QStringLiteral("SedimentCode");
const QString buildingBlockId = QStringLiteral("BuildingBlockID");
// Tool tip of the run-value labels in a Focus project, telling why their edits are disabled.
const QString focusRunHint = QStringLiteral("Disabled, Focus run");

// The design-time buttons of both editors and of the layer navigator; editorNavButtons cuts them
// to First and Last in a Focus project.
const std::set<NavButton> sedimentButtons{NavButton::First,  NavButton::Last, NavButton::Insert,
                                          NavButton::Delete, NavButton::Post, NavButton::Cancel};

} // namespace

EditorSpec buildingBlockEditorSpec()
{
    EditorSpec spec;
    spec.objectName = QStringLiteral("TfrmBuildingBloks");
    spec.caption = QStringLiteral("Keldar - Sediment Building bloks");
    spec.dataSet = QStringLiteral("tblBuildingBlocks");
    spec.codeColumn = buildingBlockId;
    spec.gridName = QStringLiteral("grdHorizont");
    spec.gridColumns = {
        {buildingBlockId, QStringLiteral("Building Block Code")},
        {QStringLiteral("BulkDensity"), QStringLiteral("Bulkdensity (kg/m³)")},
        {QStringLiteral("Porosity"), QStringLiteral("Porosity (-)")},
        {QStringLiteral("Tortuosity"), QStringLiteral("Tortuosity (-)")},
        {QStringLiteral("RatioOrganicMatter"), QStringLiteral("Mass ratio o.m. (kg/kg)")}};
    spec.navigatorName = QStringLiteral("navBuildingBlocks");
    spec.navButtons = sedimentButtons;
    // Insert is left to the navigator, with no code-and-name dialog, so no proposals or empty
    // message are set here.
    spec.insertMode = InsertMode::Navigator;
    // No nameColumn is set, so a silent copy changes only the block code.
    spec.copyMode = CopyMode::Silent;
    spec.fields = {
        boundField(QStringLiteral("dbeBuildingBlockID"), QStringLiteral("Building Block Code: "),
                   buildingBlockId),
        boundField(QStringLiteral("dbeBulkDensity"), QStringLiteral("Dry bulk density (kg/m³) :"),
                   QStringLiteral("BulkDensity")),
        boundField(QStringLiteral("dbePorosity"), QStringLiteral("Porosity :"),
                   QStringLiteral("Porosity")),
        boundField(QStringLiteral("dbeTortuosity"), QStringLiteral("Tortuosity :"),
                   QStringLiteral("Tortuosity")),
        boundField(QStringLiteral("dbeRatioOrganicMatter"),
                   QStringLiteral("Mass ratio of organic matter (kg/kg) :"),
                   QStringLiteral("RatioOrganicMatter")),
    };
    return spec;
}

// Takes the module because afterCopy captures it by reference: the module must outlive every
// editor made from this spec.
EditorSpec sedimentEditorSpec(db::TdmKeldar &dm)
{
    EditorSpec spec;
    spec.objectName = QStringLiteral("TfrmSediment");
    spec.caption = QStringLiteral("Keldar - Sediment");
    spec.dataSet = QStringLiteral("tblSediment");
    spec.codeColumn = sedimentCode;
    // Set before the grid columns and fields below, which read spec.nameColumn.
    spec.nameColumn = QStringLiteral("Name");
    spec.gridName = QStringLiteral("grdSediment");
    spec.gridColumns = {{sedimentCode, QStringLiteral("Code")},
                        {spec.nameColumn, QStringLiteral("Name")}};
    spec.navigatorName = QStringLiteral("navSediment");
    spec.navButtons = sedimentButtons;
    spec.codeProposal = QStringLiteral("Sediment0");
    spec.nameProposal = QStringLiteral("Sediment0 name");
    spec.emptyMessage = QStringLiteral("Sediment Code or Name cannot be zero length");
    spec.duplicateMessage =
        QStringLiteral("Sediment code already exists in Database\n\rPlease alter");
    spec.initialValues = [](DataSet &sediments) {
        sediments.setValue(QStringLiteral("Locked"), false);
    };
    // A copy of sediment "Clay" is proposed the name "copy_Clay".
    spec.copyNamePrefix = QStringLiteral("copy_");
    // The copy takes the layers along, in its own transaction.
    spec.afterCopy = [&dm](const QString &oldCode, const QString &newCode) {
        copySedimentLayers(dm, oldCode, newCode);
    };
    spec.hasComments = false;
    spec.fields = {
        boundField(QStringLiteral("dbeSedimentCode"), QStringLiteral("Code :"), sedimentCode),
        boundField(QStringLiteral("dbeName"), QStringLiteral("Name :"), spec.nameColumn),
    };
    return spec;
}

// Reads every row of the layer table through a cursor of its own and keeps the row numbers whose
// sediment code matches; the scan ends before the first insert.
void copySedimentLayers(db::TdmKeldar &dm, const QString &oldCode, const QString &newCode)
{
    // Own cursors on the table: the copies are the program's, not the user's edits, so the
    // rules of the layer data sets (locks, segment total) do not apply to them.
    auto source = DataSet::forTable(dm.database(), QStringLiteral("layerSource"),
                                    QStringLiteral("SedimentxBuildingBlock"));
    source->open();
    auto target = DataSet::forTable(dm.database(), QStringLiteral("layerCopy"),
                                    QStringLiteral("SedimentxBuildingBlock"));
    target->open();
    // The column is looked up once; codes are compared as text.
    const int code = source->columnIndex(sedimentCode);
    std::vector<int> rows;
    for (int row = 0; row < source->recordCount(); ++row) {
        if (source->valueAt(row, code).toString() == oldCode) {
            rows.push_back(row);
        }
    }
    for (const int row : rows) {
        target->insert();
        // Copies column by column by position, which holds because both cursors open the same
        // table; the sediment code copied here is replaced just below. Layers 1 and 2 of "S1"
        // become layers 1 and 2 of "S2" with all other values unchanged.
        for (int column = 0; column < source->columnCount(); ++column) {
            target->setValueAt(column, source->valueAt(row, column));
        }
        target->setValue(sedimentCode, newCode);
        // Each copied layer is posted on its own before the next insert starts.
        target->post();
    }
}

// --- building blocks -----------------------------------------------------------------------------

BuildingBlockEditor::BuildingBlockEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
    : RecordEditor(dm, prompter, buildingBlockEditorSpec(), parent)
{
    // The state signal catches entering and leaving Insert; the current-row signal catches moving
    // to another block.
    connect(&dataSet(), &DataSet::stateChanged, this, &BuildingBlockEditor::updateCodeEdit);
    connect(&dataSet(), &DataSet::currentChanged, this, &BuildingBlockEditor::updateCodeEdit);
    updateCodeEdit();
    grid().horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    resize(1040, 440);
}

void BuildingBlockEditor::updateCodeEdit()
{
    // A block's code is its key in the layers: it is typed when the block is new.
    if (QWidget *code = field(QStringLiteral("dbeBuildingBlockID"))) {
        // After Insert the state is Insert and the edit is enabled; a Post, a Cancel or a move
        // disables it again through the signals above.
        code->setEnabled(dataSet().state() == db::DataSetState::Insert);
    }
}

// --- sediments -----------------------------------------------------------------------------------

SedimentEditor::SedimentEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
    : RecordEditor(dm, prompter, sedimentEditorSpec(dm), parent),
      m_layers(dm.dataSet(QStringLiteral("tblSedimentxBuildingBlock"))),
      m_parameters(dm.dataSet(QStringLiteral("tblSimulationParameters")))
{
    // Runs first, because buildLayers reads m_focus for the layer navigator's buttons; if it
    // fails, the error is shown and m_focus stays false.
    runGuarded(prompter, [this] {
        this->dm().OpenUnfiltered(m_layers);
        if (!m_parameters.isOpen()) {
            m_parameters.open();
        }
        m_focus = db::RefreshFocusFlag(this->dm());
    });
    // Replaces the navigator's own insert, so the Insert button also starts the new sediment's
    // first layer.
    navigator().setInsertHandler([this] { insertSediment(); });

    buildLayers();
    buildRunFields();
    connect(&dataSet(), &DataSet::currentChanged, this, &SedimentEditor::updateRunFields);
    connect(&dataSet(), &DataSet::reset, this, &SedimentEditor::updateRunFields);
    // Opening: the dispersion length is disabled until a sediment is shown.
    m_dispersionLength->setEnabled(false);
    updateRunFields();
    resize(1060, 660);
}

// Builds the "Layers" group: a browse grid, a navigator and a form, all bound to the layer data
// set rather than to the sediment table.
void SedimentEditor::buildLayers()
{
    auto *box = new QGroupBox(QStringLiteral(" Layers "), this);
    box->setObjectName(QStringLiteral("grbLayers"));
    m_layerModel = new DataSetTableModel(
        m_layers, prompter(),
        {{QStringLiteral("LayerID"), QStringLiteral("Layer no.")},
         {buildingBlockId, QStringLiteral("Building Block code")},
         {QStringLiteral("Thickness"), QStringLiteral("Thickness of layer (m)")},
         {QStringLiteral("NumberOfSegments"), QStringLiteral("No. of segments")}},
        this);
    QTableView *grid =
        browseGrid(*box, QStringLiteral("grdSedimentLayers"), *m_layerModel, prompter());
    grid->setMinimumHeight(120);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_layerNavigator = new NavigatorBar(m_layers, prompter(), box);
    m_layerNavigator->setObjectName(QStringLiteral("navSedimentLayers"));
    // Needs m_focus, which the constructor sets before it calls this method.
    m_layerNavigator->setVisibleButtons(editorNavButtons(sedimentButtons, m_focus));

    auto *form = new QGridLayout;
    auto *layer = boundEdit(box, QStringLiteral("dedLayerNr"), m_layers, QStringLiteral("LayerID"),
                            prompter());
    m_buildingBlock = new QComboBox(box);
    m_buildingBlock->setObjectName(QStringLiteral("dlcBuildingBlockID"));
    // No display column: the list shows the block codes themselves.
    fillLookup(dm(), *m_buildingBlock, {QStringLiteral("BuildingBlocks"), buildingBlockId, {}});
    // The binder is created with the combo as its widget; editBuildingBlocks later finds it among
    // the combo's children to reload it.
    new FieldBinder(*m_buildingBlock, m_layers, buildingBlockId, prompter());
    auto *blocks = dotsButton(box, QStringLiteral("btnBuildingBlocks"));
    // The "..." button opens the building-block editor and then reads the lists again.
    connect(blocks, &QPushButton::clicked, this, &SedimentEditor::editBuildingBlocks);
    auto *thickness = boundEdit(box, QStringLiteral("dedThicknessOfLayer"), m_layers,
                                QStringLiteral("Thickness"), prompter());
    auto *segments = boundEdit(box, QStringLiteral("dedNrOfSegments"), m_layers,
                               QStringLiteral("NumberOfSegments"), prompter());
    form->addWidget(buddyLabel(box, QStringLiteral("Layer no. :"), layer), 0, 0);
    form->addWidget(layer, 0, 1);
    form->addWidget(
        buddyLabel(box, QStringLiteral("Sediment Building Block code :"), m_buildingBlock), 1, 0);
    form->addWidget(m_buildingBlock, 1, 1);
    form->addWidget(blocks, 1, 2);
    form->addWidget(buddyLabel(box, QStringLiteral("Thickness of layer (m) :"), thickness), 2, 0);
    form->addWidget(thickness, 2, 1);
    form->addWidget(buddyLabel(box, QStringLiteral("No. of segments :"), segments), 3, 0);
    form->addWidget(segments, 3, 1);
    form->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(box);
    layout->addWidget(grid, 1);
    layout->addWidget(m_layerNavigator, 0, Qt::AlignLeft);
    layout->addLayout(form);
    sideArea().addWidget(box, 1);
}

// Both edits are bound to the simulation parameters, not to the sediment; the labels are kept as
// members for the Focus hint.
void SedimentEditor::buildRunFields()
{
    auto *dispersion = new QGroupBox(QStringLiteral(" Disperion length of all layers "), this);
    dispersion->setObjectName(QStringLiteral("grbDispersionLength"));
    m_dispersionLength = boundEdit(dispersion, QStringLiteral("dedDispLength"), m_parameters,
                                   QStringLiteral("DispersionLength"), prompter());
    m_dispersionLabel =
        buddyLabel(dispersion, QStringLiteral("Dispersion length (m) :"), m_dispersionLength);
    m_dispersionLength->setMinimumWidth(90);
    auto *dispersionLayout = new QHBoxLayout(dispersion);
    dispersionLayout->addWidget(m_dispersionLabel);
    dispersionLayout->addWidget(m_dispersionLength, 1);

    auto *exposure = new QGroupBox(QStringLiteral(" Exposure in sediment "), this);
    exposure->setObjectName(QStringLiteral("grbExposure"));
    m_topLayer = boundEdit(exposure, QStringLiteral("dedThicknessTopLayer"), m_parameters,
                           QStringLiteral("ThicknessSedimentOutput"), prompter());
    m_topLayerLabel = buddyLabel(exposure, QStringLiteral("Thickness top layer (m) :"), m_topLayer);
    m_topLayer->setMinimumWidth(90);
    auto *exposureLayout = new QHBoxLayout(exposure);
    exposureLayout->addWidget(m_topLayerLabel);
    exposureLayout->addWidget(m_topLayer, 1);

    auto *row = new QHBoxLayout;
    row->addWidget(dispersion, 1);
    row->addWidget(exposure, 1);
    sideArea().addLayout(row);
}

// Re-evaluated on each move and reset of the sediment table; the values themselves follow the
// run's parameters row.
void SedimentEditor::updateRunFields()
{
    // No current sediment: the edits and hints keep their state.
    if (dataSet().currentIndex() < 0) {
        return;
    }
    // The run's values belong to the run, not to the sediment: a Focus run keeps its own.
    const bool editable = !m_focus && m_parameters.isOpen() && m_parameters.currentIndex() >= 0;
    for (QLineEdit *edit : {m_dispersionLength, m_topLayer}) {
        edit->setEnabled(editable);
    }
    for (QLabel *label : {m_dispersionLabel, m_topLayerLabel}) {
        label->setToolTip(m_focus ? focusRunHint : QString());
    }
}

// A refused or cancelled dialog leaves the row count unchanged: with 4 sediments before and 5
// after, the layer insert follows; with 4 and 4 nothing more happens.
void SedimentEditor::insertSediment()
{
    const int before = dataSet().recordCount();
    insertRecord();
    if (dataSet().recordCount() > before) {
        // A new sediment starts with one layer, waiting to be posted.
        m_layerNavigator->press(NavButton::Insert);
    }
}

// A pending layer edit is posted first; when that fails the building-block editor is not opened.
void SedimentEditor::editBuildingBlocks()
{
    if (!runGuarded(prompter(), [this] { dm().PostIfEditing(m_layers); })) {
        return;
    }
    // The current sediment's code is kept so the window can return to it after the refresh moves
    // the cursor.
    const QString code = dataSet().currentIndex() >= 0 ? dataSet().text(sedimentCode) : QString();
    {
        // The block editor lives only in this scope, so it is gone before the lookup is read
        // again.
        BuildingBlockEditor editor(dm(), prompter(), this);
        editor.exec();
    }
    {
        // Blocks the combo's signals while its items are replaced, so the refill reaches no
        // listener of the combo.
        const QSignalBlocker blocker(m_buildingBlock);
        fillLookup(dm(), *m_buildingBlock, {QStringLiteral("BuildingBlocks"), buildingBlockId, {}});
    }
    // Stores any pending sediment edit, then reads sediments and layers again to show what the
    // block editor changed.
    runGuarded(prompter(), [this] {
        dm().PostIfEditing(dataSet());
        dataSet().refresh();
        m_layers.refresh();
    });
    if (!code.isEmpty()) {
        locateCode(code);
    }
    // The refilled list has no selection bound yet; reloading the binder shows the current layer's
    // block in it again.
    for (FieldBinder *binder : m_buildingBlock->findChildren<FieldBinder *>()) {
        binder->reload();
    }
}

// The order of the tables is the order of posting and of the save questions.
void SedimentEditor::done(int result)
{
    // The layers first, then the sediment, then the run's values. Those are kept with the run
    // (changing them put the run into edit mode), so posting the run asks the save question
    // for them and stores both.
    DataSet &runs = dm().dataSet(QStringLiteral("qryRuns"));
    std::vector<DataSet *> tables{&m_layers, &dataSet()};
    // The run is posted only when both it and the parameters hold edits; the parameters come after
    // it in the list.
    if (m_parameters.isEditing() && runs.isEditing()) {
        tables.push_back(&runs);
    }
    tables.push_back(&m_parameters);
    // False keeps the window open: a refused value, "Cancel" or a failed post.
    if (allowEditorClose(*this, prompter(), tables)) {
        QDialog::done(result);
    }
}

// The editor lives on the stack for the modal run and is destroyed when it closes.
void showSedimentEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
{
    SedimentEditor editor(dm, prompter, parent);
    editor.exec();
}

} // namespace keldar::app
