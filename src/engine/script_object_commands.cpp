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
    // With speed 5, an old target of 100 and a new one of 40 the result is -5. Equal targets keep
    // the sign as it is.
    if ((target < previousTarget && speed > 0) || (target > previousTarget && speed < 0)) return -speed;
    return speed;
}

// Starts from the present position, so that the axis a MoveX or MoveY doesn't name stays where it
// is. A speed of 0 places the object at once; otherwise a Bmp gets its start, speeds and target
// stored here and is put on the animated list for the tick to carry on.
void Move(TVTE& vte, const DecodedInstruction& in, int index, Sprite& object) {
    int x = object.X;
    int y = object.Y;
    int speed = 0;
    if (in.Opcode == OpMoveTo) {
        x = in.Ints[0];
        y = in.Ints[1];
        speed = in.Ints[2];
    } else if (in.Opcode == OpMoveY) {
        y = in.Ints[0];
        speed = in.Ints[1];
    } else {
        x = in.Ints[0];
        speed = in.Ints[1];
    }
    object.Motion = MotionMoveTo;
    // Sync 1 means that nothing is left to animate; 0 marks a motion still under way.
    object.Sync = speed == 0 ? 1 : 0;
    object.SpeedX = object.SpeedY = speed;
    // Only Bmp objects are animated by the tick: any other moves at once.
    if (speed == 0 || in.Kind != KindBmp) {
        object.SetPos(x, y);
    } else {
        object.StartX = object.PrevX = object.X;
        object.StartY = object.PrevY = object.Y;
        // Both speeds are compared with the old targets, so this must come before TargetX and
        // TargetY are overwritten. Afterwards the targets would be equal and the sign could not
        // turn.
        object.SpeedY = TowardTarget(object.SpeedY, y, object.TargetY);
        object.SpeedX = TowardTarget(object.SpeedX, x, object.TargetX);
        object.TargetX = x;
        object.TargetY = y;
    }
    if (in.Opcode == OpMoveY) object.Motion = MotionMoveY;
    if (in.Opcode == OpMoveX) object.Motion = MotionMoveX;
    if (object.Sync == 0) AddAnimated(vte, in.Kind, index);
}

// Height, Width, Flat and Narrow.
void Resize(TVTE& vte, const DecodedInstruction& in, int index, Sprite& object) {
    const int size = in.Ints[0];
    const int speed = in.Ints[1];
    const bool vertical = in.Opcode == OpHeight || in.Opcode == OpFlat;
    const bool keepEdge = in.Opcode == OpFlat || in.Opcode == OpNarrow;
    object.Motion = in.Opcode;
    object.Sync = speed == 0 ? 1 : 0;
    int32_t& objectSpeed = vertical ? object.SpeedHeight : object.SpeedWidth;
    int32_t& target = vertical ? object.TargetHeight : object.TargetWidth;
    objectSpeed = speed;
    if (speed == 0 || in.Kind != KindBmp) {
        target = size;
        if (in.Opcode == OpHeight) object.SetHeight(size);
        if (in.Opcode == OpWidth) object.SetWidth(size);
        if (in.Opcode == OpFlat) object.SetFlat(size);
        if (in.Opcode == OpNarrow) object.SetNarrow(size);
        // An object of another kind may come here with a speed other than 0, which set Sync to 0
        // above. The change is complete, so it is marked as finished.
        object.Sync = 1;
        return;
    }
    if (!keepEdge) {
        object.PrevHeight = object.Height;
        object.PrevWidth = object.Width;
        object.PrevX = object.X;
        object.PrevY = object.Y;
    }
    // Needs the old target, just as the edge sum below does; target takes the new size only after
    // both.
    objectSpeed = TowardTarget(objectSpeed, size, target);
    if (keepEdge) {
        int32_t& edge = vertical ? object.TargetY : object.TargetX;
        // Moves the near edge by what the size loses, so that the far edge stays. With TargetY 20
        // and a target height of 100 the bottom is at 120; a new size of 60 makes TargetY 60, and
        // 60 + 60 is 120 again.
        edge += target - size;
    }
    target = size;
    AddAnimated(vte, in.Kind, index);
}

void Restore(Sprite& object) {
    object.Motion = OpSize;
    // A dimension never changed has no old size to go back to.
    const int32_t height = object.OldHeight;
    // Both old sizes are read before either setter runs, so nothing a setter writes into them can
    // change what is restored.
    const int32_t width = object.OldWidth;
    if (height != 0) object.SetHeight(height);
    if (width != 0) object.SetWidth(width);
}

// Moves the object's entry within the drawing order of its kind; the object and its index stay the
// same. Insert takes a zero-based place from the script. With five entries BringFront goes to 4,
// SendBack to 0, and Insert accepts 0 to 4 and ignores anything else.
void Reorder(TVTE& vte, const DecodedInstruction& in, int index) {
    TArray<int>& order = vte.ZOrder[in.Kind];
    const int from = order.Find(index);
    if (from < order.Base) return;
    int to = in.Ints[0];
    if (in.Opcode == OpBringFront) to = static_cast<int>(order.Count) - 1;
    if (in.Opcode == OpSendBack) to = 0;
    if (to < 0 || to >= static_cast<int>(order.Count)) return;
    // Find's result already counts from Base, while the wanted place counts from 0, so only the
    // latter gets Base added.
    order.Move(from, order.Base + to);
}

// Load keeps the object's position; LoadAt takes a new one from the script. A picture that can't
// be loaded is reported by its full path, and the script goes on.
void Load(TVTE& vte, const DecodedInstruction& in, Sprite& object) {
    const std::string path = PicturePath(in.Text);
    bool loaded;
    if (in.Opcode == OpLoad) {
        loaded = object.LoadBitmap(path, object.X, object.Y);
    } else {
        // Erasing works from the object's present X and Y, so it has to happen before the load is
        // given the new position.
        EraseObject(vte, object);
        loaded = object.LoadBitmap(path, in.Ints[0], in.Ints[1]);
    }
    if (!loaded) vte.FileError(2, path.c_str());
}

void Colour(const DecodedInstruction& in, Sprite& object) {
    const int index = in.Ints[0];
    // An index outside the table or an object without a bitmap is passed over without a report.
    if (index < 0 || index >= ColourCount || !object.Bitmap) return;
    object.Color = static_cast<int32_t>(ColourValues[index]);
    ui::TCanvas* canvas = object.Bitmap->Canvas();
    canvas->Brush.Color = static_cast<ui::TColor>(object.Color);
    canvas->Brush.Style = ui::bsSolid;
    // Fills the whole bitmap, so the picture's own pixels are replaced by the colour.
    canvas->FillRect(ui::Rect(0, 0, object.Bitmap->Width(), object.Bitmap->Height()));
}

// Only a plain name: the picture goes into the program's BMP folder and nowhere else.
void SaveToFile(const DecodedInstruction& in, Sprite& object) {
    const std::string& name = in.Text;
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos) return;
    const std::string path = PicturePath(name);
    // The test above sees the bare name; this one sees the full path after PicturePath has put the
    // name into its pattern. Either refusal is silent.
    if (!rt::IsConfined(path)) return;
    object.SaveToFile(path);
}

// Carries out one command on an object that RunObjectCommand has already looked up. The reference
// points into the slot that owns the object, and index is its place within its kind, which the
// lists for animation and drawing order use. Opcodes without a case here are passed on to
// RunDisplayCommand.
void RunOnObject(TVTE& vte, const DecodedInstruction& in, int index, Sprite& object) {
    switch (in.Opcode) {
    case OpIdent: CopyField(object.Ident, in.Text); break;
    // DestroyObject resets the slot that owns the object, so the reference is dead from here on
    // and nothing may use it after this call.
    case OpClear: DestroyObject(vte, in.Kind, index, true); break;
    case OpMoveTo:
    case OpMoveY:
    case OpMoveX: Move(vte, in, index, object); break;
    case OpFix: vte.FixSprite(&object); break;
    // Changes the speeds and nothing else: Sync, the targets and the animated list stay as they
    // are.
    case OpStep: object.SpeedX = object.SpeedY = object.SpeedHeight = object.SpeedWidth = in.Ints[0]; break;
    case OpShow: object.Show(); break;
    case OpHide: object.Hide(); break;
    case OpHeight:
    case OpWidth:
    case OpFlat:
    case OpNarrow: Resize(vte, in, index, object); break;
    case OpSetHeight:
    case OpSetWidth:
    case OpSetFlat:
    case OpSetNarrow:
        if (in.Opcode == OpSetHeight) object.SetHeight(in.Ints[0]);
        if (in.Opcode == OpSetWidth) object.SetWidth(in.Ints[0]);
        if (in.Opcode == OpSetFlat) object.SetFlat(in.Ints[0]);
        if (in.Opcode == OpSetNarrow) object.SetNarrow(in.Ints[0]);
        // The setter acts at once, but a motion may still be open. Sync 0 says so, and the picture
        // is then made sure of its place on the animated list.
        if (object.Sync == 0 && in.Kind == KindBmp) AddAnimated(vte, in.Kind, index);
        break;
    case OpSize:
        object.Motion = OpSize;
        object.SetHeight(in.Ints[0]);
        object.SetWidth(in.Ints[1]);
        break;
    case OpTrunc:
        object.Motion = OpTrunc;
        object.SetFlat(in.Ints[0]);
        object.SetNarrow(in.Ints[1]);
        break;
    case OpRestore: Restore(object); break;
    case OpSleep: object.Asleep = 1; break;
    case OpAwake: object.Asleep = 0; break;
    case OpSetCursor:
        if (!object.SetCursor(in.Text)) vte.RunError(8, in.Opcode, in.Text.c_str(), 50);
        break;
    case OpShowHint: object.SetShowHint(true); break;
    case OpHideHint: object.SetShowHint(false); break;
    case OpHint: object.SetHint(in.Text); break;
    case OpBringFront:
    case OpSendBack:
    case OpInsert: Reorder(vte, in, index); break;
    case OpSetPos:
    case OpSetPosX:
    case OpSetPosY: {
        const int x = in.Opcode == OpSetPosY ? object.X : in.Ints[0];
        // SetPosX and SetPosY both carry their one value in the first integer. For an object at
        // 30,40 a SetPosY of 90 gives 30,90, and a SetPosX of 90 gives 90,40.
        const int y = in.Opcode == OpSetPos ? in.Ints[1] : in.Opcode == OpSetPosY ? in.Ints[0] : object.Y;
        object.SetPos(x, y);
        if (object.Sync == 0 && in.Kind == KindBmp) AddAnimated(vte, in.Kind, index);
        break;
    }
    case OpLoad:
    case OpLoadAt: Load(vte, in, object); break;
    case OpColor: Colour(in, object); break;
    case OpUpdate: object.Reload(); break;
    case OpSaveToFile: SaveToFile(in, object); break;
    case OpSetOpaque:
    case OpSetTransparent:
        // What is stored is the setter's answer, not the state the script asked for. The reload
        // comes after it, so that the picture is built with the new setting.
        object.Transparent = object.SetTransparent(in.Opcode == OpSetTransparent) ? 1 : 0;
        object.Reload();
        break;
    default: RunDisplayCommand(vte, in, index, object); break;
    }
}

}  // namespace

// Claims an id for a new object and returns its index, or a negative number once the reason has
// been reported. A caller must stop on a negative result, as there is no slot to fill.
int RegisterNewObject(TVTE& vte, const DecodedInstruction& in) {
    if (vte.FindIndex(in.Id, in.Kind) >= 0) {
        vte.RunError(13, in.Opcode, in.Text.c_str(), in.Id);
        return -1;
    }
    // An id of -1 can't be given out: DestroyObject writes it over the ids of destroyed objects,
    // and ClearKind skips such entries.
    if (in.Kind < 0 || in.Kind >= SceneKindCount || in.Id == -1) {
        vte.RunError(15, in.Opcode, in.Text.c_str(), in.Id);
        return -1;
    }
    const int index = vte.RegisterId(in.Kind, in.Id);
    if (index < 0) vte.RunError(8, in.Opcode, in.Text.c_str(), static_cast<int>(vte.ObjectIds[in.Kind].Count));
    return index;
}

// Registers the id, puts a fresh object into its slot, loads the picture and then makes the
// control that shows it.
void CreateBitmapObject(TVTE& vte, const DecodedInstruction& in) {
    const int index = RegisterNewObject(vte, in);
    if (index < 0) return;
    Sprite* object = vte.ReplaceSlot(in.Kind, index);
    object->Kind = KindBmp;
    object->Init(in.Id);
    if (SceneParent == nullptr) SceneParent = vte.Parent;
    CopyField(object->Script, ScriptName(vte));
    object->Motion = 0;
    const std::string path = PicturePath(in.Text);
    if (!object->LoadBitmap(path, in.Ints[0], in.Ints[1])) {
        // The object's own path is preferred for the report if it has been filled in. The object
        // stays registered without an image control, so a second Bmp command with the same id is
        // reported as a duplicate.
        vte.FileError(2, object->Path[0] != '\0' ? object->Path : path.c_str());
        return;
    }
    object->CreateImage();
    if (object->Image != nullptr && vte.Parent != nullptr) vte.Parent->InsertControl(object->Image);
}

// The creating commands are sorted out before the lookup, because a Bmp command's id must not be
// known yet. The others need an existing object, and a missing one is reported as error 15.
void RunObjectCommand(TVTE& vte, const DecodedInstruction& in) {
    if (in.Opcode == OpBmp) return CreateBitmapObject(vte, in);
    if (in.Opcode == OpAvi) return CreateVideoObject(vte, in);
    if (in.Opcode == OpAviPlayer) return PlayInPlayer(vte, in);
    const int index = vte.FindIndex(in.Id, in.Kind);
    Sprite* object = vte.ObjectAt(in.Kind, index);
    if (object == nullptr) {
        vte.RunError(15, in.Opcode, in.Text.c_str(), in.Id);
        return;
    }
    RunOnObject(vte, in, index, *object);
}

}  // namespace script
