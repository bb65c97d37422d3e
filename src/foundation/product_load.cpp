#include "foundation/product.h"
#include "foundation/system_error_box.h"

int Product::Load() {
    ProductTableError error;
    const int result = Read(error);
    if (result < 0) SystemErrorBox(error.path.c_str(), static_cast<int>(error.code));
    return result;
}
