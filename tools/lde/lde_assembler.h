// The script assembler: turns the text form of a scene script, one instruction per line,
// into the compiled bytes the scene engine runs.
//
//   name operand, operand ... [@id/kind] [-> var]     a command
//   name operand, operand ...                         a keyword (untagged operands)
//   label:                                            a jump target
//   # ...                                             a comment
//
// Operands: integers, reals (with a decimal point), "texts" (escapes \n \t \\ \"), $n
// variable references, the names of the constant tables for M operands, and labels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lde {

struct AssembleResult {
    bool Ok = false;
    std::vector<uint8_t> Bytes;
    // Line (from 1) of the first bad line, and what is wrong with it.
    int ErrorLine = 0;
    std::string Error;
};

AssembleResult Assemble(std::string_view source);

}  // namespace lde
