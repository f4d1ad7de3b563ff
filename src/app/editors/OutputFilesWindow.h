#pragma once

#include <QDialog>
#include <QString>
#include <map>

class QButtonGroup;
class QCheckBox;

namespace keldar {
class Prompter;
}
namespace keldar::db {
class TdmKeldar;
}

namespace keldar::app {

/// The output-file options of the current run (TfrmKeldarOutputFiles, "Keldar Output Files"):
/// a preset choice and one check box per output switch of its simulation parameters. OK stores
/// the choice and the switches; any other close stores nothing.
class OutputFilesWindow : public QDialog
{
    Q_OBJECT

public:
    OutputFilesWindow(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent = nullptr);

    /// The preset chosen (0 "All", 1 graphical, 2 minimal, 3 "User defined").
    int preset() const;
    /// Chooses a preset as a click on its radio button does.
    void choosePreset(int preset);
    /// The check box of a switch column ("op_hyb").
    QCheckBox *switchBox(const QString &column) const;

    void done(int result) override;

private:
    /// Checks and enables the boxes for a preset.
    void applyPreset(int preset);
    bool store();

    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    QButtonGroup *m_presets = nullptr;
    std::map<QString, QCheckBox *> m_boxes;
};

} // namespace keldar::app
