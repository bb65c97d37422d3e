// The ring's reader: records where the ring's order puts them, the chain they make, the
// checkpoint, progress and anchor blocks. Every length read from the journal is bounded
// before anything is allocated for it: a record by the rest of its lap (from a lap's start,
// by the file's end, and read whole only once its check is found right), the anchor by the
// file's end in the same way. The layout is at the top of isjournal_format.cpp.
#include "isam/isjournal_ring.h"

#include "platform/runtime/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The pieces a long record's check is read in.
constexpr size_t CheckPiece = 64 * 1024;

IsRingReadHook readHook = nullptr;

}  // namespace

void is_set_ring_read_hook(IsRingReadHook hook) { readHook = hook; }

std::optional<size_t> isjchain::standing(uint32_t now) const {
    if (from ? *from == now : !records.empty() && records.front().before == now) return 0;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].after == now) return i;
    return std::nullopt;
}

void isjreader::mapView(isjfile& file) {
    file.view_ = rt::FileMapView(file.fd_, static_cast<size_t>(IsRingEnd));
    file.viewRefused_ = !file.view_.bytes;
}

int64_t isjreader::read(void* buffer, size_t length, int64_t at) const {
    errno = 0;
    int64_t got;
    const rt::FileView& view = file_.view_;
    if (view.bytes && at >= 0 && static_cast<uint64_t>(at) + length <= view.length)
        got = rt::FileViewRead(view, buffer, length, static_cast<size_t>(at));
    else
        got = rt::FileReadAt(file_.fd_, buffer, length, at);
    if (got < 0 && ctx_) is_raise(ctx_, is_os_errno(errno), IskIndex + IsioRead);
    return got;
}

int64_t isjreader::size() const {
    errno = 0;
    int64_t size = rt::FileSize(file_.fd_);
    if (size < 0 && ctx_) is_raise(ctx_, is_os_errno(errno), IskIndex + IsioSeek);
    return size;
}

bool isjreader::checkedInPieces(int64_t at, uint32_t total, uint64_t seed) const {
    const int64_t checked = total - IsRecordCheck;
    isjcheck check(static_cast<uint64_t>(checked - IsRecordTotalAt), seed);
    std::vector<uint8_t> piece(CheckPiece);
    for (int64_t from = IsRecordTotalAt; from < checked; from += static_cast<int64_t>(CheckPiece)) {
        size_t length = static_cast<size_t>(std::min<int64_t>(checked - from, static_cast<int64_t>(CheckPiece)));
        if (read(piece.data(), length, at + from) != static_cast<int64_t>(length)) return false;
        check.add(piece.data(), length);
    }
    uint8_t stored[IsRecordCheck];
    return read(stored, IsRecordCheck, at + checked) == IsRecordCheck &&
           is_jrec_check(stored, IsRecordCheck) == check.value();
}

std::optional<isjrecord> isjreader::recordAt(int64_t position) const {
    uint8_t head[IsRecordHead];
    int64_t at = is_ring_offset(position);
    if (read(head, IsRecordHead, at) != IsRecordHead || !is_jrec_magic(head) || head[IsRecordStateAt] != IsRingState)
        return std::nullopt;
    uint32_t total = is_jrec_total(head);
    if (total < IsRecordHead + IsRecordCheck || total > IsMaxRecord) return std::nullopt;
    // Only a record larger than a lap runs past it, from a lap's start and not past the
    // file's end.
    if (total > is_lap_room(position) && (position % IsRingBytes != 0 || at + static_cast<int64_t>(total) > size() ||
                                          !checkedInPieces(at, total, static_cast<uint64_t>(position))))
        return std::nullopt;
    if (readHook) readHook(total);
    isjrecord record;
    record.bytes.resize(total);
    std::vector<isjentry> entries;
    if (read(record.bytes.data(), total, at) != total ||
        !is_jrec_parse(record.bytes, entries, static_cast<uint64_t>(position)))
        return std::nullopt;
    record.position = position;
    record.before = is_jrec_before(record.bytes.data());
    record.after = is_jrec_after(record.bytes.data());
    return record;
}

// Whether the record's head says it chains from counter; a look that saves reading the
// whole of a record that does not.
bool isjreader::headChains(int64_t position, std::optional<uint32_t> counter) const {
    if (!counter) return true;
    uint8_t head[IsRecordHead];
    return read(head, IsRecordHead, is_ring_offset(position)) == IsRecordHead && is_jrec_magic(head) &&
           is_jrec_before(head) == *counter;
}

std::optional<isjrecord> isjreader::next(int64_t tail, std::optional<uint32_t> counter) const {
    if (headChains(tail, counter)) {
        std::optional<isjrecord> here = recordAt(tail);
        if (here && (!counter || here->before == *counter)) return here;
    }
    if (tail % IsRingBytes == 0) return std::nullopt;
    // Beyond the lap's end only a record that did not fit before it.
    int64_t lap = is_next_lap(tail);
    if (!headChains(lap, counter)) return std::nullopt;
    std::optional<isjrecord> there = recordAt(lap);
    if (!there || static_cast<int64_t>(there->bytes.size()) <= is_lap_room(tail) ||
        (counter && there->before != *counter))
        return std::nullopt;
    return there;
}

isjchain isjreader::chain(const isjplace& from) const {
    isjchain chain;
    chain.from = from.counter;
    chain.end = from.position;
    std::optional<uint32_t> counter = from.counter;
    // A live record starts within a lap of the checkpoint: the writer checkpoints first.
    while (chain.end - from.position <= IsRingBytes) {
        std::optional<isjrecord> record = next(chain.end, counter);
        if (!record) break;
        counter = record->after;
        chain.end = record->end();
        chain.records.push_back(std::move(*record));
    }
    return chain;
}

std::optional<isjplace> isjreader::block(int64_t at, const char* magic) const {
    uint8_t bytes[IsBlockSize];
    if (read(bytes, IsBlockSize, at) != IsBlockSize) return std::nullopt;
    return is_jblock_take(bytes, magic);
}

std::optional<isjplace> isjreader::checkpoint() const {
    if (std::optional<isjplace> place = block(IsCheckpointAt, IsCheckpointMagic)) return place;
    std::optional<isjplace> old = block(IsCheckpointAt, IsOldCheckpointMagic);
    if (old) old->counter.reset();
    return old;
}

std::optional<isjplace> isjreader::progress() const { return block(IsProgressAt, IsProgressMagic); }

std::vector<uint8_t> isjreader::anchor() const {
    uint8_t head[IsRecordHead];
    if (read(head, IsRecordHead, IsAnchorAt) != IsRecordHead || head[IsRecordStateAt] == IsJournalDone) return {};
    const std::vector<uint8_t> torn(1);
    uint32_t total = is_jrec_total(head);
    // An intent fits its page; an older build's change may be longer, and is read whole
    // only once its check is found right.
    if (total < IsRecordHead + IsRecordCheck || total > IsMaxRecord || size() < total ||
        (total > IsCheckpointAt && !checkedInPieces(IsAnchorAt, total, 0)))
        return torn;
    if (readHook) readHook(total);
    std::vector<uint8_t> record(total);
    if (read(record.data(), total, IsAnchorAt) != total) return torn;
    return record;
}

bool isjreader::wipeStands(const iswipe& wipe) const {
    uint8_t head[IsRecordHead];
    std::array<uint8_t, IsRecordCheck> check{};
    int64_t at = is_ring_offset(wipe.position);
    return read(head, IsRecordHead, at) == IsRecordHead &&
           std::all_of(head, head + IsRecordHead, [](uint8_t b) { return b == 0; }) &&
           read(check.data(), IsRecordCheck, at + wipe.total - IsRecordCheck) == IsRecordCheck && check == wipe.check;
}
