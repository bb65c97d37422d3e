/*
 * Reads option letters one per call, in the style of getopt, from the command line or from a word
 * list. Both public scanners wrap their words in an accessor and pass it to the shared Scan, each
 * with its own state and value pointer, so they do not disturb each other. Callers repeat until
 * -1.
 */
#include "foundation/options.h"

#include <cstring>

#include "foundation/tarray.h"

uint32_t OptionFlags = 0;
char* OptArg = nullptr;
char* WordOptArg = nullptr;

namespace {

// What a scanner does after a letter it does not know.
enum class AfterBadLetter { NextLetter, NextWord };

struct ScanState {
    int firstIndex;
    int index;
    char* position = nullptr;  // inside the current word; null before it is taken up
    // Taken from the first word, 0 until then. Later words must begin with the same character or
    // the scan ends.
    char switchChar = 0;
    bool over = false;  // once over, every call returns -1

    explicit ScanState(int first) : firstIndex(first), index(first) {}
    void Reset() { *this = ScanState(firstIndex); }
    void ConsumeWord() {
        ++index;
        position = nullptr;
    }
    int End() {
        over = true;
        return -1;
    }
};

ScanState CommandLineScan(1);  // word 0 is the program name
ScanState FlagWordScan(0);

// wordAt(i) gives word i (never null) for 0 <= i < count.
template <class WordAt>
int Scan(ScanState& s, int count, WordAt wordAt, const char* options, char*& value, AfterBadLetter afterBad) {
    value = nullptr;
    if (s.over || options == nullptr) return -1;
    if (s.switchChar == 0) {
        if (s.index >= count) return s.End();
        const char first = wordAt(s.index)[0];
        if (first != '-' && first != '/') {
            // A first word that is no option gives '?' once, then -1 from the next call on.
            s.End();
            return '?';
        }
        s.switchChar = first;
    }
    if (s.index >= count) return s.End();
    if (s.position == nullptr) {
        char* word = wordAt(s.index);
        if (word[0] != s.switchChar) return s.End();
        // A doubled switch character ends the scan, whatever follows it; the word counts as used.
        if (word[1] == s.switchChar) {
            s.ConsumeWord();
            return s.End();
        }
        s.position = word + 1;
    }
    const char letter = *s.position++;
    if (letter == '\0') {
        s.ConsumeWord();
        return s.End();
    }
    // The letter cannot be '\0' here, which strchr would find at the end of options. A ':' is the
    // value mark, so it is no valid letter.
    const char* spec = std::strchr(options, letter);
    if (letter == ':' || spec == nullptr) {
        if (afterBad == AfterBadLetter::NextWord) s.ConsumeWord();
        return '?';
    }
    if (spec[1] != ':') {
        // The word is left after its last letter: "-ab" gives 'a' on one call and 'b' on the next.
        if (*s.position == '\0') s.ConsumeWord();
        // The cast keeps a letter above 127 from turning negative and being taken for -1.
        return static_cast<unsigned char>(letter);
    }
    // Saved before ConsumeWord clears the position. With "f:" in options, "-fABC" and "-f ABC"
    // both give the value "ABC".
    char* rest = s.position;
    s.ConsumeWord();
    if (*rest != '\0') {
        value = rest;
        return static_cast<unsigned char>(letter);
    }
    if (s.index >= count) return '?';
    value = wordAt(s.index);
    s.ConsumeWord();
    return static_cast<unsigned char>(letter);
}

char EmptyWord[1] = {0};

}  // namespace

int GetOpt(int argc, char** argv, const char* options) {
    auto wordAt = [argv](int i) { return argv[i] != nullptr ? argv[i] : EmptyWord; };
    // A null argv counts as no words, so the accessor is not called.
    return Scan(CommandLineScan, argv != nullptr ? argc : 0, wordAt, options, OptArg, AfterBadLetter::NextLetter);
}

int GetOptWords(TArray<char*>& words, const char* options) {
    auto wordAt = [&words](int i) {
        char* word = words.At(words.Base + i);
        return word != nullptr ? word : EmptyWord;
    };
    return Scan(FlagWordScan, static_cast<int>(words.Count), wordAt, options, WordOptArg, AfterBadLetter::NextWord);
}

void ResetOptionScans() {
    CommandLineScan.Reset();
    FlagWordScan.Reset();
    OptArg = nullptr;
    WordOptArg = nullptr;
}
