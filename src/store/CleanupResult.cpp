#include "store/CleanupResult.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace glimmet {

void CleanupResult::remove(const QString& path) {
    // remove_all does not follow links. A missing item, or a file where a folder on the way should be,
    // means there is nothing to remove.
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) failed = true;
}

}  // namespace glimmet
