// The same record workload on the ISAM engine (shared and exclusive opens) and on SQLite 3.
// Each run happens in a child process so that its peak memory is its own.
#include "isam/isam.h"
#include "platform/runtime/files.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr int kReads = 100000;
constexpr int kRewrites = 50000;
constexpr int kDeletes = 50000;
constexpr int kRecordLength = 148;
constexpr const char* kPhases[] = {"insert", "read", "scan", "rewrite", "delete"};
constexpr int kPhaseCount = 5;

struct RunResult {
    double rate[kPhaseCount];
    double syscallsPerOp[kPhaseCount];
    long fileBytes;
    long peakKb;
};

struct Workload {
    std::vector<int> insertOrder, readOrder, rewriteOrder, deleteOrder;
    Workload() {
        std::mt19937 random(2026);
        insertOrder.resize(kRecords);
        for (int i = 0; i < kRecords; ++i) insertOrder[i] = i;
        std::shuffle(insertOrder.begin(), insertOrder.end(), random);
        for (int i = 0; i < kReads; ++i) readOrder.push_back(static_cast<int>(random() % kRecords));
        for (int i = 0; i < kRewrites; ++i) rewriteOrder.push_back(static_cast<int>(random() % kRecords));
        deleteOrder = insertOrder;
        std::shuffle(deleteOrder.begin(), deleteOrder.end(), random);
        deleteOrder.resize(kDeletes);
    }
};

int Group(int i) { return i % 200 + 1; }
int User(int i) { return i / 200 + 1; }

void FillRecord(uint8_t* record, int i, int version) {
    std::memset(record, 0, kRecordLength);
    is_put_long(User(i), record + 4);
    is_put_long(Group(i), record + 8);
    for (int b = 12; b < kRecordLength; ++b) record[b] = static_cast<uint8_t>(i + b + version);
}

using Clock = std::chrono::steady_clock;

double Rate(int count, Clock::time_point start) {
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return count / seconds;
}

long IoCalls = 0;

RunResult RunEngine(const std::string& dir, bool exclusive, const Workload& w) {
    RunResult r{};
    rt::SetIoFaultHook([](rt::IoOp, int) {
        ++IoCalls;
        return 0;
    });
    std::string name = dir + "/USERS";
    iskeyspec key{};
    key.nparts = 2;
    key.parts[0] = {8, 4, KT_LONG};
    key.parts[1] = {4, 4, KT_LONG};
    int mode = ISM_INOUT | (exclusive ? ISM_EXCLUSIVE : ISM_MANLOCK);
    int h = isbuild(name.c_str(), kRecordLength, &key, mode);
    if (h < 0) {
        std::fprintf(stderr, "build failed: %d\n", is_error);
        return r;
    }
    uint8_t record[kRecordLength];
    auto phase = [&](int index, int count, auto&& body) {
        IoCalls = 0;
        auto start = Clock::now();
        for (int k = 0; k < count; ++k) body(k);
        r.rate[index] = Rate(count, start);
        r.syscallsPerOp[index] = static_cast<double>(IoCalls) / count;
    };
    phase(0, kRecords, [&](int k) {
        FillRecord(record, w.insertOrder[k], 0);
        if (iswrite(h, record) != 0) std::fprintf(stderr, "write %d\n", is_error);
    });
    phase(1, kReads, [&](int k) {
        FillRecord(record, w.readOrder[k], 0);
        if (isread(h, record, ISR_EQUAL) != 0) std::fprintf(stderr, "read %d\n", is_error);
    });
    isstart(h, &key, 0, record, ISR_FIRST);
    phase(2, kRecords, [&](int) {
        if (isread(h, record, ISR_NEXT) != 0) std::fprintf(stderr, "scan %d\n", is_error);
    });
    phase(3, kRewrites, [&](int k) {
        FillRecord(record, w.rewriteOrder[k], 1);
        if (isrewrite(h, record) != 0) std::fprintf(stderr, "rewrite %d\n", is_error);
    });
    phase(4, kDeletes, [&](int k) {
        FillRecord(record, w.deleteOrder[k], 0);
        if (isdelete(h, record) != 0) std::fprintf(stderr, "delete %d\n", is_error);
    });
    isclose(h);
    r.fileBytes = static_cast<long>(std::filesystem::file_size(name + ".idx") + std::filesystem::file_size(name + ".dat"));
    rt::SetIoFaultHook(nullptr);
    return r;
}

void Check(int rc, int expected, const char* what) {
    if (rc != expected) std::fprintf(stderr, "sqlite %s: %d\n", what, rc);
}

RunResult RunSqlite(const std::string& dir, const Workload& w) {
    RunResult r{};
    std::string name = dir + "/users.db";
    sqlite3* db = nullptr;
    sqlite3_open(name.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE users (grp INTEGER, usr INTEGER, payload BLOB, PRIMARY KEY (grp, usr)) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    auto prepare = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        return s;
    };
    sqlite3_stmt* insert = prepare("INSERT INTO users VALUES (?, ?, ?)");
    sqlite3_stmt* select = prepare("SELECT payload FROM users WHERE grp = ? AND usr = ?");
    sqlite3_stmt* next = prepare("SELECT grp, usr, payload FROM users WHERE (grp, usr) > (?, ?) ORDER BY grp, usr LIMIT 1");
    sqlite3_stmt* update = prepare("UPDATE users SET payload = ? WHERE grp = ? AND usr = ?");
    sqlite3_stmt* remove = prepare("DELETE FROM users WHERE grp = ? AND usr = ?");
    uint8_t record[kRecordLength];
    auto phase = [&](int index, int count, auto&& body) {
        auto start = Clock::now();
        for (int k = 0; k < count; ++k) body(k);
        r.rate[index] = Rate(count, start);
    };
    phase(0, kRecords, [&](int k) {
        int i = w.insertOrder[k];
        FillRecord(record, i, 0);
        sqlite3_bind_int(insert, 1, Group(i));
        sqlite3_bind_int(insert, 2, User(i));
        sqlite3_bind_blob(insert, 3, record + 8, 140, SQLITE_STATIC);
        Check(sqlite3_step(insert), SQLITE_DONE, "insert");
        sqlite3_reset(insert);
    });
    phase(1, kReads, [&](int k) {
        int i = w.readOrder[k];
        sqlite3_bind_int(select, 1, Group(i));
        sqlite3_bind_int(select, 2, User(i));
        Check(sqlite3_step(select), SQLITE_ROW, "read");
        std::memcpy(record + 8, sqlite3_column_blob(select, 0), 140);
        sqlite3_reset(select);
    });
    int grp = 0, usr = 0;
    phase(2, kRecords, [&](int) {
        sqlite3_bind_int(next, 1, grp);
        sqlite3_bind_int(next, 2, usr);
        Check(sqlite3_step(next), SQLITE_ROW, "scan");
        grp = sqlite3_column_int(next, 0);
        usr = sqlite3_column_int(next, 1);
        std::memcpy(record + 8, sqlite3_column_blob(next, 2), 140);
        sqlite3_reset(next);
    });
    phase(3, kRewrites, [&](int k) {
        int i = w.rewriteOrder[k];
        FillRecord(record, i, 1);
        sqlite3_bind_blob(update, 1, record + 8, 140, SQLITE_STATIC);
        sqlite3_bind_int(update, 2, Group(i));
        sqlite3_bind_int(update, 3, User(i));
        Check(sqlite3_step(update), SQLITE_DONE, "rewrite");
        sqlite3_reset(update);
    });
    phase(4, kDeletes, [&](int k) {
        int i = w.deleteOrder[k];
        sqlite3_bind_int(remove, 1, Group(i));
        sqlite3_bind_int(remove, 2, User(i));
        Check(sqlite3_step(remove), SQLITE_DONE, "delete");
        sqlite3_reset(remove);
    });
    for (sqlite3_stmt* s : {insert, select, next, update, remove}) sqlite3_finalize(s);
    sqlite3_close(db);
    r.fileBytes = static_cast<long>(std::filesystem::file_size(name));
    return r;
}

// Runs one engine in a child process and brings its numbers back.
template <class Run>
RunResult InChild(Run run) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFd[0]);
        RunResult r = run();
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        r.peakKb = usage.ru_maxrss;
        if (write(pipeFd[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
        _exit(0);
    }
    close(pipeFd[1]);
    RunResult r{};
    if (read(pipeFd[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) std::fprintf(stderr, "child failed\n");
    close(pipeFd[0]);
    waitpid(pid, nullptr, 0);
    return r;
}

std::string FreshDir(const char* tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("orv_bench_") + tag + "_XXXXXX")).string();
    return mkdtemp(pattern.data());
}

}  // namespace

int main() {
    Workload workload;
    std::string engineDir = FreshDir("shared"), exclusiveDir = FreshDir("excl"), sqliteDir = FreshDir("sqlite");
    RunResult engine = InChild([&] { return RunEngine(engineDir, false, workload); });
    RunResult exclusive = InChild([&] { return RunEngine(exclusiveDir, true, workload); });
    RunResult sqlite = InChild([&] { return RunSqlite(sqliteDir, workload); });
    for (int p = 0; p < kPhaseCount; ++p)
        std::printf("%s engine %.0f/s sqlite %.0f/s ratio %.2f\n", kPhases[p], engine.rate[p], sqlite.rate[p],
                    engine.rate[p] / sqlite.rate[p]);
    for (int p = 0; p < kPhaseCount; ++p)
        std::printf("%s engine-exclusive %.0f/s\n", kPhases[p], exclusive.rate[p]);
    for (int p = 0; p < kPhaseCount; ++p)
        std::printf("%s reads+writes per operation: shared %.2f exclusive %.2f\n", kPhases[p],
                    engine.syscallsPerOp[p], exclusive.syscallsPerOp[p]);
    std::printf("file size engine %ld bytes, engine-exclusive %ld bytes, sqlite %ld bytes\n", engine.fileBytes,
                exclusive.fileBytes, sqlite.fileBytes);
    std::printf("peak memory engine %ld KB, engine-exclusive %ld KB, sqlite %ld KB\n", engine.peakKb,
                exclusive.peakKb, sqlite.peakKb);
    for (const std::string& dir : {engineDir, exclusiveDir, sqliteDir}) std::filesystem::remove_all(dir);
    return 0;
}
