// Message catalogues: loading, every text with arguments (inclusions and conversions
// included), markup, overlays and argument formats. The first byte chooses whether the rest
// is a catalogue file as it stands or texts (NUL-separated) the catalogue writer scrambles.
#include <string>
#include <vector>

#include "foundation/messages.h"
#include "foundation/numeric_key.h"
#include "fuzz_support.h"
#include "tools/msgc/msgc_writer.h"

namespace {

constexpr unsigned MaxTexts = 64;

std::string CatalogueBytes(orv_fuzz::InputReader& input) {
    const uint8_t mode = input.Byte();
    const std::string_view rest = input.Rest();
    if ((mode & 1) == 0) return std::string(rest);
    msgc::CatalogueSpec spec;
    size_t from = 0;
    while (from <= rest.size() && spec.texts.size() < MaxTexts) {
        const size_t end = std::min(rest.find('\0', from), rest.size());
        spec.texts.emplace_back(rest.substr(from, end - from));
        from = end + 1;
    }
    return msgc::BuildCatalogue(spec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv_fuzz::ProgramFolder();
    orv_fuzz::InputReader input(data, size);
    const std::string bytes = CatalogueBytes(input);
    // The same bytes stand as the included catalogue and as a conversion file.
    orv_fuzz::WriteFile("MSG/GB/FUZZ.MSG", bytes);
    orv_fuzz::WriteFile("MSG/GB/FUZZ.CNV", bytes);

    TMessages messages;
    if (!messages.Load("MSG\\GB\\FUZZ.MSG", NumericKey)) return 0;
    messages.CountCorrupt();
    messages.LoadArgFormats();
    messages.AddAllOverlays();
    const unsigned count = std::min<unsigned>(messages.Count, MaxTexts);
    for (unsigned n = 0; n < count; ++n) {
        const char* text = messages.Get(n, {7, "FUZZ", 2.5, -3});
        std::string copy = text != nullptr ? text : "";
        messages.ParseMarkup(copy.data());
        messages.SegmentFont(0);
        messages.Fetch(n);
    }
    messages.RemoveAllOverlays();
    return 0;
}
