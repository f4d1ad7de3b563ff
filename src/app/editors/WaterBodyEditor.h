#pragma once

#include "app/editors/RecordEditor.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QSpinBox;

namespace keldar::app {

/// The water-body editor's configuration (TfrmWaterBody, "Keldar - Water bodies").
EditorSpec waterBodyEditorSpec();

/// The picture of a water body: the file shown in the editor, whether it can be magnified, and
/// the file of the magnified picture.
struct WaterBodyPicture
{
    QString file;
    bool magnify = false;
    QString bigFile;
};
/// The picture for a water-body code (compared in upper case): the three FOCUS water bodies
/// have their own, any other code the general ditch picture without magnification.
WaterBodyPicture pictureFor(const QString &waterBodyCode);
/// The folder the pictures are read from (the pictures drawn for the program).
QString picturesFolder();

/// The segments dialog (TfrmSegments): the number of segments of the current water body and
/// its segment length; OK keeps the segment length, Cancel drops it.
class SegmentsDialog : public QDialog
{
    Q_OBJECT

public:
    /// Opens on the current row of `waterBodies`, which it puts into edit mode unless the water
    /// body is locked (then both controls are disabled).
    SegmentsDialog(db::TdmKeldar &dm, Prompter &prompter, db::DataSet &waterBodies,
                   QWidget *parent = nullptr);

    void done(int result) override;

private:
    void segmentsChanged(int segments);
    void lengthEdited();

    db::TdmKeldar &m_dm;
    Prompter &m_prompter;
    db::DataSet &m_waterBodies;
    QSpinBox *m_segments = nullptr;
    QLineEdit *m_length = nullptr;
    double m_totalLength = 0;
};

/// The water-body editor: the framework editor with the segments button and the picture.
class WaterBodyEditor : public RecordEditor
{
    Q_OBJECT

public:
    WaterBodyEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent = nullptr);

    /// The "Segments" button: refuses a water body without length, else the segments dialog.
    void editSegments();
    /// The magnify button: the big picture of the shown water body.
    void magnify();
    /// Shows the picture of the current water body (done on every change of it).
    void showPicture();
    /// Reads the pictures from `folder` in place of the program's own.
    void setPicturesFolder(const QString &folder);

private:
    QLabel *m_picture = nullptr;
    QPushButton *m_magnify = nullptr;
    QString m_folder;
    QString m_shownCode;
};

/// Opens the water-body editor modally.
void showWaterBodyEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent);

} // namespace keldar::app
