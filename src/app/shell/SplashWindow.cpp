/*
 * Builds the splash: a fixed-size, frameless, top-most window with the product picture and two
 * yellow labels over the painted gradient. showAndWait centres and shows it, sets the busy cursor
 * and pumps events in short waits until minimumShowMs has passed or the window is hidden. An
 * application-wide event filter hides it and restores the cursor as soon as another top-level
 * window shows. The destructor restores a cursor that is still set.
 */
#include "app/shell/SplashWindow.h"

#include "app/shell/Gradient.h"
#include "app/shell/Resources.h"

#include <QApplication>
#include <QEventLoop>
#include <algorithm>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace keldar::app {

namespace {

QLabel *makeYellowLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Translucent so the gradient painted behind shows through.
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(13);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 0));
    label->setPalette(palette);
    return label;
}

} // namespace

void waitProcessingEvents(qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QEventLoop loop;
        // A nested loop runs until the timer for the remaining time fires; the outer check repeats
        // this until the full time has passed, and an ms of 0 or less returns at once.
        QTimer::singleShot(static_cast<int>(ms - clock.elapsed()), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

SplashWindow::SplashWindow(const QString &versionText, const QString &noticeText, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(387, 405);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setAttribute(Qt::WA_TranslucentBackground);
    m_image->setPixmap(productPicture(QSize(240, 240)));

    m_version = makeYellowLabel(QStringLiteral("lblVersion"), versionText, this);
    m_notice = makeYellowLabel(QStringLiteral("lblNotice"), noticeText, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 24);
    // Stretch 1 gives the picture all spare height; the labels get only what their text needs.
    layout->addWidget(m_image, 1);
    layout->addWidget(m_version);
    layout->addWidget(m_notice);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(200);
    // Installed on the application, so it sees the Show events of every window, not only this one.
    qApp->installEventFilter(this);
}

bool SplashWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched != this && isVisible()) {
        const auto *widget = qobject_cast<QWidget *>(watched);
        // Tooltips are left out so that a hover does not end the splash.
        if (widget && widget->isWindow() && !widget->windowFlags().testFlag(Qt::ToolTip)) {
            hide();
            if (m_cursorSet) {
                QApplication::restoreOverrideCursor();
                m_cursorSet = false;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

SplashWindow::~SplashWindow()
{
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
    }
}

void SplashWindow::showAndWait()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    QApplication::processEvents();
    show();
    // The clock starts after show, so the minimum counts only visible time.
    m_shown.start();
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    QApplication::processEvents();
    // Waits in steps of at most 50 ms; a window hidden by eventFilter ends the wait early.
    while (isVisible() && m_shown.elapsed() < minimumShowMs) {
        waitProcessingEvents(std::min<qint64>(50, minimumShowMs - m_shown.elapsed()));
    }
}

qint64 SplashWindow::shownForMs() const
{
    return m_shown.isValid() ? m_shown.elapsed() : -1;
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintGradient(painter, rect(), height(), m_colourFactor);
}

} // namespace keldar::app
