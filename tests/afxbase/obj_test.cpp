// Run-time classes, exceptions thrown as pointers, and how allocation
// failure surfaces.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Checks run-time class information, exceptions thrown by pointer, allocation failure and the
// assertion macros. CShape is the parent of CBox and CCircle, and the RuntimeClass tests query
// that small tree by kind, by cast and by creation. The exception tests catch by pointer and hand
// the object back through Delete. Where an assertion is meant to fail, the test compares the
// failure count before and after, so failures from elsewhere do not matter.
class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CBox : public CShape {
    // DYNCREATE lets CreateObject build a box from its run-time class alone. It needs a default
    // constructor, so a constructor with arguments must not replace it.
    DECLARE_DYNCREATE(CBox)
public:
    int m_nSide = 3;
};
IMPLEMENT_DYNCREATE(CBox, CShape)

class CCircle : public CShape {
    DECLARE_DYNAMIC(CCircle)
};
IMPLEMENT_DYNAMIC(CCircle, CShape)

}  // namespace

TEST(RuntimeClass, KindsAndDowncasts) {
    CBox box;
    CCircle circle;
    CObject* asObject = &box;
    EXPECT_STREQ(asObject->GetRuntimeClass()->m_lpszClassName, "CBox");
    EXPECT_EQ(RUNTIME_CLASS(CBox)->m_nObjectSize, int(sizeof(CBox)));
    EXPECT_EQ(RUNTIME_CLASS(CBox)->m_pBaseClass, RUNTIME_CLASS(CShape));

    // IsKindOf climbs the base classes: a box is a CBox, a CShape and a CObject, but not its
    // sibling CCircle.
    struct Case {
        CObject* object;
        CRuntimeClass* cls;
        bool kind;
    } cases[] = {
        {&box, RUNTIME_CLASS(CBox), true},         {&box, RUNTIME_CLASS(CShape), true},
        {&box, RUNTIME_CLASS(CObject), true},      {&box, RUNTIME_CLASS(CCircle), false},
        {&circle, RUNTIME_CLASS(CBox), false},     {&circle, RUNTIME_CLASS(CShape), true},
        {&box, RUNTIME_CLASS(CException), false},
    };
    for (const Case& c : cases) EXPECT_EQ(bool(c.object->IsKindOf(c.cls)), c.kind) << c.cls->m_lpszClassName;

    EXPECT_EQ(DYNAMIC_DOWNCAST(CBox, asObject), &box);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CShape, asObject), static_cast<CShape*>(&box));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, asObject), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CBox, static_cast<CObject*>(nullptr)), nullptr);
    EXPECT_EQ(STATIC_DOWNCAST(CBox, asObject), &box);
    long before = VtGetAssertFailureCount();
    // The wrong kind logs one assertion failure and gives null. The count is read just before, so
    // the earlier casts do not enter into it.
    EXPECT_EQ(STATIC_DOWNCAST(CCircle, asObject), nullptr);
    EXPECT_EQ(VtGetAssertFailureCount() - before, 1);
}

TEST(RuntimeClass, CreateObject) {
    CObject* made = RUNTIME_CLASS(CBox)->CreateObject();
    ASSERT_NE(made, nullptr);
    CBox* box = DYNAMIC_DOWNCAST(CBox, made);
    ASSERT_NE(box, nullptr);
    // The 3 comes from the member initialiser, which shows that the constructor ran.
    EXPECT_EQ(box->m_nSide, 3);
    // Deleting through the base pointer works because CObject has a virtual destructor.
    delete made;
    EXPECT_EQ(RUNTIME_CLASS(CCircle)->CreateObject(), nullptr);  // not DYNCREATE
    EXPECT_TRUE(RUNTIME_CLASS(CBox)->IsDerivedFrom(RUNTIME_CLASS(CShape)));
    EXPECT_FALSE(RUNTIME_CLASS(CShape)->IsDerivedFrom(RUNTIME_CLASS(CBox)));
}

TEST(Exceptions, ThrownAsPointersAndDeleted) {
    struct Case {
        void (*thrower)();
        CRuntimeClass* cls;
        const char* message;
    } cases[] = {
        {AfxThrowNotSupportedException, RUNTIME_CLASS(CNotSupportedException), "An unsupported operation was attempted."},
        {AfxThrowInvalidArgException, RUNTIME_CLASS(CInvalidArgException), "Encountered an improper argument."},
        {AfxThrowMemoryException, RUNTIME_CLASS(CMemoryException), "Out of memory."},
    };
    for (const Case& c : cases) {
        // A thrower that returned normally would skip the handler and its checks, so the flag is
        // tested after the block.
        bool caught = false;
        try {
            c.thrower();
        } catch (CException* e) {
            caught = true;
            EXPECT_TRUE(e->IsKindOf(c.cls));
            EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CSimpleException)));
            char text[64];
            // Starts at a value other than 0, so the later check shows that the call wrote it.
            UINT help = 99;
            EXPECT_TRUE(e->GetErrorMessage(text, sizeof text, &help));
            EXPECT_STREQ(text, c.message);
            EXPECT_EQ(help, 0u);
            // Four bytes hold three characters and the terminator, so "Out of memory." is cut to
            // "Out".
            char tiny[4];
            EXPECT_TRUE(e->GetErrorMessage(tiny, sizeof tiny));
            EXPECT_STREQ(tiny, std::string(c.message, 3).c_str());
            e->Delete();  // frees heap exceptions; the static memory exception stays
        }
        EXPECT_TRUE(caught) << c.cls->m_lpszClassName;
    }
    // The memory exception can be thrown again after Delete.
    EXPECT_THROW(AfxThrowMemoryException(), CMemoryException*);
}

TEST(Exceptions, AllocationFailureSurfacesAsMemoryException) {
    CString s("x");
    try {
        s.GetBuffer(INT_MAX);
        ADD_FAILURE() << "no exception";
    } catch (CMemoryException* e) {
        e->Delete();
    }
    EXPECT_STREQ(s, "x");  // unchanged

    CByteArray bytes;
    try {
        // The cast comes before the shift, because shifting a 32-bit int by 40 is undefined.
        bytes.SetSize(INT_PTR(1) << 40);
        ADD_FAILURE() << "no exception";
    } catch (CMemoryException* e) {
        e->Delete();
    }
    EXPECT_EQ(bytes.GetSize(), 0);
}

TEST(Diagnostics, AssertLogsAndGoesOn) {
    long before = VtGetAssertFailureCount();
    int evaluated = 0;
    ASSERT(++evaluated == 1);
    // Here evaluated becomes 2, and 2 == 99 is false: this is the one failure counted below, and
    // execution goes on.
    VERIFY(++evaluated == 99);
    EXPECT_EQ(evaluated, 2);  // both evaluate their expression in every build
    EXPECT_EQ(VtGetAssertFailureCount() - before, 1);
    CShape* none = nullptr;
    // A null pointer counts as a failed check, which brings the total to 2.
    ASSERT_VALID(none);
    EXPECT_EQ(VtGetAssertFailureCount() - before, 2);
}
