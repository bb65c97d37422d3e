// A context file is 788-byte records, no header or trailer, kind by kind (Background,
// Panel, Bmp, Avi, Var) and back to front within a kind. Little-endian; texts are
// NUL-ended within their size; "gap" bytes are alignment, "res" reserved:
//   0 Id  4 Kind  8 Ident[21]  29 Tag[21]  50 Script[21]  71 BitmapName[260]
//   331 ZoomName[260]  591 gap  592 Motion  596 res(2)  598 BlinkPeriod(i16)  600 res(4)
//   604 Period(i16)  606 res(6)  612 BlinkCount(i16)  614 res(4)  618 TickCount(i16)
//   620 res(4)  624 ExpCount  628..712 TargetX TargetY X Y StartX StartY PrevX PrevY
//   SpeedX SpeedY TargetHeight TargetWidth Height Width OldHeight OldWidth PrevHeight
//   PrevWidth SpeedHeight SpeedWidth ZoomHeight ZoomWidth (i32 each)  716 Asleep
//   717 Visible  718 Transparent  719 gap  720 Cursor  724 ShowHint  725 Hint[21]
//   746 gap(2)  748..768 Value ValueTo AleaMin AleaMax Tau ValueStep (f32 each)
//   772 ValueWidth  776 Decimals  780 Sync  781 Daemon  782 res(1)  783 gap  784 Color
// Unmarked fields are int32, the single bytes at 716-718, 724 and 780-781 are bytes.
#include "engine/scene_context_codec.h"

#include <bit>
#include <cstring>

#include "platform/runtime/byte_order.h"

namespace {

// A side no scene shows: the scene is the main window's picture, which fits the screen.
// Each restored picture may take this squared in 32-bit pixels (16 MB).
constexpr int32_t MaxObjectSize = 2048;
// Scripts place objects with 16-bit numbers; a place beyond them is no saved scene, and
// keeps place + size far from overflowing.
constexpr int32_t MaxCoordinate = 32767;
constexpr int32_t MaxValueWidth = 64;
constexpr int32_t MaxDecimals = 16;

class RecordWriter {
public:
    explicit RecordWriter(ContextRecordBytes out) : out_(out) {}
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void I16(int16_t v) {
        rt::StoreLe16(out_.data() + at_, static_cast<uint16_t>(v));
        at_ += 2;
    }
    void U8(uint8_t v) { out_[at_++] = v; }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    template <size_t N>
    void Bytes(const char (&field)[N]) {
        std::memcpy(out_.data() + at_, field, N);
        at_ += N;
    }
    template <size_t N>
    void Bytes(const uint8_t (&field)[N]) {
        std::memcpy(out_.data() + at_, field, N);
        at_ += N;
    }
    void Zero(size_t n) {
        std::memset(out_.data() + at_, 0, n);
        at_ += n;
    }
    size_t At() const { return at_; }

private:
    void U32(uint32_t u) {
        rt::StoreLe32(out_.data() + at_, u);
        at_ += 4;
    }
    ContextRecordBytes out_;
    size_t at_ = 0;
};

class RecordReader {
public:
    explicit RecordReader(ConstContextRecordBytes in) : in_(in) {}
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int16_t I16() {
        const auto v = static_cast<int16_t>(rt::LoadLe16(in_.data() + at_));
        at_ += 2;
        return v;
    }
    uint8_t U8() { return in_[at_++]; }
    float F32() { return std::bit_cast<float>(U32()); }
    template <size_t N>
    void Bytes(char (&field)[N]) {
        std::memcpy(field, in_.data() + at_, N);
        at_ += N;
    }
    template <size_t N>
    void Bytes(uint8_t (&field)[N]) {
        std::memcpy(field, in_.data() + at_, N);
        at_ += N;
    }
    void Skip(size_t n) { at_ += n; }
    size_t At() const { return at_; }

private:
    uint32_t U32() {
        const uint32_t u = rt::LoadLe32(in_.data() + at_);
        at_ += 4;
        return u;
    }
    ConstContextRecordBytes in_;
    size_t at_ = 0;
};

// One field list for both directions, in file order; gap(n) stands for n alignment bytes.
template <class Io, class Record, class Gap>
void Fields(Io& io, Record& r, Gap gap) {
    io.Field(r.Id);
    io.Field(r.Kind);
    io.Field(r.Ident);
    io.Field(r.Tag);
    io.Field(r.Script);
    io.Field(r.BitmapName);
    io.Field(r.ZoomName);
    gap(1);
    io.Field(r.Motion);
    io.Field(r.Reserved1);
    io.Field(r.BlinkPeriod);
    io.Field(r.Reserved2);
    io.Field(r.Period);
    io.Field(r.Reserved3);
    io.Field(r.BlinkCount);
    io.Field(r.Reserved4);
    io.Field(r.TickCount);
    io.Field(r.Reserved5);
    io.Field(r.ExpCount);
    for (auto* v : {&r.TargetX,     &r.TargetY,    &r.X,          &r.Y,        &r.StartX,       &r.StartY,
                    &r.PrevX,       &r.PrevY,      &r.SpeedX,     &r.SpeedY,   &r.TargetHeight, &r.TargetWidth,
                    &r.Height,      &r.Width,      &r.OldHeight,  &r.OldWidth, &r.PrevHeight,   &r.PrevWidth,
                    &r.SpeedHeight, &r.SpeedWidth, &r.ZoomHeight, &r.ZoomWidth})
        io.Field(*v);
    io.Field(r.Asleep);
    io.Field(r.Visible);
    io.Field(r.Transparent);
    gap(1);
    io.Field(r.Cursor);
    io.Field(r.ShowHint);
    io.Field(r.Hint);
    gap(2);
    for (auto* v : {&r.Value, &r.ValueTo, &r.AleaMin, &r.AleaMax, &r.Tau, &r.ValueStep}) io.Field(*v);
    io.Field(r.ValueWidth);
    io.Field(r.Decimals);
    io.Field(r.Sync);
    io.Field(r.Daemon);
    io.Field(r.Reserved6);
    gap(1);
    io.Field(r.Color);
}

struct Encoder {
    RecordWriter& w;
    void Field(int32_t v) { w.I32(v); }
    void Field(int16_t v) { w.I16(v); }
    void Field(uint8_t v) { w.U8(v); }
    void Field(float v) { w.F32(v); }
    template <size_t N>
    void Field(const char (&f)[N]) {
        w.Bytes(f);
    }
    template <size_t N>
    void Field(const uint8_t (&f)[N]) {
        w.Bytes(f);
    }
};

struct Decoder {
    RecordReader& r;
    void Field(int32_t& v) { v = r.I32(); }
    void Field(int16_t& v) { v = r.I16(); }
    void Field(uint8_t& v) { v = r.U8(); }
    void Field(float& v) { v = r.F32(); }
    template <size_t N>
    void Field(char (&f)[N]) {
        r.Bytes(f);
    }
    template <size_t N>
    void Field(uint8_t (&f)[N]) {
        r.Bytes(f);
    }
};

template <size_t N>
void EndText(char (&field)[N]) {
    field[N - 1] = '\0';
}

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

}  // namespace

void EncodeContextRecord(const Data& record, ContextRecordBytes out) {
    RecordWriter writer(out);
    Encoder encoder{writer};
    Fields(encoder, record, [&writer](size_t n) { writer.Zero(n); });
}

Data DecodeContextRecord(ConstContextRecordBytes in) {
    Data record{};
    RecordReader reader(in);
    Decoder decoder{reader};
    Fields(decoder, record, [&reader](size_t n) { reader.Skip(n); });
    return record;
}

bool SanitizeContextRecord(Data& record) {
    EndText(record.Ident);
    EndText(record.Tag);
    EndText(record.Script);
    EndText(record.BitmapName);
    EndText(record.ZoomName);
    EndText(record.Hint);
    if (!InRange(record.Kind, 0, SceneKindCount - 1)) return false;
    for (int32_t size : {record.Height, record.Width, record.TargetHeight, record.TargetWidth, record.OldHeight,
                         record.OldWidth, record.PrevHeight, record.PrevWidth, record.ZoomHeight, record.ZoomWidth}) {
        if (!InRange(size, 0, MaxObjectSize)) return false;
    }
    for (int32_t place : {record.X, record.Y, record.TargetX, record.TargetY, record.StartX, record.StartY,
                          record.PrevX, record.PrevY}) {
        if (!InRange(place, -MaxCoordinate, MaxCoordinate)) return false;
    }
    return InRange(record.ValueWidth, 0, MaxValueWidth) && InRange(record.Decimals, 0, MaxDecimals) &&
           record.Cursor <= LastCursorIndex;
}
