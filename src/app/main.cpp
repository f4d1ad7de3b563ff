/*
 * Starts the GUI with the version and notice texts for its About box, and hands it the function
 * that creates the project manager.
 */
#include "app/projects/ProjectManagerStart.h"
#include "app/shell/Startup.h"
#include "core/shell/Version.h"

int main(int argc, char **argv)
{
    const keldar::app::AboutTexts texts{keldar::shell::guiVersionText(),
                                        keldar::shell::modelVersionText(),
                                        keldar::shell::noticeText()};
    return keldar::app::startKeldarGui(argc, argv, texts, keldar::app::createProjectManager);
}
