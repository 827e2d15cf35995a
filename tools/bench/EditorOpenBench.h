#pragma once

class ReportTable;

// Opening the plug-in's window on the message thread: the editor built, laid out, painted
// once into an image and deleted, again and again in one instance, against a plain
// component of the same size that goes through the same steps.
namespace editoropenbench
{
void run (const ReportTable& table);
}
