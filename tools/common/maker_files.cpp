#include "tools/common/maker_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/files.h"
#include "platform/runtime/text.h"

namespace maker {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// Writes the bytes to PATH.part and syncs them, so that a power cut after the rename leaves
// the old file or the new one, never an empty one. The runtime's writes and syncs let the
// tests fail or stop each one.
bool WritePart(const OutputFile& file, std::string& error) {
    if (!MakeOutputFolder(file.path, error)) return false;
    const std::string temporary = file.path + ".part";
    const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        error = "cannot write " + file.path + ": " + Reason(errno);
        return false;
    }
    bool ok = rt::FileWrite(out, file.bytes.data(), file.bytes.size()) == static_cast<int64_t>(file.bytes.size()) &&
              rt::FileSync(out);
    int writeError = ok ? 0 : errno;
    if (close(out) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        error = "cannot write " + file.path + ": " + Reason(writeError);
    }
    return ok;
}

// Syncs the folder that holds path's entry, so that the renames in it survive a power cut.
bool SyncFolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const int folder = open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    const bool synced = rt::FileSync(folder);
    const int syncError = errno;
    close(folder);
    errno = syncError;
    return synced;
}

// The code point of one well-formed UTF-8 character.
unsigned CodePoint(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    unsigned code = character.size() == 1 ? lead : lead & (0x7F >> character.size());
    for (size_t k = 1; k < character.size(); ++k) code = code << 6 | (static_cast<unsigned char>(character[k]) & 0x3F);
    return code;
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The line (from 1) that holds the byte at offset.
int LineAt(std::string_view text, size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

bool IsUtf8Line(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t follow = 0;
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            follow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        if (i + follow >= text.size() && follow > 0) return false;
        // The second byte's range also shuts out overlong forms, surrogates and code points
        // past U+10FFFF, which the conversion to cp1252 would turn into '?' unseen.
        const unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        for (size_t k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        i += follow + 1;
    }
    return true;
}

}  // namespace

bool ReadSource(const std::string& path, std::string& bytes, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = "cannot read " + path + ": " + Reason(errno);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(in) != 0;
    const int readError = errno;
    std::fclose(in);
    if (failed) {
        error = "cannot read " + path + ": " + Reason(readError);
        return false;
    }
    return true;
}

bool MakeOutputFolder(const std::string& output, std::string& error) {
    const std::filesystem::path target(output);
    if (!target.has_filename()) {
        error = "cannot write " + output + ": " + Reason(EISDIR);
        return false;
    }
    std::error_code code;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), code);
    if (code) error = "cannot write " + output + ": " + code.message();
    return !code;
}

bool PutInPlace(const std::vector<Replacement>& files, std::string& error) {
    const auto fail = [&error](const Replacement& file, int reason) {
        error = "cannot write " + file.to + ": " + Reason(reason);
        return false;
    };
    // The old outputs keep a second name, so that the first rename loses nothing; a kept copy
    // left by a killed run is older than the output beside it. Anything but a file in an
    // output's place is left for its rename to refuse.
    std::vector<bool> kept(files.size(), false);
    bool ok = true;
    for (size_t i = 0; i < files.size() && ok; ++i) {
        const std::string old = files[i].to + ".old";
        unlink(old.c_str());
        struct stat entry {};
        if (lstat(files[i].to.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) continue;
        kept[i] = link(files[i].to.c_str(), old.c_str()) == 0;
        if (!kept[i]) ok = fail(files[i], errno);
    }
    // The renames follow one another with nothing in between, then the folders are synced.
    size_t moved = 0;
    for (; ok && moved < files.size(); ++moved) {
        const Replacement& file = files[moved];
        const bool done = file.from.empty() ? unlink(file.to.c_str()) == 0 || errno == ENOENT
                                            : rename(file.from.c_str(), file.to.c_str()) == 0;
        if (!done) ok = fail(file, errno);
    }
    std::set<std::filesystem::path> synced;
    for (size_t i = 0; ok && i < files.size(); ++i)
        if (synced.insert(std::filesystem::path(files[i].to).parent_path()).second && !SyncFolderOf(files[i].to))
            ok = fail(files[i], errno);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string old = files[i].to + ".old";
        if (!ok && i < moved) {
            if (kept[i])
                rename(old.c_str(), files[i].to.c_str());
            else if (!files[i].from.empty())
                unlink(files[i].to.c_str());
        }
        if (kept[i]) unlink(old.c_str());
        if (!files[i].from.empty() && (!ok || i >= moved)) unlink(files[i].from.c_str());
    }
    return ok;
}

bool WriteOutputs(const std::vector<OutputFile>& files, std::string& error) {
    std::vector<Replacement> parts;
    for (const OutputFile& file : files) {
        if (!WritePart(file, error)) {
            for (const Replacement& part : parts) unlink(part.from.c_str());
            return false;
        }
        parts.push_back({file.path + ".part", file.path});
    }
    return PutInPlace(parts, error);
}

bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error) {
    return WriteOutputs({{path, bytes}}, error);
}

bool ParseInteger(const std::string& text, long long low, long long high, long long& value) {
    // strtoll alone would take leading blanks and a '+'.
    const size_t digits = !text.empty() && text.front() == '-' ? 1 : 0;
    if (digits >= text.size() || !std::isdigit(static_cast<unsigned char>(text[digits]))) return false;
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

bool StaysInside(const std::string& path) {
    return !path.empty() && path.front() != '/' && path.find("..") == std::string::npos;
}

int Refuse(const char* maker, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", maker, message.c_str());
    return 1;
}

int RefuseLine(const std::string& source, int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), line, message.c_str());
    return 1;
}

int FirstNonUtf8Line(std::string_view text) {
    int number = 1;
    for (std::string_view rest = text;; ++number) {
        const size_t lf = rest.find('\n');
        if (!IsUtf8Line(rest.substr(0, lf))) return number;
        if (lf == std::string_view::npos) return 0;
        rest.remove_prefix(lf + 1);
    }
}

bool DropByteOrderMark(std::string& text) {
    if (!text.starts_with(ByteOrderMark)) return false;
    text.erase(0, ByteOrderMark.size());
    return true;
}

int PrepareUtf8Source(std::string& text, std::string& reason) {
    DropByteOrderMark(text);
    const int bad = FirstNonUtf8Line(text);
    const size_t mark = text.find(ByteOrderMark);
    if (bad == 0 && mark == std::string::npos) return 0;
    const int markLine = mark == std::string::npos ? 0 : LineAt(text, mark);
    if (bad != 0 && (markLine == 0 || bad <= markLine)) {
        reason = "not UTF-8: save the file as UTF-8";
        return bad;
    }
    reason = "U+FEFF, a byte-order mark, stands inside the text: an editor writes one only at the very start of a "
             "file, so remove this one";
    return markLine;
}

bool ToCp1252(std::string_view utf8, std::string& cp1252, std::string& reason) {
    if (FirstNonUtf8Line(utf8) != 0) {
        reason = "not UTF-8";
        return false;
    }
    if (FirstLineOutsideCp1252(utf8, reason) != 0) return false;
    cp1252 = rt::Utf8ToCp1252(utf8);
    return true;
}

int FirstLineOutsideCp1252(std::string_view utf8, std::string& reason) {
    int line = 1;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view character = utf8.substr(i, length);
        if (lead == '\n') ++line;
        // The conversion gives '?' for a character that has no byte.
        if (lead >= 0x80 && rt::Utf8ToCp1252(character) == "?") {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", CodePoint(character));
            reason = "\"" + std::string(character) + "\" (" + code +
                     ") is not in Windows-1252, the character set the program shows; write it another way";
            return line;
        }
        i += length;
    }
    return 0;
}

}  // namespace maker
