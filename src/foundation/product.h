// The training product chosen from the product table "PRODUCT.DAT".
#pragma once

#include <cstdint>
#include <string>

#include "foundation/tarray.h"

// The system's data version, as the product table and the question context lines carry it.
inline constexpr int DataVersionHigh = 0x2100;
inline constexpr int DataVersionLow = 0x200;
// "2100:0200".
std::string DataVersionText();

// Why the product table was refused (the system error: 2 missing, 19 malformed line), or
// why no line fitted: the table's path and the line (0 for none) that says why.
struct ProductTableError {
    uint32_t code = 0;
    std::string path;
    int line = 0;
    std::string reason;

    // "PATH", "PATH: reason" or "PATH:LINE: reason".
    std::string Text() const;
};

class Product {
public:
    Product();
    ~Product();
    Product(const Product&) = delete;
    Product& operator=(const Product&) = delete;

    // Fills the lists from the first line of the product table (RootDir=, or "." when empty)
    // whose language is Language= (case ignored) and whose data version matches.
    // 1 loaded; 0 no line matched (unmatched, when given, says which line of the table
    // tells why); -1 the file is missing or the matching line is incomplete (after a
    // system-error box; code 2 or 19). The box is drawn, so Load is in orv_foundation; the
    // core has Read.
    int Load(ProductTableError* unmatched = nullptr);
    // Load without the box: on -1 error says what the box would show, on 0 why no line fitted.
    int Read(ProductTableError& error);

    // The first entry of Name, Directory and Code, or the empty text before a load.
    const char* NameText();
    const char* DirectoryText();
    const char* CodeText();
    // The code up to its first or last '.'; empty when it holds none.
    std::string CodeToFirstDot();
    std::string CodeToLastDot();

    // One entry each after a successful load; the texts are owned by this object.
    TArray<char*> Name;
    TArray<char*> Info;
    TArray<char*> Directory;  // a leading '?' replaced by the program's drive letter
    TArray<char*> Code;
    TArray<char*> Version;
    TArray<int> Loaded;
    TArray<char*> Extra;
    TArray<char*> Language;
    TArray<int> Spare;

private:
    void Empty();
    // Fills every list from the eight groups of the line that fitted.
    void Take(TArray<char*>& groups);
};

// The program's product, made by start-up.
extern Product* AppProduct;

// Comparison value of a version pair "HHHH:HHHH": (part 0 << 16) + part 1.
int ParseVersionPair(const char* text);
// Part i (0 or 1) of a version pair with its low 8 bits cleared; 0 when missing.
int VersionPart(const char* text, int i);
