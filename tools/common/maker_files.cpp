#include "tools/common/maker_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace maker {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// Writes the bytes to PATH.part and syncs them, so that a power cut after the rename leaves
// the old file or the new one, never an empty one.
bool WritePart(const OutputFile& file, std::string& error) {
    if (!MakeOutputFolder(file.path, error)) return false;
    const std::string temporary = file.path + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        error = "cannot write " + file.path + ": " + Reason(errno);
        return false;
    }
    bool ok = std::fwrite(file.bytes.data(), 1, file.bytes.size(), out) == file.bytes.size() && std::fflush(out) == 0 &&
              fsync(fileno(out)) == 0;
    int writeError = ok ? 0 : errno;
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        error = "cannot write " + file.path + ": " + Reason(writeError);
    }
    return ok;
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

bool WriteOutputs(const std::vector<OutputFile>& files, std::string& error) {
    size_t written = 0;
    while (written < files.size() && WritePart(files[written], error)) ++written;
    bool ok = written == files.size();
    for (size_t i = 0; i < written; ++i) {
        const std::string temporary = files[i].path + ".part";
        if (ok && std::rename(temporary.c_str(), files[i].path.c_str()) != 0) {
            ok = false;
            error = "cannot write " + files[i].path + ": " + Reason(errno);
        }
        if (!ok) std::remove(temporary.c_str());
    }
    return ok;
}

bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error) {
    return WriteOutputs({{path, bytes}}, error);
}

bool ParseInteger(const std::string& text, long long low, long long high, long long& value) {
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || parsed < low || parsed > high) return false;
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

}  // namespace maker
