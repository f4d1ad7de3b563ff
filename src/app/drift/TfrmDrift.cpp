/*
 * Dialog that shows the FOCUS drift calculation held by a FocusDriftModel and lets the user change
 * its inputs. buildWindow creates the controls once and registers every line edit by object name
 * in m_edits. showModel then copies the model's field texts, combo indexes, visibility flags and
 * messages into those controls. Each user change goes through change, which applies it to the
 * model under runGuarded, refreshes the window and pops up only new conversion messages. The model
 * is activated on the first show only. Printing and saving render the window itself with the
 * buttons hidden.
 */
#include "app/drift/TfrmDrift.h"

#include "app/widgets/ErrorDisplay.h"
#include "core/drift/TdmFocusDriftData.h"
#include "core/shell/Prompter.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace keldar::app {

namespace {

QLabel *namedLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QGroupBox *namedGroup(const QString &name, const QString &caption, QWidget *parent)
{
    auto *group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    return group;
}

// Only messages ending in this phrase are popped up as errors by change; every message, this kind
// included, is still listed in the notes label.
bool isConversionMessage(const QString &message)
{
    return message.endsWith(QLatin1String("is not a valid floating point value"));
}

/// Where the labels and edits of the distance row stand; the "--> Water" label moves to the
/// place of the top-of-bank label when a mitigation distance is chosen.
constexpr int cropLabelX = 10;
constexpr int distanceCropX = 130;
constexpr int topOfBankX = 226;
// The bank distance edit takes whatever room is left between the top-of-bank label and this x
// position, less 4 pixels.
constexpr int waterX = 385;
constexpr int minDistanceWidth = 40;
// Row height of the distances panel; its edits are drawn 2 pixels and its labels 6 pixels shorter
// than the row.
constexpr int rowHeight = 26;

} // namespace

// buildWindow must come before showModel, because showModel writes into the controls and
// dereferences the edtDistance edit without a null check.
TfrmDrift::TfrmDrift(drift::FocusDriftData &driftData, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter),
      m_model(std::make_unique<drift::FocusDriftModel>(driftData))
{
    setObjectName(QStringLiteral("TfrmDrift"));
    setWindowTitle(QStringLiteral("Calculation of drift loading into surface water"));
    buildWindow();
    showModel();
}

TfrmDrift::~TfrmDrift() = default;

// Only edtRate is editable. Read-only edits take focus only by click, so Tab skips them. Each edit
// is stored under its name so that showModel can fill it from the model's (control, text) pairs; a
// repeated name would replace the earlier entry.
QLineEdit *TfrmDrift::addField(const QString &name, int width)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(name != QLatin1String("edtRate"));
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(width);
    if (edit->isReadOnly()) {
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    m_edits[name] = edit;
    return edit;
}

// Gives null for a name that was never added, which lets showModel skip model fields that have no
// edit in this window.
QLineEdit *TfrmDrift::edit(const QString &controlName) const
{
    const auto found = m_edits.find(controlName);
    return found == m_edits.end() ? nullptr : found->second;
}

void TfrmDrift::buildWindow()
{
    // Puts the label in the given column and its field in the next one, so the grids pair their
    // columns as 0/1, 2/3 and 4/5.
    const auto row = [](QGridLayout &grid, int line, int column, QWidget *label, QWidget *field) {
        grid.addWidget(label, line, column);
        grid.addWidget(field, line, column + 1);
    };
    const auto text = [this](const char *caption) {
        return new QLabel(QString::fromUtf8(caption), this);
    };

    // Input.
    QGroupBox *input = namedGroup(QStringLiteral("grbInput"), QStringLiteral(" Input "), this);
    auto *inputGrid = new QGridLayout(input);
    QLineEdit *rate = addField(QStringLiteral("edtRate"), 110);
    m_number = new QComboBox(this);
    m_number->setObjectName(QStringLiteral("cmbNumber"));
    m_number->addItems(drift::FocusDriftModel::numberItems());
    m_crop = new QComboBox(this);
    m_crop->setObjectName(QStringLiteral("cmbCrop"));
    m_crop->addItems(m_model->cropNames());
    m_water = new QComboBox(this);
    m_water->setObjectName(QStringLiteral("cmbWater"));
    m_water->addItems(m_model->waterBodyCodes());
    m_mitigation = new QComboBox(this);
    m_mitigation->setObjectName(QStringLiteral("cmbMitigation"));
    m_mitigation->addItems(m_model->mitigationItems());
    row(*inputGrid, 0, 0, text("Application rate (g ai/ha) :"), rate);
    row(*inputGrid, 1, 0, text("Number of applications :"), m_number);
    row(*inputGrid, 0, 2, text("Crop :"), m_crop);
    row(*inputGrid, 1, 2, text("Water body :"), m_water);
    row(*inputGrid, 2, 2, text("Distance crop - water (m) :"), m_mitigation);
    inputGrid->setColumnStretch(3, 1);

    // Dimensions of water body and field.
    QGroupBox *dimensions = namedGroup(
        QStringLiteral("grbDimensions"),
        QStringLiteral(" Info: Dimensions of receiving water body and field site (m) "), this);
    auto *dimensionGrid = new QGridLayout(dimensions);
    row(*dimensionGrid, 0, 0, text("Width :"), addField(QStringLiteral("edtWidth"), 90));
    row(*dimensionGrid, 0, 2, text("Depth :"), addField(QStringLiteral("edtDepth"), 90));
    row(*dimensionGrid, 0, 4, text("Length :"), addField(QStringLiteral("edtLength"), 90));
    // The panel places its labels and edits by absolute position, not by a layout, so that they
    // read as arrows from crop to bank to water.
    auto *distances = new QWidget(dimensions);
    distances->setObjectName(QStringLiteral("pnlDistances"));
    distances->setMinimumSize(470, rowHeight);
    auto *cropLabel = namedLabel(QStringLiteral("lblCrop"), QStringLiteral("Crop <--"), distances);
    cropLabel->move(cropLabelX, 4);
    QLineEdit *distanceCrop = addField(QStringLiteral("edtDistanceCrop"), 90);
    // The edit is reparented into the panel but stays registered in m_edits, so showModel still
    // fills it.
    distanceCrop->setParent(distances);
    distanceCrop->setGeometry(distanceCropX, 0, 90, rowHeight - 2);
    m_topOfBank = namedLabel(QStringLiteral("lblTopOfBank"), QStringLiteral("--> Top of bank <--"),
                             distances);
    // The label and the bank distance share the room up to the water label; a large font
    // makes the label's text smaller rather than cutting it off.
    QFont bankFont = m_topOfBank->font();
    // Example: the room is 385 - 226 - 40 - 8 = 111 pixels. A label text 130 pixels wide loses 0.5
    // point per pass until it fits or the font reaches 6 points.
    while (QFontMetrics(bankFont).horizontalAdvance(m_topOfBank->text()) >
               waterX - topOfBankX - minDistanceWidth - 8 &&
           bankFont.pointSizeF() > 6) {
        bankFont.setPointSizeF(bankFont.pointSizeF() - 0.5);
    }
    m_topOfBank->setFont(bankFont);
    const int bankLabelWidth = QFontMetrics(bankFont).horizontalAdvance(m_topOfBank->text()) + 2;
    m_topOfBank->setGeometry(topOfBankX, 4, bankLabelWidth, rowHeight - 6);
    // Example: a label width of 110 gives distanceX = 226 + 110 + 2 = 338 and an edit width of 385
    // - 4 - 338 = 43 pixels.
    const int distanceX = topOfBankX + bankLabelWidth + 2;
    QLineEdit *distance = addField(QStringLiteral("edtDistance"), waterX - 4 - distanceX);
    distance->setParent(distances);
    distance->setGeometry(distanceX, 0, waterX - 4 - distanceX, rowHeight - 2);
    m_waterLabel = namedLabel(QStringLiteral("lblWater"), QStringLiteral("--> Water"), distances);
    m_waterLabel->move(waterX, 4);
    // The panel spans all six columns of row 1, under the width, depth and length pairs.
    dimensionGrid->addWidget(distances, 1, 0, 1, 6);
    dimensionGrid->setColumnStretch(5, 1);

    // Regression.
    QGroupBox *regression = namedGroup(
        QStringLiteral("grbRegression"),
        QStringLiteral(" Info: Drift regression terms to provide overall 90th percentile drift "
                       "data "),
        this);
    auto *regressionGrid = new QGridLayout(regression);
    row(*regressionGrid, 0, 0, text("A :"), addField(QStringLiteral("edtRegA"), 110));
    row(*regressionGrid, 0, 2, text("B :"), addField(QStringLiteral("edtRegB"), 110));
    row(*regressionGrid, 1, 0, text("C :"), addField(QStringLiteral("edtRegC"), 110));
    row(*regressionGrid, 1, 2, text("D :"), addField(QStringLiteral("edtRegD"), 110));
    row(*regressionGrid, 2, 0, text("Distance for change in regression (m) :"),
        addField(QStringLiteral("edtChange"), 110));
    row(*regressionGrid, 3, 0, text("Drift percentile :"), addField(QStringLiteral("edtDrift"), 110));
    row(*regressionGrid, 3, 2, text("Number of applications :"),
        addField(QStringLiteral("edtApplications"), 110));
    regressionGrid->setColumnStretch(4, 1);

    // Deposition.
    QGroupBox *deposition = namedGroup(
        QStringLiteral("grbDeposition"),
        QStringLiteral(" Output:  Drift deposition in water body per drift event "), this);
    auto *depositionGrid = new QGridLayout(deposition);
    row(*depositionGrid, 0, 0, text("Distance crop - near edge of water (m) :"),
        addField(QStringLiteral("edtDistanceCropDrift1"), 110));
    row(*depositionGrid, 1, 0, text("Distance crop - far edge of water (m) :"),
        addField(QStringLiteral("edtDistanceCropDrift2"), 110));
    row(*depositionGrid, 0, 2, text("Drift at near edge (% of application rate) :"),
        addField(QStringLiteral("edtDrift1"), 110));
    row(*depositionGrid, 1, 2, text("Drift at far edge (% of application rate) :"),
        addField(QStringLiteral("edtDrift2"), 110));
    row(*depositionGrid, 2, 2, text("Areic mean drift (% of application rate) :"),
        addField(QStringLiteral("edtDrift3"), 110));
    depositionGrid->setColumnStretch(4, 1);

    // Loading.
    QGroupBox *loading = namedGroup(QStringLiteral("grbLoading"),
                                    QStringLiteral(" Output:  Drift loading onto water body "),
                                    this);
    auto *loadingGrid = new QGridLayout(loading);
    row(*loadingGrid, 0, 0, text("Mass loading per drift event (mg/m² water surface) :"),
        addField(QStringLiteral("edtMassLoading"), 110));
    row(*loadingGrid, 1, 0, text("Nominal concentration in water (µg/L) :"),
        addField(QStringLiteral("edtConcentration"), 110));
    loadingGrid->setColumnStretch(2, 1);

    m_notes = namedLabel(QStringLiteral("lblMessages"), QString(), this);
    m_notes->setWordWrap(true);
    auto *sources = namedLabel(
        QStringLiteral("lblDataSources"),
        QStringLiteral("Data sources:\n"
                       "Spray drift data are from BBA, (2000) and AgDRIFT 1.11, (1999).\n"
                       "The 90th percentile drift values were calculated by the authors of these "
                       "data sets;\n"
                       "the regressions over them were fitted by the authors of the FOCUS surface "
                       "water scenarios."),
        this);

    m_print = new QPushButton(QStringLiteral("&Print"), this);
    m_print->setObjectName(QStringLiteral("btnPrint"));
    m_save = new QPushButton(QStringLiteral("Save Screen"), this);
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    // With no auto-default button, pressing Enter in the rate edit ends the edit instead of also
    // pressing Print.
    m_print->setAutoDefault(false);
    m_save->setAutoDefault(false);
    m_close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(input);
    layout->addWidget(dimensions);
    layout->addWidget(regression);
    layout->addWidget(deposition);
    layout->addWidget(loading);
    layout->addWidget(m_notes);
    layout->addWidget(sources);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Combo changes reach the model only through change. showModel blocks these signals while it
    // sets the indexes, so a refresh does not feed back into the model.
    connect(m_crop, &QComboBox::currentIndexChanged, this,
            [this](int index) { change([&] { m_model->setCropIndex(index); }); });
    connect(m_number, &QComboBox::currentIndexChanged, this,
            [this](int index) { change([&] { m_model->setNumberIndex(index); }); });
    connect(m_water, &QComboBox::currentIndexChanged, this,
            [this](int index) { change([&] { m_model->setWaterBodyIndex(index); }); });
    connect(m_mitigation, &QComboBox::currentIndexChanged, this,
            [this](int index) { change([&] { m_model->setMitigationIndex(index); }); });
    // The rate is applied only when its text differs from the model's. editingFinished also fires
    // when focus leaves an unchanged field, and without this check that would rerun the change and
    // its checks.
    connect(rate, &QLineEdit::editingFinished, this, [this, rate] {
        if (rate->text() != m_model->rate()) {
            change([&] { m_model->setRate(rate->text()); });
        }
    });
    connect(m_print, &QPushButton::clicked, this, &TfrmDrift::btnPrintClick);
    connect(m_save, &QPushButton::clicked, this, &TfrmDrift::btnSaveClick);
    // Close rejects the dialog, which ends the exec in showFocusDriftWindow.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // Only the editable edit, the combos and the buttons are chained; the read-only edits stay
    // outside the Tab order.
    setTabOrder(rate, m_number);
    setTabOrder(m_number, m_crop);
    setTabOrder(m_crop, m_water);
    setTabOrder(m_water, m_mitigation);
    setTabOrder(m_mitigation, m_print);
    setTabOrder(m_print, m_save);
    setTabOrder(m_save, m_close);
}

// The messages taken before the change keep a conversion message that is already shown from
// popping up again. For example, a rate error that is still present does not reappear when only
// the crop changes.
template <typename Change> void TfrmDrift::change(Change &&apply)
{
    const QStringList before = m_model->messages();
    // runGuarded returns even when the change fails, so showModel always brings the window in line
    // with whatever state the model is in.
    runGuarded(m_prompter, std::forward<Change>(apply));
    showModel();
    for (const QString &message : m_model->messages()) {
        if (isConversionMessage(message) && !before.contains(message)) {
            m_prompter.tell(MessageKind::Error, message);
        }
    }
}

void TfrmDrift::showModel()
{
    // Only texts that differ are set, so unchanged edits keep their cursor and selection.
    for (const auto &[control, text] : m_model->fields()) {
        if (QLineEdit *field = edit(control)) {
            if (field->text() != text) {
                field->setText(text);
            }
        }
    }
    const auto select = [](QComboBox *combo, int index) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index);
    };
    select(m_crop, m_model->cropIndex());
    select(m_number, m_model->numberIndex());
    select(m_water, m_model->waterBodyIndex());
    select(m_mitigation, m_model->mitigationIndex());
    m_number->setEnabled(m_model->isNumberEnabled());
    // The bank distance edit and the top-of-bank label appear together. The water label takes the
    // x position the model gives and keeps its y.
    const bool bank = m_model->isBankDistanceVisible();
    edit(QStringLiteral("edtDistance"))->setVisible(bank);
    m_topOfBank->setVisible(bank);
    m_waterLabel->move(m_model->waterLabelX(), m_waterLabel->y());
    m_notes->setText(m_model->messages().join(QLatin1Char('\n')));
}

// Activation runs once, at the first show; a later re-show only repaints. Focus then goes to the
// rate edit, the only field the user can type in.
void TfrmDrift::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_activated) {
        return;
    }
    m_activated = true;
    change([this] { m_model->activate(); });
    edit(QStringLiteral("edtRate"))->setFocus();
}

// Moving focus to Print first ends any edit in progress, so a typed rate is applied before the
// render. The scale fits the whole window on the page and keeps its proportions: a 600 x 800
// window on a 4800 x 6800 device gives min(8, 8.5) = 8. The painter is closed before the buttons
// are shown again.
void TfrmDrift::printTo(QPagedPaintDevice &device)
{
    m_print->setFocus();
    m_print->hide();
    m_save->hide();
    m_close->hide();
    device.setPageOrientation(QPageLayout::Portrait);
    {
        QPainter painter(&device);
        const double scale = std::min(double(device.width()) / width(),
                                      double(device.height()) / height());
        painter.scale(scale, scale);
        render(&painter, QPoint(), QRegion(), DrawWindowBackground | DrawChildren);
    }
    m_print->show();
    m_save->show();
    m_close->show();
}

// Only Print and Save are hidden, so Close stays in the picture. A suffix of bmp in any case, such
// as ".BMP", gives a bitmap; any other suffix gives PNG. A failed write is reported and returns
// false.
bool TfrmDrift::saveScreenTo(const QString &path)
{
    m_save->setFocus();
    m_print->hide();
    m_save->hide();
    const QPixmap picture = grab();
    m_print->show();
    m_save->show();
    const bool bitmap = QFileInfo(path).suffix().compare(QLatin1String("bmp"),
                                                         Qt::CaseInsensitive) == 0;
    if (!picture.save(path, bitmap ? "BMP" : "PNG")) {
        m_prompter.tell(MessageKind::Error,
                        QStringLiteral("The picture of the window could not be written to '%1'.")
                            .arg(path));
        return false;
    }
    return true;
}

// The page is printed only when the print dialog is accepted; cancelling does nothing.
void TfrmDrift::btnPrintClick()
{
    m_print->setFocus();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) {
        printTo(printer);
    }
}

void TfrmDrift::btnSaveClick()
{
    QFileDialog dialog(this, QStringLiteral("Save Screen"));
    dialog.setObjectName(QStringLiteral("dlgSaveScreen"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("PNG image (*.png)"), QStringLiteral("Bitmap (*.bmp)")});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // Switching the filter switches the default suffix, so a name typed without one gets .bmp or
    // .png to match the filter. A cancelled dialog or an empty selection saves nothing.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        dialog.setDefaultSuffix(filter.contains(QLatin1String("bmp")) ? QStringLiteral("bmp")
                                                                      : QStringLiteral("png"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    saveScreenTo(dialog.selectedFiles().constFirst());
}

// The data adapter over dm lives on this stack for the whole modal run. A construction that fails
// under runGuarded shows no window; otherwise exec blocks until the dialog closes.
void showFocusDriftWindow(db::TdmKeldar &dm, Prompter &prompter, QWidget *parent)
{
    drift::TdmFocusDriftData data(dm);
    std::unique_ptr<TfrmDrift> window;
    if (!runGuarded(prompter, [&] { window = std::make_unique<TfrmDrift>(data, prompter, parent); })) {
        return;
    }
    window->exec();
}

} // namespace keldar::app
