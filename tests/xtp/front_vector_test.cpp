// The grid's record and row array: a seeded run of inserts and erases at the
// front, inside and at the end, with resizes, clears, swaps and a sort in
// between, must leave the same elements in the same order as std::vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "xtp_frontvec.h"

using vt::xtp::FrontVector;

namespace {

// Applies the same edits to FrontVector and to a std::vector model and compares the two after
// every step. The random run keeps a second pair for swaps and checks it too, while a shorter test
// empties the array from the front and fills it again.
void ExpectSame(const FrontVector<int>& fv, const std::vector<int>& model, int nStep) {
    // Sizes come first because std::equal takes its length from fv and would read past a shorter
    // model.
    ASSERT_EQ(fv.size(), model.size()) << "step " << nStep;
    ASSERT_EQ(fv.empty(), model.empty()) << "step " << nStep;
    ASSERT_TRUE(std::equal(fv.begin(), fv.end(), model.begin())) << "step " << nStep;
    for (size_t i = 0; i < model.size(); i++)
        ASSERT_EQ(fv[i], model[i]) << "step " << nStep << " index " << i;
}

}  // namespace

TEST(FrontVector, MatchesVectorOverMixedEdits) {
    std::mt19937 rng(11);
    FrontVector<int> fv, other;
    std::vector<int> model, otherModel;
    int nNext = 0;
    for (int nStep = 0; nStep < 20000; nStep++) {
        // Ranges of 0 to 99 set the mix: 40 in 100 insert at the front, 15 anywhere, 10 at the
        // end. On an empty array the erases fall through to the resize, which then resizes to 0.
        int nOp = (int)(rng() % 100);
        size_t n = model.size();
        if (nOp < 40) {  // newest first: most inserts are at the front
            fv.insert(fv.begin(), nNext);
            // The counter moves on only here, after both containers have received the same value.
            model.insert(model.begin(), nNext++);
        } else if (nOp < 55) {
            // Can equal n, so inserting at the end is covered too.
            size_t at = n == 0 ? 0 : rng() % (n + 1);
            auto it = fv.insert(fv.begin() + at, nNext);
            ASSERT_EQ(*it, nNext);
            model.insert(model.begin() + (std::ptrdiff_t)at, nNext++);
        } else if (nOp < 65) {
            fv.push_back(nNext);
            model.push_back(nNext++);
        } else if (nOp < 80 && n > 0) {
            fv.erase(fv.begin());
            model.erase(model.begin());
        } else if (nOp < 92 && n > 0) {
            size_t at = rng() % n;
            fv.erase(fv.begin() + at);
            model.erase(model.begin() + (std::ptrdiff_t)at);
        } else if (nOp < 95) {
            // At most n, so this resize shrinks the array or leaves its size alone.
            size_t to = n == 0 ? 0 : rng() % (n + 1);
            fv.resize(to);
            model.resize(to);
        } else if (nOp < 97) {
            fv.swap(other);
            model.swap(otherModel);
        } else if (nOp < 98) {
            std::stable_sort(fv.begin(), fv.end());
            std::stable_sort(model.begin(), model.end());
        } else if (nOp < 99 && n > 0) {
            EXPECT_EQ(fv.back(), model.back());
            EXPECT_EQ(fv.front(), model.front());
        } else if (rng() % 8 == 0) {
            fv.clear();
            model.clear();
        }
        ExpectSame(fv, model, nStep);
        ExpectSame(other, otherModel, nStep);
    }
}

TEST(FrontVector, EraseToEmptyThenGrowAgain) {
    FrontVector<int> fv;
    for (int i = 0; i < 100; i++)
        fv.insert(fv.begin(), i);
    while (!fv.empty())
        fv.erase(fv.begin());
    // After 100 erases at the front, the emptied array must still give matching iterators and
    // accept inserts at both ends.
    EXPECT_EQ(fv.begin(), fv.end());
    fv.push_back(7);
    fv.insert(fv.begin(), 6);
    ASSERT_EQ(fv.size(), 2u);
    EXPECT_EQ(fv[0], 6);
    EXPECT_EQ(fv[1], 7);
}
