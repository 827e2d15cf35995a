#include <gtest/gtest.h>

#include "generator/HeldNoteList.h"

#include <vector>

namespace
{
std::vector<int> notesOf (const HeldNoteList& list)
{
    std::vector<int> notes;
    for (int i = 0; i < list.size(); ++i)
        notes.push_back (list[i]);
    return notes;
}
}

TEST (HeldNoteList, KeepsNoteOnOrderAndRemovesTheFirstEntry)
{
    HeldNoteList list;
    for (int note : { 60, 64, 60, 67, -1, 128 })
        list.add (note);
    EXPECT_EQ (notesOf (list), (std::vector<int> { 60, 64, 60, 67 }));

    EXPECT_TRUE (list.removeFirst (60));
    EXPECT_EQ (notesOf (list), (std::vector<int> { 64, 60, 67 }));
    EXPECT_TRUE (list.contains (60));
    EXPECT_TRUE (list.removeFirst (60));
    EXPECT_FALSE (list.contains (60));
    EXPECT_FALSE (list.removeFirst (60));
    EXPECT_FALSE (list.removeFirst (200));

    list.clear();
    EXPECT_EQ (list.size(), 0);
    EXPECT_FALSE (list.contains (64));
    list.add (64);
    EXPECT_EQ (notesOf (list), (std::vector<int> { 64 }));
}

// A file that strikes notes again and again without ending them fills the list; every note
// struck stays in it, so that the flush switches it off.
TEST (HeldNoteList, FullListStillHoldsEveryNoteStruck)
{
    HeldNoteList list;
    for (int i = 0; i < HeldNoteList::capacity; ++i)
        list.add (60);
    ASSERT_EQ (list.size(), HeldNoteList::capacity);

    list.add (60);                       // held already: not entered again
    EXPECT_EQ (list.size(), HeldNoteList::capacity);

    for (int note = 0; note < 128; ++note)
        list.add (note);
    EXPECT_EQ (list.size(), HeldNoteList::capacity);

    for (int note = 0; note < 128; ++note)
        EXPECT_TRUE (list.contains (note)) << note;
    EXPECT_EQ (list[list.size() - 1], 127);   // the newest note-on comes last

    // Removing entries one by one empties the list exactly.
    int removed = 0;
    for (int note = 0; note < 128; ++note)
        while (list.removeFirst (note))
            ++removed;
    EXPECT_EQ (removed, HeldNoteList::capacity);
    EXPECT_EQ (list.size(), 0);
}
