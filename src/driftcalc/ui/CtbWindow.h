#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qvr::ui {

class AppContext;

/// The CTB drift table window (`TfrmCTB`).
class CtbWindow : public QDialog
{
    Q_OBJECT

public:
    explicit CtbWindow(AppContext &context, QWidget *parent = nullptr);

    /// Resets the situation to the CTB case and shows the first row, as on opening.
    void openScenario();

    void selectionChanged();
    void saveResults();

private:
    AppContext &m_context;
    QComboBox *m_crops = nullptr;
    QLineEdit *m_drift = nullptr;
    QRadioButton *m_leafless = nullptr;
    QRadioButton *m_inLeaf = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace qvr::ui
