#include "forms/list_icons.h"

#include <initializer_list>

#include "platform/ui/graphics.h"
#include "platform/ui/image_list.h"

namespace {

constexpr int IconSize = 16;

struct Shape {
    ui::TColor colour;
    ui::TRect rect;
};

// White is the list's transparent colour: the bottom-left pixel keys it.
void AddPicture(ui::TImageList& images, std::initializer_list<Shape> shapes) {
    ui::TBitmap bitmap;
    bitmap.SetSize(IconSize, IconSize);
    ui::TCanvas* canvas = bitmap.Canvas();
    canvas->Brush.Color = ui::clWhite;
    canvas->FillRect({0, 0, IconSize, IconSize});
    for (const Shape& shape : shapes) {
        canvas->Brush.Color = shape.colour;
        canvas->FillRect(shape.rect);
    }
    images.Add(&bitmap);
}

// Puts the picture at its index; the indices before it that hold nothing get a dot.
void AddAt(ui::TImageList& images, int index, std::initializer_list<Shape> shapes) {
    while (images.Count() < index) AddPicture(images, {{ui::clSilver, {7, 7, 9, 9}}});
    AddPicture(images, shapes);
}

}  // namespace

void AddListIcons(ui::TImageList& images) {
    images.Clear();
    images.SetWidth(IconSize);
    images.SetHeight(IconSize);
    // In rising order of index: a frame with a title strip, a folder, a person, a person with
    // a star, a key and a gear.
    AddAt(images, LiProduct, {{ui::clNavy, {1, 2, 15, 14}}, {ui::clYellow, {3, 4, 13, 6}}});
    AddAt(images, LiGroup, {{ui::clOlive, {1, 4, 15, 14}}, {ui::clYellow, {1, 2, 7, 4}}});
    AddAt(images, LiUser, {{ui::clTeal, {5, 1, 11, 7}}, {ui::clTeal, {3, 8, 13, 15}}});
    AddAt(images, LiNewUser,
          {{ui::clGreen, {5, 1, 11, 7}}, {ui::clGreen, {3, 8, 13, 15}}, {ui::clYellow, {11, 1, 15, 5}}});
    AddAt(images, LiPassword, {{ui::clMaroon, {2, 5, 8, 11}}, {ui::clMaroon, {8, 7, 15, 9}}});
    AddAt(images, LiOptions, {{ui::clGray, {2, 2, 14, 14}}, {ui::clWhite, {6, 6, 10, 10}}});
}
