/*
 * Finds or creates the folder that holds the working file, builds that file's path, makes a
 * default file when none exists, and saves the working copy only over a file that is already
 * there.
 */
#include "profiles/working_file.h"

#include <filesystem>

#include "profiles/profile_file.h"

namespace tavrin::profiles {

std::string WorkingFolder(const std::string& documentsFolder)
{
    const std::string folder = documentsFolder + "/" + kWorkingFolderName;
    std::error_code error;
    // The error_code overload does not throw, and the path is returned whether or not the folder
    // could be made.
    std::filesystem::create_directories(folder, error);
    return folder;
}

std::string WorkingFilePath(const std::string& documentsFolder, int /*profile*/)
{
    // The profile number plays no part in the path, so every profile gets the same file.
    return WorkingFolder(documentsFolder) + "/" + kWorkingFileName;
}

std::string PrepareWorkingFile(const std::string& documentsFolder)
{
    const std::string path = WorkingFilePath(documentsFolder);
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        CreateDefaultProfileFile(path);
    return path;
}

WorkingFileSave SaveWorkingFileIfPresent(ProfileData& working, const std::string& workingFile)
{
    std::error_code error;
    // A folder or other non-regular entry at this path also counts as Missing, so nothing is
    // written over it.
    if (!std::filesystem::is_regular_file(workingFile, error))
        return WorkingFileSave::Missing;
    return SaveProfileFile(workingFile, working) ? WorkingFileSave::Saved : WorkingFileSave::Failed;
}

}  // namespace tavrin::profiles
