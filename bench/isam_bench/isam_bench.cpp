// The same record workload on the ISAM engine (journal on; shared and exclusive opens) and
// on SQLite 3 in WAL mode: first as the engine runs by default, with power-loss durability
// on both sides, then with nothing synced. Every run happens in a child process (its peak
// memory is its own); each phase prints the median of three runs. A traced run counts every
// system call per operation, and replays the engine's calls without the engine around
// them: the floor of its design.
#include "isam/isam.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <signal.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Layout of a record: bytes 0 to 3 stay zero, 4 to 7 hold the user, 8 to 11 the group, and filler
// runs from 12 to the end. Counting from the group gives 148 - 8 = 140 bytes of payload.
constexpr int RecordLength = 148;
constexpr int Payload = 140;  // what SQLite stores: the record from its group on
constexpr const char* Phases[] = {"insert", "read", "step", "scan", "rewrite", "delete"};
constexpr int PhaseCount = 6;
constexpr int Repeats = 3;

struct Sizes {
    int records, reads, rewrites, deletes;
    // Operations in a phase, by its place in Phases. Step and scan both pass over the whole file,
    // so they count as many operations as there are records. The order here has to stay in line
    // with Phases and with the indexes written into RunResult::rate.
    int count(int phase) const {
        const int counts[] = {records, reads, records, records, rewrites, deletes};
        return counts[phase];
    }
};

// Travels from child to parent as raw bytes through a pipe, so it must stay free of pointers,
// strings and containers.
struct RunResult {
    double rate[PhaseCount];
    long fileBytes;
    long peakKb;
    long mismatches;
};

struct Workload {
    Sizes sizes;
    std::vector<int> insertOrder, readOrder, rewriteOrder, deleteOrder;
    std::vector<uint8_t> images[2];  // every record, before and after its rewrite

    explicit Workload(Sizes s) : sizes(s) {
        // The fixed seed gives the same orders on each start of the program. Both sides read one
        // Workload, built before any child is forked.
        std::mt19937 random(2026);
        for (int i = 0; i < s.records; ++i) insertOrder.push_back(i);
        std::shuffle(insertOrder.begin(), insertOrder.end(), random);
        // Drawn with replacement, so a record may be read or rewritten more than once. The modulo
        // needs at least one record.
        for (int i = 0; i < s.reads; ++i) readOrder.push_back(static_cast<int>(random() % s.records));
        for (int i = 0; i < s.rewrites; ++i) rewriteOrder.push_back(static_cast<int>(random() % s.records));
        // Deletes come from a reshuffled permutation and not from random draws, because a second
        // delete of the same record would fail. This holds as long as deletes does not exceed
        // records.
        deleteOrder = insertOrder;
        std::shuffle(deleteOrder.begin(), deleteOrder.end(), random);
        deleteOrder.resize(s.deletes);
        for (int version = 0; version < 2; ++version) {
            images[version].resize(static_cast<size_t>(s.records) * RecordLength);
            for (int i = 0; i < s.records; ++i) fill(image(version, i), i, version);
        }
    }
    uint8_t* image(int version, int i) { return images[version].data() + static_cast<size_t>(i) * RecordLength; }
    const uint8_t* image(int version, int i) const {
        return images[version].data() + static_cast<size_t>(i) * RecordLength;
    }

    // Splits a record number into a key and back. Record 1234 has group 1234 % 200 + 1 = 35 and
    // user 1234 / 200 + 1 = 7, and index(35, 7) gives 6 * 200 + 34 = 1234.
    static int group(int i) { return i % 200 + 1; }
    static int user(int i) { return i / 200 + 1; }
    static int index(int group, int user) { return (user - 1) * 200 + group - 1; }

private:
    // The key bytes are the same in both versions, while adding version changes each filler byte
    // from 12 on. A rewrite therefore finds its record by key and replaces all of the filler.
    static void fill(uint8_t* record, int i, int version) {
        std::memset(record, 0, RecordLength);
        is_put_long(user(i), record + 4);
        is_put_long(group(i), record + 8);
        for (int b = 12; b < RecordLength; ++b) record[b] = static_cast<uint8_t>(i + b + version);
    }
};

using Clock = std::chrono::steady_clock;

// Phase markers for the traced run: a call neither side makes.
void Mark() { syscall(SYS_getppid); }

// Runs body count times and returns operations per second. The mark comes before the clock starts,
// so it costs the timed span nothing, and in a traced run the calls that follow it are booked to
// this phase.
template <class Body>
double Phase(int count, Body&& body) {
    Mark();
    auto start = Clock::now();
    for (int k = 0; k < count; ++k) body(k);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return count / seconds;
}

// The phases build on each other: reads and scans compare with the version 0 images, so they must
// come before the rewrites, and the deletes need the records still there. The rate indexes follow
// Phases.
RunResult RunEngine(const std::string& dir, int mode, const Workload& w) {
    RunResult r{};
    std::string name = dir + "/USERS";
    iskeyspec key{};
    key.nparts = 2;
    // Each part is offset, length and type. The group at offset 8 comes first and the user at
    // offset 4 second, which gives the same order as the SQLite table's primary key (grp, usr).
    key.parts[0] = {8, 4, KT_LONG};
    key.parts[1] = {4, 4, KT_LONG};
    int h = isbuild(name.c_str(), RecordLength, &key, ISM_INOUT | mode);
    if (h < 0) {
        std::fprintf(stderr, "build failed: %d\n", is_error);
        return r;
    }
    uint8_t record[RecordLength] = {};
    // Compares from the group on, the same 140 bytes that the SQLite side compares. A failed read
    // can add to mismatches twice, once for its result and once here.
    auto check = [&](const uint8_t* expected) {
        if (std::memcmp(record + 8, expected + 8, Payload) != 0) ++r.mismatches;
    };
    const Sizes& s = w.sizes;
    r.rate[0] = Phase(s.records, [&](int k) {
        if (iswrite(h, w.image(0, w.insertOrder[k])) != 0) ++r.mismatches;
    });
    r.rate[1] = Phase(s.reads, [&](int k) {
        int i = w.readOrder[k];
        // Only the key fields are set before the read; the rest of the buffer still holds the
        // previous record, which the comparison then expects to be replaced.
        is_put_long(Workload::user(i), record + 4);
        is_put_long(Workload::group(i), record + 8);
        if (isread(h, record, ISR_EQUAL) != 0) ++r.mismatches;
        check(w.image(0, i));
    });
    // For the engine, step and scan are the same loop, measured twice because SQLite does them in
    // two different ways. The isstart runs before the phase's mark, so it is not timed, and a
    // trace books its calls to the phase before.
    for (int phase : {2, 3}) {
        isstart(h, &key, 0, record, ISR_FIRST);
        r.rate[phase] = Phase(s.records, [&](int) {
            if (isread(h, record, ISR_NEXT) != 0) ++r.mismatches;
            // The expected image is looked up from the key in the record just returned, since key
            // order differs from record number: after group 1, user 1 (record 0) comes group 1,
            // user 2 (record 200).
            check(w.image(0, Workload::index(is_get_long(record + 8), is_get_long(record + 4))));
        });
    }
    r.rate[4] = Phase(s.rewrites, [&](int k) {
        if (isrewrite(h, w.image(1, w.rewriteOrder[k])) != 0) ++r.mismatches;
    });
    // Passes the version 0 image even for records that were rewritten; the key bytes are equal in
    // both versions.
    r.rate[5] = Phase(s.deletes, [&](int k) {
        if (isdelete(h, w.image(0, w.deleteOrder[k])) != 0) ++r.mismatches;
    });
    // This seventh mark moves the tracer's phase to PhaseCount, past the last real one, so closing
    // and measuring the files are not counted as deletes.
    Mark();
    isclose(h);
    r.fileBytes =
        static_cast<long>(std::filesystem::file_size(name + ".idx") + std::filesystem::file_size(name + ".dat"));
    return r;
}

// Mirrors RunEngine phase by phase. No statement opens a transaction, so each one commits on its
// own, as each engine call stands alone. With full set, WAL mode syncs the log at each commit;
// otherwise SQLite leaves writing out to the system.
RunResult RunSqlite(const std::string& dir, bool full, const Workload& w) {
    RunResult r{};
    std::string name = dir + "/users.db";
    sqlite3* db = nullptr;
    sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(
        db,
        full ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;" : "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;",
        nullptr, nullptr, nullptr);
    // WITHOUT ROWID keeps the rows in the primary key's own tree, so a lookup by (grp, usr) needs
    // no second search through a row number.
    sqlite3_exec(db,
                 "CREATE TABLE users (grp INTEGER, usr INTEGER, payload BLOB, PRIMARY KEY (grp, usr)) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    auto prepare = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        return s;
    };
    sqlite3_stmt* insert = prepare("INSERT INTO users VALUES (?, ?, ?)");
    sqlite3_stmt* select = prepare("SELECT payload FROM users WHERE grp = ? AND usr = ?");
    // Finds the successor of a key with a fresh query each time. With 2000 records there are users
    // 1 to 10 in each group, so after (35, 9) comes (35, 10) and then (36, 1).
    sqlite3_stmt* next =
        prepare("SELECT grp, usr, payload FROM users WHERE (grp, usr) > (?, ?) ORDER BY grp, usr LIMIT 1");
    sqlite3_stmt* all = prepare("SELECT grp, usr, payload FROM users ORDER BY grp, usr");
    sqlite3_stmt* update = prepare("UPDATE users SET payload = ? WHERE grp = ? AND usr = ?");
    sqlite3_stmt* remove = prepare("DELETE FROM users WHERE grp = ? AND usr = ?");
    auto step = [&](sqlite3_stmt* s, int expected) {
        if (sqlite3_step(s) != expected) ++r.mismatches;
    };
    // The blob pointer belongs to the statement and holds only until its next step or reset, so
    // callers check before they reset.
    auto check = [&](sqlite3_stmt* s, int column, int i) {
        const void* blob = sqlite3_column_blob(s, column);
        if (!blob || std::memcmp(blob, w.image(0, i) + 8, Payload) != 0) ++r.mismatches;
    };
    const Sizes& s = w.sizes;
    r.rate[0] = Phase(s.records, [&](int k) {
        int i = w.insertOrder[k];
        sqlite3_bind_int(insert, 1, Workload::group(i));
        sqlite3_bind_int(insert, 2, Workload::user(i));
        // SQLITE_STATIC makes SQLite use the bytes where they lie, without a copy. The workload's
        // images outlive the statements.
        sqlite3_bind_blob(insert, 3, w.image(0, i) + 8, Payload, SQLITE_STATIC);
        step(insert, SQLITE_DONE);
        // A statement that has been stepped must be reset before it takes new bindings.
        sqlite3_reset(insert);
    });
    r.rate[1] = Phase(s.reads, [&](int k) {
        int i = w.readOrder[k];
        sqlite3_bind_int(select, 1, Workload::group(i));
        sqlite3_bind_int(select, 2, Workload::user(i));
        step(select, SQLITE_ROW);
        check(select, 0, i);
        sqlite3_reset(select);
    });
    // Keys start at (1, 1), so (0, 0) lies before the first record and the first query returns it.
    int grp = 0, usr = 0;
    r.rate[2] = Phase(s.records, [&](int) {
        sqlite3_bind_int(next, 1, grp);
        sqlite3_bind_int(next, 2, usr);
        step(next, SQLITE_ROW);
        grp = sqlite3_column_int(next, 0);
        usr = sqlite3_column_int(next, 1);
        check(next, 2, Workload::index(grp, usr));
        sqlite3_reset(next);
    });
    // One statement stays open over the whole phase, and each operation takes its next row. This
    // is the cursor counterpart to the step phase's separate queries.
    r.rate[3] = Phase(s.records, [&](int) {
        step(all, SQLITE_ROW);
        check(all, 2, Workload::index(sqlite3_column_int(all, 0), sqlite3_column_int(all, 1)));
    });
    // The scan stopped on the last row without stepping on to SQLITE_DONE, so the statement is
    // still reading. The reset ends that read before the rewrites begin.
    sqlite3_reset(all);
    r.rate[4] = Phase(s.rewrites, [&](int k) {
        int i = w.rewriteOrder[k];
        sqlite3_bind_blob(update, 1, w.image(1, i) + 8, Payload, SQLITE_STATIC);
        sqlite3_bind_int(update, 2, Workload::group(i));
        sqlite3_bind_int(update, 3, Workload::user(i));
        step(update, SQLITE_DONE);
        sqlite3_reset(update);
    });
    r.rate[5] = Phase(s.deletes, [&](int k) {
        int i = w.deleteOrder[k];
        sqlite3_bind_int(remove, 1, Workload::group(i));
        sqlite3_bind_int(remove, 2, Workload::user(i));
        step(remove, SQLITE_DONE);
        sqlite3_reset(remove);
    });
    Mark();
    // Statements are finalized first because sqlite3_close refuses to close a connection that
    // still has some. Closing the last connection also moves the log's contents into the database
    // file, so the size taken below covers the data.
    for (sqlite3_stmt* st : {insert, select, next, all, update, remove}) sqlite3_finalize(st);
    sqlite3_close(db);
    r.fileBytes = static_cast<long>(std::filesystem::file_size(name));
    return r;
}

// mkdtemp replaces the six X characters in place, hence the writable string.
std::string FreshDir(const char* tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("orv_bench_") + tag + "_XXXXXX")).string();
    return mkdtemp(pattern.data());
}

// Runs one side in a child process in a fresh folder and brings its numbers back.
template <class Run>
RunResult InChild(const char* tag, Run run) {
    std::string dir = FreshDir(tag);
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return {};
    // The child starts with the parent's workload already in memory, so preparing it is not part
    // of the run.
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFd[0]);
        RunResult r = run(dir);
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        r.peakKb = usage.ru_maxrss;
        // The result is far smaller than a pipe's buffer, so the write completes without waiting
        // for the parent to read.
        if (write(pipeFd[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
        // _exit skips the flush of stdio buffers. Text the parent had printed but not yet flushed
        // was copied by the fork and would otherwise appear twice.
        _exit(0);
    }
    // Without this close the parent would hold a write end itself, and its read would wait forever
    // if the child died before writing.
    close(pipeFd[1]);
    RunResult r{};
    if (read(pipeFd[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) std::fprintf(stderr, "child failed\n");
    close(pipeFd[0]);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(dir);
    return r;
}

// The median of three runs, phase by phase.
template <class Run>
RunResult Median(const char* tag, Run run) {
    RunResult runs[Repeats];
    for (RunResult& one : runs) one = InChild(tag, run);
    // File size and peak memory are taken from the second run as it stands. Only the rates are
    // medians, and each phase may take its median from a different run: 90, 110 and 100 give 100.
    RunResult m = runs[Repeats / 2];
    for (int p = 0; p < PhaseCount; ++p) {
        double rates[Repeats];
        for (int k = 0; k < Repeats; ++k) rates[k] = runs[k].rate[p];
        std::sort(rates, rates + Repeats);
        m.rate[p] = rates[Repeats / 2];
    }
    // Keeps the worst count, so a failure in a single run still shows.
    for (const RunResult& one : runs) m.mismatches = std::max(m.mismatches, one.mismatches);
    return m;
}

// One system call as the traced child made it.
struct Call {
    long nr;
    // The first four arguments, from the registers x86-64 passes them in: rdi, rsi, rdx and r10.
    unsigned long long args[4];
    // For fcntl the third argument is an address in the child's memory, of no use to a later
    // replay, so the structure itself is copied here.
    struct flock lock;
};

struct Trace {
    std::vector<Call> calls[PhaseCount];
    std::map<long, long> kinds[PhaseCount];
    std::map<int, std::string> paths;  // the child's descriptors and what they name
};

// Runs one side under ptrace and records every system call of each phase.
template <class Run>
Trace Traced(const char* tag, Run run) {
    Trace trace;
    std::string dir = FreshDir(tag);
    pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        // The child stops itself so that the parent can set the tracing options before the run
        // makes its first call.
        raise(SIGSTOP);
        run(dir);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // PTRACE_O_TRACESYSGOOD adds 0x80 to the signal of a system call stop, which tells it from a
    // real SIGTRAP. PTRACE_O_EXITKILL ends the child if the tracer goes away.
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int phase = -1;
    // Each system call stops the child twice, at entry and at exit. The flag tells which comes
    // next; calls are recorded at entry and exits only flip it back.
    bool entry = true;
    for (;;) {
        ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
        if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) break;
        // Stops for other reasons are resumed without touching the flag, or entry and exit would
        // change places from there on.
        if (!WIFSTOPPED(status) || WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
        if (!entry) {
            entry = true;
            continue;
        }
        entry = false;
        user_regs_struct regs;
        ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
        // At entry rax no longer holds the call number; the kernel keeps it in orig_rax.
        long nr = static_cast<long>(regs.orig_rax);
        if (nr == SYS_getppid) {
            ++phase;
            continue;
        }
        // Drops the setup before the first mark and whatever follows the last one.
        if (phase < 0 || phase >= PhaseCount) continue;
        Call call{nr, {regs.rdi, regs.rsi, regs.rdx, regs.r10}, {}};
        if (nr == SYS_fcntl) {
            auto* words = reinterpret_cast<long*>(&call.lock);
            // PTRACE_PEEKDATA fetches one long at a time, so the 32-byte structure takes four
            // reads.
            for (size_t i = 0; i < sizeof call.lock / sizeof(long); ++i)
                words[i] = ptrace(PTRACE_PEEKDATA, pid, reinterpret_cast<void*>(regs.rdx + i * sizeof(long)), nullptr);
        }
        // The first argument is tried as a descriptor for every kind of call. Where it is none, as
        // with AT_FDCWD in openat, the link does not exist and no path is stored. Looking at entry
        // means that even a close finds its file still open.
        int fd = static_cast<int>(regs.rdi);
        if (!trace.paths.count(fd)) {
            char link[64], target[4096] = {};
            std::snprintf(link, sizeof link, "/proc/%d/fd/%d", pid, fd);
            ssize_t n = readlink(link, target, sizeof target - 1);
            if (n > 0) trace.paths[fd] = std::string(target, static_cast<size_t>(n));
        }
        trace.calls[phase].push_back(call);
        ++trace.kinds[phase][nr];
    }
    waitpid(pid, nullptr, WNOHANG);
    std::filesystem::remove_all(dir);
    return trace;
}

// The traced calls once more, on the same files, with nothing between them: operations/s.
double FloorRate(const std::string& dir, Trace& trace, int phase, int count) {
    // Maps the child's descriptor numbers to ones opened here. Files are matched by their last
    // path component inside dir, since the traced folder itself is already gone. Opening and
    // closing stay outside the timed span.
    std::map<int, int> fds;
    for (auto& [fd, path] : trace.paths) {
        std::string name = std::filesystem::path(path).filename().string();
        int mine = open((dir + "/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (mine >= 0) fds[fd] = mine;
    }
    // Writes send whatever this buffer holds, so a replay repeats offsets and lengths but not
    // contents, and the files in dir are no longer valid databases afterwards. One call moves at
    // most 1 MiB.
    std::vector<uint8_t> scratch(1 << 20);
    auto start = Clock::now();
    for (const Call& c : trace.calls[phase]) {
        auto it = fds.find(static_cast<int>(c.args[0]));
        if (it == fds.end()) continue;
        int fd = it->second;
        size_t length = std::min<size_t>(c.args[2], scratch.size());
        switch (c.nr) {
        case SYS_pread64: (void)!pread(fd, scratch.data(), length, static_cast<off_t>(c.args[3])); break;
        case SYS_pwrite64: (void)!pwrite(fd, scratch.data(), length, static_cast<off_t>(c.args[3])); break;
        case SYS_fcntl: {
            // Works on a copy because F_GETLK writes its answer into the structure, and the same
            // trace is replayed several times.
            struct flock lock = c.lock;
            fcntl(fd, static_cast<int>(c.args[1]), &lock);
            break;
        }
        case SYS_fsync: fsync(fd); break;
        case SYS_fdatasync: fdatasync(fd); break;
        case SYS_lseek: lseek(fd, static_cast<off_t>(c.args[1]), static_cast<int>(c.args[2])); break;
        case SYS_fstat: {
            struct stat st;
            fstat(fd, &st);
            break;
        }
        // Other kinds of call are not repeated, so their time is missing from the floor.
        default: break;
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& [from, fd] : fds) close(fd);
    // Divides operations, not calls, by the time, which makes the figure comparable with Phase:
    // 10000 operations replayed in 0.05 s give 200000/s.
    return count / seconds;
}

// Returns null for a call without a name here; PrintKinds then prints its number.
const char* KindName(long nr) {
    switch (nr) {
    case SYS_pread64: return "pread";
    case SYS_pwrite64: return "pwrite";
    case SYS_fcntl: return "fcntl";
    case SYS_fsync: return "fsync";
    case SYS_fdatasync: return "fdatasync";
    case SYS_fstat: return "fstat";
    case SYS_lseek: return "lseek";
    case SYS_newfstatat: return "fstatat";
    case SYS_ftruncate: return "ftruncate";
    case SYS_read: return "read";
    case SYS_write: return "write";
    case SYS_openat: return "openat";
    case SYS_close: return "close";
    case SYS_mmap: return "mmap";
    case SYS_munmap: return "munmap";
    case SYS_brk: return "brk";
    default: return nullptr;
    }
}

void PrintKinds(const char* side, const Trace& trace, const Sizes& sizes) {
    for (int p = 0; p < PhaseCount; ++p) {
        // A double, so that the divisions below keep their fraction: 25000 calls over 10000
        // operations print as 2.50. The sizes passed in must be those of the traced run.
        double count = sizes.count(p);
        std::printf("%s system calls per %s: %.2f (", side, Phases[p], trace.calls[p].size() / count);
        bool first = true;
        for (auto& [nr, n] : trace.kinds[p]) {
            const char* name = KindName(nr);
            std::printf(first ? "%s %.2f" : ", %s %.2f", name ? name : std::to_string(nr).c_str(), n / count);
            first = false;
        }
        std::printf(")\n");
    }
}

// A ratio above 1 means the engine did more operations per second than SQLite.
void PrintBlock(const char* title, const RunResult& engine, const RunResult& sqlite) {
    std::printf("%s\n", title);
    for (int p = 0; p < PhaseCount; ++p)
        std::printf("%s engine %.0f/s sqlite %.0f/s ratio %.2f\n", Phases[p], engine.rate[p], sqlite.rate[p],
                    engine.rate[p] / sqlite.rate[p]);
    if (engine.mismatches || sqlite.mismatches)
        std::printf("CHECK FAILED: engine %ld, sqlite %ld records or results wrong\n", engine.mismatches,
                    sqlite.mismatches);
}

void PrintExclusive(const RunResult& exclusive, const RunResult& sqlite) {
    for (int p = 0; p < PhaseCount; ++p)
        std::printf("%s engine-exclusive %.0f/s ratio %.2f\n", Phases[p], exclusive.rate[p],
                    exclusive.rate[p] / sqlite.rate[p]);
}

}  // namespace

int main() {
    const Workload full({100000, 100000, 50000, 50000});
    // fsync per change: fewer operations, the same shape.
    const Workload durable({2000, 2000, 1000, 1000});
    const Workload traced({10000, 10000, 5000, 5000});

    // The default first: power-loss durability on both sides.
    unsetenv("ORV_ISAM_SYNC");
    RunResult engineSync = Median("sync", [&](const std::string& d) { return RunEngine(d, ISM_MANLOCK, durable); });
    RunResult exclusiveSync =
        Median("syncexcl", [&](const std::string& d) { return RunEngine(d, ISM_EXCLUSIVE, durable); });
    RunResult sqliteFull = Median("full", [&](const std::string& d) { return RunSqlite(d, true, durable); });
    PrintBlock("default: power-loss durability on, shared open, against SQLite WAL synchronous=FULL (median of 3)",
               engineSync, sqliteFull);
    PrintExclusive(exclusiveSync, sqliteFull);
    // Syncs per change are what this block's rates come down to.
    Trace engineSyncTrace =
        Traced("trace", [&](const std::string& d) { return RunEngine(d, ISM_MANLOCK, durable).mismatches; });
    PrintKinds("engine (default)", engineSyncTrace, durable.sizes);
    Trace sqliteFullTrace =
        Traced("trace", [&](const std::string& d) { return RunSqlite(d, true, durable).mismatches; });
    PrintKinds("sqlite (synchronous=FULL)", sqliteFullTrace, durable.sizes);

    // Beside it, nothing synced on either side; the traced and floor runs below are unsynced too.
    setenv("ORV_ISAM_SYNC", "0", 1);
    RunResult engine = Median("shared", [&](const std::string& d) { return RunEngine(d, ISM_MANLOCK, full); });
    RunResult exclusive = Median("excl", [&](const std::string& d) { return RunEngine(d, ISM_EXCLUSIVE, full); });
    RunResult sqlite = Median("sqlite", [&](const std::string& d) { return RunSqlite(d, false, full); });
    PrintBlock("unsynced (ORV_ISAM_SYNC=0), shared open, against SQLite WAL synchronous=OFF (median of 3)", engine,
               sqlite);
    PrintExclusive(exclusive, sqlite);
    std::printf("file size engine %ld bytes, sqlite %ld bytes; peak memory engine %ld KB, engine-exclusive %ld KB, "
                "sqlite %ld KB\n",
                engine.fileBytes, sqlite.fileBytes, engine.peakKb, exclusive.peakKb, sqlite.peakKb);

    // Counted and floor runs on a smaller file: calls per operation do not depend on its size.
    std::printf("traced run: %d records (timed runs and floors: median of 3)\n", traced.sizes.records);
    for (int mode : {ISM_MANLOCK, ISM_EXCLUSIVE}) {
        const char* side = mode == ISM_MANLOCK ? "engine" : "engine-exclusive";
        // Made by the parent and filled by the traced child, because Traced deletes the child's
        // own folder before it returns.
        std::string floorDir = FreshDir("floor");
        Trace trace = Traced("trace", [&](const std::string& d) {
            // The run has already made its closing mark when the copy starts, so the copy's system
            // calls are left out of the counts.
            RunEngine(d, mode, traced);
            // The floor replays on files as the run left them.
            std::filesystem::copy(d, floorDir, std::filesystem::copy_options::overwrite_existing);
            return 0;
        });
        PrintKinds(side, trace, traced.sizes);
        // Timed again without ptrace, whose stops would swamp the rates, and at the traced sizes
        // so that rate and floor cover the same work.
        RunResult timed = Median("timed", [&](const std::string& d) { return RunEngine(d, mode, traced); });
        for (int p = 0; p < PhaseCount; ++p) {
            // A call or two in the whole phase (mapping the data file again) is no floor.
            if (trace.calls[p].size() * 100 < static_cast<size_t>(traced.sizes.count(p))) {
                // Reached with fewer than one call per hundred operations: under 100 for the 10000
                // reads, under 50 for the 5000 rewrites.
                std::printf("%s %s %.0f/s floor none: (almost) no system calls\n", side, Phases[p], timed.rate[p]);
                continue;
            }
            double floors[Repeats];
            for (double& one : floors) one = FloorRate(floorDir, trace, p, traced.sizes.count(p));
            std::sort(floors, floors + Repeats);
            double floor = floors[Repeats / 2];
            // The quotient of the rates is the inverse quotient of the times: a floor of 200000/s
            // against 100000/s timed gives 2.00, twice the time of the bare calls.
            std::printf("%s %s %.0f/s floor %.0f/s time over floor %.2f\n", side, Phases[p], timed.rate[p], floor,
                        floor / timed.rate[p]);
        }
        std::filesystem::remove_all(floorDir);
    }
    Trace sqliteTrace = Traced("trace", [&](const std::string& d) { return RunSqlite(d, false, traced).mismatches; });
    PrintKinds("sqlite", sqliteTrace, traced.sizes);
    return 0;
}
