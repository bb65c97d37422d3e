// What the callers of the shared-file stress run were told: for each key, the versions it
// may hold now. A call that returned 0 leaves one; a call that failed leaves it as it was; a
// call cut off by its process's death leaves both outcomes until a reader sees one, which
// then stays.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace isamtest {

class StressModel {
public:
    static constexpr uint32_t Absent = 0;  // no record; versions count from 1
    using Options = std::set<uint32_t>;
    enum class Change { Write, Rewrite, Delete };

    const Options& Of(int32_t key) const {
        static const Options none{Absent};
        auto it = keys_.find(key);
        return it == keys_.end() ? none : it->second.options;
    }
    bool MayBeAbsent(int32_t key) const { return Of(key).count(Absent) != 0; }
    bool MayBePresent(int32_t key) const { return *Of(key).rbegin() != Absent; }

    // The call returned 0. Empty, or why the model forbids it.
    std::string Acknowledged(int32_t key, Change change, uint32_t version, const std::string& who) {
        bool allowed = change == Change::Write ? MayBeAbsent(key) : MayBePresent(key);
        std::string fault = allowed ? "" : Refusal(key, change == Change::Write ? "written again" : "changed");
        Set(key, {change == Change::Delete ? Absent : version}, who + " " + Name(change, version) + " done");
        return fault;
    }

    // The call was refused: the key was there for a write, missing for a rewrite or delete.
    std::string Refused(int32_t key, Change change, const std::string& who) {
        Options left;
        for (uint32_t v : Of(key))
            if ((v != Absent) == (change == Change::Write)) left.insert(v);
        if (left.empty()) return Refusal(key, change == Change::Write ? "reported present" : "reported missing");
        Set(key, left, who + " " + Name(change, 0) + " refused");
        return "";
    }

    // The process died inside the call: it may or may not have been made.
    void CutOff(int32_t key, Change change, uint32_t version, const std::string& who) {
        Options next;
        for (uint32_t v : Of(key)) {
            next.insert(v);
            if ((v == Absent) == (change == Change::Write)) next.insert(change == Change::Delete ? Absent : version);
        }
        Set(key, next, who + " " + Name(change, version) + " cut off");
    }

    // A read found the key at version (Absent: not found).
    std::string Saw(int32_t key, uint32_t version, const std::string& who) {
        if (Of(key).count(version) == 0)
            return Refusal(key, version == Absent ? "read as missing" : "read at v" + std::to_string(version));
        if (Of(key).size() > 1) Set(key, {version}, who + " saw " + Text({version}));
        return "";
    }

    // The keys ever changed from low up to (not including) high, in order.
    std::vector<int32_t> Keys(int64_t low, int64_t high) const {
        std::vector<int32_t> found;
        auto it = low < INT32_MIN ? keys_.begin() : keys_.lower_bound(static_cast<int32_t>(low));
        for (; it != keys_.end() && it->first < high; ++it) found.push_back(it->first);
        return found;
    }

    static std::string Text(const Options& options) {
        std::string text = "{";
        for (uint32_t v : options)
            text += (text.size() > 1 ? "," : "") + (v == Absent ? "none" : "v" + std::to_string(v));
        return text + "}";
    }

private:
    struct Key {
        Options options{Absent};
        std::vector<std::string> history;
    };

    static std::string Name(Change change, uint32_t version) {
        std::string v = version ? " v" + std::to_string(version) : "";
        return change == Change::Write ? "write" + v : change == Change::Rewrite ? "rewrite" + v : "delete";
    }

    void Set(int32_t key, const Options& options, const std::string& event) {
        Key& k = keys_[key];
        k.options = options;
        k.history.push_back(event + " -> " + Text(options));
        if (k.history.size() > 12) k.history.erase(k.history.begin());
    }

    std::string Refusal(int32_t key, const std::string& what) const {
        std::string text = "key " + std::to_string(key) + " " + what + ", but it may only be " + Text(Of(key));
        auto it = keys_.find(key);
        if (it != keys_.end()) {
            text += "; its calls:";
            for (const std::string& event : it->second.history) text += "\n    " + event;
        }
        return text;
    }

    std::map<int32_t, Key> keys_;
};

}  // namespace isamtest
