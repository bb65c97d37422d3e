// An icon loaded from a file (ICO or any picture file Qt reads), for the application.
#pragma once

#include <memory>
#include <string>

class QIcon;

namespace ui {

class TIcon {
public:
    TIcon();
    ~TIcon();
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;

    // Paths in Windows form. A missing or unreadable file changes nothing and returns false.
    bool LoadFromFile(const std::string& path);
    void Assign(const TIcon* other);
    bool Empty() const;

    const QIcon& Icon() const { return *icon_; }

private:
    std::unique_ptr<QIcon> icon_;
};

}  // namespace ui
