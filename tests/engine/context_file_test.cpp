// The bytes of a scene context file: what a save writes and what a load takes back.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/context_fixture.h"

namespace scene_test {
namespace {

// Filler bytes that bring the next field to its boundary. The hint, for example, starts at 725 and
// takes 21 bytes, so 746 and 747 are skipped and the floats start at 748.
constexpr size_t AlignmentBytes[] = {591, 719, 746, 747, 783};

bool IsAlignment(size_t at) {
    for (size_t a : AlignmentBytes)
        if (a == at) return true;
    return false;
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// A distinct value in every field, and the same values at their offsets.
void FillDistinct(Data& d) {
    d.Id = 0x11223344;
    d.Kind = KindBmp;
    // Twenty characters and the closing zero fill the 21 bytes of the field: Ident starts at 8 and
    // Tag at 29. The names of 259 characters fill 260 bytes in the same way.
    CopyField(d.Ident, Repeat('i', 20));
    CopyField(d.Tag, Repeat('t', 20));
    CopyField(d.Script, Repeat('s', 20));
    CopyField(d.BitmapName, Repeat('b', 259));
    CopyField(d.ZoomName, Repeat('z', 259));
    // The filler is made non-zero so that a save copying memory as it stands would be caught;
    // zeros are expected in the file.
    d.Align1 = d.Align2 = d.Align4 = 0xEE;
    d.Align3[0] = d.Align3[1] = 0xEE;
    d.Motion = 0x01020304;
    d.Reserved1[0] = 0xA1;
    d.Reserved1[1] = 0xA2;
    d.BlinkPeriod = -2;
    d.Period = 0x0506;
    d.BlinkCount = 0x0708;
    d.TickCount = 0x090A;
    d.ExpCount = -100000;
    // The order here is the order in the file, four bytes each from offset 628 up to 716.
    int32_t* ints[] = {&d.TargetX,     &d.TargetY,    &d.X,          &d.Y,        &d.StartX,       &d.StartY,
                       &d.PrevX,       &d.PrevY,      &d.SpeedX,     &d.SpeedY,   &d.TargetHeight, &d.TargetWidth,
                       &d.Height,      &d.Width,      &d.OldHeight,  &d.OldWidth, &d.PrevHeight,   &d.PrevWidth,
                       &d.SpeedHeight, &d.SpeedWidth, &d.ZoomHeight, &d.ZoomWidth};
    // Gives 0x00010001, 0x00020002 and so on. Both halves are non-zero, so a swapped field or one
    // cut to 16 bits shows up.
    for (size_t i = 0; i < std::size(ints); ++i) *ints[i] = int32_t(0x10000 * (i + 1) + i + 1);
    d.Asleep = 0x31;
    d.Visible = 0x32;
    d.Transparent = 0x33;
    d.Cursor = 0x41424344;
    d.ShowHint = 0x34;
    CopyField(d.Hint, Repeat('h', 20));
    float* floats[] = {&d.Value, &d.ValueTo, &d.AleaMin, &d.AleaMax, &d.Tau, &d.ValueStep};
    for (size_t i = 0; i < std::size(floats); ++i) *floats[i] = 1.5f + float(i);
    d.ValueWidth = 0x51525354;
    d.Decimals = 0x61626364;
    d.Sync = 0x35;
    d.Daemon = 0x36;
    d.Reserved6 = 0x37;
    d.Color = 0x00C0FFEE;
}

RecordBuilder DistinctRecord() {
    RecordBuilder r;
    // Offsets are written out as numbers and do not come from the codec, so a mistake made alike
    // in writing and reading would still be found.
    r.I32(0, 0x11223344).I32(4, KindBmp).Text(8, Repeat('i', 20)).Text(29, Repeat('t', 20)).Text(50, Repeat('s', 20));
    r.Text(71, Repeat('b', 259)).Text(331, Repeat('z', 259)).I32(592, 0x01020304).U8(596, 0xA1).U8(597, 0xA2);
    r.I16(598, -2).I16(604, 0x0506).I16(612, 0x0708).I16(618, 0x090A).I32(624, -100000);
    for (size_t i = 0; i < 22; ++i) r.I32(628 + 4 * i, int32_t(0x10000 * (i + 1) + i + 1));
    r.U8(716, 0x31).U8(717, 0x32).U8(718, 0x33).I32(720, 0x41424344).U8(724, 0x34).Text(725, Repeat('h', 20));
    for (size_t i = 0; i < 6; ++i) r.F32(748 + 4 * i, 1.5f + float(i));
    r.I32(772, 0x51525354).I32(776, 0x61626364).U8(780, 0x35).U8(781, 0x36).U8(782, 0x37).I32(784, 0x00C0FFEE);
    return r;
}

using ContextFileTest = ContextTest;

TEST_F(ContextFileTest, SaveWritesEveryFieldAtItsOffset) {
    TVTE& engine = MakeEngine();
    FillDistinct(AddBmp(5));
    ASSERT_TRUE(engine.SaveScene(Context));

    const Bytes file = ReadBytes("CTX/SCENE.CTX");
    ASSERT_EQ(file.size(), 3 * ContextRecordSize);
    // Background, Panel, then the object.
    EXPECT_EQ(file[4], KindBackground);
    EXPECT_EQ(file[ContextRecordSize + 4], KindPanel);
    const Bytes expected = DistinctRecord().bytes;
    for (size_t at = 0; at < ContextRecordSize; ++at) {
        const uint8_t want = IsAlignment(at) ? 0 : expected[at];
        // The object is the third record, after background and panel, hence the two record sizes
        // added to the offset.
        EXPECT_EQ(file[2 * ContextRecordSize + at], want) << "offset " << at;
    }
    // The old context stays until the new one is complete; nothing is left beside it.
    EXPECT_FALSE(std::filesystem::exists(Host("CTX/SCENE.CTX.new")));
}

TEST_F(ContextFileTest, CodecReadsBackWhatItWrites) {
    Data original{};
    FillDistinct(original);
    std::array<uint8_t, ContextRecordSize> bytes{};
    EncodeContextRecord(original, bytes);
    Data back = DecodeContextRecord(bytes);
    // Encoding writes zeros for the filler, so the original is cleared there too before the whole
    // structures are compared byte by byte.
    original.Align1 = original.Align2 = original.Align4 = 0;
    original.Align3[0] = original.Align3[1] = 0;
    EXPECT_EQ(std::memcmp(&back, &original, sizeof(Data)), 0);
}

TEST_F(ContextFileTest, HandBuiltRecordIsRestoredFieldByField) {
    // The picture must exist for the object to get an image. The zoom picture named in the record
    // is not written here, and the load still succeeds.
    WritePlain("BMP/P.BMP", RedColour, 6, 5);
    RecordBuilder r;
    r.I32(0, 77).I32(4, KindBmp).Text(8, "ident").Text(50, "Q01").Text(71, "BMP\\P.BMP").Text(331, "BMP\\Z.BMP");
    r.I32(592, MotionMoveTo).I16(598, 9).I16(604, 4).I16(612, 2).I16(618, 3).I32(624, 6);
    // The fields get 1 to 22 in file order; X is the third of them, which gives the 3 checked
    // below.
    for (size_t i = 0; i < 22; ++i) r.I32(628 + 4 * i, int32_t(i + 1));
    r.U8(716, 1).U8(717, 0).U8(718, 0).I32(720, 40).U8(724, 1).Text(725, "a hint");
    for (size_t i = 0; i < 6; ++i) r.F32(748 + 4 * i, 0.25f * float(i + 1));
    r.I32(772, 5).I32(776, 2).U8(780, 1).U8(781, 0).I32(784, 0x123456);
    WriteScene({r});

    TVTE& engine = MakeEngine();
    ASSERT_TRUE(engine.LoadScene(Context));
    Sprite* object = engine.FindObject(77, KindBmp);
    ASSERT_NE(object, nullptr);
    std::array<uint8_t, ContextRecordSize> restored{};
    EncodeContextRecord(*object, restored);
    // The loaded object is encoded again and compared with the record byte by byte, filler
    // included, so a field changed or dropped by the load is named by its offset.
    for (size_t at = 0; at < ContextRecordSize; ++at) EXPECT_EQ(restored[at], r.bytes[at]) << "offset " << at;
    EXPECT_STREQ(object->Hint, "a hint");
    EXPECT_EQ(object->X, 3);
    // Tau is the fifth of the six floats: 0.25 * 5 = 1.25.
    EXPECT_FLOAT_EQ(object->Tau, 1.25f);
    ASSERT_NE(object->Image, nullptr);
    // Cursor and hint must also reach the image control, not just the record.
    EXPECT_EQ(object->Image->Cursor(), 40);
    EXPECT_EQ(object->Image->Hint(), "a hint");
}

}  // namespace
}  // namespace scene_test
