// Randomised comparison of the engine with a model, over index variants that force
// several tree levels; the checker runs after every batch.
#include "isam_test_support.h"
#include "tools/isamcheck/isam_check.h"

#include "isam/isops.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

using isamtest::Key;
using isamtest::UnsyncedIsamTest;

namespace {

// Record layout: id at bytes 0 to 3, text at 4 to 51, a signed 16-bit number at 52 and 53, random
// filler from 54 to 63.
constexpr int RecordLength = 64;
constexpr int TextStart = 4;
constexpr int TextLength = 48;
constexpr int NumberStart = 52;

// descendingInt has to agree with key, because the model does not interpret key parts: it uses
// this flag to pick the column and the order.
struct Variant {
    const char* name;
    iskeyspec key;
    int cacheSlots;
    bool descendingInt;
};

struct ModelRecord {
    std::vector<uint8_t> bytes;
    uint64_t sequence;  // order among equal keys: when the key last entered the index
};

// Holds the expected contents as a map from id to record, and predicts from it both the result of
// each change and the order of a scan over the variant index.
class IsamModel : public UnsyncedIsamTest, public ::testing::WithParamInterface<Variant> {
protected:
    void TearDown() override {
        // The slot count is set without a handle, so it would carry over into the next test.
        is_set_cache_slots(0);
        UnsyncedIsamTest::TearDown();
    }

    // Returns the raw key bytes, which are enough for equality; ordering the number needs the
    // decoding done in Less.
    std::vector<uint8_t> KeyOf(const std::vector<uint8_t>& record) const {
        if (GetParam().descendingInt) return {record[NumberStart], record[NumberStart + 1]};
        return std::vector<uint8_t>(record.begin() + TextStart, record.begin() + TextStart + TextLength);
    }

    // Text compares as unsigned bytes, but the number must be decoded first: -1 is FF FF and as
    // bytes would rank above 5, which is 00 05. Descending puts 5 before -1. Equal keys follow
    // their sequence upwards, in the descending variant too.
    bool Less(const ModelRecord& a, const ModelRecord& b) const {
        auto ka = KeyOf(a.bytes), kb = KeyOf(b.bytes);
        if (GetParam().descendingInt) {
            int16_t va = static_cast<int16_t>((ka[0] << 8) | ka[1]);
            int16_t vb = static_cast<int16_t>((kb[0] << 8) | kb[1]);
            if (va != vb) return va > vb;
        } else if (ka != kb) {
            return ka < kb;
        }
        return a.sequence < b.sequence;
    }

    std::vector<uint8_t> RandomRecord(int32_t id) {
        std::vector<uint8_t> record(RecordLength, 0);
        is_put_long(id, record.data());
        // Few distinct texts with shared heads and blank tails: duplicates and compression.
        std::string text = "PREFIX-" + std::to_string(random_() % (unique() ? 100000 : 40));
        // The text is filled with x to a length of 41 to 48, then with blanks to 48. With 40
        // numbers and 8 lengths there are 320 texts where duplicates are allowed; the unique
        // variant draws from 100000 numbers, so that most inserts succeed.
        text.resize(TextLength - static_cast<int>(random_() % 8), 'x');
        text.resize(TextLength, ' ');
        std::memcpy(record.data() + TextStart, text.data(), TextLength);
        // The subtraction is unsigned and wraps below 100; the cast to int16_t brings it back, so
        // a remainder of 30 becomes -70. The range is -100 to 99.
        is_put_int(static_cast<uint16_t>(static_cast<int16_t>(random_() % 200 - 100)), record.data() + NumberStart);
        for (int i = NumberStart + 2; i < RecordLength; ++i) record[i] = static_cast<uint8_t>(random_());
        return record;
    }

    bool unique() const { return !(GetParam().key.flags & KF_DUPS); }

    // Must run before the new record enters the model. A rewrite passes its own id, so keeping its
    // key is no conflict; an insert passes 0, which matches no record as ids start at 1.
    bool KeyTaken(const std::vector<uint8_t>& record, int32_t except) const {
        for (const auto& [id, r] : model_)
            if (id != except && KeyOf(r.bytes) == KeyOf(record)) return true;
        return false;
    }

    // Walks the variant index from end to end and back, comparing whole records, so a wrong order,
    // a lost entry and a wrong record pointer all show.
    void ExpectScanMatches(int h) {
        std::vector<const ModelRecord*> order;
        for (const auto& [id, r] : model_) order.push_back(&r);
        std::stable_sort(order.begin(), order.end(), [&](auto* a, auto* b) { return Less(*a, *b); });
        iskeyspec key = GetParam().key;
        uint8_t record[RecordLength] = {};
        ASSERT_EQ(isstart(h, &key, 0, record, ISR_FIRST), 0);
        for (const ModelRecord* expected : order) {
            ASSERT_EQ(isread(h, record, ISR_NEXT), 0);
            ASSERT_EQ(std::vector<uint8_t>(record, record + RecordLength), expected->bytes);
        }
        // One more read must fail, or the index holds entries the model lacks. It also leaves the
        // position past the end, so the first ISR_PREV returns the last record.
        EXPECT_EQ(isread(h, record, ISR_NEXT), -1);
        EXPECT_EQ(is_error, ISE_ENDFILE);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            ASSERT_EQ(isread(h, record, ISR_PREV), 0);
            ASSERT_EQ(std::vector<uint8_t>(record, record + RecordLength), (*it)->bytes);
        }
    }

    // The fixed seed gives each variant the same start and makes a failure repeatable.
    std::mt19937 random_{12345};
    std::map<int32_t, ModelRecord> model_;
    uint64_t sequence_ = 0;
};

TEST_P(IsamModel, AgreesWithTheModelThroughInsertsRewritesAndDeletes) {
    // Set before the file is built, so the small cache is in force from the first call.
    is_set_cache_slots(GetParam().cacheSlots);
    std::string path = Path("MODEL");
    iskeyspec primary = Key(0, {{0, 4, KT_LONG}});
    int h = isbuild(path.c_str(), RecordLength, &primary, ISM_INOUT);
    ASSERT_GE(h, 0);
    isctx* ctx = is_lookup(h);
    ASSERT_NE(ctx, nullptr);
    {
        // A second index, the variant, added to the chain as a build would add it.
        ctx->curOp = ISOP_ADMIN;
        // The file has no records yet, so the new index starts empty and correct, with nothing to
        // fill in.
        is_keydesc_append(ctx, GetParam().key);
        is_header_write(ctx);
        ctx->curOp = 0;
    }
    // Reopening makes the engine take the added index from the file. The old ctx belongs to the
    // closed handle and must be looked up again.
    ASSERT_EQ(isclose(h), 0);
    h = isopen(path.c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    ctx = is_lookup(h);

    int32_t nextId = 1;
    for (int batch = 0; batch < 6; ++batch) {
        for (int step = 0; step < 600; ++step) {
            unsigned dice = random_() % 10;
            // Six in ten steps insert, two rewrite and two delete, so the file grows. Below 20
            // records every step inserts, which also keeps the modulo by model_.size() from
            // dividing by zero.
            if (dice < 6 || model_.size() < 20) {
                // An id is used up even when the write is refused, so the primary key never
                // repeats and a duplicate can come from the variant index alone.
                int32_t id = nextId++;
                auto record = RandomRecord(id);
                int rc = iswrite(h, record.data());
                if (unique() && KeyTaken(record, 0)) {
                    ASSERT_EQ(rc, -1);
                    ASSERT_EQ(is_error, ISE_DUPLICATE);
                } else {
                    ASSERT_EQ(rc, 0) << "write error " << is_error;
                    model_[id] = {record, sequence_++};
                }
                continue;
            }
            auto it = model_.begin();
            std::advance(it, random_() % model_.size());
            if (dice < 8) {
                auto record = RandomRecord(it->first);
                int rc = isrewrite(h, record.data());
                if (unique() && KeyTaken(record, it->first)) {
                    ASSERT_EQ(rc, -1);
                    ASSERT_EQ(is_error, ISE_DUPLICATE);
                } else {
                    ASSERT_EQ(rc, 0) << "rewrite error " << is_error;
                    // Compared before the bytes are replaced. A rewrite that keeps the key keeps
                    // its place among equals; a changed key enters the index anew, behind those
                    // already there.
                    bool moved = KeyOf(record) != KeyOf(it->second.bytes);
                    it->second.bytes = record;
                    if (moved) it->second.sequence = sequence_++;
                }
            } else {
                ASSERT_EQ(isdelete(h, it->second.bytes.data()), 0) << "delete error " << is_error;
                model_.erase(it);
            }
        }
        IsamCheckResult check = IsamCheckFile(path);
        ASSERT_TRUE(check.sound) << check.verdict;
        ExpectScanMatches(h);
    }
    EXPECT_GT(ctx->indexes.size(), 1u);
}

// The flags build up from plain keys to full compression. The last variant has 200 possible
// numbers, hence long runs of equal keys, and two cache slots.
const Variant ModelVariants[] = {
    {"PlainUnique", Key(0, {{TextStart, TextLength, KT_CHAR}}), 20, false},
    {"PlainDuplicates", Key(KF_DUPS, {{TextStart, TextLength, KT_CHAR}}), 20, false},
    {"LeadTrailCompressed", Key(KF_LEADCOMP | KF_TRAILCOMP, {{TextStart, TextLength, KT_CHAR}}), 20, false},
    {"DuplicateCompressed", Key(KF_DUPS | KF_DUPCOMP | KF_LEADCOMP | KF_TRAILCOMP, {{TextStart, TextLength, KT_CHAR}}),
     20, false},
    {"DescendingIntSmallCache", Key(KF_DUPS, {{NumberStart, 2, KT_INT | KT_DESC}}), 2, true},
};

// The test framework requires these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Variants, IsamModel, ::testing::ValuesIn(ModelVariants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
