// The engine's tests run without views: no editor, and boxes are dismissed unless a test
// installs its own answers.
#include "support/TestEnvironment.h"

void testenv::prepareProgram()
{
}
