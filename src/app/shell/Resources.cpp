#include "app/shell/Resources.h"

#include <QPainter>
#include <QSvgRenderer>

// Resources compiled into a static library are registered by hand, from the global namespace.
static void initKeldarQrc()
{
    Q_INIT_RESOURCE(keldar);
}

namespace {

QPixmap renderSvg(const QString &resource, const QSize &size)
{
    keldar::app::initAppResources();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

} // namespace

namespace keldar::app {

void initAppResources()
{
    static const bool done = [] {
        initKeldarQrc();
        return true;
    }();
    (void)done;
}

QPixmap productPicture(const QSize &size)
{
    return renderSvg(QStringLiteral(":/keldar/product.svg"), size);
}

QPixmap logoPicture(const QSize &size)
{
    return renderSvg(QStringLiteral(":/keldar/logo.svg"), size);
}

} // namespace keldar::app
