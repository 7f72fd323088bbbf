// Where the Back Up and Restore dialogs start: the folder the user last chose a file in, while it
// still exists, else the documents folder (never the folder the program was started from).
#pragma once

#include <string>

#include "profiles/settings_store.h"

namespace tavrin::profiles {

inline constexpr const char* kLastFolderEntry = "LastFolder";

// The folder, ending in '/'.
std::string FileDialogFolder(const FrameworkSettings& settings, const std::string& documentsFolder);
// Remembers the folder of `chosenPath` for the next dialog.
void RememberFileDialogFolder(FrameworkSettings& settings, const std::string& chosenPath);

}  // namespace tavrin::profiles
