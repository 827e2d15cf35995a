#pragma once

// Gives the engine its views: the processor's editor, the onboarding dialog's content, and
// the framework's dialogs as the default way to ask the user. Every program and plug-in that links the views calls it
// at start-up, before it makes a processor.
void installTonalyxViews();
