// Run-time classes: kinds, dynamic creation and down-casts.
#include "platform/afxwin/afxwin.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform_runtime_class_test {

namespace {

class CBox : public CWnd {
    DECLARE_DYNCREATE(CBox)
};
IMPLEMENT_DYNCREATE(CBox, CWnd)

class CSignalBox : public CBox {
    // Run-time information without a factory: IsKindOf and down-casts work, but CreateObject on
    // this class gives null, unlike CBox.
    DECLARE_DYNAMIC(CSignalBox)
};
IMPLEMENT_DYNAMIC(CSignalBox, CBox)

// Reports its base's class, as boxes that share one run-time class do.
class CQuietBox : public CBox {
public:
    CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CBox); }
};

}  // namespace

TEST(RuntimeClasses, KindsFollowTheClassChain) {
    CSignalBox box;
    struct Case {
        CRuntimeClass* cls;
        BOOL kind;
    };
    // The chain runs CSignalBox, CBox, CWnd, CCmdTarget, CObject. CWinThread also comes from
    // CCmdTarget but on another branch, so a shared ancestor alone must not make a kind.
    const Case cases[] = {
        {RUNTIME_CLASS(CSignalBox), TRUE}, {RUNTIME_CLASS(CBox), TRUE},    {RUNTIME_CLASS(CWnd), TRUE},
        {RUNTIME_CLASS(CCmdTarget), TRUE}, {RUNTIME_CLASS(CObject), TRUE}, {RUNTIME_CLASS(CWinThread), FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.IsKindOf(c.cls), c.kind) << c.cls->m_lpszClassName;
    EXPECT_STREQ(box.GetRuntimeClass()->m_lpszClassName, "CSignalBox");
    EXPECT_EQ(RUNTIME_CLASS(CSignalBox)->m_pBaseClass, RUNTIME_CLASS(CBox));

    CQuietBox quiet;
    EXPECT_EQ(quiet.GetRuntimeClass(), RUNTIME_CLASS(CBox));
    EXPECT_FALSE(quiet.IsKindOf(RUNTIME_CLASS(CSignalBox)));
}

TEST(RuntimeClasses, DynamicCreationMakesObjectsOfTheClass) {
    // CreateObject hands over a heap object typed as CObject; the smart pointer owns it and
    // deletes it through the virtual destructor.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CBox)->CreateObject());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CBox));
    EXPECT_EQ(RUNTIME_CLASS(CSignalBox)->CreateObject(), nullptr);  // not dynamically creatable
    // With CObject as the static type, the down-casts can only be decided by the run-time class: a
    // CBox passes as CWnd but not as the derived CSignalBox.
    CObject* object = made.get();
    EXPECT_EQ(DYNAMIC_DOWNCAST(CWnd, object), static_cast<CWnd*>(made.get()));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CSignalBox, object), nullptr);
    CObject* none = nullptr;
    EXPECT_EQ(DYNAMIC_DOWNCAST(CWnd, none), nullptr);
}

}  // namespace platform_runtime_class_test
