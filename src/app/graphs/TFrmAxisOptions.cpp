/*
 * Builds the chart options dialog: one group box of five line edits for the X axis and one for the
 * Y axis, filled by graphs::axisFields from the axis and the range the chart shows now, plus two
 * spin boxes for marker density and size. On OK, okClick reads the texts back into two AxisFields
 * and passes them to graphs::applyAxisOptions, which changes the chart and returns messages. The
 * dialog closes only when no message comes back. editChartOptions runs the dialog modally and then
 * copies out the spin box values.
 */
#include "app/graphs/TFrmAxisOptions.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace keldar::app {
namespace {

// Column order of the five edits in each row of m_fields. field() searches it to turn an
// OptionsField into an index, so it must match fieldLabels, fieldNames, the texts array in the
// constructor and the indices 0 to 4 read in okClick.
constexpr std::array<graphs::OptionsField, 5> fieldOrder = {
    graphs::OptionsField::Start, graphs::OptionsField::End, graphs::OptionsField::Text,
    graphs::OptionsField::Step, graphs::OptionsField::Minor};

const std::array<QString, 5> fieldLabels = {
    QStringLiteral("Starts at:"), QStringLiteral("Ends at:"), QStringLiteral("Text:"),
    QStringLiteral("Major ticks step:"), QStringLiteral("Number of minor ticks:")};

// Object name suffixes; with the axis letter they give names such as "edtXStart" or "edtYMinor".
const std::array<QString, 5> fieldNames = {QStringLiteral("Start"), QStringLiteral("End"),
                                           QStringLiteral("Text"), QStringLiteral("Step"),
                                           QStringLiteral("Minor")};

} // namespace

TFrmAxisOptions::TFrmAxisOptions(graphs::ChartModel &chart,
                                 std::array<std::pair<double, double>, 2> shown, int percentage,
                                 int markerSize, bool xNeedsNumbers, Prompter &prompter,
                                 QWidget *parent)
    : QDialog(parent), m_chart(chart), m_shown(shown), m_xNeedsNumbers(xNeedsNumbers),
      m_prompter(prompter)
{
    setObjectName(QStringLiteral("TFrmAxisOptions"));
    setWindowTitle(QStringLiteral("Chart options"));
    auto *layout = new QVBoxLayout(this);
    // a is 0 for X and 1 for Y, the same index used for shown and m_fields.
    for (int a = 0; a < 2; ++a) {
        const bool y = a == 1;
        auto *box = new QGroupBox(y ? QStringLiteral(" Options for Y-Axis: ")
                                    : QStringLiteral(" Options for X-Axis: "),
                                  this);
        auto *form = new QFormLayout(box);
        const graphs::Axis &axis = y ? graphs::optionsYAxis(chart) : graphs::optionsXAxis(chart);
        // shown[a] is the range the chart shows now on this axis: first is the minimum and second
        // the maximum, as okClick copies them into shownMinimum and shownMaximum.
        const graphs::AxisFields f =
            graphs::axisFields(axis, shown[std::size_t(a)].first, shown[std::size_t(a)].second);
        const std::array<QString, 5> texts = {f.start, f.end, f.text, f.step, f.minor};
        for (std::size_t i = 0; i < 5; ++i) {
            auto *edit = new QLineEdit(texts[i], box);
            edit->setObjectName(QStringLiteral("edt") +
                                (y ? QStringLiteral("Y") : QStringLiteral("X")) + fieldNames[i]);
            form->addRow(fieldLabels[i], edit);
            m_fields[std::size_t(a)][i] = edit;
        }
        layout->addWidget(box);
    }
    auto *markers = new QGroupBox(QStringLiteral(" Options for Markers "), this);
    auto *markerForm = new QFormLayout(markers);
    m_percentage = new QSpinBox(markers);
    m_percentage->setObjectName(QStringLiteral("spnPercentage"));
    // Takes 1 to 100 percent in steps of 5; QSpinBox::setValue clamps a passed value into the
    // range, so 150 shows as 100.
    m_percentage->setRange(1, 100);
    m_percentage->setSingleStep(5);
    m_percentage->setValue(percentage);
    m_markerSize = new QSpinBox(markers);
    m_markerSize->setObjectName(QStringLiteral("spnMarkerSize"));
    // Marker sizes stay between 4 and 20; a stored 2 shows as 4, and markerSize() then returns 4.
    m_markerSize->setRange(4, 20);
    m_markerSize->setValue(markerSize);
    markerForm->addRow(QStringLiteral("Percentage of marker points visible:"), m_percentage);
    markerForm->addRow(QStringLiteral("Size of marker:"), m_markerSize);
    layout->addWidget(markers);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    // OK does not accept the dialog directly; okClick decides whether it closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmAxisOptions::okClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

int TFrmAxisOptions::percentage() const
{
    return m_percentage->value();
}

int TFrmAxisOptions::markerSize() const
{
    return m_markerSize->value();
}

// Maps an axis and a field to its line edit through fieldOrder; for example, y true with Step
// gives m_fields[1][3]. Returns null only when `which` is not in fieldOrder.
QLineEdit *TFrmAxisOptions::field(bool y, graphs::OptionsField which) const
{
    for (std::size_t i = 0; i < fieldOrder.size(); ++i) {
        if (fieldOrder[i] == which) {
            return m_fields[y ? 1 : 0][i];
        }
    }
    return nullptr;
}

void TFrmAxisOptions::okClick()
{
    // Index 0 is X and 1 is Y. The shown ranges travel with the texts, so applyAxisOptions gets
    // them together.
    std::array<graphs::AxisFields, 2> f;
    for (std::size_t a = 0; a < 2; ++a) {
        const auto &e = m_fields[a];
        f[a].start = e[0]->text();
        f[a].end = e[1]->text();
        f[a].text = e[2]->text();
        f[a].step = e[3]->text();
        f[a].minor = e[4]->text();
        f[a].shownMinimum = m_shown[a].first;
        f[a].shownMaximum = m_shown[a].second;
    }
    // Each returned message names an axis and a field. The fields are passed so the call can write
    // into them; only start and end are copied back into the edits below.
    const auto messages = graphs::applyAxisOptions(m_chart, f[0], f[1], m_xNeedsNumbers);
    for (std::size_t a = 0; a < 2; ++a) { // defaults written back
        m_fields[a][0]->setText(f[a].start);
        m_fields[a][1]->setText(f[a].end);
    }
    // With no messages the dialog closes as accepted; otherwise it stays open for correction.
    if (messages.empty()) {
        accept();
        return;
    }
    for (const graphs::OptionsMessage &m : messages) {
        m_prompter.tell(MessageKind::Error, m.text);
    }
    // Only the field of the first message gets the focus, with its text selected so it can be
    // typed over.
    if (QLineEdit *first = field(messages.front().yAxis, messages.front().field)) {
        first->setFocus();
        first->selectAll();
    }
}

bool editChartOptions(graphs::ChartModel &chart, std::array<std::pair<double, double>, 2> shown,
                      int &percentage, int &markerSize, bool xNeedsNumbers, Prompter &prompter,
                      QWidget *parent)
{
    // The spin boxes are read after exec returns whatever the result, so percentage and markerSize
    // also take what was left in the boxes after Cancel.
    TFrmAxisOptions dialog(chart, shown, percentage, markerSize, xNeedsNumbers, prompter, parent);
    const bool ok = dialog.exec() == QDialog::Accepted;
    percentage = dialog.percentage();
    markerSize = dialog.markerSize();
    return ok;
}

} // namespace keldar::app
