/*
 * Holds a list of strings and calls OnChange after an edit. An index out of range changes nothing
 * and raises no event.
 */
#include "platform/ui/strings.h"

#include <strings.h>

#include "platform/runtime/text_pieces.h"

namespace ui {

namespace {
// Strings returns a reference, so the out-of-range answer needs an object that outlives the call.
const std::string Empty;
}

const std::string& TStrings::Strings(int index) const {
    if (index < 0 || index >= Count()) return Empty;
    return items_[static_cast<size_t>(index)];
}

void TStrings::SetString(int index, const std::string& text) {
    if (index < 0 || index >= Count()) return;
    items_[static_cast<size_t>(index)] = text;
    Changed();
}

int TStrings::Add(const std::string& text) {
    items_.push_back(text);
    Changed();
    return Count() - 1;
}

// An index equal to Count() is allowed and appends.
void TStrings::Insert(int index, const std::string& text) {
    if (index < 0 || index > Count()) return;
    items_.insert(items_.begin() + index, text);
    Changed();
}

void TStrings::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    Changed();
}

void TStrings::Clear() {
    // Clearing an empty list raises no event, whereas SetText and Assign notify even if the lines
    // stay the same.
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

// Ignores case and returns the first match.
int TStrings::IndexOf(const std::string& text) const {
    for (int i = 0; i < Count(); ++i) {
        if (strcasecmp(items_[static_cast<size_t>(i)].c_str(), text.c_str()) == 0) return i;
    }
    return -1;
}

std::string TStrings::Text() const {
    std::string text;
    for (const std::string& line : items_) {
        text += line;
        // The last line gets a line feed too: "a" and "b" give "a\nb\n".
        text += '\n';
    }
    return text;
}

void TStrings::SetText(const std::string& text) {
    items_ = rt::SplitLines(text);
    Changed();
}

void TStrings::Assign(const TStrings& other) {
    items_ = other.items_;
    Changed();
}

void TStrings::Changed() {
    if (OnChange) OnChange();
}

}  // namespace ui
