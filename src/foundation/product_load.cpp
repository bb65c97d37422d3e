/*
 * Runs Read, shows a refused table in a system error box and passes on why no line fitted.
 */
#include "foundation/product.h"
#include "foundation/system_error_box.h"

int Product::Load(ProductTableError* unmatched) {
    ProductTableError error;
    const int result = Read(error);
    if (result < 0) SystemErrorBox(error.Text().c_str(), static_cast<int>(error.code));
    if (result == 0 && unmatched != nullptr) *unmatched = error;
    return result;
}
