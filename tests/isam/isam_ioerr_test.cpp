// A seeded workload beside a model, with the n-th file operation failing once, or every one
// from the n-th on (a full disk): every call gives the model's answer or an I/O error that
// leaves the model as it was, and once the disk is good again the reopened file is sound
// and holds the model.
#include "isam_test_support.h"
#include "tools/isamcheck/isam_check.h"

#include "platform/runtime/files.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <map>
#include <random>

using isamtest::IsamTest;
using isamtest::Key;

namespace {

constexpr int Length = 32;
constexpr int32_t Ids = 90;

// id (unique), a category many records share, and the two together.
const iskeyspec ById = Key(0, {{0, 4, KT_LONG}});
const iskeyspec ByCategory = Key(KF_DUPS | KF_TRAILCOMP, {{4, 8, KT_CHAR}});
const iskeyspec ByCategoryAndId = Key(KF_LEADCOMP, {{4, 8, KT_CHAR}, {0, 4, KT_LONG}});

using Record = std::vector<uint8_t>;
using Model = std::map<int32_t, Record>;

Record MakeRecord(int32_t id, uint32_t value) {
    Record record(Length, ' ');
    is_put_long(id, record.data());
    std::string category = "CAT" + std::to_string(value % 5);
    std::memcpy(record.data() + 4, category.data(), category.size());
    is_put_long(static_cast<int32_t>(value), record.data() + 12);
    return record;
}

int32_t IdOf(const Record& record) { return is_get_long(record.data()); }
std::string CategoryOf(const Record& record) { return std::string(record.begin() + 4, record.begin() + 12); }

enum class Kind { Write, Rewrite, Delete, ReadById, ReadByCategory };

struct Op {
    Kind kind;
    Record record;
};

std::vector<Op> Workload(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::vector<Op> ops;
    for (int i = 0; i < count; ++i) {
        uint32_t r = random();
        Kind kind = static_cast<Kind>(r % 5);
        ops.push_back({kind, MakeRecord(static_cast<int32_t>(1 + (r >> 8) % Ids), random())});
    }
    return ops;
}

// How the faults fall: which operations count, and which of the counted ones fail.
struct Faults {
    const char* name;
    bool durable;     // ORV_ISAM_SYNC=1
    bool everyOp;     // reads and syncs count and fail as well as writes
    int err;          // the errno injected
    int width;        // transient: this many in a row fail
    bool persistent;  // every counted operation from the n-th on fails
};

class IsamIoErrors : public IsamTest {
protected:
    void TearDown() override {
        rt::SetIoFaultHook(nullptr);
        unsetenv("ORV_ISAM_SYNC");
        IsamTest::TearDown();
    }

    // The starting file: a third of the ids present, the journal checkpointed.
    void Prepare(bool durable) {
        setenv("ORV_ISAM_SYNC", durable ? "1" : "0", 1);
        path_ = Path(durable ? "IOSYNC" : "IOPLAIN");
        int h = isbuild(path_.c_str(), Length, &ById, ISM_INOUT);
        ASSERT_GE(h, 0);
        ASSERT_EQ(isaddindex(h, &ByCategory), 0);
        ASSERT_EQ(isaddindex(h, &ByCategoryAndId), 0);
        start_.clear();
        for (int32_t id = 3; id <= Ids; id += 3) {
            Record record = MakeRecord(id, static_cast<uint32_t>(id * 7919));
            ASSERT_EQ(iswrite(h, record.data()), 0);
            start_[id] = record;
        }
        ASSERT_EQ(isclose(h), 0);
        saved_.clear();
        for (const char* ext : {".idx", ".dat", ".jnl", ".lck"}) saved_[ext] = isamtest::ReadBytes(path_ + ext);
    }

    void Restore() {
        for (const auto& [ext, bytes] : saved_) isamtest::WriteBytes(path_ + ext, bytes);
    }

    // The counted operations of the whole workload when nothing fails.
    int Count(const Faults& f, const std::vector<Op>& ops) {
        Restore();
        int h = isopen(path_.c_str(), ISM_INOUT | ISM_MANLOCK);
        EXPECT_GE(h, 0);
        int counted = 0;
        rt::SetIoFaultHook([&](rt::IoOp op, int) {
            if (f.everyOp || op == rt::IoOp::Write) ++counted;
            return 0;
        });
        Model model = start_;
        for (const Op& op : ops) Perform(h, op, model, f);
        rt::SetIoFaultHook(nullptr);
        isclose(h);
        return counted;
    }

    // One run with the n-th counted operation failing (and, by the pattern, those after it).
    void Run(const Faults& f, const std::vector<Op>& ops, int nth) {
        Restore();
        int h = isopen(path_.c_str(), ISM_INOUT | ISM_MANLOCK);
        ASSERT_GE(h, 0);
        int counted = 0;
        rt::SetIoFaultHook([&](rt::IoOp op, int) {
            if (!f.everyOp && op != rt::IoOp::Write) return 0;
            ++counted;
            bool fails = f.persistent ? counted >= nth : counted >= nth && counted < nth + f.width;
            return fails ? f.err : 0;
        });
        Model model = start_;
        for (size_t i = 0; i < ops.size(); ++i) {
            SCOPED_TRACE("call " + std::to_string(i));
            Perform(h, ops[i], model, f);
            if (HasFatalFailure()) return;
        }
        rt::SetIoFaultHook(nullptr);
        ASSERT_EQ(isclose(h), 0);
        IsamCheckResult check = IsamCheckFile(path_);
        ASSERT_TRUE(check.sound) << check.verdict;
        h = isopen(path_.c_str(), ISM_INPUT | ISM_MANLOCK);
        ASSERT_GE(h, 0) << is_error;
        ExpectHolds(h, model);
        isclose(h);
    }

    // A failure the model does not predict must be the injected I/O error.
    static void ExpectIoError(int rc, const Faults& f) {
        ASSERT_EQ(rc, -1);
        ASSERT_EQ(is_error, f.err) << "detail " << is_error_detail;
        ASSERT_NE(is_error_detail, 0);
    }

    // The call against the model: the model's answer, or an I/O error and no change.
    static void Perform(int h, const Op& op, Model& model, const Faults& f) {
        int32_t id = IdOf(op.record);
        bool present = model.count(id) != 0;
        Record record = op.record;
        switch (op.kind) {
        case Kind::Write:
        case Kind::Rewrite:
        case Kind::Delete: {
            int rc = op.kind == Kind::Write     ? iswrite(h, record.data())
                     : op.kind == Kind::Rewrite ? isrewrite(h, record.data())
                                                : isdelete(h, record.data());
            bool succeeds = op.kind == Kind::Write ? !present : present;
            int refusal = op.kind == Kind::Write ? ISE_DUPLICATE : ISE_NOTFOUND;
            if (rc == 0) {
                ASSERT_TRUE(succeeds);
                if (op.kind == Kind::Delete)
                    model.erase(id);
                else
                    model[id] = op.record;
            } else if (succeeds || is_error != refusal) {
                ExpectIoError(rc, f);
            }
            return;
        }
        case Kind::ReadById: {
            int rc = isstart(h, &ById, 0, record.data(), ISR_EQUAL);
            if (rc != 0 && (present || is_error != ISE_NOTFOUND)) ExpectIoError(rc, f);
            if (rc != 0) return;
            ASSERT_TRUE(present);
            rc = isread(h, record.data(), ISR_CURRENT);
            if (rc != 0) return ExpectIoError(rc, f);
            ASSERT_EQ(record, model.at(id));
            return;
        }
        case Kind::ReadByCategory: {
            std::string category = CategoryOf(op.record);
            bool any = std::any_of(model.begin(), model.end(),
                                   [&](const auto& e) { return CategoryOf(e.second) == category; });
            int rc = isstart(h, &ByCategory, 0, record.data(), ISR_EQUAL);
            if (rc != 0 && (any || is_error != ISE_NOTFOUND)) ExpectIoError(rc, f);
            if (rc != 0) return;
            ASSERT_TRUE(any);
            rc = isread(h, record.data(), ISR_CURRENT);
            if (rc != 0) return ExpectIoError(rc, f);
            ASSERT_EQ(CategoryOf(record), category);
            ASSERT_TRUE(model.count(IdOf(record)) && model.at(IdOf(record)) == record);
            return;
        }
        }
    }

    // Every index gives the model's records: by id, each category's set, and the
    // compound key's order.
    static void ExpectHolds(int h, const Model& model) {
        auto scan = [&](const iskeyspec& key) {
            std::vector<Record> found;
            Record record(Length);
            if (isstart(h, &key, 0, record.data(), ISR_FIRST) != 0) return found;
            while (isread(h, record.data(), ISR_NEXT) == 0) found.push_back(record);
            EXPECT_EQ(is_error, ISE_ENDFILE);
            return found;
        };
        std::vector<Record> byId;
        for (const auto& [id, record] : model) byId.push_back(record);
        ASSERT_EQ(scan(ById), byId);
        std::vector<Record> compound = byId;
        std::stable_sort(compound.begin(), compound.end(),
                         [](const Record& a, const Record& b) { return CategoryOf(a) < CategoryOf(b); });
        ASSERT_EQ(scan(ByCategoryAndId), compound);
        std::vector<Record> byCategory = scan(ByCategory);
        ASSERT_TRUE(std::is_sorted(byCategory.begin(), byCategory.end(),
                                   [](const Record& a, const Record& b) { return CategoryOf(a) < CategoryOf(b); }));
        std::sort(byCategory.begin(), byCategory.end());
        std::sort(compound.begin(), compound.end());
        ASSERT_EQ(byCategory, compound);
    }

    // Every n when the workload is short, else a seeded sample of them.
    static std::vector<int> Ns(int total, size_t sample, unsigned seed) {
        std::vector<int> all;
        for (int n = 1; n <= total + 1; ++n) all.push_back(n);
        if (all.size() <= sample) return all;
        std::mt19937 random(seed);
        std::shuffle(all.begin(), all.end(), random);
        all.resize(sample);
        std::sort(all.begin(), all.end());
        return all;
    }

    std::string path_;
    Model start_;
    std::map<std::string, std::vector<uint8_t>> saved_;
};

const Faults FaultCases[] = {
    {"WriteFailsOnce", false, false, ENOSPC, 1, false},
    {"DiskFullFromAWriteOn", false, false, ENOSPC, 1, true},
    {"TwoWritesInARowFail", false, false, ENOSPC, 2, false},
    {"DurableAnyReadWriteOrSyncFailsOnce", true, true, EIO, 1, false},
    {"DurableEverythingFailsFromOneOn", true, true, EIO, 1, true},
    {"DurableTwoWritesInARowFail", true, false, ENOSPC, 2, false},
};

class IsamIoErrorModel : public IsamIoErrors, public ::testing::WithParamInterface<Faults> {};

TEST_P(IsamIoErrorModel, EveryCallIsTheModelsAnswerOrAnIoErrorThatChangesNothing) {
    const Faults& f = GetParam();
    const std::vector<Op> ops = Workload(20261218, 80);
    Prepare(f.durable);
    int total = Count(f, ops);
    std::vector<int> ns = Ns(total, 300, static_cast<unsigned>(total));
    std::printf("%s: %d counted operations, %zu runs\n", f.name, total, ns.size());
    for (int n : ns) {
        SCOPED_TRACE("n = " + std::to_string(n) + " of " + std::to_string(total));
        Run(f, ops, n);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, IsamIoErrorModel, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
