// The pictures of the user list's image list.
#pragma once

namespace ui {
class TImageList;
}

// Pictures of the list's image list, by index.
enum ListIcon : int {
    LI_PRODUCT = 13,
    LI_GROUP = 24,
    LI_USER = 25,
    LI_NEW_USER = 26,
    LI_PASSWORD = 27,
    LI_OPTIONS = 28,
};

// Replaces the list's pictures: one at each ListIcon index, a neutral dot at the others.
void AddListIcons(ui::TImageList& images);
