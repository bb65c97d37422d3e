// The scene engine: the objects of the scene, their tables, the tick that runs one script
// instruction and then repairs, animates and redraws the scene on the background image.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/mfile.h"
#include "engine/sprite.h"
#include "foundation/tarray.h"
#include "platform/ui/graphics.h"

class TLogerr;
class TMessages;

namespace ui {
class TControl;
class TImage;
class TTimer;
class TTrackBar;
class TWinControl;
}  // namespace ui
namespace media {
class TMediaPlayer;
}

// Ids of the two fixed objects: HashText("Background", 4001) and HashText("Panel", 4001).
inline constexpr int16_t BackgroundId = 3518;
inline constexpr int16_t PanelId = 450;

inline constexpr int SlotsPerKind = 100;
inline constexpr int ObjectSlots = SlotsPerKind * SceneKindCount;
inline constexpr int MaxGauges = 5;
inline constexpr int CallDepths = 5;
inline constexpr int LoopLevels = 5;
inline constexpr unsigned DefaultTickInterval = 50;

// One Call in progress: where the caller resumes.
struct CallRecord {
    char Path[DataPathSize];
    int32_t Offset;
};

class TVTE {
public:
    TVTE();
    ~TVTE();
    TVTE(const TVTE&) = delete;
    TVTE& operator=(const TVTE&) = delete;

    void SetControls(ui::TWinControl* parent, ui::TControl* panel, ui::TImage* image, media::TMediaPlayer* player);
    void SetParentControl(ui::TWinControl* parent) { Parent = parent; }
    void SetPanelControl(ui::TControl* panel) { PanelControl = panel; }
    void SetImage(ui::TImage* image) { Image = image; }
    void SetPlayer(media::TMediaPlayer* player) { Player = player; }

    void Reset();
    void OnTick(ui::TObject* sender);
    bool IsAtEnd() const;
    bool Refresh();
    void FillBackground(ui::TColor colour);
    void SetBackgroundSize(int width, int height, ui::TColor colour);
    void RestoreBackground();
    void FixSprite(Sprite* object);
    void DrawSprite(int slot);
    void ClearSprites();

    // One script instruction.
    void Step();

    // Object tables. An id of -1 or a kind outside 0..4 finds nothing.
    int FindIndex(int id, int kind) const;
    Sprite* FindObject(int id, int kind) const;
    Sprite* ObjectAt(int kind, int index) const;
    // Registers a new id in the first free index (or at the end) and appends the index to
    // the kind's drawing order; -1 when the kind is full (the id is not registered).
    int RegisterId(int kind, int id);
    // A new object of that kind and id in a newly registered slot, with its defaults; the
    // first such object makes Parent the scene's parent. Null when the kind is full.
    Sprite* CreateObject(int kind, int id);
    // A fresh object in that slot (the old one freed), its kind and id not yet set.
    Sprite* ReplaceSlot(int kind, int index);
    Sprite* BackgroundObject() const { return Objects[0].get(); }
    Sprite* PanelObject() const { return Objects[SlotsPerKind].get(); }
    // Frees every gauge track bar and empties GaugeObjects.
    void DestroyGauges();

    ui::TWinControl* Parent = nullptr;
    ui::TControl* PanelControl = nullptr;
    ui::TImage* Image = nullptr;
    media::TMediaPlayer* Player = nullptr;
    std::unique_ptr<TMessages> Messages;
    std::unique_ptr<TMFile> Script;
    TLogerr* Log = nullptr;
    ui::TTimer* Timer = nullptr;
    uint32_t WakeTick = 0;
    uint8_t Ready = 0;
    uint8_t DialogOpen = 0;
    uint8_t Ended = 0;
    uint8_t CaseMatched = 0;
    TArray<int> LoopKeys{10};
    int32_t LoopCounters[LoopLevels] = {};
    // Variable texts per call depth.
    std::vector<std::string> Frames[CallDepths];
    TArray<CallRecord> CallStack{10};
    TArray<int> Animated[SceneKindCount];
    ui::TTrackBar* Gauges[MaxGauges] = {};
    TArray<int> GaugeObjects{10};
    int32_t Line = 0;
    TArray<int> ZOrder[SceneKindCount];
    TArray<int> ObjectIds[SceneKindCount];
    std::array<std::unique_ptr<Sprite>, ObjectSlots> Objects;
    int32_t ReadCount = 0;

private:
    void LoadCatalogue();
    void RegisterCursors();
    void CreateFixedObjects();
    void Trace(const char* format, long value) const;
    void Trace(const char* format, int count, long value) const;
    // One animation step of the Bmp object in that slot; true when it is done.
    bool Animate(Sprite& object);
    // A numeric display is redrawn every Period + 1 ticks.
    void PeriodStep(Sprite& object);
    void RepairBackground(int drawn);
    void AnimateObjects();
    void RedrawObjects(int drawn);
    void ReportMissingMask(Sprite& object);

    // interpreter
public:
    // Opens a compiled script for the main window (offset -1: from the start).
    void Open(const char* name, int offset);
    void FileError(int number, const char* text);
    void RunError(int number, int opcode, const char* text, int id);
    void ErrorBox(const char* text);
    // Configuration slot n; empty outside the table.
    std::string SysVar(unsigned n) const;
    // The first %NAME% of each system variable replaced by its value, cut to a path's length.
    std::string ExpandVars(std::string_view text) const;
    // scene context files
public:
    // The scene into a context file, replacing the old one only when every record was
    // written; false when the file cannot be made or written.
    bool SaveScene(std::string_view path);
    // The scene from a context file; false (scene unchanged) when the file cannot be read or
    // holds a bad record, false (scene partial) when a picture is missing.
    bool LoadScene(std::string_view path);
    // A numeric display's record brought up to date from the script that made the object.
    void ReplayMetrix(Data& record);
};
