// The ISAM engine's call interface: files of fixed-length records with B-tree indexes and
// byte-range locks shared with other processes. Every call returns 0 (or a handle, or the
// value named) on success and -1 on failure, with the error number in is_error.
#pragma once

#include <cstdint>
#include <functional>

// Open and build modes.
constexpr int ISM_INPUT = 0x0000;
constexpr int ISM_OUTPUT = 0x0001;
constexpr int ISM_INOUT = 0x0002;
constexpr int ISM_ACCESS = 0x0003;
constexpr int ISM_VARLEN = 0x0010;
constexpr int ISM_VARLEN_FILE = 0x0020;
constexpr int ISM_RECMASK = 0x0080;
constexpr int ISM_NOLOCK = 0x0100;
constexpr int ISM_AUTOLOCK = 0x0200;
constexpr int ISM_MANLOCK = 0x0400;
constexpr int ISM_EXCLUSIVE = 0x0800;
constexpr int ISM_OPENVARLEN = 0x8000;

// Read modes (low byte) and lock bits.
constexpr int ISR_FIRST = 0;
constexpr int ISR_LAST = 1;
constexpr int ISR_NEXT = 2;
constexpr int ISR_PREV = 3;
constexpr int ISR_CURRENT = 4;
constexpr int ISR_EQUAL = 5;
constexpr int ISR_GREATER = 6;
constexpr int ISR_GTEQ = 7;
constexpr int ISR_KEEPLOCK = 0x100;
constexpr int ISR_WAIT = 0x400;

// Key flags and part types.
constexpr int KF_DUPS = 0x01;
constexpr int KF_DUPCOMP = 0x02;
constexpr int KF_LEADCOMP = 0x04;
constexpr int KF_TRAILCOMP = 0x08;
constexpr int KF_NULPAD = 0x10;
constexpr int KF_NULLKEY = 0x20;
constexpr int KT_CHAR = 0;
constexpr int KT_INT = 1;
constexpr int KT_LONG = 2;
constexpr int KT_DOUBLE = 3;
constexpr int KT_FLOAT = 4;
constexpr int KT_MSHORT = 5;
constexpr int KT_MLONG = 6;
constexpr int KT_STRING = 7;
constexpr int KT_DESC = 0x80;

constexpr int IsMaxParts = 8;
constexpr int IsMaxKey = 256;
constexpr int IsMaxIndexes = 15;
// The longest record the engine builds or opens.
constexpr int IsMaxRecLen = 32767;

struct iskeypart {
    int16_t start;
    int16_t length;
    int16_t type;
};

struct iskeyspec {
    int16_t flags;
    int16_t nparts;
    iskeypart parts[IsMaxParts];
    int16_t keylen;  // computed by the engine; ignored on input
    int32_t root;    // the engine's own; ignored on input
};

// Operation classes.
constexpr int ISOP_ADMIN = 16;
constexpr int ISOP_CONTROL = 48;
constexpr int ISOP_READ = 64;
constexpr int ISOP_WRITE = 80;

// Error numbers.
constexpr int ISE_DUPLICATE = 100;
constexpr int ISE_NOTOPEN = 101;
constexpr int ISE_BADARG = 102;
constexpr int ISE_BADKEY = 103;
constexpr int ISE_TOOMANYFILES = 104;
constexpr int ISE_CORRUPT = 105;
constexpr int ISE_NOTEXCL = 106;
constexpr int ISE_LOCKED = 107;
constexpr int ISE_KEYEXISTS = 108;
constexpr int ISE_PRIMKEY = 109;
constexpr int ISE_ENDFILE = 110;
constexpr int ISE_NOTFOUND = 111;
constexpr int ISE_NOCURRENT = 112;
constexpr int ISE_FILELOCKED = 113;
constexpr int ISE_NAMELEN = 114;
constexpr int ISE_NOLOCKFILE = 115;
constexpr int ISE_NOMEMORY = 116;
constexpr int ISE_COLLATE = 117;
constexpr int ISE_LOGREAD = 118;
constexpr int ISE_LOGCORRUPT = 119;
constexpr int ISE_LOGOPEN = 120;
constexpr int ISE_LOGWRITE = 121;
constexpr int ISE_NOTRANS = 122;
constexpr int ISE_SHMEM = 123;
constexpr int ISE_NOCURTRANS = 124;
constexpr int ISE_NONFS = 125;
constexpr int ISE_BADROWID = 126;
constexpr int ISE_NOPRIMKEY = 127;
constexpr int ISE_NOLOGGING = 128;
constexpr int ISE_TOOMANYUSERS = 129;
constexpr int ISE_NODBS = 130;
constexpr int ISE_NOFREE = 131;
constexpr int ISE_VARLEN = 132;
constexpr int ISE_AUDIT = 133;
constexpr int ISE_LOCKTABLE = 134;
constexpr int ISE_FIRST = 100;
constexpr int ISE_LAST = 134;

// Text of an ISAM error number; empty outside 100..134.
const char* IsamErrorTexts(int number);

// Status variables.
extern int32_t is_record_number;
extern int32_t is_record_length;
extern int32_t is_error;
extern int32_t is_error_detail;

using IsReportHook = void (*)(const char* text);
using IsFilter = std::function<int(int handle, void* record, int mode)>;

int isbuild(const char* name, int recordLength, const iskeyspec* key, int mode);
int isbuildvar(const char* name, int minLength, int maxLength, const iskeyspec* key, int mode);
int isopen(const char* name, int mode);
int isclose(int handle);
int iscloseall();
int iserase(const char* name);
int isrename(const char* oldName, const char* newName);
int isflush(int handle);
int isgetmode(int handle, int* mode);
// The record length of an open file (0 for a file of keys only).
int isrecordlength(int handle);
int issetmode(int handle, int lockBits);
int islockedupdate(int handle, int on);

int isread(int handle, void* record, int mode);
int isstart(int handle, const iskeyspec* key, int keyLength, void* record, int mode);
int isselect(int handle, int index, int keep);
int isgoto(int handle, int32_t recordNumber);
int isselectgoto(int handle, int index, int32_t recordNumber);
int isposition(int handle, int* index, int32_t* recordNumber);
int isreadrec(int handle, void* record, int32_t recordNumber);
// The selected index's current key (valid until the next call on the handle); null in
// physical order or for an unknown handle.
const uint8_t* iscurkey(int handle);
uint32_t isgetmask(int handle);
int issetmask(int handle, uint32_t mask);
int issetfilter(int handle, IsFilter filter);

int iswrite(int handle, const void* record);
int iswritelock(int handle, const void* record);
int iswrcurr(int handle, const void* record);
int isrewrite(int handle, const void* record);
int isrewcurr(int handle, const void* record);
int isrewnext(int handle, const void* record);
int isrewrec(int handle, int32_t recordNumber, const void* record);
int isdelete(int handle, const void* record);
int isdelrec(int handle, int32_t recordNumber);
int isdelcurr(int handle);
int issetunique(int handle, int32_t value);
int isuniqueid(int handle, int32_t* value);

// Reorganisation: the structure of a file rather than its records.
int isaddindex(int handle, const iskeyspec* key);
int isdelindex(int handle, const iskeyspec* key);
// Rewrites the file in the order of the index (the handle must be opened ISM_EXCLUSIVE);
// returns the file's new handle, the old one is closed.
int iscluster(int handle, const iskeyspec* key);
// Builds newName with the handle's structure; returns its handle, left open.
int iscopystruct(int handle, const char* newName);
// Copies every record of source into target, in the order of key (null: the selected one).
int iscopyrecords(int target, int source, const iskeyspec* key);
int isappendonly(int handle, int on);

IsReportHook issethook(IsReportHook hook);
int32_t* isrecnumref(int handle);
int32_t* isreclenref(int handle);
int32_t* iserrorref(int handle);
int32_t* isdetailref(int handle);

// Field helpers for programs that build records for the engine.
uint32_t is_get_int(const void* p);
void is_put_int(uint32_t value, void* p);
int32_t is_get_long(const void* p);
void is_put_long(int32_t value, void* p);
void is_put_text(const char* text, void* p, int length);
void is_get_text(const void* p, int length, char* text);
float is_get_float(const void* p);
void is_put_float(float value, void* p);
double is_get_double(const void* p);
void is_put_double(double value, void* p);
void is_put_float_null(float value, void* p, int nullFlag);
float is_get_float_null(const void* p, int16_t* nullFlag);
void is_put_double_null(double value, void* p, int nullFlag);
double is_get_double_null(const void* p, int16_t* nullFlag);
