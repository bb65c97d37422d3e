// The persistent part of a scene object: the record a scene context file holds, byte for
// byte as it lies in memory (788 bytes, little-endian).
#pragma once

#include <cstddef>
#include <cstdint>

// Object kinds.
enum SceneKind : int32_t {
    KindBackground = 0,
    KindPanel = 1,
    KindBmp = 2,
    KindAvi = 3,
    KindVar = 4,
};
// Must grow with the enum: SanitizeContextRecord accepts kinds 0 to SceneKindCount - 1, and the
// loader sizes its per-kind arrays with it.
inline constexpr int SceneKindCount = 5;

// Screen cursors the engine registers, which Data::Cursor indexes: cursor resource n (1..50)
// at index n + CursorBase.
inline constexpr int CursorBase = 29;
inline constexpr int CursorFirst = 1;
inline constexpr int CursorLast = 50;
// 50 + 29 = 79, the highest Cursor value SanitizeContextRecord accepts.
inline constexpr int LastCursorIndex = CursorLast + CursorBase;

// Lengths of the text fields, without their NUL.
inline constexpr int DataTextLimit = 20;
// Unlike DataTextLimit this includes the NUL, so a path holds at most 259 characters.
inline constexpr int DataPathSize = 260;

// The field order is the file layout, and the padding is spelled out as Align1 to Align4. Moving,
// resizing or adding a field trips the asserts below and makes saved files unreadable. Restoring a
// scene assigns a whole Data over the matching part of a Sprite.
struct Data {
    // The loader narrows this to 16 bits before it looks for duplicates, so 65537 and 1 clash
    // within one kind.
    int32_t Id;
    // Holds a SceneKind as a plain integer; a value read from a file may be out of range until
    // SanitizeContextRecord has checked it.
    int32_t Kind;
    char Ident[DataTextLimit + 1];
    char Tag[DataTextLimit + 1];
    char Script[DataTextLimit + 1];
    char BitmapName[DataPathSize];
    char ZoomName[DataPathSize];
    // ZoomName ends at 331 + 260 = 591, so one byte brings Motion to its 4-byte boundary at 592.
    uint8_t Align1;
    int32_t Motion;
    uint8_t Reserved1[2];
    // On restore a positive period sets Daemon and clears Sync; zero or less does the opposite.
    int16_t BlinkPeriod;
    uint8_t Reserved2[4];
    int16_t Period;
    uint8_t Reserved3[6];
    int16_t BlinkCount;
    uint8_t Reserved4[4];
    int16_t TickCount;
    uint8_t Reserved5[4];
    int32_t ExpCount;
    int32_t TargetX, TargetY;
    int32_t X, Y;
    int32_t StartX, StartY;
    int32_t PrevX, PrevY;
    int32_t SpeedX, SpeedY;
    int32_t TargetHeight, TargetWidth;
    int32_t Height, Width;
    int32_t OldHeight, OldWidth;
    int32_t PrevHeight, PrevWidth;
    int32_t SpeedHeight, SpeedWidth;
    // A nonzero ZoomHeight makes the restore attach the magnifier's mouse handlers to the object's
    // image.
    int32_t ZoomHeight, ZoomWidth;
    uint8_t Asleep;
    uint8_t Visible;
    uint8_t Transparent;
    uint8_t Align2;
    int32_t Cursor;
    uint8_t ShowHint;
    char Hint[DataTextLimit + 1];
    uint8_t Align3[2];
    float Value;
    float ValueTo;
    // May be stored in either order; RestartMotion puts the smaller bound in AleaMin.
    float AleaMin, AleaMax;
    float Tau;
    float ValueStep;
    // Width in characters, 0 to 64 in an accepted file; 0 makes a restored random display work out
    // its own.
    int32_t ValueWidth;
    int32_t Decimals;
    uint8_t Sync;
    uint8_t Daemon;
    uint8_t Reserved6;
    uint8_t Align4;
    int32_t Color;
};

// The codec stores floats as their 32-bit patterns, which needs a 4-byte float.
static_assert(sizeof(float) == 4);
static_assert(sizeof(Data) == 788);
// The size alone would not reveal two equally large fields trading places, so the offsets are
// pinned as well. They have to agree with the field list in the codec.
static_assert(offsetof(Data, Id) == 0);
static_assert(offsetof(Data, Kind) == 4);
static_assert(offsetof(Data, Ident) == 8);
static_assert(offsetof(Data, Tag) == 29);
static_assert(offsetof(Data, Script) == 50);
static_assert(offsetof(Data, BitmapName) == 71);
static_assert(offsetof(Data, ZoomName) == 331);
static_assert(offsetof(Data, Align1) == 591);
static_assert(offsetof(Data, Motion) == 592);
static_assert(offsetof(Data, Reserved1) == 596);
static_assert(offsetof(Data, BlinkPeriod) == 598);
static_assert(offsetof(Data, Reserved2) == 600);
static_assert(offsetof(Data, Period) == 604);
static_assert(offsetof(Data, Reserved3) == 606);
static_assert(offsetof(Data, BlinkCount) == 612);
static_assert(offsetof(Data, Reserved4) == 614);
static_assert(offsetof(Data, TickCount) == 618);
static_assert(offsetof(Data, Reserved5) == 620);
static_assert(offsetof(Data, ExpCount) == 624);
static_assert(offsetof(Data, TargetX) == 628);
static_assert(offsetof(Data, TargetY) == 632);
static_assert(offsetof(Data, X) == 636);
static_assert(offsetof(Data, Y) == 640);
static_assert(offsetof(Data, StartX) == 644);
static_assert(offsetof(Data, StartY) == 648);
static_assert(offsetof(Data, PrevX) == 652);
static_assert(offsetof(Data, PrevY) == 656);
static_assert(offsetof(Data, SpeedX) == 660);
static_assert(offsetof(Data, SpeedY) == 664);
static_assert(offsetof(Data, TargetHeight) == 668);
static_assert(offsetof(Data, TargetWidth) == 672);
static_assert(offsetof(Data, Height) == 676);
static_assert(offsetof(Data, Width) == 680);
static_assert(offsetof(Data, OldHeight) == 684);
static_assert(offsetof(Data, OldWidth) == 688);
static_assert(offsetof(Data, PrevHeight) == 692);
static_assert(offsetof(Data, PrevWidth) == 696);
static_assert(offsetof(Data, SpeedHeight) == 700);
static_assert(offsetof(Data, SpeedWidth) == 704);
static_assert(offsetof(Data, ZoomHeight) == 708);
static_assert(offsetof(Data, ZoomWidth) == 712);
static_assert(offsetof(Data, Asleep) == 716);
static_assert(offsetof(Data, Visible) == 717);
static_assert(offsetof(Data, Transparent) == 718);
static_assert(offsetof(Data, Align2) == 719);
static_assert(offsetof(Data, Cursor) == 720);
static_assert(offsetof(Data, ShowHint) == 724);
static_assert(offsetof(Data, Hint) == 725);
static_assert(offsetof(Data, Align3) == 746);
static_assert(offsetof(Data, Value) == 748);
static_assert(offsetof(Data, ValueTo) == 752);
static_assert(offsetof(Data, AleaMin) == 756);
static_assert(offsetof(Data, AleaMax) == 760);
static_assert(offsetof(Data, Tau) == 764);
static_assert(offsetof(Data, ValueStep) == 768);
static_assert(offsetof(Data, ValueWidth) == 772);
static_assert(offsetof(Data, Decimals) == 776);
static_assert(offsetof(Data, Sync) == 780);
static_assert(offsetof(Data, Daemon) == 781);
static_assert(offsetof(Data, Reserved6) == 782);
static_assert(offsetof(Data, Align4) == 783);
static_assert(offsetof(Data, Color) == 784);
