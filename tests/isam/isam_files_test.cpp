// Building, opening, closing, erasing and renaming files; the call frame and entry check.
#include "isam_test_support.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>

using isamtest::IsamTest;
using isamtest::Key;
using isamtest::ReadBytes;
using isamtest::WriteBytes;

namespace {

// Exercises the file-level calls of the ISAM library by running them on small files and comparing
// return values, is_error and the bytes left on disk. MakeFile builds, fills and closes a file, so
// tests that use it start with no handle open; the others call isbuild themselves to choose the
// record length or key. Files made through Path consist of an .idx, an .lck and, when records have
// a length, a .dat, and the tests look at these directly. The status variables are shared by the
// calls, so each check of is_error has to come right after the call it judges.
class IsamFiles : public IsamTest {
protected:
    // A 96-byte record file keyed on a long at offset 4, holding records 1..count.
    std::string MakeFile(const std::string& name, int count) {
        std::string path = Path(name);
        // The part covers bytes 4 to 7, the same place the loop stores i, so key order equals
        // write order and ISR_LAST finds record number count.
        iskeyspec key = Key(0, {{4, 4, KT_LONG}});
        int h = isbuild(path.c_str(), 96, &key, ISM_INOUT);
        // Only the EXPECT forms work here, because a fatal ASSERT returns without a value and this
        // method returns a string.
        EXPECT_GE(h, 0);
        for (int i = 1; i <= count; ++i) {
            uint8_t record[96] = {};
            is_put_long(i, record + 4);
            EXPECT_EQ(iswrite(h, record), 0);
        }
        EXPECT_EQ(isclose(h), 0);
        return path;
    }
};

// The exact index image of a new 96-byte file with one long key: three 1024-byte nodes, numbered
// from 1. Node 1 is the header, node 2 at 1024 the descriptor chain, node 3 at 2048 the empty
// root. Multi-byte numbers are big-endian.
std::vector<uint8_t> ExpectedIdx() {
    std::vector<uint8_t> idx(3072, 0);
    // Bytes 6 and 7 hold the node size less one, 0x03FF for 1024. Bytes 8 and 9 count the
    // descriptors, byte 11 is the serial width, and the final 0x60 is the record length of 96.
    const uint8_t magic[] = {0xFE, 0x53, 0x02, 0x02, 0x04, 0x04, 0x03, 0xFF, 0x00, 0x01, 0x07, 0x04, 0x00, 0x00, 0x60};
    std::memcpy(idx.data(), magic, sizeof magic);
    isamtest::PutBe32(idx, 15, 2);  // chain head
    isamtest::PutBe32(idx, 37, 3);  // last index node
    isamtest::PutBe32(idx, 41, 1);  // update counter
    isamtest::PutBe32(idx, 45, 1);  // unique id
    idx[54] = 8;
    std::memcpy(idx.data() + 1020, "kjsk", 4);
    // The used length 0x12 is 18: six bytes of node head (this length and a next-node number, 0 at
    // the end of the chain) plus a 12-byte entry. The entry is seven fixed bytes, among them its
    // own length and root node 3, and one five-byte part.
    const uint8_t chain[] = {0x00, 0x12, 0, 0, 0, 0, 0x00, 0x0C, 0, 0, 0, 3, 0x00, 0x00, 0x04, 0x00, 0x04, 0x02};
    std::memcpy(idx.data() + 1024, chain, sizeof chain);
    idx[1024 + 1021] = 0xFF;
    idx[1024 + 1022] = 0xFE;
    idx[2048 + 1] = 0x02;  // empty root: used length 2, level 0
    return idx;
}

TEST_F(IsamFiles, BuildWritesTheDocumentedLayout) {
    std::string path = Path("GOLD");
    iskeyspec key = Key(0, {{4, 4, KT_LONG}});
    int h = isbuild(path.c_str(), 96, &key, ISM_INOUT);
    ASSERT_GE(h, 0);
    // Compared while the handle is still open, so the build itself must have put the whole index
    // on disk, without waiting for isclose.
    EXPECT_EQ(ReadBytes(path + ".idx"), ExpectedIdx());
    EXPECT_EQ(ReadBytes(path + ".lck"), (std::vector<uint8_t>{0, 0, 0, 4}));
    EXPECT_TRUE(std::filesystem::exists(path + ".dat"));
    EXPECT_EQ(std::filesystem::file_size(path + ".dat"), 0u);
    EXPECT_EQ(isclose(h), 0);

    int second = isopen(path.c_str(), ISM_INOUT);
    ASSERT_GE(second, 0);
    // The big-endian number in the lock file was 4 after the build; one close and one open later
    // it is 5.
    EXPECT_EQ(ReadBytes(path + ".lck"), (std::vector<uint8_t>{0, 0, 0, 5}));
}

TEST_F(IsamFiles, PhysicalOnlyFileAndKeysOnlyFile) {
    iskeyspec none = Key(0, {});
    std::string plain = Path("PHYS");
    int h = isbuild(plain.c_str(), 10, &none, ISM_INOUT);
    ASSERT_GE(h, 0);
    auto idx = ReadBytes(plain + ".idx");
    // Byte 40 is the low byte of the four-byte number at 37.
    EXPECT_EQ(idx[40], 2);  // last index node: header and chain only
    // Low byte of the chain's used length: without key parts the entry shrinks to its seven fixed
    // bytes, giving 13 instead of 18.
    EXPECT_EQ(idx[1024 + 1], 6 + 7);

    iskeyspec key = Key(0, {{0, 4, KT_CHAR}});
    std::string keys = Path("KEYS");
    int k = isbuild(keys.c_str(), 0, &key, ISM_INOUT);
    ASSERT_GE(k, 0);
    // With a record length of 0 there is nothing to store beside the keys, so no data file is
    // made, and the automatic record locking asked for below is refused.
    EXPECT_FALSE(std::filesystem::exists(keys + ".dat"));
    isclose(k);
    EXPECT_EQ(isopen(keys.c_str(), ISM_INOUT | ISM_AUTOLOCK), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
}

TEST_F(IsamFiles, BuildRefusalsLeaveNoFiles) {
    iskeyspec key = Key(0, {{4, 4, KT_LONG}});
    // The part would end at byte 12, two past the 10-byte record used with it.
    iskeyspec outside = Key(0, {{8, 4, KT_LONG}});
    // Three bytes fit in the record but are no multiple of the four-byte long.
    iskeyspec oddLength = Key(0, {{0, 3, KT_LONG}});
    struct {
        const char* what;
        int length;
        const iskeyspec* key;
        int error;
    } cases[] = {
        {"record too long", 70000, &key, ISE_BADARG},
        {"negative length", -1, &key, ISE_BADARG},
        {"part outside the record", 10, &outside, ISE_BADKEY},
        {"length not a unit multiple", 10, &oddLength, ISE_BADKEY},
    };
    for (const auto& c : cases) {
        // The cases share one name, so an index left behind by one would stand in the way of the
        // next build.
        std::string path = Path("BAD");
        EXPECT_EQ(isbuild(path.c_str(), c.length, c.key, ISM_INOUT), -1) << c.what;
        EXPECT_EQ(is_error, c.error) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path + ".idx")) << c.what;
    }
    // A failure after the files were made takes them away again.
    std::string path = Path("LINKED");
    // The link points to nothing and occupies the lock file's name. The build must fail on it,
    // remove its own .idx and .dat, and not create the link's target.
    std::filesystem::create_symlink(Path("elsewhere"), path + ".lck");
    EXPECT_EQ(isbuild(path.c_str(), 96, &key, ISM_INOUT), -1);
    EXPECT_FALSE(std::filesystem::exists(path + ".idx"));
    EXPECT_FALSE(std::filesystem::exists(path + ".dat"));
    EXPECT_FALSE(std::filesystem::exists(Path("elsewhere")));
}

TEST_F(IsamFiles, BuildOverAnExistingFileFails) {
    std::string path = MakeFile("F", 2);
    auto before = ReadBytes(path + ".idx");
    iskeyspec key = Key(0, {{4, 4, KT_LONG}});
    // The clean-up after a failed build must not touch files that were there before, hence the
    // byte comparison and the check for the .dat below.
    EXPECT_EQ(isbuild(path.c_str(), 96, &key, ISM_INOUT), -1);
    EXPECT_EQ(is_error, EEXIST);
    EXPECT_EQ(ReadBytes(path + ".idx"), before);
    EXPECT_TRUE(std::filesystem::exists(path + ".dat"));
}

TEST_F(IsamFiles, VariableLengthFilesCannotBeOpened) {
    std::string path = Path("VAR");
    iskeyspec key = Key(0, {{0, 4, KT_LONG}});
    int h = isbuildvar(path.c_str(), 20, 200, &key, ISM_INOUT);
    ASSERT_GE(h, 0);
    isclose(h);
    // Building such a file works, but opening it is refused with and without ISM_OPENVARLEN.
    for (int mode : {ISM_INOUT, ISM_INOUT | ISM_OPENVARLEN}) {
        EXPECT_EQ(isopen(path.c_str(), mode), -1);
        EXPECT_EQ(is_error, ISE_BADARG);
    }
}

TEST_F(IsamFiles, HandlesOfOneNameShareTheFile) {
    std::string path = MakeFile("F", 3);
    int a = isopen(path.c_str(), ISM_INOUT);
    int b = isopen(path.c_str(), ISM_INOUT);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Exclusive use is refused even to the same process while other handles have the file open.
    EXPECT_EQ(isopen(path.c_str(), ISM_INOUT | ISM_EXCLUSIVE), -1);
    EXPECT_EQ(is_error, ISE_FILELOCKED);
    EXPECT_EQ(isclose(a), 0);
    uint8_t record[96];
    // Closing a must leave b fully usable, since both stand on the same file.
    EXPECT_EQ(isread(b, record, ISR_LAST), 0);
    EXPECT_EQ(is_get_long(record + 4), 3);
    EXPECT_EQ(isclose(b), 0);

    int excl = isopen(path.c_str(), ISM_INOUT | ISM_EXCLUSIVE);
    ASSERT_GE(excl, 0);
    EXPECT_EQ(isopen(path.c_str(), ISM_INPUT), -1);
    EXPECT_EQ(is_error, ISE_FILELOCKED);
    // An exclusive handle also blocks erasing, from the process that holds it too.
    EXPECT_EQ(iserase(path.c_str()), -1);
    EXPECT_EQ(is_error, ISE_FILELOCKED);
}

TEST_F(IsamFiles, LinkFileNamesTheBase) {
    std::filesystem::create_directory(Path("real"));
    const std::string base = MakeFile("real/DATA", 1);
    const std::string alias = Path("ALIAS");
    // Also as an editor on Windows saves it: a byte-order mark first, CR LF after the name.
    for (const std::string& link : {base, "\xEF\xBB\xBF" + base + "\r\n"}) {
        // The two link texts differ in length by five bytes, three for the mark and two for the
        // line end, so the size tells which one failed.
        SCOPED_TRACE(link.size());
        WriteBytes(Path("ALIAS.lnk"), std::vector<uint8_t>(link.begin(), link.end()));
        int h = isopen(alias.c_str(), ISM_INPUT);
        ASSERT_GE(h, 0);
        uint8_t record[96];
        EXPECT_EQ(isread(h, record, ISR_FIRST), 0);
        EXPECT_EQ(is_get_long(record + 4), 1);
        EXPECT_EQ(isclose(h), 0);
        // The open went to the base's files and made none under the alias.
        EXPECT_FALSE(std::filesystem::exists(alias + ".idx"));
    }
}

TEST_F(IsamFiles, EraseAndRename) {
    std::string path = MakeFile("OLD", 1);
    std::string renamed = Path("NEW");
    EXPECT_EQ(isrename(path.c_str(), renamed.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(path + ".idx"));
    int h = isopen(renamed.c_str(), ISM_INPUT);
    ASSERT_GE(h, 0);
    isclose(h);
    EXPECT_EQ(iserase(renamed.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(renamed + ".idx"));
    EXPECT_FALSE(std::filesystem::exists(renamed + ".dat"));
    EXPECT_EQ(iserase(renamed.c_str()), -1);
    EXPECT_EQ(is_error, ENOENT);
    EXPECT_EQ(iserase(""), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
}

TEST_F(IsamFiles, EntryCheckAndStatusVariables) {
    std::string path = MakeFile("F", 2);
    int in = isopen(path.c_str(), ISM_INPUT);
    int out = isopen(path.c_str(), ISM_OUTPUT);
    int closed = isopen(path.c_str(), ISM_INOUT);
    ASSERT_GE(closed, 0);
    // No case below opens a file, so this handle number is not given out again before it is tried.
    isclose(closed);
    uint8_t record[96] = {};
    struct {
        const char* what;
        // Each lambda has its own type; std::function lets them share one table.
        std::function<int()> call;
        int error;
    } cases[] = {
        {"negative handle", [&] { return isread(-1, record, ISR_FIRST); }, ISE_NOTOPEN},
        {"handle beyond the table", [&] { return isread(1000, record, ISR_FIRST); }, ISE_NOTOPEN},
        {"closed handle", [&] { return isread(closed, record, ISR_FIRST); }, ISE_NOTOPEN},
        {"read on output", [&] { return isread(out, record, ISR_FIRST); }, ISE_BADARG},
        {"write on input", [&] { return iswrite(in, record); }, ISE_BADARG},
        {"delete on input", [&] { return isdelcurr(in); }, ISE_BADARG},
        {"close twice", [&] { return isclose(closed); }, ISE_NOTOPEN},
        {"bad read mode", [&] { return isread(in, record, 9); }, ISE_BADARG},
    };
    for (const auto& c : cases) {
        // Cleared so that an error left by the previous case cannot pass for this one's.
        is_error = 0;
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(is_error, c.error) << c.what;
    }
    EXPECT_EQ(isread(out, record, ISR_FIRST), -1);
    // The error is also kept per handle and can be read through iserrorref.
    EXPECT_EQ(*iserrorref(out), ISE_BADARG);

    EXPECT_EQ(isflush(-1), -1);
    // isflush has a rule of its own: a negative handle fails, but 77 is accepted without being
    // checked against the handles opened above.
    EXPECT_EQ(isflush(77), 0);

    // An arbitrary marker: a successful isopen leaves is_error as it was, whereas the successful
    // isread after it resets it to 0.
    is_error = 4242;
    int again = isopen(path.c_str(), ISM_INPUT);
    ASSERT_GE(again, 0);
    EXPECT_EQ(is_error, 4242);
    EXPECT_EQ(isread(again, record, ISR_FIRST), 0);
    EXPECT_EQ(is_error, 0);
    EXPECT_EQ(is_record_number, 1);
}

TEST_F(IsamFiles, CallerSetsTheRecordNumberBeforeACall) {
    iskeyspec none = Key(0, {});
    std::string path = Path("PHYS");
    int h = isbuild(path.c_str(), 8, &none, ISM_INOUT);
    ASSERT_GE(h, 0);
    for (int i = 1; i <= 3; ++i) {
        uint8_t record[8] = {};
        is_put_long(i * 10, record);
        ASSERT_EQ(iswrite(h, record), 0);
        EXPECT_EQ(is_record_number, i);
    }
    uint8_t record[8];
    // The variable is an output of iswrite and an input of ISR_EQUAL on a file without keys. After
    // the loop it still holds 3, so it must be set first; record 2 holds 20, and 9 lies past the
    // last record.
    is_record_number = 2;
    ASSERT_EQ(isread(h, record, ISR_EQUAL), 0);
    EXPECT_EQ(is_get_long(record), 20);
    is_record_number = 9;
    EXPECT_EQ(isread(h, record, ISR_EQUAL), -1);
    EXPECT_EQ(is_error, ISE_NOTFOUND);
}

// Hand-made damage to a sound file; every open must fail cleanly.
TEST_F(IsamFiles, CorruptIndexFilesAreRefused) {
    std::string path = MakeFile("F", 3);
    const auto good = ReadBytes(path + ".idx");
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // The first entry follows the chain node's two-byte used length and four-byte next-node
    // number.
    const size_t chain = 1024, entry = chain + 6;
    const Damage cases[] = {
        {"node size 1", [](auto& b) { isamtest::PutBe16(b, 6, 0x0000); }},
        {"node size 65536", [](auto& b) { isamtest::PutBe16(b, 6, 0xFFFF); }},
        {"node size 512", [](auto& b) { isamtest::PutBe16(b, 6, 0x01FF); }},
        {"serial width 2", [](auto& b) { b[11] = 2; }},
        {"chain used length 0xFFFF", [&](auto& b) { isamtest::PutBe16(b, chain, 0xFFFF); }},
        {"entry length 0", [&](auto& b) { isamtest::PutBe16(b, entry, 0); }},
        {"entry length 3", [&](auto& b) { isamtest::PutBe16(b, entry, 3); }},
        {"chain cycle", [&](auto& b) { isamtest::PutBe32(b, chain + 2, 2); }},
        {"nine parts",
         [&](auto& b) {
             // Nine parts of five bytes make an entry of 52, and the chain's used length becomes
             // 58 to match, so the lengths agree with each other and only the number of parts is
             // wrong.
             isamtest::PutBe16(b, entry, 7 + 45);
             isamtest::PutBe16(b, chain, 6 + 52);
         }},
        {"seventeen descriptors", [](auto& b) { isamtest::PutBe16(b, 8, 17); }},
        {"root 1", [&](auto& b) { isamtest::PutBe32(b, entry + 2, 1); }},
        {"root past the last node", [&](auto& b) { isamtest::PutBe32(b, entry + 2, 99); }},
        {"root used length 0xFFFF", [](auto& b) { isamtest::PutBe16(b, 2048, 0xFFFF); }},
        {"last index node 0", [](auto& b) { isamtest::PutBe32(b, 37, 0); }},
        {"shorter than the header", [](auto& b) { b.resize(100); }},
        {"shorter than the record length", [](auto& b) { b.resize(10); }},
    };
    for (const Damage& d : cases) {
        // Every case starts from the sound bytes, so damage does not add up.
        auto bytes = good;
        d.apply(bytes);
        WriteBytes(path + ".idx", bytes);
        // Emptied so that the last report examined below belongs to this case.
        isamtest::Reports().clear();
        EXPECT_EQ(isopen(path.c_str(), ISM_INOUT), -1) << d.what;
        // Which error comes out depends on the check the damage meets first, so any of the three
        // will do.
        EXPECT_TRUE(is_error == ISE_CORRUPT || is_error == ISE_BADKEY || is_error == EIO)
            << d.what << " gave " << is_error;
        if (is_error == ISE_CORRUPT) {
            ASSERT_FALSE(isamtest::Reports().empty()) << d.what;
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(isamtest::Reports().back().rfind("fatal isam error ", 0), 0u) << d.what;
        }
        if (is_error == EIO) {
            EXPECT_EQ(is_error_detail, 65) << d.what;
        }
    }
    // With the sound bytes back the file must open, which shows that the refused opens left
    // nothing behind that blocks it.
    WriteBytes(path + ".idx", good);
    int h = isopen(path.c_str(), ISM_INOUT);
    EXPECT_GE(h, 0);
}

}  // namespace
