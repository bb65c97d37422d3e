// The record server's request and reply frame: 1644 bytes, sent and received whole.
// Integers are 32-bit little-endian, texts NUL-terminated in fixed fields.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the frame is kept in host order, which must be little-endian");

inline constexpr size_t FrameFileSize = 520;
inline constexpr size_t FrameDataSize = 1024;
inline constexpr int FrameKeyParts = 10;

struct FrameKeyPart {
    int16_t start;
    int16_t length;
    int16_t type;
};

// The key descriptor as the frame carries it; also the client classes' own key, with room
// for ten parts (the engine reads eight of them).
struct FrameKeySpec {
    int16_t flags;
    int16_t nparts;
    FrameKeyPart parts[FrameKeyParts];
    int16_t keylen;
    int16_t reserved;
    int32_t root;
};
static_assert(sizeof(FrameKeySpec) == 72);
static_assert(offsetof(FrameKeySpec, parts) == 4);
static_assert(offsetof(FrameKeySpec, keylen) == 64);
static_assert(offsetof(FrameKeySpec, root) == 68);

struct RequestFrame {
    int32_t ID;
    int32_t rq;
    int32_t rt;
    int32_t isr;
    char file[FrameFileSize];
    int32_t mode;
    int32_t len;
    int32_t nrec;
    uint8_t data[FrameDataSize];
    FrameKeySpec keydesc;
};
static_assert(sizeof(RequestFrame) == 1644);
static_assert(offsetof(RequestFrame, ID) == 0);
static_assert(offsetof(RequestFrame, rq) == 4);
static_assert(offsetof(RequestFrame, rt) == 8);
static_assert(offsetof(RequestFrame, isr) == 12);
static_assert(offsetof(RequestFrame, file) == 16);
static_assert(offsetof(RequestFrame, mode) == 536);
static_assert(offsetof(RequestFrame, len) == 540);
static_assert(offsetof(RequestFrame, nrec) == 544);
static_assert(offsetof(RequestFrame, data) == 548);
static_assert(offsetof(RequestFrame, keydesc) == 1572);

// Request codes: the position of each request in the server's list; ISIDENTIFY stands apart.
enum RequestCode : int32_t {
    ISIDENTIFY = -1,
    ISADDINDEX = 0,
    ISAUDIT,
    ISBEGIN,
    ISBUILD,
    ISCHECKINDEX,
    ISCHECKDATA,
    ISCLOSE,
    ISCLUSTER,
    ISCOMMIT,
    ISDELCURR,
    ISDELETE,
    ISDELINDEX,
    ISDELREC,
    ISERASE,
    ISFLUSH,
    ISGLOBIDXINFO,
    ISINDEXINFO,
    ISLOCK,
    ISLOCKCHECK,
    ISLOGCLOSE,
    ISLOGOPEN,
    ISOPEN,
    ISPHYSTART,
    ISPHYSTARTRD,
    ISREAD,
    ISRECOVER,
    ISRELEASE,
    ISRENAME,
    ISREWCURR,
    ISREWREC,
    ISREWRITE,
    ISROLLBACK,
    ISSETUNIQUE,
    ISSTARTINIT,
    ISSTART,
    ISSTARTRD,
    ISUNIQUEID,
    ISUNLOCK,
    ISWRCURR,
    ISWRITE,
    ISGETFILE,
    ISSENDFILE,
};
static_assert(ISOPEN == 21 && ISREAD == 24 && ISREWCURR == 28 && ISSTART == 34);
static_assert(ISGETFILE == 40 && ISSENDFILE == 41);

// The identification block of ISIDENTIFY: three texts of at most 20 characters.
inline constexpr size_t IdentFieldSize = 21;
struct IdentificationBlock {
    char product[IdentFieldSize];
    char group[IdentFieldSize];
    char user[IdentFieldSize];
};
static_assert(sizeof(IdentificationBlock) == 63);
static_assert(offsetof(IdentificationBlock, group) == 21);
static_assert(offsetof(IdentificationBlock, user) == 42);
