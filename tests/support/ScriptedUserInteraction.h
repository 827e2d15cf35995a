#pragma once

#include "tools/RecordingUserInteraction.h"

namespace testenv
{
// The tests script the system's own recorder.
using ScriptedUserInteraction = RecordingUserInteraction;
}
