#pragma once

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"

namespace testenv
{
// Every pattern of every page plays, each on a channel of its own: the most a block can
// write (a recorded run becomes a file of many tracks).
inline void playEveryPattern (PluginModel& model)
{
    for (auto* page : model.pages)
        for (int slot = 0; slot < PageModel::numPatterns; ++slot)
        {
            auto* pattern = model.getPatternModelForId (page->patternIds[slot]);
            pattern->setFromPatternString (slot % 2 == 0 ? "0|1|2|3|0|1|2|3" : "0|-|1|-|2|-");
            pattern->setChannel (slot % 16 + 1);
            pattern->setActive (1, true);
            pattern->setInputSource (slot == 0 ? 0 : -1);
        }
}
}
