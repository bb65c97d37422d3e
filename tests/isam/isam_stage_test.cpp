// A write operation's staged ranges against a byte-by-byte model: overlapping, nested and
// touching writes in two files, and reads laid over a file that gave only part of a range.
#include "isam/isstage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int64_t Span = 6000;

struct FileModel {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(Span, 0);
    std::vector<bool> staged = std::vector<bool>(Span, false);
};

TEST(IsamStage, OverlaysGiveTheLatestStagedBytesAndRefuseGaps) {
    std::mt19937 random(77);
    isstaging staging;
    FileModel model[3];  // by kind: 1 index, 2 data
    std::vector<uint8_t> disk(Span);
    for (auto& b : disk) b = static_cast<uint8_t>(random());
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        int kind = 1 + static_cast<int>(random() % 2);
        int64_t offset = random() % (Span - 400);
        size_t length = 1 + random() % 300;
        // Half on a grid, as nodes and slots lie: ranges that touch end to end.
        if (random() % 2) {
            offset -= offset % 64;
            length = 64 * (1 + random() % 4);
        }
        if (random() % 3 != 0) {
            std::vector<uint8_t> bytes(length);
            for (auto& b : bytes) b = static_cast<uint8_t>(random());
            staging.stage(kind, bytes.data(), length, offset);
            for (size_t i = 0; i < length; ++i) {
                model[kind].bytes[offset + i] = bytes[i];
                model[kind].staged[offset + i] = true;
            }
            continue;
        }
        // The file gave got bytes of the range (a short read at its end, or none).
        const int64_t gots[] = {static_cast<int64_t>(length), 0, static_cast<int64_t>(random() % length),
                                static_cast<int64_t>(length) - 64};
        int64_t got = std::max<int64_t>(0, gots[random() % 4]);
        std::vector<uint8_t> buffer(length);
        for (int64_t i = 0; i < got; ++i) buffer[i] = disk[offset + i];
        bool whole = true;
        std::vector<uint8_t> expected(length);
        for (size_t i = 0; i < length; ++i) {
            bool staged = model[kind].staged[offset + i];
            expected[i] = staged ? model[kind].bytes[offset + i] : disk[offset + i];
            if (!staged && static_cast<int64_t>(i) >= got) whole = false;
        }
        ASSERT_EQ(staging.overlay(kind, buffer.data(), length, offset, got), whole);
        if (whole) {
            ASSERT_EQ(buffer, expected);
        }
    }
    // Staged ranges stay apart and in order, each file's on its own.
    int64_t end = -1;
    int lastKind = 0;
    for (const auto& [where, e] : staging.ranges()) {
        if (e.kind != lastKind) end = -1;
        EXPECT_GE(e.offset, end);
        end = e.offset + e.length;
        lastKind = e.kind;
    }
    staging.discard();
    EXPECT_TRUE(staging.empty());
}

}  // namespace
