#include "driftcalc/ui/AppContext.h"

#include "driftcalc/model/ResultFiles.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUrl>

namespace qvr::ui {

namespace {

struct HelpTopic
{
    int context;
    const char *title;
    const char *body;
};

constexpr HelpTopic helpTopics[] = {
    {2, "General information",
     "<p>The drift calculator estimates the spray drift that reaches a small water body beside a "
     "treated field, in per cent of the applied dosage. It averages the drift over the water "
     "surface (between the water edges B and C) and over the whole water body with both banks "
     "(A to D).</p><p>Choose a family of scenarios: the CTB drift table, the refined NL "
     "scenarios or the FOCUS-like scenarios. Every selection recalculates at once. The speaker "
     "button switches the message sounds on and off.</p><p>Results are saved as numbered files in "
     "the folders qvr_ctb, qvr_nl and qvr_fcs of the working folder; the file QVRrunx.dat keeps "
     "the last number used per family.</p>"},
    {5, "Crop list",
     "<p>Pick the crop type. In the FOCUS-like scenarios a crop takes the drift curves of the "
     "best fitting NL crop type; crops taller than about 1 m have none, and no drift is given "
     "for them.</p>"},
    {6, "CTB drift table",
     "<p>The drift table used by the Dutch Board for the Authorization of Pesticides. Pick a "
     "crop; for fruit trees pick the stage (in leaf or leafless) as well. The table gives the "
     "drift onto the water surface only.</p>"},
    {7, "Refined NL scenarios",
     "<p>Crop types and application techniques of the refined Dutch scenarios on the standard "
     "Dutch ditch. The drawing shows the distances used; for fruit trees they are counted from "
     "the last crop row, otherwise from the last nozzle.</p><p>'calculate crop free zone' finds "
     "the crop-free zone that keeps the drift onto the water surface below a limit.</p>"},
    {8, "FOCUS-like scenarios",
     "<p>FOCUS crops on the FOCUS-like ditch, stream and pond. Distances are shown from the edge "
     "of the crop. Tick 'include non-convent'l applications' to choose among the extended "
     "application techniques where the equivalent crop type has them.</p>"},
    {9, "Crop-free zone",
     "<p>Enter the allowed width-averaged drift onto the water surface and press 'calculate "
     "zone'. The search goes in steps of 1 m, 0.1 m and 0.01 m and shows the smallest crop-free "
     "zone (centre of the last row to the top of the bank) that meets the limit. '&lt; 0' means "
     "no crop-free zone is needed; '&gt;' means even 25 m is not enough.</p>"},
    {10, "Selection tables (refined NL scenarios)",
     "<p>The crop types, application techniques and water body of the refined NL scenarios with "
     "their distances and heights in metres. Point at a column for its meaning.</p>"},
    {11, "Selection tables (FOCUS-like scenarios)",
     "<p>The FOCUS-like crops with their equivalent NL crop types and all application "
     "techniques, including the extended ones marked (ext.), and the FOCUS-like water bodies. "
     "Point at a column for its meaning.</p>"},
};

const HelpTopic *findTopic(int context)
{
    for (const HelpTopic &t : helpTopics) {
        if (t.context == context)
            return &t;
    }
    return nullptr;
}

} // namespace

AppContext::AppContext(const std::filesystem::path &workFolder, Feedback &feedback)
    : store(workFolder)
    , messenger(feedback)
    , m_workFolder(workFolder)
{
}

QString AppContext::helpPage(int context) const
{
    const HelpTopic *topic = findTopic(context);
    if (!topic)
        topic = findTopic(helpGeneral);
    const QString folder = QString::fromStdString((m_workFolder / "help").string());
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + QStringLiteral("/topic%1.html").arg(topic->context);
    const QByteArray page = QByteArrayLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                              "<title>ULMO Drift Calculator - ") +
                            topic->title + QByteArrayLiteral("</title></head><body><h1>") +
                            topic->title + QByteArrayLiteral("</h1>") + topic->body +
                            QByteArrayLiteral("</body></html>\n");
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.readAll() == page)
        return path;
    file.close();
    if (!qvr::writeFileAtomically(QFile::encodeName(path).toStdString(),
                                  std::string_view(page.constData(),
                                                   static_cast<std::size_t>(page.size()))))
        return {};
    return path;
}

void AppContext::showHelp(QWidget *parent, int context)
{
    const QString page = helpPage(context);
    if (page.isEmpty() || !messenger.feedback().openUrl(QUrl::fromLocalFile(page)))
        messenger.show(parent, Message{Severity::Error, "Help could not be opened.", false});
}

std::filesystem::path chooseWorkFolder(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QStringLiteral("--workdir") && i + 1 < arguments.size())
            return std::filesystem::path(arguments.at(i + 1).toStdString());
        if (arg.startsWith(QStringLiteral("--workdir=")))
            return std::filesystem::path(arg.mid(10).toStdString());
    }
    const QByteArray home = qgetenv("QVR_HOME");
    if (!home.isEmpty())
        return std::filesystem::path(home.toStdString());
    return std::filesystem::path(QDir::homePath().toStdString()) / "QVR";
}

} // namespace qvr::ui
