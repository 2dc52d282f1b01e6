// PLACEHOLDER bodies
#include "dialogs/text/yes_no_gump.h"

CYesNoGump::CYesNoGump(const char* t, ButtonCallback yes, ButtonCallback no, CGump* o)
    : text(t ? t : ""), owner(o) {
    (void)yes, (void)no;
}
CYesNoGump::~CYesNoGump() = default;
