// The engine's internal operations, module by module.
#pragma once

#include "isam/isctx.h"
#include "isam/isheader.h"

#include <cstddef>
#include <functional>
#include <string>

// ISENTRY: entry check, raise, reports.
void is_enter(isctx* ctx, int opClass);
[[noreturn]] void is_raise(isctx* ctx, int number, int detail = 0);
// A consistency check failed: report it and end the call with ISE_CORRUPT.
[[noreturn]] void is_fatal(isctx* ctx, const char* module, int check);
void is_report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// errno as the engine passes it on: the classic numbers 1 to 42 as they are, any other
// value (one that could read as an ISAM number, or none) as EIO.
int is_os_errno(int err);

// isadmin: open-file table and physical files.
isctx* is_lookup(int handle);
void is_register(isctx* ctx);
void is_unregister(isctx* ctx);
bool is_registered(const isctx* ctx);
// Closes a physical file's descriptors, its lock file's with its locks.
void is_phys_close(isphys& phys);
bool is_held_by_other(isctx* ctx, int32_t recordNumber);
// Another handle of this process works on the same physical file.
bool is_shared_in_process(const isctx* ctx);
int is_table_size();
void is_table_clear();

// ISSYSTEM: files and range locks.
std::string is_link_resolve(const std::string& name);
std::string is_file_name(const isctx* ctx, int kind);
// Makes the kind's file, new; false when it exists.
bool is_file_create(isctx* ctx, int kind);
int is_file_open_fd(isctx* ctx, int kind);
void is_file_read(isctx* ctx, int kind, void* buffer, size_t length, int64_t offset);
void is_file_write(isctx* ctx, int kind, const void* buffer, size_t length, int64_t offset);
// One write of the engine's, a step of the step hook below; false (errno set) when it fails.
bool is_write_at(int fd, const void* bytes, size_t length, int64_t offset);
void is_file_sync(isctx* ctx, int kind);
// Tests stop the engine at its n-th file operation through this hook; nothing else sets it.
using IsStepHook = void (*)();
void is_set_step_hook(IsStepHook hook);
void is_step();
// Removes the kind's file, a step of the step hook; true when it is gone, also when it was
// not there, else false (errno set).
bool is_file_remove(isctx* ctx, int kind);
void is_file_rename(isctx* ctx, int kind, const std::string& newName);
int is_range_lock(isctx* ctx, int kind, uint64_t offset, uint64_t length, bool wait, int busyError);
void is_range_unlock(isctx* ctx, int kind, uint64_t offset, uint64_t length);
// Whether another opener holds a lock that conflicts with an exclusive one on the range.
bool is_range_held(isctx* ctx, int kind, uint64_t offset, uint64_t length);
// Asks again, pausing briefly between tries, until granted or the lock wait limit passes:
// every wait of the engine's; false at the limit.
bool is_retry_within_limit(const std::function<bool()>& granted);

// ISMEMORY.
void* is_alloc(isctx* ctx, size_t size);
void* is_realloc(isctx* ctx, void* block, size_t oldSize, size_t newSize);
void is_mem_free(void* block);

// ISLOCK.
int32_t is_lock_id(isctx* ctx);
void is_open_lock(isctx* ctx);
void is_open_lock_excl(isctx* ctx);
// The exclusive open lock without waiting; false, holding nothing of the class, while
// another opener has the file open or builds it.
bool is_open_lock_try_excl(isctx* ctx);
// Runs look with the opener counter's bytes locked, which keeps every other opener from
// holding or taking the exclusive open range meanwhile (a build in progress, an exclusive
// open), and takes the opener id on the way; false, without waiting or running look, while
// another holds them.
bool is_open_excl_barred(isctx* ctx, const std::function<void()>& look);
// Turns the shared open lock into the exclusive one (ISE_FILELOCKED while others have the
// file open) and back.
void is_open_lock_upgrade(isctx* ctx);
void is_open_lock_downgrade(isctx* ctx);
void is_open_unlock(isctx* ctx);
void is_op_lock_read(isctx* ctx);
void is_op_lock_write(isctx* ctx);
void is_op_unlock(isctx* ctx);
bool is_rec_held(isctx* ctx, int32_t n);
bool is_rec_free(isctx* ctx, int32_t n);
bool is_rec_lock(isctx* ctx, int32_t n, bool wait);
void is_rec_unlock(isctx* ctx, int32_t n);
void is_rec_unlock_all(isctx* ctx);
bool is_rec_in_table(const isctx* ctx, int32_t n);
bool is_rec_any_in_table(const isctx* ctx);

// ISSTAGE and ISJOURNAL: a write operation's changes are staged, written to the journal
// beside the index file, then applied; an unfinished journal is completed under the
// operation lock.
// Whether the handle's writes are staged now; whether its operation has staged any.
bool is_journal_staging(const isctx* ctx);
inline bool is_journal_staged(const isctx* ctx) { return ctx->phys && !ctx->phys->staging.empty(); }
void is_journal_stage(isctx* ctx, int kind, const void* bytes, size_t length, int64_t offset);
// Lays the staged changes over bytes read from the file; false when part of the range is
// neither in the file (got bytes) nor staged.
bool is_journal_overlay(const isctx* ctx, int kind, uint8_t* buffer, size_t length, int64_t offset, int64_t got);
void is_journal_commit(isctx* ctx);
void is_journal_discard(isctx* ctx);
// Opening, under the open lock: completes a killed reorganisation's swap or removes its
// temporary files, before the files are opened; then an unfinished change.
void is_journal_settle_names(const std::string& base);
void is_journal_settle_open(isctx* ctx);
// Inside an operation whose files show the counter this handle knows: whether the ring
// holds a whole record beyond its tail that chains from them, which the files lack.
bool is_journal_pending(isctx* ctx, uint32_t counter);
// Inside an operation: completes an unfinished change that another opener, or this
// process, left.
void is_journal_settle(isctx* ctx);
// Inside an operation, with the files' update counter: writes a progress mark that an
// earlier change could not write.
void is_journal_mark(isctx* ctx, uint32_t counter);
// Closing the last handle of a physical file: an owed wipe and a change the files lack
// are completed (a failure raises: the ring keeps the change for the next opener), then
// the files take what the ring holds of this process's changes.
void is_journal_checkpoint(isctx* ctx);
void is_journal_close(isphys& phys);
// Erase and rename leave no journal behind: the file was settled when they opened it.
// True when it is gone, also when there was none, else false (errno set).
bool is_journal_erase(const std::string& base);
// Whether base has a journal; one that cannot be looked at counts as there.
bool is_journal_exists(const std::string& base);
// The name a reorganisation of base builds its copy under, beside it; whether a name is
// one, the only kind an intent may move or remove files of.
std::string is_temp_name(const std::string& base);
bool is_temp_name_of(const std::string& base, const std::string& temp);
// The reorganisation's intent records, written by name: building into temp, swapping temp in.
constexpr int IsJournalDone = 0;
constexpr int IsJournalBuilding = 2;
constexpr int IsJournalSwapping = 3;
bool is_journal_intent(const std::string& base, int state, const std::string& temp);
// With durability on, syncs the folder that holds path, so that the names made, moved or
// removed in it since survive a power cut; true when off, false (errno set) on failure.
bool is_folder_sync(const std::string& path);

// Files: build, header, refresh, context lifetime.
// A build with IsmScratch, which callers' builds never carry: a reorganisation's copy.
int is_build_scratch(const char* name, int recordLength, int maxLength, const iskeyspec* key, int mode);
void is_header_init(isctx* ctx);
void is_header_read(isctx* ctx);
void is_header_write(isctx* ctx);
void is_refresh(isctx* ctx);
// Lets go of the header view before the index file's descriptor closes.
void is_view_release(isphys& phys);
void is_ctx_free(isctx* ctx);

// Key descriptors.
int is_keylen(const iskeyspec& key);
bool is_keydesc_check(const iskeyspec& key, int recordLength);
int is_keydesc_find(const isctx* ctx, const iskeyspec& key);
void is_keydesc_load(isctx* ctx);
void is_keydesc_append(isctx* ctx, const iskeyspec& key);
isindex* is_index_add(isctx* ctx, const iskeyspec& key);
// Removes the chain entry of the index whose tree starts at root, and writes its node.
void is_keydesc_remove(isctx* ctx, int32_t root);
// Takes index i off the handle; the selected index keeps its number where it can.
void is_index_remove(isctx* ctx, int i);

// ISKEY.
uint32_t is_get_be(const uint8_t* p, int count);
void is_put_be(uint8_t* p, int count, uint32_t value);
inline uint32_t is_get_be16(const uint8_t* p) { return is_get_be(p, 2); }
inline uint32_t is_get_be32(const uint8_t* p) { return is_get_be(p, 4); }
inline void is_put_be16(uint8_t* p, uint32_t v) { is_put_be(p, 2, v); }
inline void is_put_be32(uint8_t* p, uint32_t v) { is_put_be(p, 4, v); }
int is_key_build(const isindex* ix, uint8_t* key, const uint8_t* record);
int is_key_store(const isindex* ix, uint8_t* record, const uint8_t* key);
int is_key_compare(const isindex* ix, const uint8_t* a, const uint8_t* b);
int is_key_compare_len(const isindex* ix, const uint8_t* a, const uint8_t* b, int length);
bool is_key_equal(const isindex* ix, const uint8_t* a, const uint8_t* b);
bool is_key_null(const isindex* ix, const uint8_t* key);

// ISCOMP.
int is_pad_char(int flags);
int is_key_compress(uint8_t* out, const uint8_t* previous, const uint8_t* key, int flags, int keylen);
// Expands the entry at offset into key (which holds the previous entry's key); returns the
// offset after the entry, or -1 when the entry is malformed.
int is_entry_expand(const uint8_t* node, int used, uint8_t* key, int flags, int keylen, int serialWidth, int offset);

// ISIDXIO: node I/O and validation.
void is_node_get(isctx* ctx, uint8_t* bytes, int32_t number);
void is_node_put(isctx* ctx, const uint8_t* bytes, int32_t number);
void is_node_trailer(isctx* ctx, uint8_t* bytes, uint8_t a, uint8_t b);
bool is_node_read(isctx* ctx, isindex* ix, isnodebuf* nb);
void is_node_write(isctx* ctx, isnodebuf* nb);
void is_node_validate(isctx* ctx, const isindex* ix, isnodebuf* nb);

// ISNODE: buffers and in-node work.
isnodebuf* is_node_new(isctx* ctx, int32_t number);
void is_node_free(isnodebuf* nb);
void is_node_dirty(isnodebuf* nb);
bool is_node_step(isctx* ctx, isindex* ix, isnodebuf* nb, int direction);
bool is_node_find_ge(isctx* ctx, isindex* ix, isnodebuf* nb, const uint8_t* key);
bool is_node_find_gt(isctx* ctx, isindex* ix, isnodebuf* nb, const uint8_t* key);
bool is_node_is_last(const isnodebuf* nb);

// ISPATH: per-index path and cache.
// Slots of each index's node cache; 0 restores the handle's share of its bound. Tests make
// it small.
void is_set_cache_slots(int slots);
void is_path_init(isctx* ctx, isindex* ix, int32_t root);
void is_path_down(isctx* ctx, isindex* ix, int32_t child);
bool is_path_up(isctx* ctx, isindex* ix);
void is_path_to_root(isctx* ctx, isindex* ix);
void is_path_flush(isctx* ctx, int index);
void is_path_drop(isctx* ctx, int reason);
void is_path_release(isctx* ctx, isindex* ix);
isnodebuf* is_cache_take(isindex* ix, int32_t number);
void is_cache_put(isctx* ctx, isindex* ix, isnodebuf* nb);

// ISFREE.
int32_t is_free_alloc(isctx* ctx, int list);
void is_free_release(isctx* ctx, int list, int32_t number);
int32_t is_free_count(isctx* ctx, int list);
void is_free_flush(isctx* ctx);
// Empties the data list (list 2 only); its nodes go to the index-node list.
void is_free_clear_data(isctx* ctx, int list);
void is_free_drop(isctx* ctx, int reason);
void is_free_release_buffers(isctx* ctx);

// Data slots.
void is_slot_read(isctx* ctx, uint8_t* record, int32_t n);
void is_slot_write(isctx* ctx, const uint8_t* record, int32_t n);
bool is_slot_deleted(isctx* ctx, int32_t n);
void is_slot_erase(isctx* ctx, int32_t n);
uint32_t is_slot_mask(const isctx* ctx);

// Tree navigation.
bool is_tree_first(isctx* ctx, isindex* ix);
bool is_tree_last(isctx* ctx, isindex* ix);
bool is_tree_next(isctx* ctx, isindex* ix);
bool is_tree_prev(isctx* ctx, isindex* ix);
bool is_tree_find_ge(isctx* ctx, isindex* ix, const uint8_t* key);
bool is_tree_find_gt(isctx* ctx, isindex* ix, const uint8_t* key);
int is_tree_refind(isctx* ctx, isindex* ix);
bool is_tree_empty(const isindex* ix);

// ISGROW and removal.
bool is_key_present(isctx* ctx, isindex* ix, const uint8_t* key);
void is_key_insert(isctx* ctx, isindex* ix, const uint8_t* key, int32_t recordNumber);
bool is_key_delete(isctx* ctx, isindex* ix, const uint8_t* key, int32_t recordNumber);

// Positioning (reading side), shared by reads and writes.
bool is_position(isctx* ctx, int mode, const uint8_t* record);
bool is_goto(isctx* ctx, int32_t n);
int32_t is_current_record(const isctx* ctx);
bool is_slot_live(const isctx* ctx);

// The header's ten-byte user area, kept for the caller; no public call reaches it.
constexpr int IsUserAreaSize = IshUserAreaSize;
constexpr int IsUserRead = 0;
constexpr int IsUserWrite = 1;
int is_user_area(int handle, uint8_t* bytes, int direction);
