#include "routing/routetoolutils.h"

#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "settings.h"

bool IsOrthogonalBendStyle(const oDrawing* Drawing)
{
  if (!KELVO_ASSERT(Drawing))
    return false;
  const int bend = Drawing->GetSettings().wireBend;
  return bend == 0 || bend == 4;
}
