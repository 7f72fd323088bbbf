// The profile rules dialog: the rules in a list, the fields of the rule being written under it,
// the buttons that add, change, remove, move and pick, what applies when no rule matches, a line
// of status, and Apply, OK and Cancel.
#pragma once

#include <QString>

#include "image_files.h"
#include "skin_layout.h"

namespace tavrin::skin {

WindowLayout RulesLayout();
// Rules.ini, the mask and the three state pictures (the normal one is also the background).
bool WriteRulesSkin(const SkinFolder& folder, QString& error);

}  // namespace tavrin::skin
