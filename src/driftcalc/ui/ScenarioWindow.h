#pragma once

#include "driftcalc/model/Scenarios.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qvr::ui {

class AppContext;
class CrossSectionView;
class TablesWindow;
class ZoneDialog;

/// Saves a window's image as the family's bitmap file in the working folder, asking before an
/// existing file is replaced.
void saveWindowBitmap(AppContext &context, QWidget *window, Family family);

/// The refined NL window (`TfrmNLdrift`) and the FOCUS-like window (`TfrmFocus`): one layout,
/// two behaviours.
class ScenarioWindow : public QDialog
{
    Q_OBJECT

public:
    ScenarioWindow(Family family, AppContext &context, TablesWindow &tables, ZoneDialog &zone,
                   QWidget *parent = nullptr);

    /// Fills the lists and shows the first scenario, as on opening the window. The situation must
    /// already be reset for the family.
    void openScenario(const WorkingCropTable &working, std::vector<TWaterBodyRec> waterBodies);

    Family family() const { return m_family; }

    // User actions, also reachable from tests.
    void cropActivated(int index);
    void techniqueActivated(int index);
    void waterActivated(int index);
    void reducedClicked();
    void saveResults();
    void saveBitmap();
    void showTables();
    void calculateZone();

private:
    void buildUi();
    void fillTechniques();
    void assemble(bool cropChanged);
    void display(const RangeTexts &ranges);
    void showDistances();
    void layoutForCropMode();
    void applyEnableRules();
    bool isFocus() const { return m_family == Family::Focus; }
    QLabel *drawingLabel(const char *name) const;

    Family m_family;
    AppContext &m_context;
    TablesWindow &m_tables;
    ZoneDialog &m_zone;
    WorkingCropTable m_working{};
    std::vector<TWaterBodyRec> m_waterBodies;
    bool m_hasEquivalent = true;

    QComboBox *m_crops = nullptr;
    QComboBox *m_applic = nullptr;
    QComboBox *m_water = nullptr;
    QCheckBox *m_reduced = nullptr;
    QLineEdit *m_swDrift = nullptr;
    QLineEdit *m_btbDrift = nullptr;
    QLabel *m_swRange = nullptr;
    QLabel *m_btbRange = nullptr;
    QLabel *m_btbCaption = nullptr;
    QLabel *m_disFrom = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_zoneButton = nullptr;
    QPushButton *m_bitmap = nullptr;
    CrossSectionView *m_view = nullptr;
};

} // namespace qvr::ui
