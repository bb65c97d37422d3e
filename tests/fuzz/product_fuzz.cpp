// The product table: PRODUCT.DAT read for the language GB, and the confinement its directory
// sets up. Whatever the table says, a name outside the program folder and the product
// directory must stay refused; a product directory at a drive root or above the program
// folder must not widen that (the harness aborts, so the fuzzer reports it).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/config.h"
#include "foundation/product.h"
#include "fuzz_support.h"
#include "platform/runtime/paths.h"

namespace {

// A folder no product directory of a fuzzed table is likely to name.
constexpr const char* Elsewhere = "C:\\orv-fuzz-elsewhere\\X.DAT";
constexpr const char* ElsewhereHost = "/orv-fuzz-elsewhere";

bool Within(const std::string& host, const std::string& root) {
    return host.compare(0, root.size(), root) == 0 && (host.size() == root.size() || host[root.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv_fuzz::ProgramFolder();
    orv_fuzz::WriteFile("PRODUCT.DAT", data, size);
    AppConfig.Clear();
    AppConfig.Set(CfgLanguage, "GB");
    rt::ResetAllowedRoots();

    Product product;
    if (product.Load() == 1) {
        std::string directory =
            std::filesystem::absolute(rt::HostPath(product.DirectoryText())).lexically_normal().string();
        if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
        rt::IsConfined(std::string(product.DirectoryText()) + "\\LDE\\X.LDE");
        product.NameText();
        product.CodeText();
        if (rt::IsConfined(Elsewhere) && !Within(ElsewhereHost, directory)) std::abort();
    }
    rt::ResetAllowedRoots();
    return 0;
}
