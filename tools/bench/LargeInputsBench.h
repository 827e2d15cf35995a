#pragma once

class ReportTable;

// Large and hostile input from outside, on the message thread: a document nested 50 MB
// deep refused by XmlInput (as text and as a plug-in state block), and data-string files
// of 1 MB and 10 MB of short lines before their page, read and taken apart; long chord
// progressions written and read as text, a MIDI file of unended note-ons converted, and
// plug-in states that give a page many times (empty pages, real ones) restored with the
// messages they send delivered.
namespace largeinputsbench
{
void run (const ReportTable& table);
}
