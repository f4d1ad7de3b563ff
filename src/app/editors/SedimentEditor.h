#pragma once

#include "app/editors/RecordEditor.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace keldar::app {

/// The building-block editor's configuration (TfrmBuildingBloks, "Keldar - Sediment Building
/// bloks"): Insert adds a row with the default block values, Copy copies without a dialog.
EditorSpec buildingBlockEditorSpec();

/// The sediment editor's configuration (TfrmSediment, "Keldar - Sediment"); a copy takes the
/// sediment's layers along.
EditorSpec sedimentEditorSpec(db::TdmKeldar &dm);

/// Copies the layers of sediment `oldCode` to sediment `newCode`: every layer row of that code,
/// column by column, in table order. Part of the caller's transaction.
void copySedimentLayers(db::TdmKeldar &dm, const QString &oldCode, const QString &newCode);

/// The building-block editor. Its code is typed for a new block only: the layers of the
/// sediments name their blocks by it.
class BuildingBlockEditor : public RecordEditor
{
    Q_OBJECT

public:
    BuildingBlockEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent = nullptr);

private:
    void updateCodeEdit();
};

/// The sediment editor: sediments with their layers, and the two values of the current run's
/// simulation parameters that concern the sediment (dispersion length, top layer for the
/// exposure in sediment).
class SedimentEditor : public RecordEditor
{
    Q_OBJECT

public:
    SedimentEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent = nullptr);

    NavigatorBar &layerNavigator() const { return *m_layerNavigator; }
    /// Inserts a sediment through the code-and-name dialog; a new sediment starts with one
    /// (pending) layer.
    void insertSediment();
    /// The "..." button: the building-block editor, then the sediments and layers read again.
    void editBuildingBlocks();
    /// Enables the run's two values, or disables them with a hint in a Focus project (done on
    /// every change of the shown sediment).
    void updateRunFields();

    void done(int result) override;

private:
    void buildLayers();
    void buildRunFields();

    db::DataSet &m_layers;
    db::DataSet &m_parameters;
    DataSetTableModel *m_layerModel = nullptr;
    NavigatorBar *m_layerNavigator = nullptr;
    QComboBox *m_buildingBlock = nullptr;
    QLineEdit *m_dispersionLength = nullptr;
    QLineEdit *m_topLayer = nullptr;
    QLabel *m_dispersionLabel = nullptr;
    QLabel *m_topLayerLabel = nullptr;
    bool m_focus = false;
};

/// Opens the sediment editor modally.
void showSedimentEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent);

} // namespace keldar::app
