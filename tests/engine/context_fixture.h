// Shared by the scene context tests: file bytes, little-endian record building, digit
// pictures, scripts and tag catalogues below the test folder.
#pragma once

#include <bit>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/scene_context_codec.h"
#include "engine/scene_fixture.h"
#include "engine/scene_messages.h"
#include "foundation/config.h"
#include "platform/runtime/byte_order.h"
#include "tools/lde/lde_assembler.h"
#include "tools/msgc/msgc_writer.h"

namespace scene_test {

using Bytes = std::vector<uint8_t>;

// A record under construction, little-endian, every field at its offset.
struct RecordBuilder {
    Bytes bytes = Bytes(ContextRecordSize, 0);
    RecordBuilder& I32(size_t at, int32_t v) {
        rt::StoreLe32(bytes.data() + at, uint32_t(v));
        return *this;
    }
    RecordBuilder& I16(size_t at, int16_t v) {
        rt::StoreLe16(bytes.data() + at, uint16_t(v));
        return *this;
    }
    RecordBuilder& U8(size_t at, uint8_t v) {
        bytes[at] = v;
        return *this;
    }
    RecordBuilder& F32(size_t at, float v) { return I32(at, std::bit_cast<int32_t>(v)); }
    RecordBuilder& Text(size_t at, const std::string& text) {
        std::memcpy(bytes.data() + at, text.data(), text.size());
        return *this;
    }
};

// Offsets of the fields the tests build by hand.
namespace offset {
constexpr size_t Id = 0, Kind = 4, Ident = 8, Tag = 29, Script = 50, BitmapName = 71, ZoomName = 331, Motion = 592,
                 BlinkPeriod = 598, Height = 676, Width = 680, Visible = 717, Hint = 725;
}

// A Bmp record for a picture at (x, y), as a script would leave it.
inline RecordBuilder BmpRecord(int16_t id, const std::string& picture, int x = 0, int y = 0) {
    RecordBuilder r;
    r.I32(offset::Id, id).I32(offset::Kind, KindBmp).Text(offset::BitmapName, picture).I32(offset::Motion, 0);
    r.I32(636, x).I32(640, y).U8(offset::Visible, 1).U8(780, 1);
    return r;
}

inline RecordBuilder FixedRecord(int kind) {
    RecordBuilder r;
    r.I32(offset::Id, kind == KindBackground ? BackgroundId : PanelId).I32(offset::Kind, kind);
    r.U8(offset::Visible, 1).U8(780, 1).I32(offset::Motion, -1);
    return r;
}

class ContextTest : public SceneTest {
protected:
    static constexpr const char* Context = "CTX\\SCENE.CTX";

    std::string Host(const std::string& relative) const { return temp_.Host(relative); }

    Bytes ReadBytes(const std::string& relative) const {
        const std::string text = temp_.Read(relative);
        return Bytes(text.begin(), text.end());
    }
    void WriteBytes(const std::string& relative, const Bytes& bytes) const {
        temp_.Write(relative, std::string(bytes.begin(), bytes.end()));
    }
    // The context file CTX/SCENE.CTX made of these records, then the extra bytes.
    void WriteContext(const std::vector<RecordBuilder>& records, const Bytes& tail = {}) const {
        Bytes bytes;
        for (const RecordBuilder& r : records) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        WriteBytes("CTX/SCENE.CTX", bytes);
    }
    // The engine's records with the fixed objects first, as a save after a reset leaves them.
    void WriteScene(const std::vector<RecordBuilder>& objects, const Bytes& tail = {}) const {
        std::vector<RecordBuilder> records{FixedRecord(KindBackground), FixedRecord(KindPanel)};
        records.insert(records.end(), objects.begin(), objects.end());
        WriteContext(records, tail);
    }

    void WritePlain(const std::string& relative, Colour colour, int width = 4, int height = 3) {
        WritePicture(relative, width, height, [colour](int, int) { return colour; });
    }
    // BMP/D0.BMP ... BMP/D-.BMP and BMP/D.BMP, each 2 pixels wide.
    void WriteDigits() {
        const std::string names = "0123456789#-";
        for (char c : names) WritePlain(std::string("BMP/D") + c + ".BMP", RedColour, 2, 2);
        WritePlain("BMP/D.BMP", BlueColour, 2, 2);
    }
    // A compiled script in the product's LDE folder (no product: the working folder).
    void WriteScript(const std::string& name, const std::string& source) {
        const lde::AssembleResult result = lde::Assemble(source);
        ASSERT_TRUE(result.Ok) << "line " << result.ErrorLine << ": " << result.Error;
        WriteBytes("LDE/" + name, result.Bytes);
    }
    // MSG/GB/<tag>.MSG with these texts.
    void WriteTagCatalogue(const std::string& tag, std::vector<std::string> texts) {
        AppConfig.Set(CfgLanguage, "GB");
        msgc::CatalogueSpec spec;
        spec.texts = std::move(texts);
        const std::string bytes = msgc::BuildCatalogue(spec);
        WriteBytes("MSG/GB/" + tag + ".MSG", Bytes(bytes.begin(), bytes.end()));
    }

    int SceneDone() const { return form_->Count(WM_SCENEDONE); }
};

}  // namespace scene_test
