/*
 * Exercises TArray through its public fields and methods: where inserts land, how the block grows,
 * how the data beside the elements follows them, and what a failed call returns and reports.
 * Append fills an array through Insert, and Elements copies it out through At so that a test can
 * compare the whole content at once. Indexes start at Base, which is 0 in these tests, so the
 * failure result Base - 1 is -1.
 */
#include "foundation/tarray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Stays within Base and Base + Count, because a read through At beyond them would set Error and
// disturb later checks.
template <class T>
std::vector<T> Elements(TArray<T>& a) {
    std::vector<T> out;
    for (int i = a.Base; i < a.Base + static_cast<int>(a.Count); ++i) out.push_back(a.At(i));
    return out;
}

// A failed check leaves only this helper, not the calling test. A refused duplicate returns 0,
// which passes the check when Base is 0.
template <class T>
void Append(TArray<T>& a, std::initializer_list<T> values) {
    for (T v : values) ASSERT_GE(a.Insert(a.Base + a.Count, v, 1), a.Base);
}

TEST(TArray, AppendsInOrderAndGrowsByItsStep) {
    TArray<int> a(10);
    EXPECT_EQ(a.Insert(a.Base + a.Count, 7, 1), 0);
    EXPECT_EQ(a.Insert(a.Base + a.Count, 8, 1), 1);
    EXPECT_EQ(a.Insert(a.Base + a.Count, 9, 1), 2);
    EXPECT_EQ(a.Capacity, 10u);
    // Eight more make eleven elements, one over the block of 10, so a single step takes the
    // capacity to 20.
    for (int v = 10; v < 18; ++v) Append(a, {v});
    EXPECT_EQ(a.Capacity, 20u);
    EXPECT_EQ(Elements(a), (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(a.Error, 0);
}

TEST(TArray, InsertOfManyCopiesGrowsAsFarAsItNeeds) {
    TArray<int> a(10);
    Append(a, {1, 2, 3, 4, 5, 6, 7, 8});
    // The 8 elements and 25 copies need 33 cells, so the block grows in steps of 10 to 40. The
    // result is the index of the first copy.
    EXPECT_EQ(a.Insert(a.Base + a.Count, 0, 25), 8);
    EXPECT_EQ(a.Count, 33u);
    EXPECT_EQ(a.Capacity, 40u);
    EXPECT_EQ(a.At(7), 8);
    EXPECT_EQ(a.At(32), 0);

    TArray<char*> config(16);
    char empty[] = "";
    EXPECT_EQ(config.Insert(config.Base + config.Count, empty, 16), 0);
    EXPECT_EQ(config.Count, 16u);
    // Comparing char pointers compares addresses, so the cell must hold the caller's own pointer
    // and not a copy of the text.
    EXPECT_EQ(config.At(15), empty);
}

TEST(TArray, InsertOutsideTheArrayFailsAndReportsTheIndex) {
    TArray<int> a(10);
    Append(a, {1, 2});
    std::vector<int> reported;
    a.OnIndexError = [&](int index, TArray<int>&) { reported.push_back(index); };
    // Count is 2, so index 2 would append and 3 is the first position refused.
    EXPECT_EQ(a.Insert(a.Base + a.Count + 1, 5, 1), a.Base - 1);
    EXPECT_EQ(a.Insert(a.Base - 1, 5, 1), a.Base - 1);
    EXPECT_EQ(a.Count, 2u);
    EXPECT_EQ(a.Error, TaBadIndex);
    // The handler gets 3 for the insert at -1 too, so its number is not always the index passed
    // in.
    EXPECT_EQ(reported, (std::vector<int>{3, 3}));
    // Zero copies at a valid position also give Base - 1.
    EXPECT_EQ(a.Insert(a.Base + a.Count, 3, 0), a.Base - 1);
    EXPECT_EQ(Elements(a), (std::vector<int>{1, 2}));
}

TEST(TArray, InsertInFrontShiftsElementsAndTheirData) {
    TArray<int> a(10);
    Append(a, {10, 20, 30});
    for (int i = 0; i < 3; ++i) ASSERT_EQ(a.SetData(i, 100 + i), 3);
    EXPECT_EQ(a.Insert(0, 5, 1), 0);
    EXPECT_EQ(Elements(a), (std::vector<int>{5, 10, 20, 30}));
    // The 100 set for element 10 moves with it from index 0 to 1, and the 102 of element 30 from 2
    // to 3.
    EXPECT_EQ(a.GetData(1), 100);
    EXPECT_EQ(a.GetData(3), 102);
    // The new slot keeps what the table held there.
    EXPECT_EQ(a.GetData(0), 100);
}

TEST(TArray, InsertingAnElementOfTheSameArrayIsSafe) {
    TArray<int> a(1);
    Append(a, {4});
    // At returns a reference into the block, and an array of size 1 is already full. The value
    // must therefore survive both the growth and the shift.
    EXPECT_EQ(a.Insert(0, a.At(0), 1), 0);
    EXPECT_EQ(Elements(a), (std::vector<int>{4, 4}));
}

TEST(TArray, UniqueArrayRefusesDuplicatesAndAppendsInArrivalOrder) {
    TArray<unsigned> a(TaUnique, 10);
    Append(a, {9u, 2u, 5u});
    // A refused duplicate gives 0, the same result as a successful insert at index 0, so only
    // Error tells the two apart.
    EXPECT_EQ(a.Insert(0, 2u, 1), 0);
    EXPECT_EQ(a.Error, TaDuplicate);
    EXPECT_EQ(Elements(a), (std::vector<unsigned>{9, 2, 5}));
    // Refused because index 2 already holds 5.
    EXPECT_EQ(a.SetAt(0, 5u), 0);
    EXPECT_EQ(a.SetAt(0, 9u), 0);  // the replaced element counts as held
    EXPECT_EQ(a.SetAt(0, 1u), 1);
    EXPECT_EQ(a.Remove(2u), 1);
    EXPECT_EQ(Elements(a), (std::vector<unsigned>{1, 5}));
}

TEST(TArray, OrderedInsertionIgnoresTheIndex) {
    struct Case {
        unsigned flags;
        std::vector<int> start;
        int value;
        int expectedIndex;
        std::vector<int> expected;
    };
    // The insert under test passes index 0 in each case, yet 4 among 1, 3, 5 lands at 2. A value
    // equal to a held one takes that one's index, so 3 lands at 1. With flags 0 this still holds,
    // while 7, which has no equal in 5, 3, 1, goes to the end at 3.
    const Case cases[] = {
        {TaAscending, {1, 3, 5}, 4, 2, {1, 3, 4, 5}},
        {TaAscending, {1, 3, 5}, 3, 1, {1, 3, 3, 5}},
        {TaAscending, {1, 3, 5}, 9, 3, {1, 3, 5, 9}},
        {TaDescending, {5, 3, 1}, 4, 1, {5, 4, 3, 1}},
        {TaDescending, {5, 3, 1}, 3, 1, {5, 3, 3, 1}},
        {0, {5, 3, 1}, 3, 1, {5, 3, 3, 1}},
        {0, {5, 3, 1}, 7, 3, {5, 3, 1, 7}},
        {TaAscending | TaDescending, {5, 3, 1}, 1, 2, {5, 3, 1, 1}},
    };
    for (const Case& c : cases) {
        TArray<int> a(c.flags, 10);
        // The start values take the same path as the tested one, so each list is already in the
        // order its flags keep.
        for (int v : c.start) a.Insert(a.Base + a.Count, v, 1);
        EXPECT_EQ(a.Insert(0, c.value, 1), c.expectedIndex) << c.flags << " " << c.value;
        EXPECT_EQ(Elements(a), c.expected) << c.flags << " " << c.value;
    }
}

TEST(TArray, BadIndexGivesAZeroCellThatBelongsToNoElement) {
    TArray<int> a(10);
    Append(a, {1, 2, 3});
    int& spare = a.At(a.Count);
    EXPECT_EQ(spare, 0);
    EXPECT_EQ(a.Error, TaBadIndex);
    // A write through this reference must reach no element, and the next bad index must read 0
    // again, not 99.
    spare = 99;
    EXPECT_EQ(a.At(-1), 0);
    EXPECT_EQ(a.At(2), 3);
    EXPECT_EQ(Elements(a), (std::vector<int>{1, 2, 3}));

    TArray<char*> texts(10);
    EXPECT_EQ(texts.At(0), nullptr);
}

TEST(TArray, ArrayWithoutABlockRefusesSilently) {
    // Size 0 leaves the array without a block. Reads and inserts then fail without setting Error,
    // so a caller can only go by the results.
    TArray<int> a(0);
    EXPECT_EQ(a.Items, nullptr);
    EXPECT_EQ(a.At(0), 0);
    EXPECT_EQ(a.Insert(a.Base + a.Count, 1, 1), a.Base - 1);
    EXPECT_EQ(a.Count, 0u);
    EXPECT_EQ(a.Error, 0);
    EXPECT_EQ(a.GetData(0), -1);
    EXPECT_EQ(a.Error, 0);
}

TEST(TArray, FailedGrowReportsNoMemoryAndKeepsTheElements) {
    TArray<int> a(10);
    Append(a, {1, 2});
    int asked = 0;
    a.OnNoMemory = [&](int count, TArray<int>&) { asked = count; };
    // The request cannot be met, and the old block must stay in use with its capacity of 10 and
    // both elements.
    EXPECT_EQ(a.Grow(UINT32_MAX), 0);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(a.Error, TaNoMemory);
    EXPECT_EQ(a.Capacity, 10u);
    EXPECT_EQ(Elements(a), (std::vector<int>{1, 2}));
}

TEST(TArray, TextArraysCompareTextsNotPointers) {
    TArray<char*> a(10);
    char first[] = "alpha";
    char second[] = "beta";
    a.Insert(a.Base + a.Count, first, 1);
    a.Insert(a.Base + a.Count, second, 1);
    // The copy has the same text at another address, so comparing pointers would not find it.
    std::string copy = "beta";
    EXPECT_EQ(a.Find(copy.data()), 1);
    EXPECT_EQ(a.Contains(copy.data()), 1);
    EXPECT_EQ(a.Error, 0);

    TArray<const char*> c(10);
    c.Insert(c.Base + c.Count, "x", 1);
    EXPECT_EQ(c.Find(std::string("y").c_str()), c.Base - 1);
}

TEST(TArray, ComparisonPerInstance) {
    // Text bytes compare as unsigned, so 0xFF ranks above 'b', and the result is just a sign.
    EXPECT_EQ(TArray<const char*>::Compare("a\xff", "ab"), 1);
    EXPECT_EQ(TArray<char*>::Compare(const_cast<char*>("ab"), const_cast<char*>("abc")), -1);
    EXPECT_EQ(TArray<char>::Compare('\xff', 'a'), 0xff - 'a');
    EXPECT_EQ(TArray<int>::Compare(3, 5), -2);
    // INT32_MAX minus -1 wraps to INT32_MIN, so ints that lie far apart do not compare in numeric
    // order.
    EXPECT_LT(TArray<int>::Compare(INT32_MAX, -1), 0);  // the difference wraps
    // The unsigned difference also wraps: 1 - 0xFFFFFFFF is 2, which ranks 1 above the largest
    // value.
    EXPECT_EQ(TArray<unsigned>::Compare(1u, 0xFFFFFFFFu), 2);
    // The difference is 4 but long gives 1, a sign only, unlike int.
    EXPECT_EQ(TArray<long>::Compare(7, 3), 1);
    EXPECT_EQ(TArray<long>::Compare(3, 7), -1);
    // 64-bit values that share their low 32 bits are different values.
    EXPECT_NE(TArray<long>::Compare(0, 1L << 32), 0);
    EXPECT_NE(TArray<unsigned long>::Compare(5, 5 + (1UL << 32)), 0);
}

TEST(TArray, RemoveAndReplace) {
    TArray<int> a(10);
    Append(a, {1, 2, 3, 2});
    a.SetData(2, 33);
    a.SetData(3, 44);
    // Removing a value that is not held counts as no error, so Error must stay as it was.
    const int errorBefore = a.Error;
    EXPECT_EQ(a.Remove(9), 0);
    EXPECT_EQ(a.Error, errorBefore);
    // Only the first 2, at index 1, goes. The 3 moves to index 1 with its 33, and the second 2 to
    // index 2 with its 44.
    EXPECT_EQ(a.Remove(2), 1);
    EXPECT_EQ(Elements(a), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(a.GetData(1), 33);
    EXPECT_EQ(a.GetData(2), 44);
    EXPECT_EQ(a.Replace(2, 8), 1);
    EXPECT_EQ(a.Replace(2, 8), 0);
    EXPECT_EQ(a.RemoveAt(3), 0);
    EXPECT_EQ(a.Error, TaBadIndex);
    EXPECT_EQ(Elements(a), (std::vector<int>{1, 3, 8}));
}

TEST(TArray, MoveKeepsTheOthersInOrder) {
    struct Case {
        int from, to, result;
        std::vector<int> expected;
    };
    // The target is the index the element has afterwards: moving 0 to 2 takes out the 1 and gives
    // 2, 3, 1, 4. A move onto itself succeeds, while target 4, one past the last element, is
    // refused.
    const Case cases[] = {
        {0, 2, 1, {2, 3, 1, 4}}, {3, 1, 1, {1, 4, 2, 3}}, {1, 1, 1, {1, 2, 3, 4}},
        {0, 3, 1, {2, 3, 4, 1}}, {4, 0, 0, {1, 2, 3, 4}},  // no element to move: nothing changes
        {0, 4, 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        TArray<int> a(10);
        Append(a, {1, 2, 3, 4});
        EXPECT_EQ(a.Move(c.from, c.to), c.result) << c.from << "->" << c.to;
        EXPECT_EQ(Elements(a), c.expected) << c.from << "->" << c.to;
    }
}

TEST(TArray, SwapExchangesElementsAndData) {
    TArray<int> a(10);
    Append(a, {1, 2, 3});
    a.SetData(0, 10);
    a.SetData(1, 20);
    EXPECT_EQ(a.Swap(0, 1), 1);
    EXPECT_EQ(Elements(a), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(a.GetData(0), 20);
    EXPECT_EQ(a.GetData(1), 10);
    // No index in this test is -5, so a changed value proves that the handler ran.
    int reported = -5;
    a.OnIndexError = [&](int index, TArray<int>&) { reported = index; };
    EXPECT_EQ(a.Swap(0, a.Count), 0);
    EXPECT_EQ(reported, 3);
    EXPECT_EQ(a.Error, TaBadIndex);
    EXPECT_EQ(Elements(a), (std::vector<int>{2, 1, 3}));
}

TEST(TArray, DataBesideElements) {
    TArray<int> a(10);
    EXPECT_EQ(a.Insert(a.Base + a.Count, 0, 10), 0);
    // Before the first SetData there is no data and GetData gives -1. Afterwards the slots not set
    // read 0.
    EXPECT_EQ(a.GetData(5), -1);
    EXPECT_EQ(a.SetData(5, 7), 10);
    EXPECT_EQ(a.GetData(5), 7);
    EXPECT_EQ(a.GetData(4), 0);
    EXPECT_EQ(a.SetData(10, 1), -1);
    EXPECT_EQ(a.Error, TaBadIndex);

    // Only the first 1024 elements can carry data, so index 1023 is accepted and 1024 refused
    // although 1100 elements exist.
    TArray<char> big(2000);
    big.Insert(big.Base + big.Count, 'x', 1100);
    EXPECT_EQ(big.SetData(1023, 5), 1100);
    EXPECT_EQ(big.SetData(1024, 5), -1);
    EXPECT_EQ(big.GetData(1024), -1);
    EXPECT_EQ(big.RemoveAt(0), 1);
    // Removing the front element shifts the data down with the elements, from 1023 to 1022.
    EXPECT_EQ(big.GetData(1022), 5);
}

TEST(TArray, ClearEmptiesAndResetsTheGrowthStep) {
    TArray<int> a(TaAscending, 16);
    Append(a, {3, 1});
    a.SetData(0, 4);
    a.Clear();
    EXPECT_EQ(a.Count, 0u);
    // The array was built with 16, but Clear falls back to 10 for both step and block. The flags
    // survive.
    EXPECT_EQ(a.Growth, 10u);
    EXPECT_EQ(a.Capacity, 10u);
    EXPECT_EQ(a.Flags, TaAscending);
    EXPECT_EQ(a.Data, nullptr);
    Append(a, {2});
    EXPECT_EQ(a.At(0), 2);
}

}  // namespace
