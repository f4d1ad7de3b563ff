/*
 * Builds the module state, placing new project folders by default under the user's home directory.
 */
#include "core/database/ModuleState.h"

#include <QDir>

namespace keldar::db {

ModuleState::ModuleState()
    : defaultProjectFolder(QDir::homePath() + QStringLiteral("/MirleProjects/"))
{
}

} // namespace keldar::db
