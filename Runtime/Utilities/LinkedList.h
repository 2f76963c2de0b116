#pragma once

#include <cstddef>

// Intrusive doubly linked list: objects embed one node per list they can be in,
// so keeping members costs no allocation. A node's pointers are both null while
// it is in no list. All operations are constant time except clear and size_slow.
class ListNode_
{
public:
    ListNode_()
        : m_Prev(nullptr)
        , m_Next(nullptr)
    {
    }
    // A member that dies leaves its list intact.
    ~ListNode_() { RemoveFromList(); }
    // Copying a linked node would corrupt the list it is in.
    ListNode_(const ListNode_&) = delete;
    ListNode_& operator=(const ListNode_&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    ListNode_* GetPrev() const { return m_Prev; }
    ListNode_* GetNext() const { return m_Next; }

    // Harmless on a node that is in no list.
    void RemoveFromList()
    {
        if (m_Prev == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

    // Leaves whatever list the node is in and links it right before position.
    void InsertInList(ListNode_* position)
    {
        if (position == this)
            return;
        RemoveFromList();
        m_Prev = position->m_Prev;
        m_Next = position;
        m_Prev->m_Next = this;
        position->m_Prev = this;
    }

private:
    template<class T>
    friend class List;

    ListNode_* m_Prev;
    ListNode_* m_Next;
};

// The usual node: points back at the object that embeds it.
template<class T>
class ListNode : public ListNode_
{
public:
    explicit ListNode(T* data = nullptr)
        : m_Data(data)
    {
    }

    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }
    T& operator*() const { return *m_Data; }
    T* operator->() const { return m_Data; }

private:
    T* m_Data;
};

// A circular list around a sentinel, over a node type derived from ListNode_
// (usually ListNode<Object>). Iteration runs from the sentinel's next back to
// the sentinel. The list never frees nodes.
template<class Node>
class List
{
public:
    template<class NodeType, class LinkType>
    class basic_iterator
    {
    public:
        explicit basic_iterator(LinkType* node = nullptr)
            : m_Node(node)
        {
        }
        NodeType& operator*() const { return static_cast<NodeType&>(*m_Node); }
        NodeType* operator->() const { return static_cast<NodeType*>(m_Node); }
        basic_iterator& operator++()
        {
            m_Node = m_Node->GetNext();
            return *this;
        }
        basic_iterator& operator--()
        {
            m_Node = m_Node->GetPrev();
            return *this;
        }
        basic_iterator operator++(int)
        {
            basic_iterator old(*this);
            ++*this;
            return old;
        }
        basic_iterator operator--(int)
        {
            basic_iterator old(*this);
            --*this;
            return old;
        }
        bool operator==(const basic_iterator& other) const { return m_Node == other.m_Node; }
        bool operator!=(const basic_iterator& other) const { return m_Node != other.m_Node; }
        LinkType* GetLink() const { return m_Node; }

    private:
        LinkType* m_Node;
    };

    typedef basic_iterator<Node, ListNode_> iterator;
    typedef basic_iterator<const Node, const ListNode_> const_iterator;

    List()
    {
        m_Root.m_Prev = &m_Root;
        m_Root.m_Next = &m_Root;
    }
    // Former members must not point at a dead sentinel.
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    iterator begin() { return iterator(m_Root.m_Next); }
    iterator end() { return iterator(&m_Root); }
    const_iterator begin() const { return const_iterator(m_Root.m_Next); }
    const_iterator end() const { return const_iterator(&m_Root); }
    Node& front() { return static_cast<Node&>(*m_Root.m_Next); }
    Node& back() { return static_cast<Node&>(*m_Root.m_Prev); }

    void push_back(Node& node) { insert(end(), node); }
    void push_front(Node& node) { insert(begin(), node); }
    // Moves the node here, out of whatever list it was in.
    void insert(iterator position, Node& node) { node.InsertInList(position.GetLink()); }
    void RemoveNode(Node& node) { node.RemoveFromList(); }
    // The iterator after the removed node.
    iterator erase(iterator position)
    {
        iterator next(position.GetLink()->GetNext());
        position.GetLink()->RemoveFromList();
        return next;
    }

    // Every former member ends with null pointers, so removing it later is harmless.
    void clear()
    {
        ListNode_* node = m_Root.m_Next;
        while (node != &m_Root)
        {
            ListNode_* next = node->m_Next;
            node->m_Prev = nullptr;
            node->m_Next = nullptr;
            node = next;
        }
        m_Root.m_Prev = &m_Root;
        m_Root.m_Next = &m_Root;
    }

    size_t size_slow() const
    {
        size_t count = 0;
        for (const ListNode_* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            count++;
        return count;
    }

private:
    ListNode_ m_Root;
};
