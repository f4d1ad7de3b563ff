#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace keldar::app {

/// The borderless window shown while the program starts: product picture, version text and
/// notice on a black-to-blue gradient. It shows the busy cursor while it exists and, once shown,
/// stays at least one second on screen, unless another window (a message) opens.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    /// The minimum time on screen.
    static constexpr int minimumShowMs = 1000;

    SplashWindow(const QString &versionText, const QString &noticeText, QWidget *parent = nullptr);
    ~SplashWindow() override;

    /// Shows the window centred on the screen and keeps the program responsive until it has
    /// been visible for `minimumShowMs`.
    void showAndWait();

    /// Milliseconds since the window was shown (-1 before).
    qint64 shownForMs() const;

    /// Gives way to any other window that opens while it is shown (a start-up error above
    /// all): the splash stays on top of everything, so it hides, and the busy cursor goes.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_image = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_notice = nullptr;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_shown;
    bool m_cursorSet = false;
    double m_colourFactor = 1.0;
};

/// Processes the program's events until `ms` milliseconds have passed.
void waitProcessingEvents(qint64 ms);

} // namespace keldar::app
