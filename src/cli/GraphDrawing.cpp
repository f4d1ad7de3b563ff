/*
 * Finds and loads the drawing module once per process and hands out its table of drawing
 * functions. moduleCandidates gives two fixed paths derived from the running executable. load
 * opens the first one that exists with dlopen and asks its entry point for this program's version.
 * graphDrawing caches the outcome, pointer or error, behind a once flag.
 */
#include "cli/GraphDrawing.h"

#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>

namespace keldar::cli {
namespace {

// Only the module beside this program, or where the installation puts it, is loaded: never one
// found through the library search path or the working folder.
QStringList moduleCandidates()
{
    // Resolved through /proc/self/exe with symlinks followed, so the folder is where the
    // executable really lies.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString folder = QFileInfo(program).absolutePath();
    const QString name = QStringLiteral(KELDAR_GRAPH_DRAWING_MODULE);
    return {folder + QLatin1Char('/') + name,
            QFileInfo(folder + QStringLiteral("/" KELDAR_GRAPH_DRAWING_FROM_BIN "/") + name)
                .absoluteFilePath()};
}

struct Loaded
{
    const GraphDrawing *drawing = nullptr;
    QString error;
};

Loaded load()
{
    Loaded loaded;
    QStringList tried;
    for (const QString &path : moduleCandidates()) {
        if (!QFileInfo::exists(path)) {
            tried << path;
            continue;
        }
        // The first existing candidate decides: if it fails to open, the second one is not tried.
        void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            loaded.error = QStringLiteral("cannot load the drawing module '%1': %2")
                               .arg(path, QString::fromLocal8Bit(dlerror()));
            return loaded;
        }
        using Entry = const GraphDrawing *(*)(int);
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, graphDrawingEntry));
        loaded.drawing = entry != nullptr ? entry(graphDrawingVersion) : nullptr;
        if (loaded.drawing == nullptr) {
            loaded.error =
                QStringLiteral("the drawing module '%1' does not belong to this program").arg(path);
        }
        return loaded; // the module stays loaded for the life of the process
    }
    loaded.error = QStringLiteral("cannot draw pictures: the drawing module was not found "
                                  "(looked for %1); .json output needs no module")
                       .arg(tried.join(QStringLiteral(" and ")));
    return loaded;
}

} // namespace

const GraphDrawing *graphDrawing(QString &error)
{
    // std::call_once runs load at most once, even with concurrent callers. A failure is cached
    // too, so later calls return the same error without trying again.
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    error = loaded.error;
    return loaded.drawing;
}

} // namespace keldar::cli
