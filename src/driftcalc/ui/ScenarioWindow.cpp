/*
 * Dialog for one scenario family, NL or FOCUS, fixed at construction. It offers crop, technique
 * and water body choices and shows the computed drift and a labelled cross-section. openScenario
 * refills the lists and computes the first case. After that, each user choice runs through
 * fillTechniques and assemble, which write the shared situation through the model's Assemble
 * functions; display and showDistances then copy the results into the fields and drawing labels.
 * The tables and zone windows are filled just before they are shown; Save writes the situation
 * through the result store, and Bitmap saves a capture of the window.
 */
#include "driftcalc/ui/ScenarioWindow.h"

#include "driftcalc/model/Format.h"
#include "driftcalc/model/ResultFiles.h"
#include "driftcalc/ui/AppContext.h"
#include "driftcalc/ui/CrossSectionView.h"
#include "driftcalc/ui/TablesWindow.h"
#include "driftcalc/ui/ZoneDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace qvr::ui {

namespace {

// These background colours group the crop inputs, the water inputs and the results. Yellow marks a
// crop height shown without a FOCUS equivalent.
const QString cropColour = QStringLiteral("background-color: #C0FFC0;");
const QString waterColour = QStringLiteral("background-color: #80FFFF;");
const QString resultColour = QStringLiteral("background-color: #FFC0C0;");
const QString noEquivColour = QStringLiteral("background-color: #FFFF80;");

// Combo items are shown with one leading space.
QString blankLead(const std::string &text) { return QLatin1Char(' ') + qs(text); }

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const char *hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(hint));
    return b;
}

} // namespace

void saveWindowBitmap(AppContext &context, QWidget *window, Family family)
{
    // The window is captured before any box appears.
    const QImage image = window->grab().toImage();
    const std::filesystem::path folder = context.workFolder() / resultFolder(family);
    // The family's result folder under the working folder is created if needed. If that fails,
    // nothing is written.
    if (!EnsureFolder(folder)) {
        context.messenger.show(window, Message{Severity::Error,
                                               "Bitmap could not be saved\r\n(required folder does "
                                               "not exist and could not be created)",
                                               true});
        return;
    }
    const std::string name = bitmapFileName(family);
    // The file path is the working folder joined with bitmapFileName(family), exactly as returned.
    const QString path = QString::fromStdString((context.workFolder() / name).string());
    // An existing file is overwritten only after the user answers Yes. No is the default answer.
    if (QFile::exists(path) &&
        !context.messenger.confirm(
            window, QStringLiteral("Bitmap-file already exists:\r\nshould current file be overwritten?"),
            ConfirmButtons::YesNo))
        return;
    // A null capture and a failed BMP write both report the same error.
    if (image.isNull() || !image.save(path, "BMP")) {
        context.messenger.show(window, Message{Severity::Error, "Bitmap could not be saved", true});
        return;
    }
    context.messenger.show(
        window, Message{Severity::Information,
                        "Current window saved as bitmap in file: \"" + name + "\"", true});
}

ScenarioWindow::ScenarioWindow(Family family, AppContext &context, TablesWindow &tables,
                               ZoneDialog &zone, QWidget *parent)
    : QDialog(parent)
    , m_family(family)
    , m_context(context)
    , m_tables(tables)
    , m_zone(zone)
{
    // These object names are also the keys used by helpPagesOfWindows.
    setObjectName(isFocus() ? QStringLiteral("frmFocus") : QStringLiteral("frmNLdrift"));
    setWindowTitle(isFocus() ? QStringLiteral("ULMO Drift Calculator  -  FOCUS-like scenarios")
                             : QStringLiteral("ULMO Drift Calculator  -  refined NL scenarios"));
    setModal(true);
    // The widgets are built once here. openScenario refills them for each opening.
    buildUi();
}

void ScenarioWindow::buildUi()
{
    auto *cropGroup = new QGroupBox(QStringLiteral("crop and application"), this);
    auto *cropGrid = new QGridLayout(cropGroup);
    auto *cropLabel = new QLabel(QStringLiteral("crop type"), cropGroup);
    auto *applicLabel = new QLabel(isFocus() ? QStringLiteral("application technique")
                                             : QStringLiteral("application"),
                                   cropGroup);
    auto *waterLabel = new QLabel(QStringLiteral("water body"), cropGroup);
    m_crops = new QComboBox(cropGroup);
    m_crops->setObjectName(QStringLiteral("cmbCrops"));
    m_applic = new QComboBox(cropGroup);
    m_applic->setObjectName(QStringLiteral("cmbApplic"));
    m_water = new QComboBox(cropGroup);
    m_water->setObjectName(QStringLiteral("cmbWBody"));
    for (QWidget *w : {static_cast<QWidget *>(cropLabel), static_cast<QWidget *>(applicLabel),
                       static_cast<QWidget *>(m_crops), static_cast<QWidget *>(m_applic)})
        w->setStyleSheet(cropColour);
    waterLabel->setStyleSheet(waterColour);
    m_water->setStyleSheet(waterColour);
    m_crops->setMaxVisibleItems(28);
    cropGrid->addWidget(cropLabel, 0, 0);
    cropGrid->addWidget(m_crops, 0, 1);
    cropGrid->addWidget(applicLabel, 1, 0);
    cropGrid->addWidget(m_applic, 1, 1);
    int row = 2;
    if (isFocus()) {
        // Only the FOCUS window has this checkbox. m_reduced stays null for NL, and every use of
        // it is guarded by isFocus().
        m_reduced = new QCheckBox(QStringLiteral("include non-convent'l applications"), cropGroup);
        m_reduced->setObjectName(QStringLiteral("chkReduced"));
        m_reduced->setToolTip(
            QStringLiteral("add extended application techniques (not available for all crops)"));
        // row++ moves the water body row down by one, so FOCUS puts it on grid row 3 and NL on row
        // 2.
        cropGrid->addWidget(m_reduced, row++, 1);
        connect(m_reduced, &QCheckBox::clicked, this, [this] { reducedClicked(); });
    }
    cropGrid->addWidget(waterLabel, row, 0);
    cropGrid->addWidget(m_water, row, 1);

    auto *driftGroup = new QGroupBox(QStringLiteral("spray drift to water body"), this);
    auto *driftGrid = new QGridLayout(driftGroup);
    driftGrid->addWidget(new QLabel(QStringLiteral("width averaged drift [% applied dosage]"),
                                    driftGroup),
                         0, 0, 1, 3);
    auto *swCaption = new QLabel(QStringLiteral("surface water (B-C)"), driftGroup);
    m_swDrift = new QLineEdit(driftGroup);
    m_swDrift->setObjectName(QStringLiteral("edtSWdrift"));
    m_swDrift->setToolTip(QStringLiteral("calculated spray drift, surface water only"));
    m_swRange = new QLabel(QStringLiteral("-"), driftGroup);
    m_swRange->setObjectName(QStringLiteral("lblSWrange"));
    m_swRange->setToolTip(QStringLiteral("distance range from B to C"));
    m_btbCaption = new QLabel(QStringLiteral("bank-to-bank (A-D)"), driftGroup);
    m_btbDrift = new QLineEdit(driftGroup);
    m_btbDrift->setObjectName(QStringLiteral("edtBTBdrift"));
    m_btbDrift->setToolTip(QStringLiteral("calculated drift on water body, banks inclusive"));
    m_btbRange = new QLabel(QStringLiteral("-"), driftGroup);
    m_btbRange->setObjectName(QStringLiteral("lblBTBrange"));
    m_btbRange->setToolTip(QStringLiteral("distance range from A to D"));
    for (QLineEdit *e : {m_swDrift, m_btbDrift}) {
        e->setReadOnly(true);
        e->setStyleSheet(resultColour);
        e->setMaximumWidth(90);
    }
    driftGrid->addWidget(swCaption, 1, 0);
    driftGrid->addWidget(m_swDrift, 1, 1);
    driftGrid->addWidget(m_swRange, 1, 2);
    driftGrid->addWidget(m_btbCaption, 2, 0);
    driftGrid->addWidget(m_btbDrift, 2, 1);
    driftGrid->addWidget(m_btbRange, 2, 2);
    m_disFrom = new QLabel(driftGroup);
    m_disFrom->setObjectName(QStringLiteral("lblDisFrom"));
    driftGrid->addWidget(m_disFrom, 3, 0, 1, 3);
    // FOCUS shows only the surface-water drift, so the bank-to-bank row is hidden.
    if (isFocus()) {
        m_btbCaption->hide();
        m_btbDrift->hide();
        m_btbRange->hide();
    }

    auto *drawingGroup = new QGroupBox(QStringLiteral("essential distances [m]"), this);
    auto *drawingLayout = new QVBoxLayout(drawingGroup);
    m_view = new CrossSectionView(
        isFocus() ? CrossSectionView::Kind::Focus : CrossSectionView::Kind::Nl, drawingGroup);
    drawingLayout->addWidget(m_view);
    // FOCUS keeps only letters B and C, which mark the surface-water range.
    if (isFocus()) {
        m_view->label(QStringLiteral("lblLetterA"))->hide();
        m_view->label(QStringLiteral("lblLetterD"))->hide();
    }

    auto *buttons = new QHBoxLayout;
    auto *close = button(this, "btnClose", QStringLiteral("&Close"),
                         "close current window and return to main menu");
    auto *help = button(this, "btnHelp", QStringLiteral("&Help"), "help on using current window");
    m_save = button(this, "btnSave", QStringLiteral("&Save"), "save drift values to file");
    auto *tables = button(this, "btnTables", QStringLiteral("&Tables"), "show tables with settings");
    m_zoneButton = button(this, "btnCalcZone", QStringLiteral("crop free &zone"),
                          "calculate crop free zone");
    m_bitmap = button(this, "btnBitmap", QStringLiteral("&Bitmap"), "save window as bitmap");
    auto *calculate = button(this, "btnCalculate", QStringLiteral("C&alculate drift"), "");
    calculate->hide();
    for (QPushButton *b : {close, help, m_save, tables, m_zoneButton, m_bitmap})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(cropGroup);
    left->addWidget(driftGroup);
    left->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(drawingGroup);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);

    // activated fires only when the user picks an item. Code that sets an index itself must call
    // fillTechniques and assemble, as openScenario does.
    connect(m_crops, &QComboBox::activated, this, &ScenarioWindow::cropActivated);
    connect(m_applic, &QComboBox::activated, this, &ScenarioWindow::techniqueActivated);
    connect(m_water, &QComboBox::activated, this, &ScenarioWindow::waterActivated);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this,
            [this] { m_context.showHelp(this, isFocus() ? helpFocus : helpNl); });
    connect(m_save, &QPushButton::clicked, this, &ScenarioWindow::saveResults);
    connect(tables, &QPushButton::clicked, this, &ScenarioWindow::showTables);
    connect(m_zoneButton, &QPushButton::clicked, this, &ScenarioWindow::calculateZone);
    connect(m_bitmap, &QPushButton::clicked, this, &ScenarioWindow::saveBitmap);
}

QLabel *ScenarioWindow::drawingLabel(const char *name) const
{
    return m_view->label(QString::fromLatin1(name));
}

void ScenarioWindow::openScenario(const WorkingCropTable &working,
                                  std::vector<TWaterBodyRec> waterBodies)
{
    // Both values are kept for later steps: NL assembly, technique lists, water changes and the
    // tables window.
    m_working = working;
    m_waterBodies = std::move(waterBodies);
    TSituation &s = m_context.situation;

    m_crops->clear();
    if (isFocus()) {
        for (const TFocusCrop &c : focusCrops)
            m_crops->addItem(QLatin1Char(' ') + QString::fromLatin1(c.CropName.data(),
                                                                    static_cast<qsizetype>(c.CropName.size())));
    } else {
        for (const NlCropType &t : nlCropTypes)
            m_crops->addItem(QLatin1Char(' ') + QString::fromLatin1(t.name.data(),
                                                                    static_cast<qsizetype>(t.name.size())));
    }
    m_water->clear();
    for (const TWaterBodyRec &w : m_waterBodies)
        m_water->addItem(blankLead(w.WaterBodyType));
    // With one water body, or none, there is nothing to choose, so the combo is disabled.
    m_water->setEnabled(m_waterBodies.size() > 1);
    m_save->setEnabled(m_context.store.savingPossible());
    m_swRange->setText(QStringLiteral("-"));
    m_btbRange->setText(QStringLiteral("-"));

    m_water->setCurrentIndex(0);
    // The first water body is selected into the situation before any assembly, so the first drift
    // uses it. With an empty list, no water body is selected here.
    if (!m_waterBodies.empty())
        SelectWaterBody(s, m_waterBodies.front());
    m_crops->setCurrentIndex(0);

    if (isFocus()) {
        m_disFrom->setText(QStringLiteral("distance from edge of crop"));
        // A checkbox left ticked from an earlier opening is cleared. setChecked emits no clicked
        // signal, so reducedClicked is called directly to refill the techniques and assemble.
        if (m_reduced->isChecked()) {
            m_reduced->setChecked(false);
            reducedClicked();
        } else {
            // Otherwise the same two steps run directly, with cropChanged set to true.
            fillTechniques();
            assemble(true);
        }
        m_view->update();
    } else {
        // The NL crop mode is taken from the first crop type before assembling.
        s.CropMode = nlCropTypes[0].cropMode;
        fillTechniques();
        assemble(false);
    }
    m_crops->setFocus();
}

void ScenarioWindow::fillTechniques()
{
    // The technique list depends on the crop. This must run before assemble, which reads the
    // technique index set here.
    const int crop = m_crops->currentIndex();
    m_applic->clear();
    const std::vector<std::string> list =
        isFocus() ? focusTechniqueList(crop, m_reduced->isChecked())
                  : nlTechniqueList(m_working, crop);
    for (const std::string &t : list)
        m_applic->addItem(blankLead(t));
    m_applic->setCurrentIndex(0);
    // For FOCUS, the model decides whether the list is selectable. For NL, the list is enabled
    // only when it has more than one entry.
    if (isFocus())
        m_applic->setEnabled(focusTechniqueListEnabled(crop, m_reduced->isChecked()));
    else
        m_applic->setEnabled(list.size() > 1);
}

void ScenarioWindow::assemble(bool cropChanged)
{
    TSituation &s = m_context.situation;
    const int crop = m_crops->currentIndex();
    // An empty technique list leaves the index at -1, which is passed on as 0.
    const int technique = std::max(0, m_applic->currentIndex());
    if (isFocus()) {
        // AssembleFocus reports whether the crop has an equivalent. Without one, the drift figures
        // are withheld and the Save, crop free zone and Bitmap buttons are disabled below.
        const FocusAssembly result = AssembleFocus(s, crop, technique, cropChanged);
        m_hasEquivalent = result.hasEquivalent;
        // The drawing follows the crop mode that AssembleFocus left in the situation.
        m_view->setCropMode(s.CropMode);
        display(result.ranges);
        applyEnableRules();
        // Any message from the model is shown after the fields and buttons are updated.
        if (result.message)
            m_context.messenger.show(this, *result.message);
    } else {
        const RangeTexts ranges = AssembleNL(s, m_working, crop, technique);
        // NL always has an equivalent. NL never calls applyEnableRules, so its Save button keeps
        // the state set in openScenario, and its crop free zone and Bitmap buttons keep their
        // state from construction.
        m_hasEquivalent = true;
        layoutForCropMode();
        display(ranges);
    }
}

void ScenarioWindow::display(const RangeTexts &ranges)
{
    const TSituation &s = m_context.situation;
    // Figures are shown only when both conditions hold. Otherwise both drift fields show
    // noDriftText, and the range labels keep their previous text.
    if (m_hasEquivalent && ranges.computed) {
        m_swDrift->setText(qs(displayDrift(s.SurfaceWaterDrift)));
        m_btbDrift->setText(qs(displayDrift(s.BankToBankDrift)));
        m_swRange->setText(qs(ranges.surfaceWater));
        m_btbRange->setText(qs(ranges.bankToBank));
    } else {
        m_swDrift->setText(QString::fromLatin1(noDriftText.data(),
                                               static_cast<qsizetype>(noDriftText.size())));
        m_btbDrift->setText(m_swDrift->text());
    }
    // The distance labels are refreshed in every case.
    showDistances();
}

void ScenarioWindow::showDistances()
{
    const TSituation &s = m_context.situation;
    const TCropRec &c = s.Crop;
    const TWaterBodyRec &w = s.WaterBody;
    // Each label is resized after its text changes, since it sits at a fixed position with no
    // layout to size it.
    auto set = [this](const char *name, const QString &text, const char *hint) {
        QLabel *l = drawingLabel(name);
        l->setText(text);
        l->setToolTip(QString::fromLatin1(hint));
        l->adjustSize();
    };
    // formatLength turns each metre value into label text. Both bank labels, (c1) and (c2), show
    // the same BankWidth.
    auto length = [](double v) { return qs(formatLength(v)); };
    const QString xxx = QStringLiteral("xxx");
    // In NL mode fromLastCropRow, (b) shows the crop-free zone less 1.5 (a 3 m zone gives 1.5 m),
    // and (h) is hinted as tree height. Labels (w) and (w2) show fixed texts.
    const bool mode1 = s.CropMode == fromLastCropRow;
    // For FOCUS without an equivalent, (a), (g) and (e) show "xxx", and (h) shows the actual crop
    // height. With an equivalent, (h) shows the equivalent height.
    if (isFocus()) {
        set("lblA", m_hasEquivalent ? length(c.NozzleToEdge) : xxx, "last nozzle to crop edge");
        set("lblB", length(c.EdgeToBank), "crop edge to top of bank");
        set("lblG", m_hasEquivalent ? length(c.NozzleHeight) : xxx, "nozzle height above crop");
        set("lblH", m_hasEquivalent ? length(c.EquivHeight) : length(c.ActualHeight),
            m_hasEquivalent ? "crop height (equiv.)" : "actual crop height");
        // The yellow background marks a height without an equivalent. An empty style sheet removes
        // it again.
        drawingLabel("lblH")->setStyleSheet(m_hasEquivalent ? QString() : noEquivColour);
        set("lblE", m_hasEquivalent ? length(c.CropFreeZone) : xxx,
            "last row to top of bank (crop-free zone)");
        set("lblF", QStringLiteral("variable"), "depth to surface water (variable)");
        set("lblW", QStringLiteral("variable"), "depth of water body (variable)");
    } else {
        set("lblA", length(c.NozzleToEdge), "last nozzle to crop edge");
        set("lblB", length(mode1 ? c.CropFreeZone - 1.5 : c.EdgeToBank),
            mode1 ? "sprayer to top of bank" : "crop edge to top of bank");
        set("lblG", length(c.NozzleHeight), "nozzle height above crop");
        set("lblH", length(c.EquivHeight), mode1 ? "tree height" : "crop height");
        set("lblE", length(c.CropFreeZone), "last row to top of bank (crop-free zone)");
        set("lblF", length(w.SurfaceBelowGround), "depth to surface water");
        set("lblW", QStringLiteral("fixed (0.3m)"), "depth of water body (fixed in this case)");
        set("lblW2", QStringLiteral("fixed (0.4m)"), "width of ditch bottom (fixed in this case)");
    }
    set("lblC1", length(w.BankWidth), "bank width");
    set("lblC2", length(w.BankWidth), "bank width");
    set("lblD", length(w.SurfaceWidth), "surface water width");
}

void ScenarioWindow::layoutForCropMode()
{
    // Only NL uses this. In fromLastCropRow mode, the nozzle distance (a) and nozzle height (g)
    // are hidden, and the caption says distances start at the last crop row.
    const bool mode1 = m_context.situation.CropMode == fromLastCropRow;
    m_view->setCropMode(m_context.situation.CropMode);
    drawingLabel("lblA")->setVisible(!mode1);
    drawingLabel("lblG")->setVisible(!mode1);
    m_disFrom->setText(mode1 ? QStringLiteral("distance from last crop row")
                             : QStringLiteral("distance from last nozzle"));
}

void ScenarioWindow::applyEnableRules()
{
    // Save needs both an equivalent and a store that allows saving.
    m_save->setEnabled(m_hasEquivalent && m_context.store.savingPossible());
    m_zoneButton->setEnabled(m_hasEquivalent);
    m_bitmap->setEnabled(m_hasEquivalent);
}

void ScenarioWindow::cropActivated(int index)
{
    // fillTechniques reads the crop from the combo, so a new crop gets its own technique list,
    // starting at the first entry.
    m_crops->setCurrentIndex(index);
    fillTechniques();
    assemble(true);
}

void ScenarioWindow::techniqueActivated(int index)
{
    m_applic->setCurrentIndex(index);
    // Only the technique changed, so cropChanged is false.
    assemble(false);
}

void ScenarioWindow::waterActivated(int index)
{
    // Out-of-range indices, including -1, are ignored.
    if (index < 0 || index >= static_cast<int>(m_waterBodies.size()))
        return;
    m_water->setCurrentIndex(index);
    SelectWaterBody(m_context.situation, m_waterBodies[static_cast<std::size_t>(index)]);
    // FOCUS reassembles the whole case. NL only recomputes the width-averaged drift for the new
    // water body, using the situation as it stands.
    if (isFocus()) {
        assemble(false);
    } else {
        display(WidthAveragedDrift(m_context.situation));
    }
}

void ScenarioWindow::reducedClicked()
{
    // The checkbox exists only in the FOCUS window.
    if (!isFocus())
        return;
    fillTechniques();
    assemble(false);
}

void ScenarioWindow::saveResults()
{
    // Questions come through the callback, which returns true only for OK. The returned messages
    // are shown one after another.
    const SaveResult result =
        m_context.store.saveWithLock(m_family, m_context.situation, [this](const std::string &question) {
            return m_context.messenger.confirm(this, qs(question), ConfirmButtons::OkCancel);
        });
    m_context.messenger.show(this, result.messages);
}

void ScenarioWindow::saveBitmap() { saveWindowBitmap(m_context, this, m_family); }

void ScenarioWindow::showTables()
{
    // The tables window is refilled from the current lists before each showing. NL grids come from
    // the working table kept by openScenario.
    m_tables.fill(isFocus() ? focusCropGrid() : nlCropGrid(m_working),
                  waterGrid(m_waterBodies, m_family));
    m_tables.exec();
}

void ScenarioWindow::calculateZone()
{
    // prepare is called before every exec of the zone dialog, which both scenario windows share.
    m_zone.prepare();
    m_zone.exec();
}

} // namespace qvr::ui
