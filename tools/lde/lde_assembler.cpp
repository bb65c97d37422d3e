/*
 * Translates script source, one instruction or label per line, into the byte code the engine runs.
 * Assemble feeds the lines in order to one Assembler, whose Line method cuts each into name,
 * operands, object and result, turns operands into tokens and looks the name up in the keyword and
 * command tables. Keyword and Command then append little-endian bytes to a shared buffer. A label
 * may be used before it is defined, so references are written as zeros and noted as fixups, which
 * Finish patches once all lines are in. The first error stops the work and is reported with its
 * line.
 */
#include "tools/lde/lde_assembler.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <map>
#include <optional>

#include "engine/script_constants.h"
#include "engine/script_opcodes.h"
#include "engine/script_tables.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/text.h"
#include "tools/common/maker_files.h"

namespace lde {

namespace {

// The kind is settled by the operand's spelling alone; whether it suits the instruction is decided
// later, against the signature letter.
enum class TokenKind { Text, Var, Integer, Real, Name };

struct Token {
    TokenKind Kind;
    std::string Text;  // the text's bytes, or the name
    // The value of an Integer token, or the variable's number for a Var token.
    long long Integer = 0;
    double Real = 0;
};

// A place in the output that waits for a label's offset. Position is the index of the first of its
// two bytes, and Line is kept because the error shows up only in Finish, after all lines have been
// read.
struct Fixup {
    size_t Position;
    std::string Label;
    int Line;
    // For a command's operand, which takes a number or a label: "Suspend takes an integer
    // as operand 1"; empty for a keyword's jump target.
    std::string NumberForm;
};

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter: toupper is undefined for negative char values, which bytes from 0x80
        // up become where char is signed.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Records the error and gives the empty result of any kind.
struct Failure {
    // One "return Fail(...)" thus serves functions that return bool as well as those that return
    // an optional of any type.
    template <class T>
    operator std::optional<T>() const {
        return std::nullopt;
    }
    operator bool() const { return false; }
};
Failure Fail(std::string& error, std::string message) {
    error = std::move(message);
    return {};
}

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsName(std::string_view text) {
    if (text.empty() || !IsNameStart(text[0])) return false;
    for (char c : text)
        if (!IsNameChar(c)) return false;
    return true;
}

// Position of the first c outside a quoted text, or npos.
size_t FindOutsideText(std::string_view line, std::string_view what) {
    bool inText = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // The character after a backslash is skipped, so \" does not end the text. In "a,b",2 the
        // first comma is passed over and the one at position 5 is found. An unclosed quote hides
        // the rest of the line.
        if (inText && line[i] == '\\') {
            ++i;
            continue;
        }
        if (line[i] == '"') inText = !inText;
        if (!inText && line.substr(i, what.size()) == what) return i;
    }
    return std::string_view::npos;
}

std::vector<std::string_view> SplitOperands(std::string_view text) {
    std::vector<std::string_view> parts;
    text = Trim(text);
    // Nothing at all means no operands, whereas a trailing comma gives an empty last part: "1,2,"
    // splits into three, and ParseToken refuses the third.
    if (text.empty()) return parts;
    for (;;) {
        const size_t comma = FindOutsideText(text, ",");
        parts.push_back(Trim(text.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        text = text.substr(comma + 1);
    }
    return parts;
}

std::optional<long long> ParseInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // strtoll needs a terminated string, which a view into the source is not.
    std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(copy.c_str(), &end, 10);
    // The whole text must be a decimal number in range: 010 is ten, while 0x10 stops at the x and
    // is refused.
    if (errno != 0 || end == copy.c_str() || *end != '\0') return std::nullopt;
    return value;
}

// The order of the tests decides the kind: quote, dollar sign, name, decimal point, integer. A
// real must contain a point, so 1.5e3 is 1500 while 1e3 is refused as an integer. The operand must
// already be trimmed, as SplitOperands leaves it.
std::optional<Token> ParseToken(std::string_view text, std::string& error) {
    if (text.empty()) return Fail(error, "empty operand");
    Token token{TokenKind::Name, {}};
    if (text.front() == '"') {
        if (text.size() < 2 || text.back() != '"') return Fail(error, "unterminated text " + std::string(text));
        token.Kind = TokenKind::Text;
        // Runs over the characters between the quotes. A backslash right before the last quote
        // escapes it, so "AB\" has no closing quote and is refused.
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            char c = text[i];
            if (c == '\\') {
                // A path such as "SUB\ROOM" must not lose its backslash unseen.
                if (i + 2 >= text.size()) return Fail(error, "unterminated text " + std::string(text));
                const char next = text[++i];
                if (next != 'n' && next != 't' && next != '\\' && next != '"')
                    return Fail(error, "unknown escape \\" + std::string(1, next) +
                                           " in a text (\\n \\t \\\\ \\\"; a backslash is written \\\\)");
                c = next == 'n' ? '\n' : next == 't' ? '\t' : next;
            }
            // Texts are written with a zero byte as their end, so a NUL inside would cut the text
            // short and the rest would be read as code.
            if (c == '\0') return Fail(error, "a text cannot hold a NUL");
            token.Text.push_back(c);
        }
        // The engine shows and names its texts in the program's character set.
        std::string reason;
        if (!maker::ToCp1252(token.Text, token.Text, reason)) return Fail(error, reason);
        return token;
    }
    if (text.front() == '$') {
        const auto n = ParseInteger(text.substr(1));
        // Variable numbers are written in 16 bits, so the limit is applied here, where the message
        // can quote the operand.
        if (!n || *n < -32768 || *n > 32767) return Fail(error, "bad variable reference " + std::string(text));
        token.Kind = TokenKind::Var;
        token.Integer = *n;
        return token;
    }
    if (IsName(text)) {
        token.Text = std::string(text);
        return token;
    }
    if (text.find('.') != std::string_view::npos) {
        std::string copy(text);
        char* end = nullptr;
        errno = 0;
        // Fitting a double is not enough: 1.0e39 does, but becomes infinite as a float and is
        // refused below.
        const double value = std::strtod(copy.c_str(), &end);
        if (end == copy.c_str() || *end != '\0') return Fail(error, "bad real " + std::string(text));
        // Reals are stored in 32 bits.
        if (errno == ERANGE || !std::isfinite(static_cast<float>(value)))
            return Fail(error, "real " + std::string(text) + " outside 32 bits");
        token.Kind = TokenKind::Real;
        token.Real = value;
        return token;
    }
    const auto n = ParseInteger(text);
    if (!n) return Fail(error, "bad operand " + std::string(text));
    token.Kind = TokenKind::Integer;
    token.Integer = *n;
    return token;
}

// The commands whose text operand names a file the engine opens, and what that file is. The
// program asks for a file by the Windows-1252 bytes of its name, which no file made under a
// UTF-8 name has, so such a name is plain ASCII.
constexpr struct {
    int opcode;
    const char* file;
} FileNameOperands[] = {
    {script::OpBmp, "picture"},
    {script::OpZoomBmp, "picture"},
    {script::OpLoad, "picture"},
    {script::OpLoadAt, "picture"},
    {script::OpSaveToFile, "picture"},
    {script::OpMaskFrames, "picture"},
    {script::OpDisplay, "picture"},
    {script::OpDisplayStretch, "picture"},
    {script::OpDisplayZoom, "picture"},
    {script::OpAviPlayer, "clip"},
    {script::OpAvi, "clip"},
    {script::OpPlay, "sound"},
    {script::OpCall, "script"},
    {script::OpCallBack, "script"},
    {script::OpTag, "catalogue"},
    {script::OpReadMessageFrom, "catalogue"},
};

// Why a command's text operand cannot name the file it names, or empty.
std::string FileNameFault(int opcode, const std::string& cp1252) {
    // Opcodes outside the table may have any text. The text arrives already converted to
    // Windows-1252 and is turned back into UTF-8 only for the message.
    for (const auto& operand : FileNameOperands) {
        if (operand.opcode != opcode) continue;
        if (std::all_of(cp1252.begin(), cp1252.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return {};
        return std::string("the ") + operand.file + " name \"" + rt::Cp1252ToUtf8(cp1252) +
               "\" is not plain ASCII: the program would never find a file of this name";
    }
    return {};
}

// The object kinds of "@id/kind", by number.
constexpr const char* ObjectKinds[] = {"background", "panel", "picture", "clip", "variable"};

// Gives "0 background, 1 panel" and so on, for the message that refuses an unknown kind.
std::string KindList() {
    std::string list;
    for (size_t k = 0; k < std::size(ObjectKinds); ++k)
        list += (k == 0 ? "" : ", ") + std::to_string(k) + " " + ObjectKinds[k];
    return list;
}

// "3 operands (text, integer, integer)" for the letters S,N,N.
std::string OperandForm(const std::vector<char>& letters) {
    std::string form = std::to_string(letters.size()) + (letters.size() == 1 ? " operand" : " operands");
    for (size_t k = 0; k < letters.size(); ++k) {
        // A letter without a case of its own reads as "integer", matching the default branches in
        // Keyword and Command.
        const char l = letters[k];
        form += (k == 0 ? " (" : ", ");
        form += l == 'S' ? "text" : l == 'R' ? "number" : l == 'M' ? "constant" : l == 'O' ? "object id" : "integer";
    }
    return letters.empty() ? "no operands" : form + ")";
}

// Serves one source: Line for each line in order, then Finish once, since Finish moves the bytes
// out. After a Line that returns false the buffer may end in half an instruction, so Finish must
// not follow.
class Assembler {
public:
    // Returns true for a line that yields no code as well. On false the cause is in error_.
    bool Line(std::string_view text, int number) {
        line_ = number;
        const size_t comment = FindOutsideText(text, "#");
        text = Trim(text.substr(0, comment));
        if (text.empty()) return true;
        if (text.front() == ';')
            return Fail(error_, "\"" + std::string(text.substr(0, 20)) +
                                    "\" is no instruction: a comment begins with '#', not ';'");
        // A label has its line to itself. Its value is the current size of the output, which is
        // where the next instruction will start. Labels are matched by exact case, unlike
        // instruction and constant names.
        if (text.back() == ':' && IsName(Trim(text.substr(0, text.size() - 1)))) {
            const std::string label(Trim(text.substr(0, text.size() - 1)));
            if (labels_.count(label)) return Fail(error_, "label " + label + " defined twice");
            labels_[label] = static_cast<long long>(bytes_.size());
            return true;
        }
        size_t nameEnd = 0;
        while (nameEnd < text.size() && IsNameChar(text[nameEnd])) ++nameEnd;
        if (nameEnd == 0 || !IsNameStart(text[0])) return Fail(error_, "an instruction name is expected");
        const std::string_view name = text.substr(0, nameEnd);
        std::string_view rest = text.substr(nameEnd);

        std::optional<long long> result;
        // The line is cut from its end: first the result, then the object, and what remains are
        // the operands. For "1, 2 @3/0 -> 5" after the name, the result is 5, the object 3 of kind
        // 0 and the operands 1 and 2. Swapping the two steps would leave "-> 5" inside the
        // object's kind. Quoted texts may contain either mark.
        const size_t arrow = FindOutsideText(rest, "->");
        if (arrow != std::string_view::npos) {
            result = ParseInteger(Trim(rest.substr(arrow + 2)));
            if (!result || *result < -32768 || *result > 32767) return Fail(error_, "bad result variable");
            rest = rest.substr(0, arrow);
        }
        std::optional<std::pair<long long, long long>> object;
        const size_t at = FindOutsideText(rest, "@");
        if (at != std::string_view::npos) {
            const std::string_view pair = Trim(rest.substr(at + 1));
            const size_t slash = pair.find('/');
            if (slash == std::string_view::npos) return Fail(error_, "bad object, @id/kind expected");
            const std::optional<long long> id = ParseInteger(Trim(pair.substr(0, slash)));
            const std::optional<long long> kind = ParseInteger(Trim(pair.substr(slash + 1)));
            if (!id || !kind) return Fail(error_, "bad object, @id/kind expected, two whole numbers");
            if (*id < -32768 || *id > 32767)
                return Fail(error_, "object id " + std::to_string(*id) +
                                        " is outside -32768..32767, the ids a script stores in 16 bits");
            if (*kind < 0 || *kind >= static_cast<long long>(std::size(ObjectKinds)))
                return Fail(error_, "object kind " + std::to_string(*kind) + " is none of the kinds: " + KindList());
            object = std::make_pair(*id, *kind);
            rest = rest.substr(0, at);
        }
        const std::vector<std::string_view> operands = SplitOperands(rest);
        std::vector<Token> tokens;
        for (std::string_view operand : operands) {
            std::optional<Token> token = ParseToken(operand, error_);
            if (!token) return false;
            tokens.push_back(std::move(*token));
        }

        // Keywords come before commands, so a keyword's name wins. Each has a single signature,
        // and a wrong operand count is refused inside Keyword.
        for (int k = 0; k < KeywordCount; ++k) {
            if (!EqualNoCase(name, KeywordNames[k])) continue;
            if (result || object) return Fail(error_, "a keyword takes no object and no result");
            // error_ is tested as well because Short notes a number out of range without stopping
            // the instruction.
            return Keyword(KeywordFirst + k, KeywordSignatures[k], tokens) && error_.empty();
        }
        std::string forms;
        // A command name may stand in the table more than once with different operand counts, and
        // the first entry whose count fits is taken. The forms that did not fit are collected for
        // the message, such as "1 operand (text) or 2 operands (text, integer)".
        for (int op = 0; op < CommandCount; ++op) {
            if (!EqualNoCase(name, CommandNames[op])) continue;
            const std::vector<char> letters = Letters(CommandSignatures[op]);
            if (letters.size() != tokens.size()) {
                forms += (forms.empty() ? "" : " or ") + OperandForm(letters);
                continue;
            }
            return Command(op, letters, tokens, result, object) && error_.empty();
        }
        if (!forms.empty())
            return Fail(error_, std::string(name) + " takes " + forms + ", not " + std::to_string(tokens.size()));
        return Fail(error_, "unknown instruction " + std::string(name));
    }

    AssembleResult Finish() {
        AssembleResult out;
        // Fixups are in source order, so the first bad reference is the one reported.
        for (const Fixup& fixup : fixups_) {
            const auto found = labels_.find(fixup.Label);
            if (found == labels_.end()) {
                out.ErrorLine = fixup.Line;
                out.Error = fixup.NumberForm.empty()
                                ? "unknown label " + fixup.Label + ": no line \"" + fixup.Label + ":\" in this script"
                                : fixup.NumberForm + ", and " + fixup.Label + " is no label of this script";
                return out;
            }
            // Offsets are stored as 16-bit numbers that must stay positive when read as signed.
            // The limit applies only to labels that are used.
            if (found->second > 32767) {
                out.ErrorLine = fixup.Line;
                out.Error = "label " + fixup.Label + " lies beyond offset 32767";
                return out;
            }
            // Overwrites the two zero bytes left by LabelRef: offset 300, which is 0x012C, becomes
            // 2C 01.
            rt::StoreLe16(bytes_.data() + fixup.Position, static_cast<uint16_t>(found->second));
        }
        out.Ok = true;
        out.Bytes = std::move(bytes_);
        return out;
    }

private:
    static std::vector<char> Letters(const char* signature) {
        std::vector<char> letters;
        for (const char* p = signature; *p != '\0'; ++p)
            if (*p != ',') letters.push_back(*p);
        return letters;
    }

    // A number outside 16 bits fails the line (the first error is kept).
    void Short(long long value) {
        // The error is only noted here, and 0 is written in the number's place. Line has to look
        // at error_ after the instruction, or the wrong value would pass as good code.
        if (value < -32768 || value > 32767) {
            if (error_.empty()) error_ = "number " + std::to_string(value) + " outside 16 bits";
            value = 0;
        }
        rt::AppendLe16(bytes_, static_cast<uint16_t>(static_cast<int16_t>(value)));
    }

    // Narrowed to 32 bits and written as its bit pattern, low byte first: 1.0 becomes 00 00 80 3F.
    void Float(double value) { rt::AppendLe32(bytes_, std::bit_cast<uint32_t>(static_cast<float>(value))); }

    void Text(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
    }

    void LabelRef(const std::string& label, std::string numberForm = {}) {
        // The position must be taken before Short adds the two placeholder bytes that Finish will
        // overwrite.
        fixups_.push_back({bytes_.size(), label, line_, std::move(numberForm)});
        Short(0);
    }

    // The constant table an M operand of this opcode indexes.
    static std::optional<long long> Constant(int opcode, const std::string& name) {
        // For an opcode without a table the count stays 0, so the null pointer is never read and
        // no name matches. The opcodes are written as plain numbers, so a change to the command
        // table's order must be followed here.
        const char* const* names = nullptr;
        int count = 0;
        if (opcode == 44 || opcode == 53 || opcode == 54) {
            names = ColourNames;
            count = ColourCount;
        } else if (opcode == 72 || opcode == 82) {
            names = SoundModeNames;
            count = SoundModeTableSize;
        } else if (opcode == 75 || opcode == 76) {
            names = DialogKindNames;
            count = DialogKindCount;
        }
        for (int i = 0; i < count; ++i)
            if (EqualNoCase(name, names[i])) return i;
        return std::nullopt;
    }

    // Writes the opcode and then the bare operands, with no tags, result or object as in Command.
    // A variable is therefore refused for any operand: nothing in the bytes would tell it from a
    // plain number.
    bool Keyword(int opcode, const char* signature, const std::vector<Token>& tokens) {
        const std::vector<char> letters = Letters(signature);
        if (letters.size() != tokens.size())
            return Fail(error_, std::string(KeywordNames[opcode - KeywordFirst]) + " takes " + OperandForm(letters) +
                                    ", not " + std::to_string(tokens.size()));
        Short(opcode);
        for (size_t k = 0; k < letters.size(); ++k) {
            const Token& token = tokens[k];
            switch (letters[k]) {
            case 'S':
                if (token.Kind != TokenKind::Text)
                    return Fail(error_, "operand " + std::to_string(k + 1) + " must be a text");
                Text(token.Text);
                break;
            case 'R':
                // An integer is accepted and written as a real, so 2 and 2.0 give the same bytes.
                if (token.Kind == TokenKind::Real || token.Kind == TokenKind::Integer)
                    Float(token.Kind == TokenKind::Real ? token.Real : double(token.Integer));
                else
                    return Fail(error_, "operand " + std::to_string(k + 1) + " must be a number");
                break;
            default:
                if (token.Kind == TokenKind::Integer)
                    Short(token.Integer);
                else if (token.Kind == TokenKind::Name)
                    LabelRef(token.Text);
                else
                    return Fail(error_, "operand " + std::to_string(k + 1) + " must be an integer or a label");
            }
        }
        return true;
    }

    // Writes the opcode, the result variable, each operand behind a tag for its type, and last the
    // object's id and kind if the command takes one. One integer operand 7 on object 3/1 without a
    // result gives the opcode, FF FF, TAG_SHORT, 07 00, 03 00, 01 00.
    bool Command(int opcode, const std::vector<char>& letters, const std::vector<Token>& tokens,
                 std::optional<long long> result, std::optional<std::pair<long long, long long>> object) {
        bool takesObject = true;
        for (int op : NoObjectOpcodes)
            if (op == opcode) takesObject = false;
        if (takesObject && !object) return Fail(error_, std::string(CommandNames[opcode]) + " needs @id/kind");
        if (!takesObject && object) return Fail(error_, std::string(CommandNames[opcode]) + " takes no object");
        Short(opcode);
        // The result's place is filled even when the line names none; -1 stands for that, so "->
        // -1" writes the same bytes.
        Short(result.value_or(-1));
        for (size_t k = 0; k < letters.size(); ++k) {
            const Token& token = tokens[k];
            const std::string position = "operand " + std::to_string(k + 1);
            // A variable may stand for an operand of any type, so it is handled before the
            // signature letter is looked at. Its value is unknown here, and the checks on texts
            // and file names do not apply to it.
            if (token.Kind == TokenKind::Var) {
                Short(TAG_VAR);
                Short(token.Integer);
                continue;
            }
            switch (letters[k]) {
            case 'S':
                if (token.Kind != TokenKind::Text) return Fail(error_, position + " must be a text");
                if (std::string fault = FileNameFault(opcode, token.Text); !fault.empty())
                    return Fail(error_, std::move(fault));
                Short(TAG_TEXT);
                Text(token.Text);
                break;
            case 'R':
                if (token.Kind != TokenKind::Real && token.Kind != TokenKind::Integer)
                    return Fail(error_, position + " must be a number");
                Short(TAG_REAL);
                Float(token.Kind == TokenKind::Real ? token.Real : double(token.Integer));
                break;
            case 'M':
                // A plain number is taken as it is, without a check against the constant table;
                // only names are looked up there.
                if (token.Kind == TokenKind::Integer) {
                    Short(TAG_SHORT);
                    Short(token.Integer);
                } else if (token.Kind == TokenKind::Name && Constant(opcode, token.Text)) {
                    Short(TAG_SHORT);
                    Short(*Constant(opcode, token.Text));
                } else {
                    return Fail(error_, position + " must be a constant of " + CommandNames[opcode]);
                }
                break;
            default:
                if (token.Kind == TokenKind::Integer) {
                    Short(TAG_SHORT);
                    Short(token.Integer);
                } else if (token.Kind == TokenKind::Name) {
                    // The tag goes out first, so that the fixup points at the value behind it. Any
                    // name is accepted here as a label, and whether it exists is known only in
                    // Finish, which is why the message about the integer goes along.
                    Short(TAG_SHORT);
                    LabelRef(token.Text, std::string(CommandNames[opcode]) + " takes an integer as " + position);
                } else {
                    return Fail(error_, position + " must be an integer");
                }
            }
        }
        if (takesObject) {
            Short(object->first);
            Short(object->second);
        }
        return true;
    }

    // Only appended to until Finish, because labels_ and fixups_ hold offsets into it; inserting
    // or removing bytes earlier on would shift them all.
    std::vector<uint8_t> bytes_;
    std::map<std::string, long long> labels_;
    std::vector<Fixup> fixups_;
    int line_ = 0;
    // Empty as long as all lines so far were good. Short can set it without any method returning
    // false.
    std::string error_;

public:
    const std::string& Error() const { return error_; }
};

}  // namespace

AssembleResult Assemble(std::string_view source) {
    Assembler assembler;
    int number = 0;
    // The test on number lets an empty source through once as a single blank line, which gives a
    // good result with no bytes. A line end at the very end of the source adds no further line.
    while (!source.empty() || number == 0) {
        ++number;
        const size_t end = source.find('\n');
        // A carriage return before the line end stays in the line and is trimmed there as white
        // space.
        const std::string_view line = source.substr(0, end);
        if (!assembler.Line(line, number)) {
            AssembleResult out;
            out.ErrorLine = number;
            out.Error = assembler.Error();
            return out;
        }
        if (end == std::string_view::npos) break;
        source.remove_prefix(end + 1);
    }
    return assembler.Finish();
}

}  // namespace lde
