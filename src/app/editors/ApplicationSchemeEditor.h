#pragma once

#include "app/editors/RecordEditor.h"
#include "app/editors/SprayDriftEvents.h"
#include "core/editors/ApplicationSchemes.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace keldar::app {

/// The application-scheme editor's configuration (TfrmApplicationScheme, "Keldar - Application
/// scheme").
EditorSpec applicationSchemeEditorSpec();

/// The application-scheme editor: the schemes that runs refer to, the stretch of the water body
/// that receives drift and lateral entries, the infiltration and erosion settings and the current
/// run's lateral-entry file. New schemes get the next free integer code; a copy takes the scheme's
/// spray-drift events along, in the same transaction. "Spray drift Edit/View" opens the events.
class TfrmApplicationScheme : public RecordEditor
{
    Q_OBJECT

public:
    TfrmApplicationScheme(db::TdmKeldar &dm, Prompter &prompter, SprayDriftTools tools,
                          QWidget *parent = nullptr);

    /// Asks for a lateral-entry file, starting in `startFolder` with the given filter; returns
    /// the file chosen (empty: cancelled). The platform's file dialog by default.
    using FileChooser =
        std::function<QString(QWidget *parent, const QString &startFolder,
                              const editors::LatEntryFilter &filter)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    /// Insert and Copy of the editor: the code comes from the next free number.
    void insertScheme();
    void copyScheme();
    /// The check box was clicked: stores it (not in a Focus project or for a locked scheme) and
    /// enables the start and end positions when it is checked.
    void cbxAffectingWholeWBLengthClick();
    /// The route was chosen: the runoff fields are editable only for the runoff routes.
    void cbxDrainageOrRunoffChange();
    /// The file button: chooses the current run's lateral-entry file and stores it.
    void btnOpenDialogClick();
    /// "Spray drift Edit/View": the spray-drift events of the shown scheme.
    void btnDrainageRunOffSpraydriftClick();
    /// Shows what belongs to the shown scheme (done on every change of it).
    void schemeChanged();

private:
    /// Puts a new scheme from the dialog's code and name into the table, copied from `source`
    /// when given, with its events; all in one transaction. False when nothing was written.
    bool writeScheme(const QString &code, const QString &name, db::DataSet *source,
                     const QVariant &oldId);
    std::optional<std::pair<QString, QString>> askCode();
    void locateScheme(const QString &code);
    void setLabelledEnabled(QWidget *field, bool enabled);
    void showLatEntryFile();

    SprayDriftTools m_tools;
    FileChooser m_chooseFile;
    bool m_focus = false;
    QCheckBox *m_wholeLength = nullptr;
    QComboBox *m_route = nullptr;
    QLineEdit *m_fileName = nullptr;
    QPushButton *m_fileButton = nullptr;
    QGroupBox *m_fluxes = nullptr;
    QButtonGroup *m_fluxButtons = nullptr;
};

/// Opens the application-scheme editor modally.
void showApplicationSchemeEditor(db::TdmKeldar &dm, Prompter &prompter, SprayDriftTools tools,
                                 QWidget *parent);

} // namespace keldar::app
