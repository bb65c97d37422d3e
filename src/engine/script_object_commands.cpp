// The commands that act on one scene object: finding it, creating pictures, identity,
// position, motion, size, visibility, drawing order, hints and cursors.
#include <cstdlib>
#include <cstring>

#include "engine/script_commands.h"
#include "engine/script_constants.h"
#include "engine/script_opcodes.h"
#include "platform/runtime/paths.h"
#include "platform/ui/image.h"

namespace script {

namespace {

// The speed's sign turns when the new target lies on the other side of the old one.
int32_t TowardTarget(int32_t speed, int32_t target, int32_t previousTarget) {
    if ((target < previousTarget && speed > 0) || (target > previousTarget && speed < 0)) return -speed;
    return speed;
}

void Move(TVTE& vte, const DecodedInstruction& in, int index, Sprite& object) {
    int x = object.X;
    int y = object.Y;
    int speed = 0;
    if (in.Opcode == OP_MOVE_TO) {
        x = in.Ints[0];
        y = in.Ints[1];
        speed = in.Ints[2];
    } else if (in.Opcode == OP_MOVE_Y) {
        y = in.Ints[0];
        speed = in.Ints[1];
    } else {
        x = in.Ints[0];
        speed = in.Ints[1];
    }
    object.Motion = MOTION_MOVE_TO;
    object.Sync = speed == 0 ? 1 : 0;
    object.SpeedX = object.SpeedY = speed;
    // Only Bmp objects are animated by the tick: any other moves at once.
    if (speed == 0 || in.Kind != KIND_BMP) {
        object.SetPos(x, y);
    } else {
        object.StartX = object.PrevX = object.X;
        object.StartY = object.PrevY = object.Y;
        object.SpeedY = TowardTarget(object.SpeedY, y, object.TargetY);
        object.SpeedX = TowardTarget(object.SpeedX, x, object.TargetX);
        object.TargetX = x;
        object.TargetY = y;
    }
    if (in.Opcode == OP_MOVE_Y) object.Motion = MOTION_MOVE_Y;
    if (in.Opcode == OP_MOVE_X) object.Motion = MOTION_MOVE_X;
    if (object.Sync == 0) AddAnimated(vte, in.Kind, index);
}

// Height, Width, Flat and Narrow.
void Resize(TVTE& vte, const DecodedInstruction& in, int index, Sprite& object) {
    const int size = in.Ints[0];
    const int speed = in.Ints[1];
    const bool vertical = in.Opcode == OP_HEIGHT || in.Opcode == OP_FLAT;
    const bool keepEdge = in.Opcode == OP_FLAT || in.Opcode == OP_NARROW;
    object.Motion = in.Opcode;
    object.Sync = speed == 0 ? 1 : 0;
    int32_t& objectSpeed = vertical ? object.SpeedHeight : object.SpeedWidth;
    int32_t& target = vertical ? object.TargetHeight : object.TargetWidth;
    objectSpeed = speed;
    if (speed == 0 || in.Kind != KIND_BMP) {
        target = size;
        if (in.Opcode == OP_HEIGHT) object.SetHeight(size);
        if (in.Opcode == OP_WIDTH) object.SetWidth(size);
        if (in.Opcode == OP_FLAT) object.SetFlat(size);
        if (in.Opcode == OP_NARROW) object.SetNarrow(size);
        object.Sync = 1;
        return;
    }
    if (!keepEdge) {
        object.PrevHeight = object.Height;
        object.PrevWidth = object.Width;
        object.PrevX = object.X;
        object.PrevY = object.Y;
    }
    objectSpeed = TowardTarget(objectSpeed, size, target);
    if (keepEdge) {
        int32_t& edge = vertical ? object.TargetY : object.TargetX;
        edge += target - size;
    }
    target = size;
    AddAnimated(vte, in.Kind, index);
}

void Restore(Sprite& object) {
    object.Motion = OP_SIZE;
    // A dimension never changed has no old size to go back to.
    const int32_t height = object.OldHeight;
    const int32_t width = object.OldWidth;
    if (height != 0) object.SetHeight(height);
    if (width != 0) object.SetWidth(width);
}

void Reorder(TVTE& vte, const DecodedInstruction& in, int index) {
    TArray<int>& order = vte.ZOrder[in.Kind];
    const int from = order.Find(index);
    if (from < order.Base) return;
    int to = in.Ints[0];
    if (in.Opcode == OP_BRING_FRONT) to = static_cast<int>(order.Count) - 1;
    if (in.Opcode == OP_SEND_BACK) to = 0;
    if (to < 0 || to >= static_cast<int>(order.Count)) return;
    order.Move(from, order.Base + to);
}

void Load(TVTE& vte, const DecodedInstruction& in, Sprite& object) {
    const std::string path = PicturePath(in.Text);
    bool loaded;
    if (in.Opcode == OP_LOAD) {
        loaded = object.LoadBitmap(path, object.X, object.Y);
    } else {
        EraseObject(vte, object);
        loaded = object.LoadBitmap(path, in.Ints[0], in.Ints[1]);
    }
    if (!loaded) vte.FileError(2, path.c_str());
}

void Colour(const DecodedInstruction& in, Sprite& object) {
    const int index = in.Ints[0];
    if (index < 0 || index >= ColourCount || !object.Bitmap) return;
    object.Color = static_cast<int32_t>(ColourValues[index]);
    ui::TCanvas* canvas = object.Bitmap->Canvas();
    canvas->Brush.Color = static_cast<ui::TColor>(object.Color);
    canvas->Brush.Style = ui::bsSolid;
    canvas->FillRect(ui::Rect(0, 0, object.Bitmap->Width(), object.Bitmap->Height()));
}

// Only a plain name: the picture goes into the program's BMP folder and nowhere else.
void SaveToFile(const DecodedInstruction& in, Sprite& object) {
    const std::string& name = in.Text;
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos) return;
    const std::string path = PicturePath(name);
    if (!rt::IsConfined(path)) return;
    object.SaveToFile(path);
}

void RunOnObject(TVTE& vte, const DecodedInstruction& in, int index, Sprite& object) {
    switch (in.Opcode) {
    case OP_IDENT: CopyField(object.Ident, in.Text); break;
    case OP_CLEAR: DestroyObject(vte, in.Kind, index, true); break;
    case OP_MOVE_TO:
    case OP_MOVE_Y:
    case OP_MOVE_X: Move(vte, in, index, object); break;
    case OP_FIX: vte.FixSprite(&object); break;
    case OP_STEP: object.SpeedX = object.SpeedY = object.SpeedHeight = object.SpeedWidth = in.Ints[0]; break;
    case OP_SHOW: object.Show(); break;
    case OP_HIDE: object.Hide(); break;
    case OP_HEIGHT:
    case OP_WIDTH:
    case OP_FLAT:
    case OP_NARROW: Resize(vte, in, index, object); break;
    case OP_SET_HEIGHT:
    case OP_SET_WIDTH:
    case OP_SET_FLAT:
    case OP_SET_NARROW:
        if (in.Opcode == OP_SET_HEIGHT) object.SetHeight(in.Ints[0]);
        if (in.Opcode == OP_SET_WIDTH) object.SetWidth(in.Ints[0]);
        if (in.Opcode == OP_SET_FLAT) object.SetFlat(in.Ints[0]);
        if (in.Opcode == OP_SET_NARROW) object.SetNarrow(in.Ints[0]);
        if (object.Sync == 0 && in.Kind == KIND_BMP) AddAnimated(vte, in.Kind, index);
        break;
    case OP_SIZE:
        object.Motion = OP_SIZE;
        object.SetHeight(in.Ints[0]);
        object.SetWidth(in.Ints[1]);
        break;
    case OP_TRUNC:
        object.Motion = OP_TRUNC;
        object.SetFlat(in.Ints[0]);
        object.SetNarrow(in.Ints[1]);
        break;
    case OP_RESTORE: Restore(object); break;
    case OP_SLEEP: object.Asleep = 1; break;
    case OP_AWAKE: object.Asleep = 0; break;
    case OP_SET_CURSOR:
        if (!object.SetCursor(in.Text)) vte.RunError(8, in.Opcode, in.Text.c_str(), 50);
        break;
    case OP_SHOW_HINT: object.SetShowHint(true); break;
    case OP_HIDE_HINT: object.SetShowHint(false); break;
    case OP_HINT: object.SetHint(in.Text); break;
    case OP_BRING_FRONT:
    case OP_SEND_BACK:
    case OP_INSERT: Reorder(vte, in, index); break;
    case OP_SET_POS:
    case OP_SET_POS_X:
    case OP_SET_POS_Y: {
        const int x = in.Opcode == OP_SET_POS_Y ? object.X : in.Ints[0];
        const int y = in.Opcode == OP_SET_POS ? in.Ints[1] : in.Opcode == OP_SET_POS_Y ? in.Ints[0] : object.Y;
        object.SetPos(x, y);
        if (object.Sync == 0 && in.Kind == KIND_BMP) AddAnimated(vte, in.Kind, index);
        break;
    }
    case OP_LOAD:
    case OP_LOAD_AT: Load(vte, in, object); break;
    case OP_COLOR: Colour(in, object); break;
    case OP_UPDATE: object.Reload(); break;
    case OP_SAVE_TO_FILE: SaveToFile(in, object); break;
    case OP_SET_OPAQUE:
    case OP_SET_TRANSPARENT:
        object.Transparent = object.SetTransparent(in.Opcode == OP_SET_TRANSPARENT) ? 1 : 0;
        object.Reload();
        break;
    default:
        RunDisplayCommand(vte, in, index, object);
        break;
    }
}

}  // namespace

int RegisterNewObject(TVTE& vte, const DecodedInstruction& in) {
    if (vte.FindIndex(in.Id, in.Kind) >= 0) {
        vte.RunError(13, in.Opcode, in.Text.c_str(), in.Id);
        return -1;
    }
    if (in.Kind < 0 || in.Kind >= SceneKindCount || in.Id == -1) {
        vte.RunError(15, in.Opcode, in.Text.c_str(), in.Id);
        return -1;
    }
    const int index = vte.RegisterId(in.Kind, in.Id);
    if (index < 0) vte.RunError(8, in.Opcode, in.Text.c_str(), static_cast<int>(vte.ObjectIds[in.Kind].Count));
    return index;
}

void CreateBitmapObject(TVTE& vte, const DecodedInstruction& in) {
    const int index = RegisterNewObject(vte, in);
    if (index < 0) return;
    Sprite* object = vte.ReplaceSlot(in.Kind, index);
    object->Kind = KIND_BMP;
    object->Init(in.Id);
    if (SceneParent == nullptr) SceneParent = vte.Parent;
    CopyField(object->Script, ScriptName(vte));
    object->Motion = 0;
    const std::string path = PicturePath(in.Text);
    if (!object->LoadBitmap(path, in.Ints[0], in.Ints[1])) {
        vte.FileError(2, object->Path[0] != '\0' ? object->Path : path.c_str());
        return;
    }
    object->CreateImage();
    if (object->Image != nullptr && vte.Parent != nullptr) vte.Parent->InsertControl(object->Image);
}

void RunObjectCommand(TVTE& vte, const DecodedInstruction& in) {
    if (in.Opcode == OP_BMP) return CreateBitmapObject(vte, in);
    if (in.Opcode == OP_AVI) return CreateVideoObject(vte, in);
    if (in.Opcode == OP_AVI_PLAYER) return PlayInPlayer(vte, in);
    const int index = vte.FindIndex(in.Id, in.Kind);
    Sprite* object = vte.ObjectAt(in.Kind, index);
    if (object == nullptr) {
        vte.RunError(15, in.Opcode, in.Text.c_str(), in.Id);
        return;
    }
    RunOnObject(vte, in, index, *object);
}

}  // namespace script
