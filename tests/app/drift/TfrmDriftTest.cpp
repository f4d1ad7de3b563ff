/*
 * Checks the drift window against the same model that the `keldar focus-drift` command drives,
 * plus its start state, layout rules and picture output. Before each test the fixture builds a
 * TdmFocusDriftData over the fixture's database; the window and a FocusDriftModel both read from
 * it. openWith makes a DriftCase's choices through the window's own combo boxes and rate field, as
 * a user would. commandOutput feeds the same case straight into a fresh model and collects its
 * output fields. The first test compares these field by field, with a hidden field counting as
 * empty on both sides.
 */
#include "DatabaseFixture.h"
#include "WidgetHelpers.h"
#include "app/drift/TfrmDrift.h"
#include "core/drift/FocusDriftModel.h"
#include "core/drift/TdmFocusDriftData.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPushButton>

using keldar::app::TfrmDrift;
using keldar::drift::FocusDriftModel;
using keldar::drift::TdmFocusDriftData;
using keldar::test::child;

namespace {

/// One set of choices of the window's input group.
struct DriftCase
{
    const char *crop; ///< crop code
    // Water body text, used both as the visible cmbWater entry and as the argument to
    // selectWaterBody.
    const char *water;
    // Counts of 8 and above all map to the "8 or more" entry and to number index 7.
    int applications;
    // Typed into edtRate as is; may be empty.
    const char *rate;
    // Visible cmbMitigation text, either "FOCUS values" or a distance such as "5".
    const char *mitigation;
};

// Gives each test a data module over the fixture's database, plus helpers that drive the window
// like a user.
class FocusDriftWindow : public keldar::test::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Must exist before any window or model, since both are built from it.
        data = std::make_unique<TdmFocusDriftData>(*dm);
    }
    void TearDown() override
    {
        // Released before the base teardown, the reverse of the order in SetUp.
        data.reset();
        DatabaseTest::TearDown();
    }

    /// The window opened as a user opens it, with the choices made through its controls.
    std::unique_ptr<TfrmDrift> openWith(const DriftCase &c)
    {
        // Shown first, because Qt reports isVisible as false for widgets of a window that was
        // never shown, and the comparisons depend on visibility.
        auto window = std::make_unique<TfrmDrift>(*data, prompter);
        window->show();
        QString cropName;
        // Finds the crop's display name from its code. If no code matches, cropName stays empty
        // and choose looks up an empty text.
        for (const auto &crop : data->cropList()) {
            if (crop.cropCode == QString::fromLatin1(c.crop)) {
                cropName = crop.name;
            }
        }
        choose(*window, "cmbCrop", cropName);
        // For example, 3 selects "3" and 9 selects "8 or more".
        choose(*window, "cmbNumber",
               c.applications >= 8 ? QStringLiteral("8 or more") : QString::number(c.applications));
        choose(*window, "cmbWater", QString::fromLatin1(c.water));
        choose(*window, "cmbMitigation", QString::fromLatin1(c.mitigation));
        // The rate is entered last, after every combo box is set.
        type(*window, QString::fromLatin1(c.rate));
        return window;
    }

    static void choose(TfrmDrift &window, const char *combo, const QString &text)
    {
        auto *box = child<QComboBox>(window, QString::fromLatin1(combo));
        const int index = box->findText(text);
        // An ASSERT inside this void helper ends only the helper, not the calling test.
        ASSERT_GE(index, 0) << combo << " " << text.toStdString();
        // A disabled box keeps its current entry, as cmbNumber does for a crop that forces one
        // application.
        if (box->isEnabled()) {
            box->setCurrentIndex(index);
        }
    }

    static void type(TfrmDrift &window, const QString &rate)
    {
        QLineEdit *edit = window.edit(QStringLiteral("edtRate"));
        edit->setText(rate);
        // setText alone does not emit editingFinished, so the signal is raised by hand to act like
        // leaving the field.
        emit edit->editingFinished();
    }

    /// What `keldar focus-drift` prints for the same choices: the output fields of the model
    /// driven the way the command drives it (the bank distance empty while it is hidden).
    std::vector<std::pair<QString, QString>> commandOutput(const DriftCase &c)
    {
        FocusDriftModel model(*data);
        // Activated before any selection is made.
        model.activate();
        EXPECT_TRUE(model.selectCrop(QString::fromLatin1(c.crop)));
        EXPECT_TRUE(model.selectWaterBody(QString::fromLatin1(c.water)));
        EXPECT_TRUE(model.selectMitigation(QString::fromLatin1(c.mitigation)));
        // Turns the count into a zero-based index: 8 gives 7, 3 gives 2.
        model.setNumberIndex(std::min(c.applications, 8) - 1);
        model.setRate(QString::fromLatin1(c.rate));
        std::vector<std::pair<QString, QString>> outputs;
        for (const auto &[control, text] : model.fields()) {
            // Skips the inputs, so only computed fields are compared.
            if (control.startsWith(QLatin1String("cmb")) || control == QLatin1String("edtRate")) {
                continue;
            }
            // Blanks the bank distance when the model hides it, matching how the window side reads
            // a hidden field.
            const bool hidden =
                control == QLatin1String("edtDistance") && !model.isBankDistanceVisible();
            outputs.emplace_back(control, hidden ? QString() : text);
        }
        return outputs;
    }

    // Shared by the window and the model within one test.
    std::unique_ptr<TdmFocusDriftData> data;
};

} // namespace

TEST_F(FocusDriftWindow, showsWhatTheCommandPrintsForTheSameChoices)
{
    // Covers all three water bodies, counts of 1 to 8, a decimal rate, an empty rate and two
    // distance mitigations.
    const DriftCase cases[] = {
        {"CEREALS_WINTER", "FOCUS_DITCH", 1, "1000", "FOCUS values"},
        {"POME_STONE_EARLY", "FOCUS_STREAM", 3, "250.5", "FOCUS values"},
        {"VINES_LATE", "FOCUS_POND", 8, "1000", "5"},
        {"APPLN_AERIAL", "FOCUS_DITCH", 4, "75", "FOCUS values"},
        {"HOPS", "FOCUS_STREAM", 2, "", "30"},
        {"MAIZE", "FOCUS_POND", 6, "1000", "10"},
    };
    for (const DriftCase &c : cases) {
        SCOPED_TRACE(std::string(c.crop) + " " + c.water + " " + c.mitigation);
        const auto window = openWith(c);
        const auto expected = commandOutput(c);
        // Counts the expected fields that are not empty.
        int filled = 0;
        for (const auto &[control, text] : expected) {
            QLineEdit *field = window->edit(control);
            ASSERT_NE(field, nullptr) << control.toStdString();
            // A hidden field compares as empty, whatever text it holds.
            const QString shown = field->isVisible() ? field->text() : QString();
            EXPECT_EQ(shown, text) << control.toStdString();
            filled += text.isEmpty() ? 0 : 1;
        }
        // Guards against a comparison that passes only because both sides are blank.
        EXPECT_GE(filled, 14) << "the comparison covers real figures";
        // No case, including the empty rate, may show a message.
        EXPECT_TRUE(prompter.shown.empty());
    }
}

TEST_F(FocusDriftWindow, opensOnTheFirstChoicesWithTheFocusOnTheRate)
{
    TfrmDrift window(*data, prompter);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Calculation of drift loading into surface water"));
    EXPECT_EQ(child<QComboBox>(window, QStringLiteral("cmbCrop"))->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>(window, QStringLiteral("cmbNumber"))->currentText(),
              QStringLiteral("1"));
    EXPECT_EQ(child<QComboBox>(window, QStringLiteral("cmbMitigation"))->currentText(),
              QStringLiteral("FOCUS values"));
    EXPECT_EQ(window.edit(QStringLiteral("edtRate"))->text(), QStringLiteral("1000"));
    // hasFocus can be false when the window is not the active one, so the focus widget is accepted
    // instead.
    EXPECT_TRUE(window.edit(QStringLiteral("edtRate"))->hasFocus() ||
                window.focusWidget() == window.edit(QStringLiteral("edtRate")));
    EXPECT_TRUE(window.edit(QStringLiteral("edtDrift3"))->isReadOnly());
    EXPECT_FALSE(window.edit(QStringLiteral("edtRate"))->isReadOnly());
    EXPECT_EQ(child<QLabel>(window, QStringLiteral("lblTopOfBank"))->text(),
              QStringLiteral("--> Top of bank <--"));
    EXPECT_EQ(child<QPushButton>(window, QStringLiteral("btnPrint"))->text(),
              QStringLiteral("&Print"));
    EXPECT_EQ(child<QPushButton>(window, QStringLiteral("btnSave"))->text(),
              QStringLiteral("Save Screen"));
    EXPECT_TRUE(child<QLabel>(window, QStringLiteral("lblDataSources"))
                    ->text()
                    .contains(QStringLiteral(
                        "Spray drift data are from BBA, (2000) and AgDRIFT 1.11, (1999).")));
    // Writes a file only when the screenshot folder variable is set.
    keldar::test::saveScreenshot(window, QStringLiteral("TfrmDrift"));
}

TEST_F(FocusDriftWindow, aDriftClassSevenCropForcesOneApplication)
{
    // Starts on a crop that leaves the count free, so that the forced change to 1 can be seen.
    const auto window = openWith({"CEREALS_WINTER", "FOCUS_DITCH", 3, "1000", "FOCUS values"});
    auto *number = child<QComboBox>(*window, QStringLiteral("cmbNumber"));
    EXPECT_EQ(number->currentText(), QStringLiteral("3"));
    choose(*window, "cmbCrop", QStringLiteral("Application, aerial"));
    EXPECT_EQ(number->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(number->isEnabled());
    EXPECT_EQ(window->edit(QStringLiteral("edtApplications"))->text(), QStringLiteral("1"));
    // Switching back enables the box again but keeps the forced 1.
    choose(*window, "cmbCrop", QStringLiteral("Maize"));
    EXPECT_TRUE(number->isEnabled());
    EXPECT_EQ(number->currentText(), QStringLiteral("1"));
}

TEST_F(FocusDriftWindow, aMitigationDistanceHidesTheBankAndMovesTheWaterLabel)
{
    const auto window = openWith({"CEREALS_WINTER", "FOCUS_DITCH", 1, "1000", "5"});
    auto *water = child<QLabel>(*window, QStringLiteral("lblWater"));
    // The water label sits at one fixed x position while a mitigation distance is chosen and moves
    // to another with FOCUS values.
    EXPECT_EQ(water->x(), 226);
    EXPECT_FALSE(window->edit(QStringLiteral("edtDistance"))->isVisible());
    EXPECT_FALSE(child<QLabel>(*window, QStringLiteral("lblTopOfBank"))->isVisible());
    // The same distance appears with two decimals in one field and as chosen in the other.
    EXPECT_EQ(window->edit(QStringLiteral("edtDistanceCropDrift1"))->text(), QStringLiteral("5.00"));
    EXPECT_EQ(window->edit(QStringLiteral("edtDistanceCrop"))->text(), QStringLiteral("5"));
    choose(*window, "cmbMitigation", QStringLiteral("FOCUS values"));
    EXPECT_EQ(water->x(), 385);
    EXPECT_TRUE(window->edit(QStringLiteral("edtDistance"))->isVisible());
    EXPECT_TRUE(child<QLabel>(*window, QStringLiteral("lblTopOfBank"))->isVisible());
    EXPECT_EQ(window->edit(QStringLiteral("edtDistanceCrop"))->text(), QStringLiteral("0.50"));
}

TEST_F(FocusDriftWindow, aRateThatIsNoNumberIsRefusedAndLeavesNoOldLoading)
{
    const auto window = openWith({"CEREALS_WINTER", "FOCUS_DITCH", 1, "1000", "FOCUS values"});
    ASSERT_FALSE(window->edit(QStringLiteral("edtMassLoading"))->text().isEmpty());
    const QString drift = window->edit(QStringLiteral("edtDrift3"))->text();
    // A comma decimal is refused, and the refusal text quotes the rate.
    type(*window, QStringLiteral("1,5"));
    EXPECT_EQ(prompter.texts(),
              std::vector<QString>{QStringLiteral("'1,5' is not a valid floating point value")});
    EXPECT_TRUE(window->edit(QStringLiteral("edtMassLoading"))->text().isEmpty());
    EXPECT_TRUE(window->edit(QStringLiteral("edtConcentration"))->text().isEmpty());
    // Only the loading and the concentration are cleared; the drift figure keeps its earlier
    // value.
    EXPECT_EQ(window->edit(QStringLiteral("edtDrift3"))->text(), drift);
    // Leaving the field again with the same text asks nothing more.
    type(*window, QStringLiteral("1,5"));
    // Entering the same refused text again adds no second message.
    EXPECT_EQ(prompter.shown.size(), 1U);
}

TEST_F(FocusDriftWindow, savesAndPrintsThePictureWithoutItsButtons)
{
    const auto window = openWith({"CEREALS_WINTER", "FOCUS_DITCH", 1, "1000", "FOCUS values"});
    const QString picture = path(QStringLiteral("drift.png"));
    // The file format follows the extension, checked here through the PNG signature and the BMP
    // "BM" header.
    ASSERT_TRUE(window->saveScreenTo(picture));
    QFile png(picture);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(png.read(4), QByteArray("\x89PNG"));
    const QString bitmap = path(QStringLiteral("drift.bmp"));
    ASSERT_TRUE(window->saveScreenTo(bitmap));
    QFile bmp(bitmap);
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(bmp.read(2), QByteArray("BM"));
    // The buttons must be visible again once the picture is saved.
    for (const char *button : {"btnPrint", "btnSave", "btnClose"}) {
        EXPECT_TRUE(child<QPushButton>(*window, QString::fromLatin1(button))->isVisible()) << button;
    }

    // A path that cannot be written returns false and shows exactly one message naming that path.
    EXPECT_FALSE(window->saveScreenTo(path(QStringLiteral("no/such/folder/drift.png"))));
    ASSERT_EQ(prompter.shown.size(), 1U);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("no/such/folder/drift.png")));

    const QString pdf = path(QStringLiteral("drift.pdf"));
    {
        // The inner scope closes the writer before the file size is read.
        QPdfWriter writer(pdf);
        window->printTo(writer);
    }
    // A size above 1000 bytes shows that the printout drew more than an empty page.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    for (const char *button : {"btnPrint", "btnSave", "btnClose"}) {
        EXPECT_TRUE(child<QPushButton>(*window, QString::fromLatin1(button))->isVisible()) << button;
    }
}
