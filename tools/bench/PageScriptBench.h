#pragma once

class ReportTable;

// Page scripts of one long line, on the message thread: a line of 25000 and of 50000
// statements joined by "THEN", run as the generator runs a page.
namespace pagescriptbench
{
void run (const ReportTable& table);
}
