// Intrusive doubly linked lists through a pair of member links, as the world's object lists are
// kept: `tail` may be null for lists that keep none. Membership is the caller's to know (a flag or
// the object's state): unlinking an object that is not in the list would corrupt its neighbours.
#pragma once

namespace IntrusiveList {
template <class T>
void PushFront(T*& head, T** tail, T* o, T* T::*next, T* T::*prev) {
    o->*prev = nullptr;
    o->*next = head;
    if (head)
        head->*prev = o;
    else if (tail)
        *tail = o;
    head = o;
}

template <class T>
void PushBack(T*& head, T*& tail, T* o, T* T::*next, T* T::*prev) {
    o->*next = nullptr;
    o->*prev = tail;
    if (tail)
        tail->*next = o;
    else
        head = o;
    tail = o;
}

template <class T>
void Unlink(T*& head, T** tail, T* o, T* T::*next, T* T::*prev) {
    if (o->*prev)
        (o->*prev)->*next = o->*next;
    else if (head == o)
        head = o->*next;
    if (o->*next)
        (o->*next)->*prev = o->*prev;
    else if (tail && *tail == o)
        *tail = o->*prev;
    o->*next = nullptr;
    o->*prev = nullptr;
}
}  // namespace IntrusiveList
