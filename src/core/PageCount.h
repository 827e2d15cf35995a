#pragma once

// The number of pages of a plug-in instance, and of a render context.
constexpr int numberOfPluginPages = 12;
