// The program's growable array: elements by value, an optional integer beside each element,
// unique, sorted or positional insertion. Failures show in results, in Error and through the
// two callbacks; nothing throws.
//
// Indices count from Base (always 0 here); positions count slots from 0. Elements are
// appended with Insert(Base + Count, value, 1); a result below Base means "not found" or
// "failed"; At with a bad index yields a zero value that belongs to no element.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>

// Insertion rules (TArray::Flags).
inline constexpr unsigned TaDefault = 0x01;
inline constexpr unsigned TaUnique = 0x02;
inline constexpr unsigned TaAscending = 0x04;
inline constexpr unsigned TaDescending = 0x08;
inline constexpr unsigned TaPositional = 0x10;

// Error values (TArray::Error).
inline constexpr int TaBadIndex = 1;
inline constexpr int TaNoMemory = 2;
inline constexpr int TaDuplicate = 3;

// Entries of the per-element integer table; elements at later positions have none.
inline constexpr unsigned TaDataEntries = 1024;

namespace tarray_detail {

// Texts compare byte by byte as unsigned bytes, up to the first difference or the end of both.
inline int CompareTexts(const char* a, const char* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    while (*x == *y && *x != 0) {
        ++x;
        ++y;
    }
    return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

template <class T>
int CompareElements(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, const char*>) {
        return CompareTexts(a, b);
    } else if constexpr (std::is_same_v<T, char>) {
        return static_cast<int>(static_cast<unsigned char>(a)) - static_cast<int>(static_cast<unsigned char>(b));
    } else if constexpr (sizeof(T) == 4) {
        // The wrapping 32-bit difference read as signed.
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    } else {
        // 64-bit values: a truncated difference would call distinct values equal.
        return a < b ? -1 : (a > b ? 1 : 0);
    }
}

}  // namespace tarray_detail

template <class T>
class TArray {
    static_assert(std::is_trivially_copyable_v<T>, "TArray holds plain values");

public:
    using IndexErrorHandler = std::function<void(int index, TArray& array)>;
    using NoMemoryHandler = std::function<void(int count, TArray& array)>;

    T* Items = nullptr;
    int* Data = nullptr;
    int Base = 0;
    unsigned Count = 0;
    unsigned Capacity = 0;
    unsigned Growth = 0;
    int Error = 0;
    IndexErrorHandler OnIndexError;
    NoMemoryHandler OnNoMemory;
    unsigned Flags = TaDefault | TaPositional;

    explicit TArray(unsigned growth = 10) { Init(growth); }
    TArray(unsigned flags, unsigned growth) : Flags(flags) { Init(growth); }
    ~TArray() { Free(); }
    TArray(const TArray&) = delete;
    TArray& operator=(const TArray&) = delete;

    int Init(unsigned n) {
        Items = nullptr;
        Data = nullptr;
        Base = 0;
        Count = 0;
        Capacity = 0;
        Growth = 0;
        Error = 0;
        OnIndexError = nullptr;
        OnNoMemory = nullptr;
        return Grow(n);
    }

    // Makes room for n elements, adding as many growth steps as that takes.
    int Grow(unsigned n) {
        if (Capacity >= n) return 1;
        if (Growth == 0) Growth = n;
        const uint64_t steps = (static_cast<uint64_t>(n - Capacity) + Growth - 1) / Growth;
        const uint64_t wanted = Capacity + steps * Growth;
        T* block = nullptr;
        if (wanted <= UINT32_MAX && wanted <= SIZE_MAX / sizeof(T))
            block = static_cast<T*>(std::malloc(static_cast<size_t>(wanted) * sizeof(T)));
        if (block == nullptr) {
            const uint64_t asked = wanted > INT32_MAX ? INT32_MAX : wanted;
            if (OnNoMemory) OnNoMemory(static_cast<int>(asked), *this);
            Error = TaNoMemory;
            return 0;
        }
        const unsigned kept = Count < Capacity ? Count : Capacity;
        if (kept > 0) std::memcpy(block, Items, kept * sizeof(T));
        std::free(Items);
        Items = block;
        Capacity = static_cast<unsigned>(wanted);
        return 1;
    }

    T& At(int index) {
        Spare() = T{};
        const int64_t p = Position(index);
        if (!CheckPosition(p)) return Spare();
        return Items[p];
    }

    void Clear() {
        Free();
        Init(10);
    }

    // Values are taken by copy, so an element of this array may be passed in.
    // Puts n copies of value in; the index of the first copy, 0 when the unique rule refused
    // the value, Base - 1 on failure.
    int Insert(int index, T value, unsigned n) {
        if ((Flags & TaUnique) && Contains(value)) return 0;
        if (n == 0) return Base - 1;
        const int64_t p = (Flags & TaPositional) ? Position(index) : FindInsertPos(value);
        const unsigned oldCount = Count;
        if (static_cast<uint64_t>(oldCount) + n > UINT32_MAX) return Base - 1;
        Count += n;
        // Appending at the old end is allowed; a gap behind it is not.
        bool placed = Items != nullptr;
        if (placed && p > oldCount) {
            ReportBadPosition(p);
            placed = false;
        }
        if (!placed || !Grow(Count)) {
            Count = oldCount;
            return Base - 1;
        }
        const unsigned pos = static_cast<unsigned>(p);
        for (unsigned i = Count; i-- > pos + n;) {
            Items[i] = Items[i - n];
            if (Data && i < TaDataEntries) Data[i] = Data[i - n];
        }
        for (unsigned i = pos; i < pos + n; ++i) Items[i] = value;
        return static_cast<int>(pos) + Base;
    }

    int Contains(T value) {
        if (Find(value) < Base) return 0;
        if (Flags & TaUnique) Error = TaDuplicate;
        return 1;
    }

    int Find(T value) const {
        for (unsigned i = 0; i < Count; ++i)
            if (Compare(Items[i], value) == 0) return static_cast<int>(i) + Base;
        return Base - 1;
    }

    // The position Insert uses when the positional flag is clear.
    int FindInsertPos(T value) const {
        if (Items == nullptr) return static_cast<int>(Count) + 1;
        const unsigned order = Flags & (TaAscending | TaDescending | TaPositional);
        for (unsigned i = 0; i < Count; ++i) {
            const int c = Compare(Items[i], value);
            const bool passOver = order == TaAscending ? c < 0 : order == TaDescending ? c > 0 : c != 0;
            if (!passOver) return static_cast<int>(i);
        }
        return static_cast<int>(Count) + ((Flags & TaPositional) ? 1 : 0);
    }

    static int Compare(const T& a, const T& b) { return tarray_detail::CompareElements(a, b); }

    int SetAt(int index, T value) {
        if ((Flags & TaUnique) && Contains(value)) return 0;
        const int64_t p = Position(index);
        if (!CheckPosition(p)) return 0;
        Items[p] = value;
        return 1;
    }

    int RemoveAt(int index) {
        const int64_t p = Position(index);
        if (!CheckPosition(p)) return 0;
        --Count;
        for (unsigned i = static_cast<unsigned>(p); i < Count; ++i) {
            Items[i] = Items[i + 1];
            if (Data && i + 1 < TaDataEntries) Data[i] = Data[i + 1];
        }
        return 1;
    }

    int Remove(T value) {
        const int index = Find(value);
        return index < Base ? 0 : RemoveAt(index);
    }

    int Replace(T oldValue, T newValue) {
        const int index = Find(oldValue);
        return index < Base ? 0 : SetAt(index, newValue);
    }

    // The element at from ends at index to, the others keeping their order.
    int Move(int from, int to) {
        // A bad source would leave an inserted zero behind.
        if (!CheckPosition(Position(from))) return 0;
        const T copy = At(from);
        const bool forward = to >= from;
        if (Insert(forward ? to + 1 : to, copy, 1) < Base) return 0;
        return RemoveAt(forward ? from : from + 1);
    }

    // Positions here count from 0, not from Base.
    int Swap(unsigned i, unsigned j) {
        for (unsigned p : {i, j}) {
            if (p >= Count) {
                ReportBadPosition(p);
                return 0;
            }
        }
        std::swap(Items[i], Items[j]);
        if (Data && i < TaDataEntries && j < TaDataEntries) std::swap(Data[i], Data[j]);
        return 1;
    }

    int SetData(int index, int value) {
        const int64_t p = Position(index);
        if (!CheckPosition(p)) return -1;
        if (Data == nullptr) {
            Data = static_cast<int*>(std::calloc(TaDataEntries, sizeof(int)));
            if (Data == nullptr) return -1;
        }
        if (p >= TaDataEntries) return -1;
        Data[p] = value;
        return static_cast<int>(Count);
    }

    int GetData(int index) {
        const int64_t p = Position(index);
        if (!CheckPosition(p)) return -1;
        if (Data == nullptr || p >= TaDataEntries) return -1;
        return Data[p];
    }

private:
    // One zero-filled cell per instance, handed out by At for a bad index.
    static T& Spare() {
        static T cell{};
        return cell;
    }

    void Free() {
        std::free(Items);
        std::free(Data);
        Items = nullptr;
        Data = nullptr;
    }

    // A negative position becomes Count + 1, so it always fails the check.
    int64_t Position(int index) const {
        const int64_t p = static_cast<int64_t>(index) - Base;
        return p < 0 ? static_cast<int64_t>(Count) + 1 : p;
    }

    // Without a block nothing is reported; otherwise a bad position calls OnIndexError.
    bool CheckPosition(int64_t p) {
        if (Items == nullptr) return false;
        if (p >= 0 && p < static_cast<int64_t>(Count)) return true;
        ReportBadPosition(p);
        return false;
    }

    void ReportBadPosition(int64_t p) {
        if (OnIndexError) OnIndexError(static_cast<int>(p + Base), *this);
        Error = TaBadIndex;
    }
};
