#pragma once

#include "app/editors/RecordEditor.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace keldar::app {

/// What the hydrology windows enable and show for the shown record.
struct HydrologyControls
{
    bool checkBoxEnabled = false;
    bool edits = false;        ///< the constant-flow edits are shown
    bool placeholders = false; ///< the "-99" texts are shown in their place
};
/// Pond window: the check box for an unlocked pond, its edits for an unlocked pond and the "-99"
/// texts for a locked one.
HydrologyControls pondControls(bool pondLocked);
/// Watercourse window: the check box always disabled; the edits while the current run is not
/// locked, the "-99" texts while it is.
HydrologyControls watercourseControls(bool runLocked);

/// The pond (TfrmHydrologyPond) and watercourse (TfrmHydrologyWaterCourse) windows: browse-only
/// FOCUS hydrology data with the "Constant hydrology" switch between their group and the
/// constant-flow group.
class HydrologyWindow : public RecordEditor
{
    Q_OBJECT

public:
    enum class Kind { Pond, Watercourse };
    HydrologyWindow(Kind kind, db::TdmKeldar &dm, Prompter &prompter, QWidget *parent = nullptr);

    /// Brings the check box and the constant-flow pair up to date with the shown record.
    void updateControls();
    /// The watercourse window's "Representative channel" button.
    void showRepresentativeChannel();

private:
    QGroupBox *addGroup(const QString &name, const QString &title,
                        const std::vector<EditorField> &fields);
    void constantHydrologyToggled(bool checked);

    Kind m_kind;
    QGroupBox *m_group = nullptr;
    QGroupBox *m_constantFlow = nullptr;
    QCheckBox *m_constant = nullptr;
    std::vector<QWidget *> m_edits;
    std::vector<QLabel *> m_placeholders;
};

/// The representative channel of the current watercourse (TfrmRepresentativeChannel), shown
/// disabled.
class RepresentativeChannelWindow : public RecordEditor
{
    Q_OBJECT

public:
    RepresentativeChannelWindow(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent = nullptr);
};

/// Opens the pond or the watercourse window modally, standing on `hydrologyCode`.
void showPondHydrology(db::TdmKeldar &dm, Prompter &prompter, const QString &hydrologyCode,
                       QWidget *parent);
void showWatercourseHydrology(db::TdmKeldar &dm, Prompter &prompter, const QString &hydrologyCode,
                              QWidget *parent);

} // namespace keldar::app
