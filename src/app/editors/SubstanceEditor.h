#pragma once

#include "app/editors/RecordEditor.h"
#include "core/editors/Sorption.h"

class QLineEdit;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace keldar::app {

/// The substance editor's configuration (TfrmSubstance, "Keldar - Substance").
EditorSpec substanceEditorSpec();

/// The substance editor: the substance's row and its MACRO row on three pages (general
/// properties, sorption, transformation). Each Kom is kept at its Koc / 1.724 when either edit
/// of the pair is left. Insert and copy write the substance with its MACRO row in one go; the
/// copy belongs to this program (SubSource 4), so it can be edited whatever the original was.
class SubstanceEditor : public RecordEditor
{
    Q_OBJECT

public:
    SubstanceEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent = nullptr);

    QTabWidget &pages() const { return *m_pages; }

    /// Insert through the code-and-name dialog, with the defaults of a new substance.
    void insertSubstance();
    /// Copy through the code-and-name dialog, with the MACRO row.
    void copySubstance();
    /// Checks "Detailed" or "General" as the shown substance has it and shows its panel.
    void showSorptionChoice();

    void done(int result) override;

protected:
    std::vector<db::DataSet *> shownTables() const override { return {&dataSet(), &m_macro}; }

private:
    QWidget *buildGeneralPage();
    QWidget *buildSorptionPage();
    QWidget *buildTransformationPage();
    QLineEdit *edit(QWidget *parent, const QString &name, db::DataSet &ds, const QString &column);
    QLineEdit *coupledEdit(QWidget *parent, const QString &name, db::DataSet &ds,
                           const QString &column, editors::SorptionEdit which);
    void couple(editors::SorptionEdit which, db::DataSet &ds, const QString &column);
    void sorptionClicked();
    void showPanels();

    db::DataSet &m_macro;
    QTabWidget *m_pages = nullptr;
    QRadioButton *m_detailed = nullptr;
    QRadioButton *m_general = nullptr;
    QWidget *m_detailedPanel = nullptr;
    QWidget *m_generalPanel = nullptr;
};

/// Opens the substance editor modally.
void showSubstanceEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent);

} // namespace keldar::app
