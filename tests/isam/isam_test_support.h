// Shared helpers of the ISAM engine tests: a temporary folder per test, key descriptors,
// records, raw file bytes and a captured report hook.
#pragma once

#include "isam/isam.h"
#include "platform/runtime/files.h"
#include "platform/runtime/locks.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace isamtest {

inline std::vector<std::string>& Reports() {
    static std::vector<std::string> reports;
    return reports;
}

inline void CaptureReport(const char* text) { Reports().push_back(text); }

inline iskeyspec Key(int flags, std::initializer_list<iskeypart> parts) {
    iskeyspec key{};
    key.flags = static_cast<int16_t>(flags);
    for (const iskeypart& part : parts) key.parts[key.nparts++] = part;
    return key;
}

// A record of length bytes of fill whose first four hold id, the key most tests index by.
inline std::vector<uint8_t> IdRecord(int length, int32_t id, uint8_t fill) {
    std::vector<uint8_t> record(static_cast<size_t>(length), fill);
    is_put_long(id, record.data());
    return record;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Big-endian fields of the files, read and patched apart from the engine's own code.
inline void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 3; i >= 0; --i) {
        bytes[at + i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

inline void PutBe16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<uint8_t>(value);
}

inline uint32_t GetBe32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

inline int GetBe16(const std::vector<uint8_t>& b, size_t at) { return (b[at] << 8) | b[at + 1]; }

// The path a descriptor the engine passes to the fault hook names; empty where it names none.
inline std::string PathOfDescriptor(int fd) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? std::string() : path.string();
}

// Whether an opener holds the file's per-operation write range (0x20000000 for 0x20000000
// bytes of the lock file), seen from a descriptor of the caller's own: between calls only
// one that keeps a change reported done and not yet in the files does.
inline bool WriteLockKept(const std::string& path) {
    int fd = rt::FileOpen(path + ".lck", rt::OF_READWRITE);
    bool held = fd >= 0 && rt::RangeHeldByOther(fd, 0x20000000, 0x20000000);
    if (fd >= 0) rt::FileClose(fd);
    return held;
}

// Every record of the file in byId's order, by the id its first four bytes hold.
inline std::map<int32_t, std::vector<uint8_t>> RecordsById(int h, const iskeyspec& byId, int length) {
    std::map<int32_t, std::vector<uint8_t>> found;
    std::vector<uint8_t> record(static_cast<size_t>(length));
    if (isstart(h, &byId, 0, record.data(), ISR_FIRST) != 0) return found;
    while (isread(h, record.data(), ISR_NEXT) == 0) found[is_get_long(record.data())] = record;
    return found;
}

// A fresh folder for each test; every handle is closed at the end.
class IsamTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = temp_.Host();
        ASSERT_FALSE(dir_.empty());
        rt::SetLockWaitLimitMs(200);
        Reports().clear();
        issethook(CaptureReport);
    }
    void TearDown() override {
        iscloseall();
        issethook(nullptr);
    }
    std::string Path(const std::string& name) const { return temp_.Host(name); }

    orv_test::TempFolder temp_;
    std::string dir_;
};

// For tests that make many changes and test no power cut: nothing synced (the journal
// still guards against a killed process), so that they do not wait on the disk.
class UnsyncedIsamTest : public IsamTest {
protected:
    void SetUp() override {
        setenv("ORV_ISAM_SYNC", "0", 1);
        IsamTest::SetUp();
    }
    void TearDown() override {
        IsamTest::TearDown();
        unsetenv("ORV_ISAM_SYNC");
    }
};

}  // namespace isamtest
