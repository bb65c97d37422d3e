/*
 * Holds a picture as a 32-bit raster plus the pixel format and palette it is to be saved with, and
 * moves it to and from BMP files. Loading reads the whole file, decodes it and replaces raster,
 * format and palette together; saving encodes first and then writes. Each replacement ends in
 * Changed, which TPicture forwards from the bitmap it owns to its own listeners.
 */
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "platform/runtime/errors.h"
#include "platform/runtime/files.h"
#include "platform/ui/bmp_codec.h"
#include "platform/ui/graphics.h"

namespace ui {

namespace {

// Larger files are not pictures this program shows; refusing them bounds the read.
constexpr int64_t MaxFileSize = int64_t(1) << 30;

// A zero or negative side yields a null QImage, on which fill does nothing; this is how an empty
// bitmap is represented.
QImage WhiteImage(int width, int height) {
    QImage image(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    return image;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    int fd = rt::FileOpen(path, rt::OF_READ);
    if (fd < 0) return false;
    int64_t size = rt::FileSize(fd);
    bool ok = false;
    if (size < 0 || size > MaxFileSize) {
        rt::SetLastError(rt::ERROR_INVALID_DATA);
    } else {
        bytes.resize(size_t(size));
        int64_t got = rt::FileRead(fd, bytes.data(), bytes.size());
        ok = got == size;
        // A short read becomes invalid data; a negative result leaves the last error as it is.
        if (!ok && got >= 0) rt::SetLastError(rt::ERROR_INVALID_DATA);
    }
    rt::FileClose(fd);
    return ok;
}

}  // namespace

TBitmap::TBitmap() : image_(std::make_unique<QImage>(WhiteImage(0, 0))) {}

TBitmap::~TBitmap() = default;

void TBitmap::Assign(const TBitmap* other) {
    // Assigning a bitmap to itself returns before any copy and without a change notice.
    if (other == this) return;
    if (other == nullptr) {
        *image_ = WhiteImage(0, 0);
        format_ = pf24bit;
        palette_.clear();
    } else {
        *image_ = other->Image().copy();
        format_ = other->format_;
        palette_ = other->palette_;
    }
    Changed();
}

int TBitmap::Width() const { return image_->width(); }
int TBitmap::Height() const { return image_->height(); }

void TBitmap::SetWidth(int width) { SetSize(width, Height()); }
void TBitmap::SetHeight(int height) { SetSize(Width(), height); }

void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height()) return;
    // The old picture stays at the top left: going from 10x10 to 15x8 keeps 10x8 pixels and adds
    // five white columns. Format and palette are untouched.
    QImage resized = WhiteImage(width, height);
    if (!resized.isNull() && !image_->isNull()) {
        // The inner scope ends the painter before the image it paints on is moved away.
        QPainter painter(&resized);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, *image_);
    }
    *image_ = std::move(resized);
    Changed();
}

bool TBitmap::LoadFromFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    return LoadFromBytes(bytes);
}

bool TBitmap::LoadFromBytes(std::span<const uint8_t> bytes) {
    std::optional<detail::DecodedBmp> decoded = detail::DecodeBmp(bytes);
    // On failure the bitmap still holds its former picture, as nothing is assigned before this
    // test.
    if (!decoded) {
        rt::SetLastError(rt::ERROR_INVALID_DATA);
        return false;
    }
    *image_ = std::move(decoded->image);
    format_ = decoded->format;
    palette_ = std::move(decoded->palette);
    Changed();
    return true;
}

std::vector<uint8_t> TBitmap::SaveToBytes() const { return detail::EncodeBmp(*image_, format_, palette_); }

bool TBitmap::SaveToFile(const std::string& path) const {
    std::vector<uint8_t> bytes = SaveToBytes();
    // Encoding comes before the open, which truncates, so an empty bitmap leaves an existing file
    // intact.
    if (bytes.empty()) {
        rt::SetLastError(rt::ERROR_INVALID_DATA);
        return false;
    }
    int fd = rt::FileOpen(path, rt::OF_WRITE | rt::OF_CREATE | rt::OF_TRUNCATE);
    if (fd < 0) return false;
    bool written = rt::FileWrite(fd, bytes.data(), bytes.size()) == int64_t(bytes.size());
    // Closed in a statement of its own so that a failed write still releases the descriptor.
    bool closed = rt::FileClose(fd);
    return written && closed;
}

TColor TBitmap::TransparentColor() const {
    if (Empty()) return clNone;
    return canvas_.GetPixel(0, Height() - 1);
}

void TBitmap::Changed() const {
    if (OnChange) OnChange();
}

void TBitmap::Changed(const TRect& area) const {
    // One listener hears of a change, not both: the general one serves only when no area listener
    // is set.
    if (OnAreaChange) {
        OnAreaChange(area);
    } else {
        Changed();
    }
}

TPicture::TPicture() : bitmap_(std::make_unique<TBitmap>()) {
    // Both handlers look up the picture's listeners when called, so those may be set later. They
    // capture this, so the picture must stay at its address.
    bitmap_->OnChange = [this] {
        if (OnChange) OnChange();
    };
    bitmap_->OnAreaChange = [this](const TRect& area) {
        if (OnAreaChange) {
            OnAreaChange(area);
        } else if (OnChange) {
            OnChange();
        }
    };
}

// Copies the contents into the owned bitmap, which keeps its handlers; null empties it.
void TPicture::SetBitmap(const TBitmap* bitmap) { bitmap_->Assign(bitmap); }

void TPicture::Assign(const TPicture* other) { SetBitmap(other ? other->Bitmap() : nullptr); }

bool TPicture::LoadFromFile(const std::string& path) { return bitmap_->LoadFromFile(path); }

bool TPicture::SaveToFile(const std::string& path) const { return bitmap_->SaveToFile(path); }

int TPicture::Width() const { return bitmap_->Width(); }
int TPicture::Height() const { return bitmap_->Height(); }

}  // namespace ui
