/*
 * Keeps the program's cursors and pointer state and shows them through Qt. Loading a .cur, .ani or
 * .bmp file ends in Keep, which stores the picture in a list that owns it and hands out a bare
 * pointer as the handle; SetCursors then registers a handle under an index. ToQCursor turns an
 * index into a Qt cursor, and ApplyOverride puts it in force. ShowCursor, ClipCursor and
 * SetCursorPos work on the same single TScreen, so a clip set by one limits the positions set by
 * another.
 */
#include "platform/ui/screen.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/runtime/byte_order.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"
#include "platform/ui/cursors.h"
#include "platform/ui/display.h"
#include "platform/ui/screen_qt.h"

struct ui::HCURSOR__ {
    QImage image;
    int hotX = 0;
    int hotY = 0;
};

namespace ui {

namespace {

// Cursor files are small; anything larger is not one.
constexpr int64_t MaxCursorFile = int64_t(1) << 20;

TScreen theScreen;

// Owns every loaded picture. Each sits behind its own unique_ptr, so a handle stays valid when the
// vector grows and moves its elements. Entries are not shared: loading the same file twice gives
// two handles.
std::vector<std::unique_ptr<HCURSOR__>>& LoadedCursors() {
    static std::vector<std::unique_ptr<HCURSOR__>> cursors;
    return cursors;
}

std::string& CursorFolder() {
    static std::string folder;
    return folder;
}

// Refuses empty files and those above the limit before allocating. After a short read the buffer
// is already resized, so its contents count only when the result is true.
bool ReadSmallFile(const std::string& path, std::vector<uint8_t>& bytes) {
    int fd = rt::FileOpen(path, rt::OF_READ);
    if (fd < 0) return false;
    int64_t size = rt::FileSize(fd);
    bool ok = size > 0 && size <= MaxCursorFile;
    if (ok) {
        bytes.resize(size_t(size));
        ok = rt::FileRead(fd, bytes.data(), bytes.size()) == size;
    }
    rt::FileClose(fd);
    return ok;
}

// The null test must come first: an image of width 0 would give clamp an upper bound of -1, below
// its lower one. A hot spot outside the picture is pulled to its edge, so 40 in a 32-pixel-wide
// image becomes 31.
HCURSOR Keep(QImage image, int hotX, int hotY) {
    if (image.isNull()) return nullptr;
    hotX = std::clamp(hotX, 0, image.width() - 1);
    hotY = std::clamp(hotY, 0, image.height() - 1);
    auto cursor = std::make_unique<HCURSOR__>(HCURSOR__{std::move(image), hotX, hotY});
    LoadedCursors().push_back(std::move(cursor));
    return LoadedCursors().back().get();
}

// A .cur file: its first picture, with the hot spot of its first directory entry.
HCURSOR CursorFromCur(const std::vector<uint8_t>& bytes) {
    // 22 bytes are the 6-byte header plus one 16-byte directory entry, which covers every offset
    // read here. Type 2 marks a cursor, and the count at offset 4 must not be zero.
    if (bytes.size() < 22 || rt::LoadLe16(&bytes[0]) != 0 || rt::LoadLe16(&bytes[2]) != 2 ||
        rt::LoadLe16(&bytes[4]) == 0) {
        return nullptr;
    }
    QImage image = QImage::fromData(bytes.data(), int(bytes.size()), "CUR");
    if (image.isNull()) image = QImage::fromData(bytes.data(), int(bytes.size()), "ICO");
    return Keep(image, rt::LoadLe16(&bytes[10]), rt::LoadLe16(&bytes[12]));
}

// An animated cursor: a RIFF "ACON" whose "fram" list holds the frames as cursor files.
HCURSOR CursorFromAni(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 12 || rt::LoadLe32(&bytes[0]) != 0x46464952 /* RIFF */ ||
        rt::LoadLe32(&bytes[8]) != 0x4E4F4341 /* ACON */) {
        return nullptr;
    }
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t id = rt::LoadLe32(&bytes[at]);
        uint32_t size = rt::LoadLe32(&bytes[at + 4]);
        size_t body = at + 8;
        // The loop condition guarantees body <= bytes.size(), so the subtraction cannot wrap.
        // Adding size to body instead could pass the end before being noticed.
        if (size > bytes.size() - body) return nullptr;
        // The size test makes sure the four-byte list type lies inside the chunk. Other lists are
        // skipped whole, like any unknown chunk.
        if (id == 0x5453494C /* LIST */ && size >= 4 && rt::LoadLe32(&bytes[body]) == 0x6D617266 /* fram */) {
            at = body + 4;  // walk into the list: its first "icon" chunk is the first frame
            continue;
        }
        if (id == 0x6E6F6369 /* icon */) {
            return CursorFromCur(std::vector<uint8_t>(bytes.begin() + body, bytes.begin() + body + size));
        }
        // RIFF chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14
        // from the chunk's start.
        at = body + size + (size & 1);
    }
    return nullptr;
}

// Conversion to ARGB32 makes each pixel one QRgb, so the rows can be edited in place. A 32 by 32
// bitmap gets its hot spot at (16, 16).
HCURSOR CursorFromBitmap(const std::string& path) {
    TBitmap bitmap;
    if (!bitmap.LoadFromFile(path)) return nullptr;
    QImage image = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    TColor clear = bitmap.TransparentColor();
    QRgb clearPixel = qRgb(GetRValue(clear), GetGValue(clear), GetBValue(clear));
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is masked off so that only the colour decides the match. Writing 0 clears
            // alpha too, which makes the pixel fully transparent.
            if ((row[x] & 0xFFFFFF) == (clearPixel & 0xFFFFFF)) row[x] = 0;
        }
    }
    return Keep(image, image.width() / 2, image.height() / 2);
}

// Folds ASCII letters only, independent of the locale; the result keeps its leading dot, as the
// callers' comparisons expect.
std::string LowerExtension(const std::string& path) {
    std::string ext = rt::SplitPath(path).ext;
    for (char& c : ext) c = char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return ext;
}

Qt::CursorShape ShapeOf(TCursor cursor) {
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

TScreen* const Screen = &theScreen;

// The extension picks the reader: whatever is neither .bmp nor .ani is read as a .cur file, which
// then has to pass the header test.
HCURSOR LoadCursorFromFileA(const std::string& path) {
    std::string ext = LowerExtension(path);
    if (ext == ".bmp") return CursorFromBitmap(path);
    std::vector<uint8_t> bytes;
    if (!ReadSmallFile(path, bytes)) return nullptr;
    HCURSOR cursor = ext == ".ani" ? CursorFromAni(bytes) : CursorFromCur(bytes);
    if (cursor == nullptr) rt::SetLastError(rt::ERROR_INVALID_DATA);
    return cursor;
}

// The address is compared before the name is dereferenced, so a null pointer or a resource number
// is turned away without being read.
HCURSOR LoadCursorA(const void*, const char* name) {
    // Values below 64K are resource numbers, not names; the program has none by number.
    if (reinterpret_cast<uintptr_t>(name) < 0x10000 || *name == '\0') {
        rt::SetLastError(rt::ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::string folder = CursorFolder().empty() ? rt::ProgramFolder() + "\\CURSORS" : CursorFolder();
    // The order matters when several files share the name: the first that exists decides the
    // result, and if it fails to load the later extensions are not tried.
    for (const char* ext : {".cur", ".ani", ".bmp"}) {
        std::string path = folder + "\\" + name + ext;
        if (rt::IsRegularFile(path)) return LoadCursorFromFileA(path);
    }
    rt::SetLastError(rt::ERROR_FILE_NOT_FOUND);
    return nullptr;
}

void SetCursorResourceFolder(const std::string& winFolder) { CursorFolder() = winFolder; }

// Only positive indexes look in the registry; zero and negative ones go to the built-in shapes.
QCursor ToQCursor(TCursor cursor) {
    if (cursor > 0) {
        HCURSOR picture = Screen->Cursors(cursor);
        if (picture == nullptr) return QCursor(Qt::ArrowCursor);
        return QCursor(QPixmap::fromImage(picture->image), picture->hotX, picture->hotY);
    }
    return QCursor(ShapeOf(cursor));
}

int TScreen::Width() const { return CurrentDisplayMode().Width; }
int TScreen::Height() const { return CurrentDisplayMode().Height; }
int TScreen::BitsPerPixel() const { return CurrentDisplayMode().BitsPerPixel; }

void TScreen::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    ApplyOverride();
}

HCURSOR TScreen::Cursors(TCursor index) const {
    auto found = cursors_.find(index);
    return found == cursors_.end() ? nullptr : found->second;
}

void TScreen::SetCursors(TCursor index, HCURSOR cursor) {
    if (cursor == nullptr) {
        cursors_.erase(index);
    } else {
        cursors_[index] = cursor;
    }
    // The override in force was built from the former picture, so it has to be rebuilt when the
    // index in use changes.
    if (index == cursor_) ApplyOverride();
}

// Loaded pictures stay in their list, so old handles remain valid though no longer registered.
// overridePushed_ is left alone because ApplyOverride needs it to take the pushed cursor off
// again.
void TScreen::Reset() {
    cursor_ = crDefault;
    cursors_.clear();
    showCount_ = 0;
    clipped_ = false;
    clip_ = TRect{};
    position_ = TPoint{};
    ApplyOverride();
}

// Screen.Cursor and a hidden pointer act on this program's windows through Qt's override
// cursor; nothing else on the desktop changes.
void TScreen::ApplyOverride() {
    // Without a Qt application the state is only recorded; the next call made once one exists
    // applies it.
    if (QGuiApplication::instance() == nullptr) return;
    bool wanted = showCount_ < 0 || cursor_ != crDefault;
    if (!wanted) {
        if (overridePushed_) QGuiApplication::restoreOverrideCursor();
        overridePushed_ = false;
        return;
    }
    QCursor shape = showCount_ < 0 ? QCursor(Qt::BlankCursor) : ToQCursor(cursor_);
    // Qt stacks override cursors. At most one is pushed from here and then changed in place, so a
    // single restore is enough to remove it.
    if (overridePushed_) {
        QGuiApplication::changeOverrideCursor(shape);
    } else {
        QGuiApplication::setOverrideCursor(shape);
        overridePushed_ = true;
    }
}

TRect TScreen::ScreenRect() const { return Rect(0, 0, Width(), Height()); }

// Calls add up: two hides from 0 give -2, and two shows are then needed before the pointer appears
// again.
int ShowCursor(bool show) {
    theScreen.showCount_ += show ? 1 : -1;
    theScreen.ApplyOverride();
    return theScreen.showCount_;
}

bool ClipCursor(const TRect* rect) {
    if (rect == nullptr) {
        theScreen.clipped_ = false;
        theScreen.clip_ = TRect{};
        return true;
    }
    TRect screen = theScreen.ScreenRect();
    // Each edge is clamped by itself: on a screen 1024 wide, a rectangle from 900 to 1200 becomes
    // 900 to 1024.
    TRect clip{std::clamp(rect->Left, screen.Left, screen.Right), std::clamp(rect->Top, screen.Top, screen.Bottom),
               std::clamp(rect->Right, screen.Left, screen.Right), std::clamp(rect->Bottom, screen.Top, screen.Bottom)};
    theScreen.clipped_ = true;
    theScreen.clip_ = clip;
    // Setting the old position again moves it inside the new rectangle, which must be stored by
    // then.
    TPoint p = theScreen.position_;
    return SetCursorPos(p.X, p.Y);
}

bool GetClipCursor(TRect* rect) {
    if (rect == nullptr) return false;
    *rect = Screen->CursorClipped() ? Screen->CursorClip() : Rect(0, 0, Screen->Width(), Screen->Height());
    return true;
}

bool SetCursorPos(int x, int y) {
    TRect bounds = theScreen.clipped_ ? theScreen.clip_ : theScreen.ScreenRect();
    // Right and Bottom are exclusive, so a right edge of 1024 allows x up to 1023. The max comes
    // last, so an empty rectangle gives its Left and Top.
    x = std::max(bounds.Left, std::min(x, bounds.Right - 1));
    y = std::max(bounds.Top, std::min(y, bounds.Bottom - 1));
    theScreen.position_ = Point(x, y);
    if (QGuiApplication::instance() == nullptr) return true;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->frameGeometry().contains(x, y)) {
            QCursor::setPos(x, y);
            break;
        }
    }
    return true;
}

bool GetCursorPos(TPoint* point) {
    if (point == nullptr) return false;
    *point = Screen->CursorPos();
    return true;
}

}  // namespace ui
