/*
 * Exercises an intrusive list, in which the links live inside the element and the list owns
 * nothing. Each Member embeds a node that points back to it, and the tests link, move, erase and
 * destroy members, then compare the order with a vector read from the list. A node belongs to one
 * list at a time: inserting a linked node takes it out of its old place first. Removal from any
 * side, including destruction of the list or of a member, must leave the node with null links.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Utilities/LinkedList.h"

namespace
{
struct Member
{
    // The node keeps the address of this object, so a linked Member has to stay where it was
    // built.
    explicit Member(int v)
        : value(v)
        , node(this)
    {
    }
    int value;
    ListNode<Member> node;
};

typedef List<ListNode<Member>> MemberList;

std::vector<int> Values(const MemberList& list)
{
    std::vector<int> values;
    // Two hops are needed: *i gives the node, and the node's -> gives the Member it carries.
    for (MemberList::const_iterator i = list.begin(); i != list.end(); ++i)
        values.push_back((*i)->value);
    return values;
}

std::vector<int> ValuesBackwards(MemberList& list)
{
    std::vector<int> values;
    MemberList::iterator i = list.end();
    // Steps back before reading, because end() stands past the last member. On an empty list end()
    // equals begin(), so nothing is read.
    while (i != list.begin())
    {
        --i;
        values.push_back((*i)->value);
    }
    return values;
}
} // namespace

TEST(List, PushBackKeepsInsertionOrderBothWays)
{
    Member a(1), b(2), c(3);
    MemberList list;
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.begin() == list.end());

    list.push_back(a.node);
    list.push_back(b.node);
    list.push_back(c.node);
    EXPECT_FALSE(list.empty());
    EXPECT_EQ(std::vector<int>({1, 2, 3}), Values(list));
    EXPECT_EQ(std::vector<int>({3, 2, 1}), ValuesBackwards(list));
    EXPECT_EQ(3u, list.size_slow());
    EXPECT_EQ(&a, list.front().GetData());
    EXPECT_EQ(&c, list.back().GetData());
    EXPECT_TRUE(a.node.IsInList());
}

TEST(List, InsertLinksBeforeThePosition)
{
    Member a(1), b(2), c(3), d(4);
    MemberList list;
    list.push_back(a.node);
    list.push_back(c.node);

    // The position stays usable while other nodes are linked around it: b goes in before c, giving
    // 1, 2, 3, and d at the front makes 4, 1, 2, 3.
    MemberList::iterator atC = list.begin();
    ++atC;
    list.insert(atC, b.node);
    list.push_front(d.node);
    EXPECT_EQ(std::vector<int>({4, 1, 2, 3}), Values(list));

    // Re-inserting a member moves it within the same list.
    list.push_back(d.node);
    EXPECT_EQ(std::vector<int>({1, 2, 3, 4}), Values(list));
    // Inserting a node before itself leaves everything as it was.
    list.insert(MemberList::iterator(&b.node), b.node);
    EXPECT_EQ(std::vector<int>({1, 2, 3, 4}), Values(list));
}

TEST(List, InsertMovesANodeBetweenLists)
{
    Member a(1), b(2), c(3);
    MemberList first, second;
    first.push_back(a.node);
    first.push_back(b.node);
    first.push_back(c.node);

    second.push_back(b.node);
    EXPECT_EQ(std::vector<int>({1, 3}), Values(first));
    EXPECT_EQ(std::vector<int>({2}), Values(second));

    // The second list holds only 2 here. Putting c before it gives 3, 2 and a at the end gives 3,
    // 2, 1, which drains the first list.
    second.insert(second.begin(), c.node);
    second.insert(second.end(), a.node);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(std::vector<int>({3, 2, 1}), Values(second));
}

TEST(List, RemoveNodeUnlinksAndIsHarmlessOnAnUnlinkedNode)
{
    Member a(1), b(2), c(3), loose(9);
    MemberList list;
    list.push_back(a.node);
    list.push_back(b.node);
    list.push_back(c.node);

    list.RemoveNode(b.node);
    EXPECT_FALSE(b.node.IsInList());
    EXPECT_EQ(nullptr, b.node.GetPrev());
    EXPECT_EQ(nullptr, b.node.GetNext());
    EXPECT_EQ(std::vector<int>({1, 3}), Values(list));

    // Neither node is linked now: b was just removed and loose was never added. Both calls must
    // leave 1, 3 untouched.
    list.RemoveNode(b.node);
    list.RemoveNode(loose.node);
    EXPECT_EQ(std::vector<int>({1, 3}), Values(list));

    list.RemoveNode(a.node);
    list.RemoveNode(c.node);
    EXPECT_TRUE(list.empty());
}

TEST(List, EraseReturnsTheNextPosition)
{
    // Under C++17 rules the elements are built in place, so each node stores the address of its
    // own array element rather than of a temporary.
    Member members[] = {Member(1), Member(2), Member(3), Member(4)};
    MemberList list;
    for (Member& m : members)
        list.push_back(m.node);

    // The header has no increment, since erase already moves on: erasing 2 yields the position of
    // 3, and erasing 4 yields end().
    for (MemberList::iterator i = list.begin(); i != list.end();)
    {
        if ((*i)->value % 2 == 0)
            i = list.erase(i);
        else
            ++i;
    }
    EXPECT_EQ(std::vector<int>({1, 3}), Values(list));
}

TEST(List, ClearNullsEveryFormerMember)
{
    Member a(1), b(2), c(3);
    MemberList list;
    list.push_back(a.node);
    list.push_back(b.node);
    list.push_back(c.node);

    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(0u, list.size_slow());
    for (Member* m : {&a, &b, &c})
    {
        EXPECT_FALSE(m->node.IsInList());
        EXPECT_EQ(nullptr, m->node.GetPrev());
        EXPECT_EQ(nullptr, m->node.GetNext());
    }

    // A later RemoveNode must not touch the list through stale links.
    list.RemoveNode(b.node);
    EXPECT_TRUE(list.empty());

    list.push_back(c.node);
    EXPECT_EQ(std::vector<int>({3}), Values(list));
}

TEST(List, DestroyedListOrMemberLeavesNoDanglingLinks)
{
    Member a(1), c(3);
    MemberList survivor;
    survivor.push_back(a.node);
    {
        // This member dies while linked between a and c, so its destruction has to join those two
        // to each other.
        Member b(2);
        survivor.push_back(b.node);
        survivor.push_back(c.node);
    }
    EXPECT_EQ(std::vector<int>({1, 3}), Values(survivor));

    {
        MemberList temporary;
        // Moves a out of the surviving list, so ending the temporary list unlinks a and leaves
        // only 3 in the other one.
        temporary.push_back(a.node);
    }
    EXPECT_FALSE(a.node.IsInList());
    EXPECT_EQ(std::vector<int>({3}), Values(survivor));
}

TEST(ListNode, CarriesItsDataPointer)
{
    Member m(5);
    EXPECT_EQ(&m, m.node.GetData());
    EXPECT_EQ(5, (*m.node).value);
    EXPECT_EQ(5, m.node->value);
    ListNode<Member> empty;
    EXPECT_EQ(nullptr, empty.GetData());
    empty.SetData(&m);
    EXPECT_EQ(&m, empty.GetData());
}
