// The pictures of the user list's image list.
#pragma once

namespace ui {
class TImageList;
}

// Pictures of the list's image list, by index.
enum ListIcon : int {
    LiProduct = 13,
    LiGroup = 24,
    LiUser = 25,
    LiNewUser = 26,
    LiPassword = 27,
    LiOptions = 28,
};

// Replaces the list's pictures: one at each ListIcon index, a neutral dot at the others.
void AddListIcons(ui::TImageList& images);
