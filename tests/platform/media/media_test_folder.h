// A temporary folder for media fixtures, removed with the object.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace mediatest {

// Makes a fresh directory under the system temp path with mkdtemp and deletes it with its contents
// on destruction. Copying is deleted, so one object owns the directory. If mkdtemp fails, path_
// stays empty and nothing is removed.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-media-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace mediatest
