/*
 * Adds a Segments button and a picture panel to the record editor configured by
 * waterBodyEditorSpec. The picture follows the code of the current tblWaterBodies row and is
 * redrawn on a row change, a reset or an edit of the code column, but skipped while the code
 * equals m_shownCode. The Segments button posts any pending edit and then opens SegmentsDialog on
 * the same row. The dialog puts that row in edit mode unless it is Locked, keeps the segment count
 * and SegmentLength in step through the editors segment helpers, and posts or cancels when it
 * closes.
 */
#include "app/editors/WaterBodyEditor.h"

#include "app/widgets/DialogButtons.h"
#include "app/widgets/ErrorDisplay.h"
#include "core/database/DataSet.h"
#include "core/database/ModuleState.h"
#include "core/database/TdmKeldar.h"
#include "core/editors/Segments.h"
#include "core/txw/TxwFormat.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QVBoxLayout>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this free function; it
// registers the editors resources so that ":/keldar/pictures" resolves.
static void initEditorResources()
{
    Q_INIT_RESOURCE(editors);
}

namespace keldar::app {

using db::DataSet;

namespace {

// Shared by the spec's fields and by SegmentsDialog, which reads TotalLength and writes
// SegmentLength.
const QString totalLength = QStringLiteral("TotalLength");
const QString segmentLengthColumn = QStringLiteral("SegmentLength");

QString twoDecimals(double value)
{
    return QString::fromStdString(txw::formatF(value, 2));
}

/// A picture file drawn to fit `size` (SVG drawings scale; other images are scaled).
QPixmap loadPicture(const QString &path, const QSize &size)
{
    // The extension test ignores case, so "Pond.SVG" is also drawn through QSvgRenderer.
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) {
            return {};
        }
        // The drawing's own size is scaled into `size` keeping its shape, e.g. a 640 x 480 default
        // into 320 x 200 gives 266 x 200.
        QSize target = renderer.defaultSize();
        target.scale(size, Qt::KeepAspectRatio);
        QPixmap pixmap(target);
        // The white fill gives transparent parts of the drawing a white background instead of
        // leaving the pixmap's content undefined.
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        return pixmap;
    }
    // A file Qt cannot read gives a null pixmap, which is returned unscaled so the caller shows
    // the missing-picture text.
    QPixmap pixmap(path);
    return pixmap.isNull() ? pixmap
                           : pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString missingPictureText(const QString &path)
{
    // The path goes on its own line after the message.
    return QStringLiteral("No picture available : ") + QStringLiteral("\r\n") + path;
}

} // namespace

EditorSpec waterBodyEditorSpec()
{
    EditorSpec spec;
    spec.objectName = QStringLiteral("TfrmWaterBody");
    spec.caption = QStringLiteral("Keldar - Water bodies");
    spec.dataSet = QStringLiteral("tblWaterBodies");
    spec.codeColumn = QStringLiteral("WaterBodyCode");
    spec.nameColumn = QStringLiteral("Waterbody");
    spec.gridName = QStringLiteral("grdWaterbodies");
    spec.gridColumns = {{spec.codeColumn, QStringLiteral("Code")},
                        {spec.nameColumn, QStringLiteral("Name")}};
    spec.navigatorName = QStringLiteral("navWaterbodies");
    spec.navButtons = {NavButton::First,  NavButton::Last, NavButton::Insert,
                       NavButton::Delete, NavButton::Post, NavButton::Cancel};
    spec.codeProposal = QStringLiteral("WB0");
    spec.nameProposal = QStringLiteral("name");
    spec.emptyMessage = QStringLiteral("Water body Code or Name cannot be zero length");
    spec.duplicateMessage =
        QStringLiteral("Water body code already exists in Database\n\rPlease alter");
    spec.copyNamePrefix = QStringLiteral("c_");
    spec.fields = {
        boundField(QStringLiteral("dbeWaterBodyCode"), QStringLiteral("Code :"), spec.codeColumn),
        boundField(QStringLiteral("dbeName"), QStringLiteral("Name :"), spec.nameColumn),
        boundField(QStringLiteral("dedLengthWaterBody"), QStringLiteral("Length water body (m) :"),
                   totalLength),
        boundField(QStringLiteral("dedDepthDefPerimeter"),
                   QStringLiteral("Depth def. perimeter (m) :"), QStringLiteral("HeightExchPerim")),
        boundField(QStringLiteral("dedBottomWidth"), QStringLiteral("Bottom width (m) :"),
                   QStringLiteral("BottomWidth")),
        boundField(QStringLiteral("dedSideSlope"), QStringLiteral("Side slope (hor/ver) :"),
                   QStringLiteral("SideSlope")),
        // The depth the model keeps the water at (written as wdh): without it a water body made
        // here cannot be calculated.
        boundField(QStringLiteral("dedWaterDepth"), QStringLiteral("Water depth (m) :"),
                   QStringLiteral("ConstWaterHeight")),
        boundField(QStringLiteral("dedDryWeight"), QStringLiteral("Dry weight (g/m²) :"),
                   QStringLiteral("DryWeightMacrophytes")),
        boundField(QStringLiteral("dedConcSuspSolids"),
                   QStringLiteral("Conc. suspended solids (mg/L) :"),
                   QStringLiteral("ConcSuspSolid")),
        boundField(QStringLiteral("dedMassRatioOrganicMatter"),
                   QStringLiteral("Mass ratio organic matter :"),
                   QStringLiteral("RatioOrganicMatSuspSolid")),
    };
    return spec;
}

WaterBodyPicture pictureFor(const QString &waterBodyCode)
{
    // Upper-casing first makes "focus_pond" and "FOCUS_POND" pick the same picture.
    const QString code = waterBodyCode.toUpper();
    // For "pond" this yields file "Focus pond scenario.svg", magnify true and bigFile "Focus pond
    // PPT.svg".
    const auto focus = [](const char *kind) {
        const QString name = QStringLiteral("Focus ") + QLatin1String(kind);
        return WaterBodyPicture{name + QStringLiteral(" scenario.svg"), true,
                                name + QStringLiteral(" PPT.svg")};
    };
    if (code == QLatin1String("FOCUS_POND")) {
        return focus("pond");
    }
    if (code == QLatin1String("FOCUS_DITCH")) {
        return focus("ditch");
    }
    if (code == QLatin1String("FOCUS_STREAM")) {
        return focus("stream");
    }
    // Any other code, including an empty one, gets the ditch picture with magnify false and no big
    // file.
    return {QStringLiteral("Picture of ditch.svg"), false, QString()};
}

QString picturesFolder()
{
    // The resources are registered again on each call; the result is a Qt resource path, not a
    // folder on disk.
    initEditorResources();
    return QStringLiteral(":/keldar/pictures");
}

SegmentsDialog::SegmentsDialog(db::TdmKeldar &dm, Prompter &prompter, DataSet &waterBodies,
                               QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter), m_waterBodies(waterBodies)
{
    setObjectName(QStringLiteral("TfrmSegments"));
    setWindowTitle(QStringLiteral("Segments of : ") +
                   m_waterBodies.text(QStringLiteral("Waterbody")));
    // The total length is read once, so the count and length are derived from the value stored
    // when the dialog opened.
    m_totalLength = m_waterBodies.number(totalLength);
    const double length = m_waterBodies.number(segmentLengthColumn);

    m_segments = new QSpinBox(this);
    m_segments->setObjectName(QStringLiteral("speSegments"));
    // The lower bound of 1 means the spin box itself never offers zero segments.
    m_segments->setRange(1, editors::maxSegments);
    m_length = new QLineEdit(this);
    m_length->setObjectName(QStringLiteral("edtSegmentLength"));
    {
        // Opening shows the stored values and changes nothing.
        const QSignalBlocker blocker(m_segments);
        // segmentsOnOpen derives the count from the stored total and segment lengths, while the
        // edit shows the stored length itself rather than one recomputed from that count.
        m_segments->setValue(editors::segmentsOnOpen(m_totalLength, length));
        m_length->setText(twoDecimals(length));
    }
    const bool locked = m_waterBodies.boolean(QStringLiteral("Locked"));
    // A locked row is never put in edit mode, so segmentsChanged returns at once and done()
    // neither posts nor cancels.
    if (locked) {
        m_segments->setEnabled(false);
        m_length->setEnabled(false);
    } else {
        // Edit mode is required because segmentsChanged writes only while the row is being edited.
        runGuarded(m_prompter, [this] { m_waterBodies.edit(); });
    }
    // Connected after the initial values are set, so filling the controls writes nothing.
    connect(m_segments, &QSpinBox::valueChanged, this, &SegmentsDialog::segmentsChanged);
    connect(m_length, &QLineEdit::editingFinished, this, &SegmentsDialog::lengthEdited);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("No. of Segments:"), m_segments);
    form->addRow(QStringLiteral("Segment length (m) :"), m_length);
    QDialogButtonBox *buttons = okCancelButtons(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void SegmentsDialog::segmentsChanged(int segments)
{
    // Nothing is written when the row is not in edit mode, which is the case for a locked water
    // body or when edit() did not take effect.
    if (segments == 0 || !m_waterBodies.isEditing()) {
        return;
    }
    const double length = editors::segmentLength(m_totalLength, segments);
    runGuarded(m_prompter, [&] { m_waterBodies.setValue(segmentLengthColumn, length); });
    // The edit shows the value read back from the column, so its text matches what the row holds
    // after setValue.
    m_length->setText(twoDecimals(m_waterBodies.number(segmentLengthColumn)));
}

void SegmentsDialog::lengthEdited()
{
    bool ok = false;
    const double typed = m_length->text().trimmed().toDouble(&ok);
    if (!ok) {
        // Unparseable text is replaced by the stored length, and nothing is written.
        m_length->setText(twoDecimals(m_waterBodies.number(segmentLengthColumn)));
        return;
    }
    const int segments = editors::segmentsForLength(m_totalLength, typed);
    // A count of 0 from segmentsForLength leaves both the column and the typed text unchanged.
    if (segments == 0) {
        return;
    }
    // setValue on an unchanged count emits no valueChanged, so segmentsChanged is called directly;
    // this replaces the typed length with the exact length for that count.
    if (segments == m_segments->value()) {
        segmentsChanged(segments);
    } else {
        m_segments->setValue(segments);
    }
}

void SegmentsDialog::done(int result)
{
    // When OK fires while the length edit still has focus (e.g. by Enter), the typed length is
    // applied first so it is not lost.
    if (m_length->hasFocus() && result == Accepted) {
        lengthEdited();
    }
    runGuarded(m_prompter, [&] {
        if (!m_waterBodies.isEditing()) {
            return;
        }
        if (result == Accepted) {
            // The post runs while a db::GuardSuspension on the data module's state is held for
            // this scope.
            db::GuardSuspension suspension(m_dm.state());
            m_waterBodies.post();
        } else {
            // Cancel drops every pending change of the row. editSegments posts before opening, so
            // these are the dialog's own changes.
            m_waterBodies.cancel();
        }
    });
    // The dialog closes whatever the outcome of the post or cancel above.
    QDialog::done(result);
}

WaterBodyEditor::WaterBodyEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
    : RecordEditor(dm, prompter, waterBodyEditorSpec(), parent), m_folder(picturesFolder())
{
    auto *segments = new QPushButton(QStringLiteral("Segments"), this);
    segments->setObjectName(QStringLiteral("btnSegments"));
    connect(segments, &QPushButton::clicked, this, &WaterBodyEditor::editSegments);
    // The stretch pushes the Segments button to the right end of the framework's button row.
    buttonRow().addStretch(1);
    buttonRow().addWidget(segments);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlPlaatje"));
    panel->setFrameShape(QFrame::StyledPanel);
    m_picture = new QLabel(QStringLiteral("(No picture present)"), panel);
    m_picture->setObjectName(QStringLiteral("imgWaterBody"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(320, 200);
    m_picture->setWordWrap(true);
    m_magnify = new QPushButton(QStringLiteral("Magnify"), panel);
    m_magnify->setObjectName(QStringLiteral("BtnMagnify"));
    connect(m_magnify, &QPushButton::clicked, this, &WaterBodyEditor::magnify);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(m_picture, 1);
    panelLayout->addWidget(m_magnify, 0, Qt::AlignRight);
    sideArea().addWidget(panel, 1);

    connect(&dataSet(), &DataSet::currentChanged, this, &WaterBodyEditor::showPicture);
    connect(&dataSet(), &DataSet::reset, this, &WaterBodyEditor::showPicture);
    // The code column is compared without case, so typing a new code refreshes the picture while
    // the row is still being edited.
    connect(&dataSet(), &DataSet::fieldChanged, this, [this](const QString &column) {
        if (column.compare(spec().codeColumn, Qt::CaseInsensitive) == 0) {
            showPicture();
        }
    });
    showPicture();
    resize(820, 480);
}

void WaterBodyEditor::setPicturesFolder(const QString &folder)
{
    m_folder = folder;
    // Clearing the remembered code makes showPicture redraw even when the current code has not
    // changed.
    m_shownCode.clear();
    showPicture();
}

void WaterBodyEditor::showPicture()
{
    // With no current row the code is empty and the previous picture stays on screen.
    const QString code =
        dataSet().currentIndex() >= 0 ? dataSet().text(spec().codeColumn) : QString();
    if (code.isEmpty() || code == m_shownCode) {
        return;
    }
    m_shownCode = code;
    const WaterBodyPicture picture = pictureFor(code);
    const QString path = m_folder + QLatin1Char('/') + picture.file;
    // A missing file and an unreadable one both end as a null pixmap and get the same text.
    const QPixmap pixmap = QFileInfo::exists(path) ? loadPicture(path, QSize(320, 200)) : QPixmap();
    if (pixmap.isNull()) {
        m_picture->setPixmap(QPixmap());
        m_picture->setText(missingPictureText(path));
        m_magnify->setEnabled(false);
        return;
    }
    m_picture->setPixmap(pixmap);
    // Magnify is enabled only for the three FOCUS codes, whose pictures have a big version.
    m_magnify->setEnabled(picture.magnify);
}

void WaterBodyEditor::magnify()
{
    // The picture is chosen again from the current row's code, not from m_shownCode.
    const WaterBodyPicture picture = pictureFor(dataSet().text(spec().codeColumn));
    if (!picture.magnify) {
        return;
    }
    const QString path = m_folder + QLatin1Char('/') + picture.bigFile;
    // The big picture is fitted into 960 x 600, three times the panel's 320 x 200.
    const QPixmap pixmap = QFileInfo::exists(path) ? loadPicture(path, QSize(960, 600)) : QPixmap();
    if (pixmap.isNull()) {
        prompter().tell(MessageKind::Error, missingPictureText(path));
        return;
    }
    // The dialog lives on the stack and exec() blocks until it is closed, so the label and layout
    // it owns go with it.
    QDialog big(this);
    big.setObjectName(QStringLiteral("TfrmBigPicture"));
    big.setWindowTitle(QStringLiteral("Keldar"));
    auto *image = new QLabel(&big);
    image->setObjectName(QStringLiteral("imgBigPicture"));
    image->setPixmap(pixmap);
    auto *layout = new QVBoxLayout(&big);
    layout->addWidget(image);
    big.exec();
}

void WaterBodyEditor::editSegments()
{
    runGuarded(prompter(), [this] {
        // Posting first means the dialog reads the saved TotalLength, and its own edit() starts
        // from a stored row.
        dm().PostIfEditing(dataSet());
        if (dataSet().currentIndex() < 0) {
            return;
        }
        // Only an exact zero is refused; a negative total length still opens the dialog.
        if (dataSet().number(totalLength) == 0) {
            prompter().tell(MessageKind::Error,
                            QStringLiteral("Length water body should be larger then 0"));
            return;
        }
        SegmentsDialog dialog(dm(), prompter(), dataSet(), this);
        dialog.exec();
    });
}

void showWaterBodyEditor(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
{
    // The editor is modal and is destroyed when exec() returns.
    WaterBodyEditor editor(dm, prompter, parent);
    editor.exec();
}

} // namespace keldar::app
