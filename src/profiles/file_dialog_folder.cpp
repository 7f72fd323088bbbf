/*
 * Picks the start folder for the file dialogs from the LastFolder entry and stores the folder of
 * each chosen file back into it.
 */
#include "profiles/file_dialog_folder.h"

#include <filesystem>
#include <system_error>

namespace tavrin::profiles {
namespace {

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

}  // namespace

std::string FileDialogFolder(const FrameworkSettings& settings, const std::string& documentsFolder)
{
    const std::string last = settings.GetSetting(kProfilesSection, kLastFolderEntry, "");
    std::error_code error;
    // Only an absolute path that is still a directory counts; the error_code overload turns a
    // filesystem error into "not a directory" instead of throwing.
    if (!last.empty() && last.front() == '/' && std::filesystem::is_directory(last, error))
        return WithSlash(last);
    return WithSlash(documentsFolder);
}

void RememberFileDialogFolder(FrameworkSettings& settings, const std::string& chosenPath)
{
    const std::string folder = std::filesystem::path(chosenPath).parent_path().string();
    // A bare file name has an empty parent path, so nothing is stored and the previous folder
    // stays.
    if (!folder.empty())
        settings.WriteSetting(kProfilesSection, kLastFolderEntry, folder);
}

}  // namespace tavrin::profiles
