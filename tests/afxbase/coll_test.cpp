// Arrays, lists and ordered maps.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Exercises the array, list and map classes on small hand-worked examples, and the string array
// also on a long random run. Join and Items turn an array into a plain string or vector, so that
// one comparison checks size, order and content together. Most tests carry one container through a
// chain of edits, so an expected value depends on the steps before it. The random run applies each
// edit to a CStringArray and to a std::vector model and compares the two after every step.
std::string Join(const CStringArray& a) {
    std::string s;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) s += std::string(i ? "," : "") + static_cast<LPCTSTR>(a[i]);
    return s;
}

// Reads through GetData, so it also relies on the elements lying next to each other in memory.
std::vector<UINT> Items(const CUIntArray& a) { return std::vector<UINT>(a.GetData(), a.GetData() + a.GetSize()); }

}  // namespace

TEST(Arrays, AddInsertRemove) {
    CStringArray a;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Add("b"), 0);
    EXPECT_EQ(a.Add("d"), 1);
    a.InsertAt(0, "a");
    a.InsertAt(2, "c");
    EXPECT_EQ(Join(a), "a,b,c,d");
    a.InsertAt(1, "x", 2);
    EXPECT_EQ(Join(a), "a,x,x,b,c,d");
    a.RemoveAt(1, 2);
    EXPECT_EQ(Join(a), "a,b,c,d");
    a.RemoveAt(3);
    EXPECT_EQ(Join(a), "a,b,c");
    // The size is 3 here, so indexes 3 and 4 are filled with empty strings, z lands at 5 and the
    // size becomes 6.
    a.InsertAt(5, "z");  // past the end: the array grows with empty strings
    EXPECT_EQ(Join(a), "a,b,c,,,z");
    EXPECT_EQ(a.GetUpperBound(), 5);
    EXPECT_EQ(a.GetCount(), 6);
    a.SetAt(3, "許");
    a.ElementAt(4) = "功";
    a[5] = "蓋";
    EXPECT_EQ(Join(a), "a,b,c,許,功,蓋");
    a.SetAtGrow(7, "end");
    EXPECT_EQ(Join(a), "a,b,c,許,功,蓋,,end");
    // The argument refers into the array being changed, so its text has to survive whatever the
    // call does to the storage.
    a.SetAtGrow(0, a[7]);  // an element of the same array
    EXPECT_STREQ(a[0], "end");

    CStringArray more;
    more.Add("m1");
    more.Add("m2");
    a.InsertAt(1, &more);
    EXPECT_EQ(Join(a), "end,m1,m2,b,c,許,功,蓋,,end");
    // Append returns the index of the first element it added, which is the old size of 10.
    EXPECT_EQ(a.Append(more), 10);
    EXPECT_EQ(a.GetSize(), 12);
    // The source grows while it is being read, so the count to copy must be the one from before
    // the call: 12 elements become 24.
    a.Append(a);  // appending itself doubles it
    EXPECT_EQ(a.GetSize(), 24);
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(Arrays, SetSizeCopyAndBadIndexes) {
    CUIntArray u;
    // The second argument is the growth step and has no effect on the number of elements.
    u.SetSize(3, 16);
    EXPECT_EQ(Items(u), (std::vector<UINT>{0, 0, 0}));  // new elements are zero
    u[1] = 7;
    u.SetSize(2);
    EXPECT_EQ(Items(u), (std::vector<UINT>{0, 7}));
    // Slot 2 existed before the array shrank, so growing again has to clear it along with the new
    // slot 3.
    u.SetSize(4);
    EXPECT_EQ(Items(u), (std::vector<UINT>{0, 7, 0, 0}));

    CUIntArray copy;
    copy.Add(99);
    copy.Copy(u);
    EXPECT_EQ(Items(copy), Items(u));
    copy[0] = 5;
    EXPECT_EQ(u[0], 0u);  // a real copy
    // Copying an array onto itself must not empty it before reading it.
    copy.Copy(copy);
    EXPECT_EQ(copy.GetSize(), 4);

    // Out-of-range use is reported as a failed assertion and does no harm.
    long before = VtGetAssertFailureCount();
    EXPECT_EQ(u.GetAt(10), 0u);
    u.SetAt(-1, 5);
    // Index 3 is valid, but two elements from there pass the size of 4. The whole call is refused,
    // so even the last element stays.
    u.RemoveAt(3, 2);
    EXPECT_EQ(VtGetAssertFailureCount() - before, 3);
    EXPECT_EQ(u.GetSize(), 4);

    CPtrArray p;
    int x = 0;
    p.Add(&x);
    p.InsertAt(0, nullptr, 2);
    EXPECT_EQ(p.GetSize(), 3);
    EXPECT_EQ(p[2], &x);
    CByteArray b;
    b.Add(0xFF);
    CWordArray w;
    w.Add(0xFFFF);
    CDWordArray d;
    d.Add(0xFFFFFFFFu);
    // The largest value of each type must come back unsigned; a byte read as -1 would change the
    // sum.
    EXPECT_EQ(b[0] + w[0] + d[0], 0xFFu + 0xFFFFu + 0xFFFFFFFFu);
    EXPECT_TRUE(p.IsKindOf(RUNTIME_CLASS(CPtrArray)));
    EXPECT_TRUE(p.IsKindOf(RUNTIME_CLASS(CObject)));
}

// A seeded run of the array edits the module makes, most of them near the
// front as a newest-first list makes them, against std::vector: the same
// elements in the same order after every step, contiguous through GetData.
TEST(Arrays, MatchVectorOverMixedEditsAtBothEnds) {
    // The fixed seed gives the same sequence of edits on each run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(7);
    CStringArray a, other;
    std::vector<std::string> model, otherModel;
    int nNext = 0;
    auto next = [&] { return std::to_string(nNext++); };
    // The result is 0 to n inclusive, so pick(n) can name the place behind the last element and
    // pick(n + 2) up to two places beyond that.
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % (n + 1)); };
    for (int nStep = 0; nStep < 20000; nStep++) {
        size_t n = model.size();
        // The ranges below set how often each edit occurs. Branches that need an element also test
        // n, so on an empty array a value such as 55 falls through to the SetSize branch. From 97
        // on there is no edit, only the comparison.
        int nOp = static_cast<int>(rng() % 100);
        if (nOp < 30) {
            std::string s = next();
            a.InsertAt(0, s.c_str());
            model.insert(model.begin(), s);
        } else if (nOp < 42) {
            size_t at = pick(n + 2);  // now and then past the end
            INT_PTR nCount = 1 + static_cast<INT_PTR>(rng() % 3);
            std::string s = next();
            a.InsertAt(static_cast<INT_PTR>(at), s.c_str(), nCount);
            // std::vector cannot insert past its end, so the gap is first filled with empty
            // strings, as the array does by itself.
            if (at > model.size()) model.resize(at);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(nCount), s);
        } else if (nOp < 52) {
            std::string s = next();
            a.Add(s.c_str());
            model.push_back(s);
        } else if (nOp < 66 && n > 0) {
            // Three removals in four start at the front. The count is limited to n - at, which is
            // at least 1, so the modulus is never zero and the range stays inside the array.
            size_t at = rng() % 4 == 0 ? rng() % n : 0;
            size_t nCount = 1 + rng() % std::min<size_t>(3, n - at);
            a.RemoveAt(static_cast<INT_PTR>(at), static_cast<INT_PTR>(nCount));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                        model.begin() + static_cast<std::ptrdiff_t>(at + nCount));
        } else if (nOp < 76 && n > 0) {
            size_t at = rng() % n;
            a.RemoveAt(static_cast<INT_PTR>(at));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (nOp < 80) {
            size_t to = pick(n + 3);
            a.SetSize(static_cast<INT_PTR>(to));
            model.resize(to);
        } else if (nOp < 84 && n > 0) {
            size_t at = rng() % n;
            size_t to = at + rng() % 3;  // an element of the array itself, now and then past its end
            a.SetAtGrow(static_cast<INT_PTR>(to), a[static_cast<INT_PTR>(at)]);
            // The model copies the text before resizing, because a resize may move its elements
            // and leave a reference dangling.
            std::string s = model[at];
            if (to >= model.size()) model.resize(to + 1);
            model[to] = s;
        } else if (nOp < 86) {
            // The copy stays as it is until the next such step, so later Append and InsertAt calls
            // use an older state of the array.
            other.Copy(a);
            otherModel = model;
        } else if (nOp < 88) {
            a.Append(other);
            model.insert(model.end(), otherModel.begin(), otherModel.end());
        } else if (nOp < 90) {
            size_t at = pick(n);
            a.InsertAt(static_cast<INT_PTR>(at), &other);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), otherModel.begin(), otherModel.end());
        } else if (nOp < 93) {
            // Only spare capacity may change here, so the model has no matching step.
            a.FreeExtra();
        } else if (nOp < 94) {
            a.RemoveAll();
            model.clear();
        } else if (nOp < 97 && n > 0) {
            size_t at = rng() % n;
            std::string s = next();
            a.SetAt(static_cast<INT_PTR>(at), s.c_str());
            model[at] = s;
        }
        ASSERT_EQ(a.GetSize(), static_cast<INT_PTR>(model.size())) << "step " << nStep;
        ASSERT_EQ(a.GetData() == nullptr, model.empty()) << "step " << nStep;
        for (size_t i = 0; i < model.size(); i++) {
            ASSERT_STREQ(a.GetData()[i], model[i].c_str()) << "step " << nStep << " index " << i;
            ASSERT_STREQ(a[static_cast<INT_PTR>(i)], model[i].c_str()) << "step " << nStep << " index " << i;
        }
        if (model.size() > 3000) {  // keep the run's arrays small enough to walk each step
            // The cut goes through RemoveAt as well, and the comparison in the next step covers it
            // unless the run ends here.
            a.RemoveAt(1000, static_cast<INT_PTR>(model.size()) - 1000);
            model.resize(1000);
        }
    }
}

namespace {
// The two return values show which member function a stored pointer leads to.
class CHandler {
public:
    int OnA() { return 1; }
    int OnB() { return 2; }
};
typedef int (CHandler::*PFN)();
}  // namespace

TEST(Maps, OrderedByKey) {
    // A command table: ids to member functions, walked in id order.
    CMap<UINT, UINT, PFN, PFN> table;
    table.SetAt(300, &CHandler::OnB);
    // The index operator creates the entry for 100. The later SetAt replaces its value, so the
    // count stays 3 and the call through fn returns 2.
    table[100] = &CHandler::OnA;
    table.SetAt(200, &CHandler::OnB);
    table.SetAt(100, &CHandler::OnB);  // replaces
    EXPECT_EQ(table.GetCount(), 3);
    PFN fn = nullptr;
    ASSERT_TRUE(table.Lookup(100, fn));
    CHandler h;
    EXPECT_EQ((h.*fn)(), 2);
    EXPECT_FALSE(table.Lookup(150, fn));

    std::vector<UINT> keys;
    POSITION pos = table.GetStartPosition();
    // GetNextAssoc hands out the pair at pos and moves pos on; it becomes null after the last
    // pair, which ends the loop.
    while (pos) {
        UINT key;
        PFN value;
        table.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<UINT>{100, 200, 300}));
    EXPECT_TRUE(table.RemoveKey(200));
    EXPECT_FALSE(table.RemoveKey(200));
    EXPECT_EQ(table.GetSize(), 2);
    table.RemoveAll();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.GetStartPosition(), nullptr);

    CMapStringToPtr names;
    int a = 1, b = 2;
    names.SetAt("許", &a);
    names.SetAt("abc", &b);
    names.SetAt("ABC", &a);
    std::vector<std::string> order;
    for (POSITION p = names.GetStartPosition(); p;) {
        CString key;
        void* v;
        names.GetNextAssoc(p, key, v);
        order.push_back(static_cast<LPCTSTR>(key));
    }
    // Keys sort by unsigned byte value: 0x41, 0x61, then 0xB3. With signed chars the lead byte of
    // 許 would be negative and come first.
    EXPECT_EQ(order, (std::vector<std::string>{"ABC", "abc", "許"}));
    void* found = nullptr;
    EXPECT_TRUE(names.Lookup("abc", found));
    EXPECT_EQ(found, &b);
}

TEST(Lists, PositionsWalkBothWays) {
    CStringList l;
    // The position stays valid while other elements are added at both ends, and InsertAfter relies
    // on that below.
    POSITION pb = l.AddTail("b");
    l.AddHead("a");
    l.AddTail("d");
    l.InsertAfter(pb, "c");
    std::string fwd, back;
    for (POSITION p = l.GetHeadPosition(); p;) fwd += static_cast<LPCTSTR>(l.GetNext(p));
    for (POSITION p = l.GetTailPosition(); p;) back += static_cast<LPCTSTR>(l.GetPrev(p));
    EXPECT_EQ(fwd, "abcd");
    EXPECT_EQ(back, "dcba");
    // Indexes count from zero at the head, so 2 is the third element of a, b, c, d.
    EXPECT_STREQ(l.GetAt(l.FindIndex(2)), "c");
    l.RemoveAt(l.Find("b"));
    EXPECT_EQ(l.GetCount(), 3);
    EXPECT_STREQ(l.RemoveHead(), "a");
    EXPECT_STREQ(l.RemoveTail(), "d");
    EXPECT_STREQ(l.GetHead(), "c");
    CPtrList pl;
    // A null pointer is an ordinary element and counts towards the size.
    pl.AddTail(nullptr);
    EXPECT_EQ(pl.GetCount(), 1);
}
