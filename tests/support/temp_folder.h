// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orv_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = std::filesystem::canonical(pattern).string();
    }
    ~TempFolder() {
        if (path_.empty()) return;
        MakeRemovable();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Host path of the folder, or of a name below it ("a/b.txt"); empty when none could be made.
    std::string Host(const std::string& relative = "") const {
        return relative.empty() ? path_ : path_ + "/" + relative;
    }
    // The same place in Windows form: "C:\tmp\orv-test-...\a\b.txt".
    std::string Win(const std::string& relative = "") const {
        std::string win = "C:" + Host(relative);
        for (char& c : win) {
            if (c == '/') c = '\\';
        }
        return win;
    }
    void Write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
        std::ofstream(Host(relative), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void MakeDirs(const std::string& relative) const { std::filesystem::create_directories(Host(relative)); }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(Host(relative)); }

private:
    // Tests take write rights away from folders; give them back so removal reaches everything.
    void MakeRemovable() const {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        const auto options = fs::directory_options::skip_permission_denied;
        for (fs::recursive_directory_iterator it(path_, options, ignored), end; !ignored && it != end;
             it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }

    std::string path_;
};

}  // namespace orv_test
