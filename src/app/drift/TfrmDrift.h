#pragma once

#include "core/drift/FocusDriftModel.h"

#include <QDialog>
#include <QString>
#include <map>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPushButton;

namespace keldar {
class Prompter;
}
namespace keldar::db {
class TdmKeldar;
}

namespace keldar::app {

/// The FOCUS drift window ("Calculation of drift loading into surface water"): for a crop, a
/// number of applications, a water body and the FOCUS distances or a mitigation distance it shows
/// the regression, the drift at the near and far water edge, the mean over the water surface and,
/// for the rate typed, the mass loading and the concentration. It is a calculator over the
/// FOCUS drift model (the same one `keldar focus-drift` prints) and writes nothing to the
/// database. Print prints the window, Save Screen saves its picture.
class TfrmDrift : public QDialog
{
    Q_OBJECT

public:
    /// Reads the lists of the model's data; the data must outlive the window. Errors of the data
    /// pass on (use `showFocusDriftWindow` to open it guarded).
    TfrmDrift(drift::FocusDriftData &driftData, Prompter &prompter, QWidget *parent = nullptr);
    ~TfrmDrift() override;

    const drift::FocusDriftModel &model() const { return *m_model; }
    /// The line edit of that control name (nullptr when there is none).
    QLineEdit *edit(const QString &controlName) const;

    /// Prints the window scaled to one portrait page of `device`, without its buttons.
    void printTo(QPagedPaintDevice &device);
    /// Saves the window's picture, without the Print and Save buttons, to `path` in the format of
    /// its extension (PNG unless ".bmp"); false with a message when it cannot be written.
    bool saveScreenTo(const QString &path);

    /// The buttons' actions: the print dialog, the save dialog.
    void btnPrintClick();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *addField(const QString &name, int decimalsWidth);
    void buildWindow();
    /// Shows the model's state in every control.
    void showModel();
    /// Runs a change of the model and shows what it gives; a conversion message it raises is
    /// shown in a box.
    template <typename Change> void change(Change &&apply);

    Prompter &m_prompter;
    std::unique_ptr<drift::FocusDriftModel> m_model;
    std::map<QString, QLineEdit *> m_edits;
    QComboBox *m_crop = nullptr;
    QComboBox *m_number = nullptr;
    QComboBox *m_water = nullptr;
    QComboBox *m_mitigation = nullptr;
    QLabel *m_topOfBank = nullptr;
    QLabel *m_waterLabel = nullptr;
    QLabel *m_notes = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    bool m_activated = false;
};

/// Opens the FOCUS drift window modally on the scenario database (its reference tables); a
/// database error is shown and the window does not open.
void showFocusDriftWindow(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent);

} // namespace keldar::app
