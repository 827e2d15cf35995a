/*
 * Records a parameter's latest value and sets its mark for takeMarked; an index outside the
 * parameters is ignored.
 */
#include "ParameterMarks.h"

ParameterMarks::ParameterMarks (int numParameters)
    : count (numParameters),
      values (new float[(size_t) numParameters] {}),
      marks (new bool[(size_t) numParameters] {})
{
}

void ParameterMarks::mark (int index, float value)
{
    if (index < 0 || index >= count)
        return;

    values[(size_t) index] = value;
    marks[(size_t) index] = true;
    anyMarked = true;
}
