#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/OrxMutexLock.h"
#include "foundation/OrxRef.h"
#include "foundation/OrxRefCount.h"

namespace {

struct Node : OrxRefCount<OrxMutex> {
    static inline int destroyed = 0;
    OrxRef<Node> child;
    ~Node() override { ++destroyed; }
};

struct Leaf : Node {};

class OrxRefTest : public ::testing::Test {
protected:
    void SetUp() override { Node::destroyed = 0; }
};

TEST_F(OrxRefTest, LastHolderDeletes) {
    Node* node = new Node;
    EXPECT_EQ(node->GetRefCount(), 0);
    {
        OrxRef<Node> a(node);
        OrxRef<Node> b(a);
        EXPECT_EQ(node->GetRefCount(), 2);
        a.Release();
        EXPECT_FALSE(a);
        EXPECT_EQ(node->GetRefCount(), 1);
        EXPECT_EQ(Node::destroyed, 0);
    }
    EXPECT_EQ(Node::destroyed, 1);
}

TEST_F(OrxRefTest, AssigningTheSameObjectChangesNoCount) {
    OrxRef<Node> a(new Node);
    OrxRef<Node> b(a);
    const OrxRef<Node>& same = a;
    a = same;  // self assignment is the case under test
    a = b;
    a = b.Get();
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(Node::destroyed, 0);
}

TEST_F(OrxRefTest, NewObjectIsHeldBeforeTheOldIsReleased) {
    // The only holder of the child is the parent; replacing the parent by its child
    // must not free the child on the way.
    OrxRef<Node> ref(new Node);
    ref->child = new Node;
    ref = ref->child;
    EXPECT_EQ(Node::destroyed, 1);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->GetRefCount(), 1);
    ref = ref->child.Get();  // null
    EXPECT_EQ(Node::destroyed, 2);
}

TEST_F(OrxRefTest, MovesAndDerivedConversionsKeepTheCount) {
    OrxRef<Leaf> leaf(new Leaf);
    OrxRef<Node> base(leaf);
    EXPECT_EQ(base->GetRefCount(), 2);
    OrxRef<Node> moved(std::move(base));
    EXPECT_FALSE(base);  // NOLINT: moved-from state is the point
    EXPECT_EQ(moved->GetRefCount(), 2);
    OrxRef<Node> other(leaf);
    other = std::move(moved);
    EXPECT_EQ(other->GetRefCount(), 2);
    leaf.Release();
    other.Release();
    EXPECT_EQ(Node::destroyed, 1);
}

TEST_F(OrxRefTest, ReleaseOnlyReportsTheLastHold) {
    struct Plain : OrxRefCount<OrxMutex> {};
    Plain plain;
    plain.AddRef();
    plain.AddRef();
    EXPECT_FALSE(plain.Release());
    EXPECT_TRUE(plain.Release());
    EXPECT_EQ(plain.GetRefCount(), 0);
}

TEST_F(OrxRefTest, HoldersOnManyThreadsCountCorrectly) {
    OrxRef<Node> shared(new Node);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([node = shared.Get()] {
            for (int i = 0; i < 2000; ++i) {
                OrxRef<Node> local(node);
                OrxRef<Node> copy(local);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(Node::destroyed, 0);
}

TEST_F(OrxRefTest, MutexIsRecursiveAndExcludesOtherThreads) {
    OrxMutex mutex;
    int counter = 0;
    {
        OrxMutexLock outer(mutex);
        OrxMutexLock inner(&mutex);  // re-entry on one thread must not deadlock
        ++counter;
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                OrxMutexLock lock(mutex);
                ++counter;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 20001);
}

}  // namespace
