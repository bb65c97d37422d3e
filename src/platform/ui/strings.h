// A list of cp1252 texts, as controls hold their items; the control owning it hears every
// change through OnChange.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui {

class TStrings {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // An index out of range reads as the empty text.
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    void SetString(int index, const std::string& text);
    int Add(const std::string& text);
    void Insert(int index, const std::string& text);
    void Delete(int index);
    void Clear();
    // Case-insensitive, as the class library's lists compare; -1 when absent.
    int IndexOf(const std::string& text) const;
    // The lines joined with LF; setting splits at LF (a CR before it is dropped).
    std::string Text() const;
    void SetText(const std::string& text);
    void Assign(const TStrings& other);
    const std::vector<std::string>& Items() const { return items_; }

    std::function<void()> OnChange;

private:
    void Changed();
    std::vector<std::string> items_;
};

}  // namespace ui
