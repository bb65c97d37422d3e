// The screen object (size, depth, the cursor in force and the registry of cursors) and the
// pointer calls the scene scripts make. Pointer state is kept here; it is applied only to
// this program's own windows, never to the desktop. Cursor index constants: cursors.h.
#pragma once

#include <map>
#include <string>

#include "platform/ui/graphics.h"

namespace ui {

using TCursor = int;

// A loaded cursor picture with its hot spot; handles live until the program ends.
struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// A cursor file: .cur, .ani (its first frame) or .bmp (bottom-left colour transparent, hot
// spot in the middle). Null when the file is missing or not a cursor. Windows-form path.
HCURSOR LoadCursorFromFileA(const std::string& path);
// The program's cursor resource of that name: a file of that name with .cur, .ani or .bmp
// in the cursor folder. The instance is ignored (the program is the only module); a
// resource number in place of a name finds nothing.
HCURSOR LoadCursorA(const void* instance, const char* name);
// The cursor folder: "CURSORS" beside the program unless set (tests, the sample product).
void SetCursorResourceFolder(const std::string& winFolder);

class TScreen {
public:
    int Width() const;
    int Height() const;
    int BitsPerPixel() const;

    // The cursor forced on all of this program's windows; crDefault lets each control show
    // its own.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    // The registry of cursors by index; an index without a picture shows the default arrow.
    HCURSOR Cursors(TCursor index) const;
    void SetCursors(TCursor index, HCURSOR cursor);

    // Pointer state as the calls below left it.
    int CursorShowCount() const { return showCount_; }
    bool CursorClipped() const { return clipped_; }
    TRect CursorClip() const { return clip_; }
    TPoint CursorPos() const { return position_; }

    // Brings the screen back to its first state (tests).
    void Reset();

private:
    friend int ShowCursor(bool show);
    friend bool ClipCursor(const TRect* rect);
    friend bool SetCursorPos(int x, int y);
    void ApplyOverride();
    TRect ScreenRect() const;

    TCursor cursor_ = 0;
    std::map<TCursor, HCURSOR> cursors_;
    int showCount_ = 0;
    bool clipped_ = false;
    TRect clip_;
    TPoint position_;
    bool overridePushed_ = false;
};

extern TScreen* const Screen;

// The display counter: the pointer shows over this program's windows while it is >= 0.
// Returns the new count.
int ShowCursor(bool show);
// Confines the pointer to the rectangle (screen coordinates, cut to the screen); null frees
// it. Kept as state; positions set afterwards are held inside it.
bool ClipCursor(const TRect* rect);
bool GetClipCursor(TRect* rect);
// Moves the pointer, held inside the clip rectangle; the real pointer moves only when the
// point lies over one of this program's visible windows.
bool SetCursorPos(int x, int y);
bool GetCursorPos(TPoint* point);

}  // namespace ui
