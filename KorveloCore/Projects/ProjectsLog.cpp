#include "KorveloCore/Projects/ProjectsLog.h"

Q_LOGGING_CATEGORY(lcProjects, "korvelo.projects")
