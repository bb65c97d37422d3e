// Pictures and cursors: a BMP file loaded into a bitmap, drawn, saved and loaded again; the
// same bytes read as a cursor file (.cur, .ani or .bmp by the first byte).
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/ui/graphics.h"
#include "platform/ui/screen.h"

namespace {

void LoadPicture(std::span<const uint8_t> bytes) {
    ui::TBitmap bitmap;
    if (!bitmap.LoadFromBytes(bytes)) return;
    ui::TBitmap target;
    target.SetSize(16, 16);
    target.Canvas()->Draw(-3, 2, &bitmap);
    target.Canvas()->CopyRect(ui::TRect{0, 0, 16, 16}, bitmap.Canvas(), ui::TRect{1, 1, 9, 40});
    bitmap.TransparentColor();
    const std::vector<uint8_t> saved = bitmap.SaveToBytes();
    ui::TBitmap again;
    again.LoadFromBytes(saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv_fuzz::EnsureApplication();
    if (size == 0) return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    LoadPicture(bytes);
    static const char* const extensions[] = {".cur", ".ani", ".bmp"};
    const std::string name = std::string("CURSORS/FUZZ") + extensions[data[0] % 3];
    orv_fuzz::WriteFile(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ui::LoadCursorFromFileA("CURSORS\\FUZZ" + std::string(extensions[data[0] % 3]));
    return 0;
}
