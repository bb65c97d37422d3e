// The product table: PRODUCT.DAT read for the language GB, and the names the program builds
// from the product chosen (its directory confines what data files may name).
#include <string>

#include "foundation/config.h"
#include "foundation/product.h"
#include "fuzz_support.h"
#include "platform/runtime/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv_fuzz::ProgramFolder();
    orv_fuzz::WriteFile("PRODUCT.DAT", data, size);
    AppConfig.Clear();
    AppConfig.Set(CFG_LANGUAGE, "GB");
    rt::ResetAllowedRoots();

    Product product;
    if (product.Load() == 1) {
        std::string path = std::string(product.DirectoryText()) + "\\LDE\\X.LDE";
        rt::IsConfined(path);
        rt::HostPath(path);
        product.NameText();
        product.CodeText();
    }
    rt::ResetAllowedRoots();
    return 0;
}
