// The engine's object tables: ids by kind, slots, drawing order.
#include "engine/vte.h"

namespace {

bool ValidKind(int kind) { return kind >= 0 && kind < SceneKindCount; }

}  // namespace

// The result is an index within the kind, not a position in Objects. -1 marks a free entry in
// ObjectIds, so it can't be looked up as an id.
int TVTE::FindIndex(int id, int kind) const {
    if (id == -1 || !ValidKind(kind)) return -1;
    const TArray<int>& ids = ObjectIds[kind];
    for (unsigned i = 0; i < ids.Count && i < unsigned(SlotsPerKind); ++i) {
        if (ids.Items[i] == id) return static_cast<int>(i);
    }
    return -1;
}

// A failed search passes -1 on to ObjectAt, which turns it into null.
Sprite* TVTE::FindObject(int id, int kind) const { return ObjectAt(kind, FindIndex(id, kind)); }

Sprite* TVTE::ObjectAt(int kind, int index) const {
    if (!ValidKind(kind) || index < 0 || index >= SlotsPerKind) return nullptr;
    // Kinds lie one after another in blocks of 100: kind 2, index 7 is slot 207. An empty slot
    // gives null as well.
    return Objects[SlotsPerKind * kind + index].get();
}

// Does not look for duplicates; a caller that cares has to call FindIndex first. With ids {12, -1,
// 40}, a new id 55 takes index 1 and the list does not grow.
int TVTE::RegisterId(int kind, int id) {
    if (!ValidKind(kind) || id == -1) return -1;
    TArray<int>& ids = ObjectIds[kind];
    int index = ids.Find(-1);
    if (index < ids.Base) {
        index = static_cast<int>(ids.Count);
        if (index >= SlotsPerKind) return -1;
        if (ids.Insert(ids.Base + index, id, 1) < ids.Base) return -1;
    } else {
        ids.SetAt(index, id);
    }
    // Objects are drawn in list order, so appending puts the new one on top.
    ZOrder[kind].Insert(ZOrder[kind].Base + int(ZOrder[kind].Count), index, 1);
    return index;
}

Sprite* TVTE::CreateObject(int kind, int id) {
    const int index = RegisterId(kind, id);
    if (index < 0) return nullptr;
    Sprite* object = ReplaceSlot(kind, index);
    object->Kind = kind;
    object->Init(id);
    if (SceneParent == nullptr && kind != KindBackground && kind != KindPanel) SceneParent = Parent;
    return object;
}

// Checks no bounds, so kind and index must be valid. Raw pointers to the old object are dead after
// this call.
Sprite* TVTE::ReplaceSlot(int kind, int index) {
    std::unique_ptr<Sprite>& slot = Objects[SlotsPerKind * kind + index];
    slot = std::make_unique<Sprite>();
    return slot.get();
}

void TVTE::ClearSprites() {
    for (int kind = 0; kind < SceneKindCount; ++kind) {
        const bool fixed = kind == KindBackground || kind == KindPanel;
        // Every slot but the fixed objects', whatever its id says.
        for (int i = fixed ? 1 : 0; i < SlotsPerKind; ++i) {
            Objects[SlotsPerKind * kind + i].reset();
        }
        ObjectIds[kind].Clear();
        ZOrder[kind].Clear();
        // The animated lists must not name slots that are gone.
        TArray<int>& animated = Animated[kind];
        // Runs backwards so that a removal does not shift entries still to be visited. For the two
        // fixed kinds, entry 0 survives along with its sprite.
        for (unsigned i = animated.Count; i-- > 0;) {
            if (!fixed || animated.Items[i] != 0) animated.RemoveAt(animated.Base + int(i));
        }
    }
}
