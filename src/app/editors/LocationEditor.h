#pragma once

#include "app/widgets/DataSetTableModel.h"
#include "app/widgets/NavigatorBar.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTableView;

namespace keldar {
class Prompter;
}
namespace keldar::db {
class DataSet;
class TdmKeldar;
} // namespace keldar::db

namespace keldar::app {

/// Which hydrology list a location's link shows: its code is looked up among the watercourses
/// first and then the ponds, so a code found in both counts as a pond.
enum class HydrologyChoice { None, Pond, Watercourse };
HydrologyChoice hydrologyChoiceFor(const QString &hydrologyCode, const QStringList &ponds,
                                   const QStringList &watercourses);

/// The location editor (TfrmKeldarLocations, "Keldar - Locations"): locations with their links
/// to water bodies and hydrology, one grid row per link. Edits go to the location and the link
/// the grid row stands on; insert, copy and delete write the location with its links in one
/// transaction. The buttons beside the lookups open the windows of those tables.
class LocationEditor : public QDialog
{
    Q_OBJECT

public:
    LocationEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent = nullptr);
    ~LocationEditor() override;

    NavigatorBar &navigator() const { return *m_navigator; }

    void insertLocation();
    void copyLocation();
    void deleteLocation();
    /// Brings the location, its link and the hydrology choice in line with the grid row. A
    /// pending edit of the row left is stored first, after the save question; when the user
    /// keeps it open (Cancel) the grid goes back to its row.
    void resynchronise();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void fillLists();
    void showHydrologyList(HydrologyChoice choice);
    /// Stores the pending edits of the shown location and link after one save question. True
    /// when nothing is pending any more (stored, or dropped by "No").
    bool storePendingEdits();
    void reopenAndLocate(const QString &locationCode, const QString &waterBodyCode);
    void openWaterBodies();
    void openSediments();
    void openHydrology();
    void openMeteoStations();
    template <typename Fn> bool guarded(Fn &&action);

    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    db::DataSet &m_join;
    db::DataSet &m_locations;
    db::DataSet &m_links;
    DataSetTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    NavigatorBar *m_navigator = nullptr;
    QPushButton *m_copy = nullptr;
    QComboBox *m_waterBody = nullptr;
    QComboBox *m_sediment = nullptr;
    QComboBox *m_hydrology = nullptr;
    QComboBox *m_meteo = nullptr;
    QGroupBox *m_hydrologyGroup = nullptr;
    QRadioButton *m_pond = nullptr;
    QRadioButton *m_watercourse = nullptr;
    QStringList m_pondCodes, m_watercourseCodes;
    QString m_shownLink; ///< LocationWBCode of the link the edits show
    bool m_resyncOn = false;
    bool m_resyncBusy = false;
    bool m_opened = false;
};

} // namespace keldar::app
