#pragma once

#include <QWidget>

class QToolButton;

namespace qvr::ui {

class AppContext;
class CtbWindow;
class ScenarioWindow;
class TablesWindow;
class ZoneDialog;

/// The entry window (`TfrmEntry`): one button per scenario family, message sounds, help and exit.
/// It owns the scenario, tables and zone windows, created once and reused.
class EntryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit EntryWindow(AppContext &context, QWidget *parent = nullptr);
    ~EntryWindow() override;

    /// Reads the run index once, on the first activation.
    void firstActivation();

    /// Prepare a scenario window as its entry button does, without showing it.
    CtbWindow &prepareCtb();
    ScenarioWindow &prepareNl();
    ScenarioWindow &prepareFocus();

    void toggleSounds();

    TablesWindow &nlTables() { return *m_nlTables; }
    TablesWindow &focusTables() { return *m_focusTables; }
    ZoneDialog &zoneDialog() { return *m_zone; }

protected:
    bool event(QEvent *event) override;

private:
    void runModal(QWidget &window);
    void updateSoundGlyph();

    AppContext &m_context;
    bool m_activated = false;
    QToolButton *m_sound = nullptr;
    TablesWindow *m_nlTables = nullptr;
    CtbWindow *m_ctb = nullptr;
    ScenarioWindow *m_focus = nullptr;
    ScenarioWindow *m_nl = nullptr;
    ZoneDialog *m_zone = nullptr;
    TablesWindow *m_focusTables = nullptr;
};

} // namespace qvr::ui
