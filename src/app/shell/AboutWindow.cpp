/*
 * Builds the about dialog: a fixed-size window with a left panel, whose gradient background
 * carries the product picture, and an info panel of labels, two link labels and an OK button. The
 * gradient widget reads the dialog's colour factor and paint flag through references, so changing
 * those members and calling update() repaints it with the new values. The dialog filters mouse
 * presses on the background and the picture. Each press toggles the picture and switches the
 * colour factor.
 */
#include "app/shell/AboutWindow.h"

#include "app/shell/Gradient.h"
#include "app/shell/Resources.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldar::app {

namespace {

const QString homepage = QStringLiteral("https://keldar.example.org");
const QString modelPage = QStringLiteral("https://keldar.example.org/model");

/// Paints the gradient of the about window: bands as high as the left panel says, as wide as
/// the window.
class GradientBackground : public QWidget
{
public:
    // The factor and enabled flag are held as references, not copies, so the owner's later changes
    // show on the next paint. Both must outlive this widget.
    GradientBackground(const double &factor, const bool &enabled, QWidget *panel, QWidget *parent)
        : QWidget(parent), m_factor(factor), m_enabled(enabled), m_panel(panel)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // With painting off, the widget draws nothing at all, not even a fill.
        if (!m_enabled) {
            return;
        }
        QPainter painter(this);
        // The bands span the whole top-level window's width rather than only this widget's. The
        // band height comes from the panel's height.
        const int width = window() != nullptr ? window()->width() : this->width();
        paintGradient(painter, QRect(0, 0, width, height()), m_panel->height(), m_factor);
    }

private:
    const double &m_factor;
    const bool &m_enabled;
    QWidget *m_panel;
};

// Builds a rich-text label whose visible text and link target are both the address, since the %1
// appears twice.
QLabel *linkLabel(const QString &objectName, const QString &address, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setText(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff\">%1</a>").arg(address));
    label->setTextFormat(Qt::RichText);
    label->setCursor(Qt::PointingHandCursor);
    // Qt's own link opening is off, so every activated link passes isOpenableLink first. Any other
    // link is ignored without a message.
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &link) {
        const QUrl url(link);
        if (isOpenableLink(url)) {
            QDesktopServices::openUrl(url);
        }
    });
    return label;
}

QLabel *textLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

} // namespace

bool isOpenableLink(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

AboutWindow::AboutWindow(const AboutTexts &texts, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVexoAbout"));
    setWindowTitle(QStringLiteral("About Keldar"));
    setFixedSize(456, 319);
    // These are set here, before the gradient widget binds references to them. It reads both again
    // at every paint.
    m_paintGradient = true;
    m_colourFactor = 1.0;

    auto *left = new QFrame(this);
    left->setObjectName(QStringLiteral("pnlLeft"));
    left->setFixedWidth(180);
    auto *panel1 = new QFrame(left);
    panel1->setObjectName(QStringLiteral("Panel1"));
    // The gradient widget fills Panel1 and is given Panel1 as the panel whose height sets the band
    // height.
    m_background = new GradientBackground(m_colourFactor, m_paintGradient, panel1, panel1);
    m_background->setObjectName(QStringLiteral("imgBackground"));
    m_product = new QLabel(m_background);
    m_product->setObjectName(QStringLiteral("imgProduct"));
    m_product->setAlignment(Qt::AlignCenter);
    m_product->setPixmap(productPicture(QSize(150, 150)));
    // The picture's background is translucent so the gradient shows around it.
    m_product->setAttribute(Qt::WA_TranslucentBackground);
    auto *backgroundLayout = new QVBoxLayout(m_background);
    backgroundLayout->addWidget(m_product);
    auto *panelLayout = new QVBoxLayout(panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_background);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(panel1);
    // Presses on the background or on the picture reach eventFilter, which turns them into
    // imgBackgroundClick.
    m_background->installEventFilter(this);
    m_product->installEventFilter(this);

    auto *info = new QFrame(this);
    info->setObjectName(QStringLiteral("pnlApplicationInfo"));
    auto *client = textLabel(QStringLiteral("lblOpdrachtgever"),
                             QStringLiteral("Commissioned by the Keldar user group"), info);
    auto *product = textLabel(QStringLiteral("lblProduktnaam"), QStringLiteral("Keldar"), info);
    // The product name is drawn bold and six points larger than the label's default font.
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    auto *version = textLabel(QStringLiteral("lblProduktVersie"),
                              QStringLiteral("Version: ") + texts.guiVersion, info);
    auto *model = textLabel(QStringLiteral("lblModelVersie"),
                            QStringLiteral("Model  : ") + texts.modelVersion, info);
    auto *notice = textLabel(QStringLiteral("lblNotice"), texts.notice, info);
    notice->setWordWrap(true);
    auto *link1 = linkLabel(QStringLiteral("lblHomepageVexo"), homepage, info);
    auto *link2 = linkLabel(QStringLiteral("lblHomepageModel"), modelPage, info);
    auto *divider = new QFrame(info);
    divider->setObjectName(QStringLiteral("pnlDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto *logo = new QLabel(info);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(logoPicture(QSize(40, 40)));
    auto *maker = textLabel(QStringLiteral("lblMaker"), QStringLiteral("The Keldar team"), info);
    auto *ok = new QPushButton(QStringLiteral("&OK"), info);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *makerRow = new QHBoxLayout;
    makerRow->addWidget(logo);
    makerRow->addWidget(maker, 1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ok);
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(client);
    infoLayout->addSpacing(8);
    infoLayout->addWidget(product);
    infoLayout->addWidget(version);
    infoLayout->addWidget(model);
    infoLayout->addSpacing(8);
    infoLayout->addWidget(notice);
    infoLayout->addWidget(link1);
    infoLayout->addWidget(link2);
    infoLayout->addStretch(1);
    infoLayout->addWidget(divider);
    infoLayout->addLayout(makerRow);
    infoLayout->addLayout(buttonRow);

    // The left panel keeps its fixed 180 pixels, and the info panel, with stretch 1, takes the
    // rest of the 456-pixel width.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(left);
    layout->addWidget(info, 1);
}

void AboutWindow::imgBackgroundClick()
{
    // Flips the picture on each click: shown becomes hidden and hidden becomes shown.
    m_product->setVisible(m_product->isHidden());
    // Every click sets this same factor, and nothing here restores 1.0. After the first click the
    // gradient keeps this factor while the picture keeps toggling.
    m_colourFactor = 0.11;
    // The gradient widget reads the factor by reference, so a repaint is all it needs to pick up
    // the new value.
    m_background->update();
}

bool AboutWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only button presses are taken, on either of the two watched widgets. All other events and
    // objects go to the base filter.
    if ((watched == m_background || watched == m_product) &&
        event->type() == QEvent::MouseButtonPress) {
        imgBackgroundClick();
        // Returning true consumes the press, so neither watched widget handles it further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace keldar::app
