#pragma once
// The file dialog that asks for the update package when none was found.

#include <optional>
#include <string>

#include "wizard/WizardSteps.h"

class QWidget;

// Asks `question` in the user's Downloads folder. nullopt when the user cancels.
std::optional<std::string> ChoosePackageFile(QWidget* parent, const FileQuestion& question);
