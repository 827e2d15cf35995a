// The view tests run with the views installed, as the plug-in does.
#include "support/TestEnvironment.h"
#include "ui/frame/InstallViews.h"

void testenv::prepareProgram()
{
    installTonalyxViews();
}
